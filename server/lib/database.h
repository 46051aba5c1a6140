#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

enum class Dialect { SQLite, PostgreSQL };

// Where the suite database lives: a SQLite file path, or a PostgreSQL URL
//   postgresql://user[:password]@host[:port]/dbname
//   postgresql://user@/dbname?host=/socket/dir&port=5432   (local socket)
//   postgresql://user@host/dbname?sslmode=verify-full&passfile=/etc/entpat/pgpass
// Without a password in the URL the client library looks in the password
// file (the passfile parameter, PGPASSFILE or ~/.pgpass), which keeps it out
// of the process list.
struct DatabaseConfig
{
    Dialect dialect = Dialect::SQLite;
    QString path;          // SQLite file
    QString host;          // PostgreSQL host name or socket directory
    int port = -1;
    QString user;
    QString password;
    QString name;          // PostgreSQL database name
    // Further connection parameters of the URL (sslmode, passfile, ...),
    // as "key=value" pairs for the client library.
    QStringList connectOptions;

    // The database in words, without any password (for messages and logs).
    QString describe() const;

    // Throws RequestError on an unreadable PostgreSQL URL.
    static DatabaseConfig parse(const QString &text);
    // Opens a new connection under the given Qt connection name, configured
    // for concurrent use (SQLite: WAL journal, busy timeout, foreign keys).
    // Throws RequestError when the database cannot be opened.
    QSqlDatabase open(const QString &connectionName) const;
};

Dialect dialectOf(const QSqlDatabase &db);

// Date-times are stored as TIMESTAMP on PostgreSQL and as ISO text on SQLite.
// Both accept the same canonical text as a bound value and compare it the
// same way, so every bound date-time goes through here.
QString canonicalDateTime(const QDateTime &value);
// True for a valid date-time in the canonical text (or with a blank in place
// of the T), the form SQLite hands back what was stored.
bool isCanonicalDateTime(QStringView text);
// The bound form of a date-time: canonical text, or null when invalid.
QVariant dateTimeBind(const QDateTime &value);
// Reads a date-time argument or packet value: ISO text with or without a
// time part, or null. An invalid text yields an invalid QDateTime and sets
// *ok to false.
QDateTime parseDateTime(const QVariant &value, bool *ok = nullptr);
// A date-time value read from a query (QDateTime on PostgreSQL, text on
// SQLite) as a QDateTime.
QDateTime dateTimeFromColumn(const QVariant &value);
