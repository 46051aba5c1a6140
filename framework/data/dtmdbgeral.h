#pragma once

#include <QSqlDatabase>
#include <QString>

// Name of the shared suite database connection in QSqlDatabase's registry.
inline constexpr char DBGeralConnectionName[] = "dtmDBGeral";

// Which dialect slot of a query the database in use runs.
enum class SqlDialect { Oracle, MSSQL, InterBase };

// The shared data module: the host's one connection to the suite database,
// used by every lookup query of the host and of the modules it loads. It lives
// on the user-interface thread.
class TdtmDBGeral
{
public:
    // Opens (or reopens) the connection. `database` is either a SQLite file
    // path or a PostgreSQL URL:
    //   postgresql://user[:password]@host[:port]/dbname[?host=/socket/dir&port=N]
    // Registers the SQL functions the lookup statements need. Throws
    // UserError with the driver's message when the database cannot be opened.
    void Open(const QString &database);
    void Close();
    bool Connected() const;
    QSqlDatabase Database() const;
    SqlDialect Dialect() const;
};

TdtmDBGeral &dtmDBGeral();

// The name of a branch from FILIAL. An unknown branch is reported as
// "Filial não cadastrada." through MensErro, which ends the operation when
// `raise` is true (else an empty text is returned). The operator code is
// accepted for the callers' sake: every operator may work in every branch.
QString ValidaFilial(const QString &branch, const QString &operatorCode, bool raise = true);
