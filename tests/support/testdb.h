// testdb.h - the private test server: its address, a direct client for
// setting up and checking data, fresh databases, settings files and a
// scoped working folder.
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
  explicit RawDb(const std::string &database = "");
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
std::string NewDatabase(const std::string &tag);
// Creates the config table in db (name compared exactly, as the program
// expects) and returns nothing.
void CreateConfigTable(const std::string &db);
void PutConfigRow(const std::string &db, const std::string &name,
                  const std::string &content);

// name=value lines for the test server and database db.
std::string SettingsText(const std::string &db);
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

#endif
