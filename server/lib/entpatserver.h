#pragma once

#include "lib/serverclock.h"
#include "lib/serverlog.h"

#include <QString>

#include <memory>

// Settings of an application server.
struct EntPatServerOptions
{
    // SQLite file path, or postgresql://user[:password]@host[:port]/dbname,
    // or postgresql://user@/dbname?host=/socket/dir&port=5432.
    QString database;
    // Interface to listen on; anything but loopback requires HTTPS.
    QString listenAddress = QStringLiteral("127.0.0.1");
    int port = 0;                 // 0: any free port (see port())
    // PEM files of the server's certificate (its chain after it) and private
    // key: both given, the server speaks HTTPS only.
    QString tlsCertificate;
    QString tlsKey;
    // A session (see Login) ends after this long without a call.
    int sessionIdleSeconds = 12 * 60 * 60;
    // May create the database: a new SQLite file, or the tables of an empty
    // one. Otherwise start() refuses a database that is missing, read-only
    // or without the tables, so a mistyped path never becomes a new one.
    bool create = false;
    bool demo = false;            // fill a database without patients with demo data (implies create)
    int demoPatients = 30;        // inpatients the demo data creates per branch
    int databaseWorkers = 8;      // database connections, each lent to one call at a time
    int maxConnections = 512;     // client connections served at the same time
    int idleSeconds = 5;          // a connection silent for this long is closed
    int maxBodyBytes = 4 * 1024 * 1024;
    LogLevel logLevel = LogLevel::Warning;
    // Guessing limits (see LoginThrottle): after loginFailures failed logins
    // for one operator, or from one client address, within
    // loginWindowSeconds, logins are refused for loginLockSeconds, twice as
    // long after each further failure, up to loginMaxLockSeconds.
    int loginFailures = 5;
    int loginWindowSeconds = 15 * 60;
    int loginLockSeconds = 60;
    int loginMaxLockSeconds = 15 * 60;
    // A login refused by those limits is answered after this delay, so a
    // locked client sends few of them (see LoginGate).
    int lockedLoginDelayMs = 1000;
    // Threads that check passwords, and checks that may wait for one; a
    // login past those is refused at once (see HashPool).
    int hashWorkers = 2;
    int hashQueue = 16;
    // The clock of sessions and login limits; empty: the steady clock.
    ServerClock clock;
};

// The application server of the object "Vqn18000.rdmEntPat", runnable inside
// any process (the stand-alone executable, the host, tests):
//
//   EntPatServer server({.database = "/tmp/suite.db", .demo = true});
//   QString error;
//   if (!server.start(&error)) ...;
//   connection.SetPort(server.port());   // 127.0.0.1:<port>
//   ...
//   server.stop();                       // also done by the destructor
//
// Routes: POST /rdmEntPat/<method> with {"args":[...]} answers
// {"ok":true,"data":...} or {"ok":false,"error":"..."}; POST /echo (or /echo/<name>) answers its
// arguments as data (a transport baseline); GET /fhir/NutritionOrder and
// GET /fhir/NutritionIntake answer FHIR searchset Bundles (see fhirroute.h).
// POST /rdmEntPat/Login with {"args":[operator, password]} answers a session
// token (see LoginGate); every other request must carry "Authorization:
// Bearer <token>" of a live session (loopback included), or is refused with
// HTTP 401. A session ends after sessionIdleSeconds without calls, at
// POST /rdmEntPat/Logout, or when its operator's password is set: each call
// that reaches the database checks that the operator's stored hash is still
// the one of the login (/echo, which never touches the database, does not).
// The session's operator is the call's operator in the log and the audit
// trail.
// Connections are served by the server's own I/O threads, each call's
// database work on a connection of the server's pool lent for that work
// (see ConnectionPool, DatabasePool), so the calling thread stays free.
// Each call and each error is written to the log (see ServerLog).
class EntPatServer
{
public:
    explicit EntPatServer(const EntPatServerOptions &options);
    ~EntPatServer();
    EntPatServer(const EntPatServer &) = delete;
    EntPatServer &operator=(const EntPatServer &) = delete;

    // Opens the database (creating the schema and demo data as asked) and
    // starts listening. On failure returns false with the reason in *error.
    // Once it returns true the port accepts connections.
    bool start(QString *error = nullptr);
    void stop();
    bool isRunning() const;
    int port() const;
    QString address() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
