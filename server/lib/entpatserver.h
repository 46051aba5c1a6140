#pragma once

#include <QString>

#include <memory>

// Settings of an application server.
struct EntPatServerOptions
{
    // SQLite file path, or postgresql://user[:password]@host[:port]/dbname,
    // or postgresql://user@/dbname?host=/socket/dir&port=5432.
    QString database;
    // Interface to listen on; anything but loopback requires a token.
    QString listenAddress = QStringLiteral("127.0.0.1");
    int port = 0;                 // 0: any free port (see port())
    // When not empty, every request must carry "Authorization: Bearer <token>".
    QString token;
    bool createSchema = true;     // create the tables when the database has none
    bool demo = false;            // fill a database without patients with demo data
    int demoPatients = 30;        // inpatients the demo data creates per branch
    int threads = 16;             // workers, each with its own database connection
    int maxBodyBytes = 4 * 1024 * 1024;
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
// {"ok":true,"data":...} or {"ok":false,"error":"..."}; POST /echo answers its
// arguments as data (a transport baseline). Requests run on the server's own
// thread pool, so the calling thread stays free.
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
