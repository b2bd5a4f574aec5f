// testdb.h - the private test server: its address, a direct client for
// setting up and checking data, fresh databases, settings files, a scoped
// working folder, servers a test owns itself and a guard against hangs.
#ifndef KESTRUM_TESTDB_H
#define KESTRUM_TESTDB_H

#include <optional>
#include <string>
#include <vector>

struct TestServer {
  std::string host;
  int port = 0;
  std::string user;
  std::string password;
};

// The server that the test run started (read from $KESTRUM_TEST_DB).
// Aborts the test program when there is none.
const TestServer &TestDb();

using Cell = std::optional<std::string>; // nullopt for SQL NULL
using Rows = std::vector<std::vector<Cell>>;

// A plain client connection, independent of the code under test.
class RawDb {
public:
  explicit RawDb(const std::string &database = "",
                 const TestServer &server = TestDb());
  ~RawDb();
  RawDb(const RawDb &) = delete;
  RawDb &operator=(const RawDb &) = delete;

  // Runs a statement; a failure fails the current test.
  void Exec(const std::string &sql);
  // Data rows of a select (no column-name row).
  Rows Query(const std::string &sql);
  // The text quoted as an SQL string literal, quotes included.
  std::string Quote(const std::string &text);

private:
  struct Impl;
  Impl *impl_;
};

// Creates a new empty database with a unique name starting with tag.
std::string NewDatabase(const std::string &tag,
                        const TestServer &server = TestDb());
// Creates the config table in db (name compared exactly, as the program
// expects) and returns nothing.
void CreateConfigTable(const std::string &db,
                       const TestServer &server = TestDb());
void PutConfigRow(const std::string &db, const std::string &name,
                  const std::string &content,
                  const TestServer &server = TestDb());

// name=value lines for the server and database db.
std::string SettingsText(const std::string &db,
                         const TestServer &server = TestDb());
// Writes plain settings text scrambled, as the program reads it.
void WriteSettingsFile(const std::string &path, const std::string &plain);

// A new temporary folder that is the working directory while this lives.
class ScopedWorkDir {
public:
  ScopedWorkDir();
  ~ScopedWorkDir();
  ScopedWorkDir(const ScopedWorkDir &) = delete;
  ScopedWorkDir &operator=(const ScopedWorkDir &) = delete;
  const std::string &path() const { return path_; }

private:
  std::string path_;
  std::string previous_;
};

// The value that every row of WriteBigSqlFile holds: about 60 KB of text
// full of semicolons, quotes, backslashes and comment openers.
const std::string &BigSqlValue();
// Writes an SQL file of more than bytes bytes that creates table (id INT,
// v MEDIUMTEXT) and fills it with small inserts of BigSqlValue(), each
// followed by a comment; returns the number of rows it inserts.
int WriteBigSqlFile(const std::string &path, const std::string &table,
                    size_t bytes);

// A loopback port on which nothing listens.
int DeadPort();
// n bytes of noise, the same on every run.
std::string RandomBytes(size_t n);

// Waits until the server no longer lists connection id (the id that
// CONNECTION_ID() gave); false after 20 s.
bool ConnectionGone(const std::string &id, const TestServer &server = TestDb());
// Ends connection id on the server, as an administrator's KILL CONNECTION
// does, and waits until it is gone; a failure fails the current test.
void KillConnection(const std::string &id, const TestServer &server = TestDb());

// Waits until a connection runs statement (its whole text, as sent); a
// statement that waits for a lock waits as it runs. Fails the current test
// after 20 s.
void WaitForStatement(const std::string &statement,
                      const TestServer &server = TestDb());

// A server of the test's own (tools/dbserver.sh, kept under the build
// tree), for tests that restart it or change its global settings: the
// shared server stays untouched. Started fresh with the given server
// options; stopped and removed when it goes.
class PrivateServer {
public:
  PrivateServer(const std::string &name, std::vector<std::string> options);
  ~PrivateServer();
  PrivateServer(const PrivateServer &) = delete;
  PrivateServer &operator=(const PrivateServer &) = delete;

  const TestServer &address() const { return server_; }
  void Stop();
  // Starts it again with its data, port and account as they were.
  void Start();

private:
  void Run(const std::string &action, bool fresh);
  std::string dir_;
  std::vector<std::string> options_;
  TestServer server_;
};

// Ends the test program with a message naming what hung when the scope has
// not been left within the given seconds: a hang fails instead of stopping
// the run.
class HangGuard {
public:
  HangGuard(unsigned seconds, const char *what);
  ~HangGuard();
  HangGuard(const HangGuard &) = delete;
  HangGuard &operator=(const HangGuard &) = delete;
};

#endif
