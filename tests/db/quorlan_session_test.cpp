// quorlan_session_test.cpp - the library's session on a server of the test's
// own whose settings users' servers may have (sql_mode flags under which
// backslash escaping breaks, latin1 by default), and a connection that
// holds when the server ends it: restarts, kills, idle timeouts.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "quorlan.h"
#include "quorlan_checks.h"
#include "testdb.h"

namespace {

// Both flags, a combined mode that holds the second, and flags to keep.
const char kServerMode[] =
    "ANSI,NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES,NO_ZERO_DATE";

PrivateServer *server;

const TestServer &Server() { return server->address(); }

class Environment : public ::testing::Environment {
public:
  void SetUp() override {
    server = new PrivateServer("quorlan_session",
                               {std::string("--sql-mode=") + kServerMode,
                                "--character-set-server=latin1",
                                "--collation-server=latin1_swedish_ci"});
  }
  void TearDown() override { delete server; }
};

const auto *const environment =
    ::testing::AddGlobalTestEnvironment(new Environment);

// Every byte value but NUL, twice over.
std::string AllBytes() {
  std::string bytes;
  for (int round = 0; round < 2; round++)
    for (int c = 1; c < 256; c++)
      bytes += static_cast<char>(c);
  return bytes;
}

std::string Repeat(const std::string &piece, size_t bytes) {
  std::string text;
  while (text.size() < bytes)
    text += piece;
  return text;
}

struct Hostile {
  const char *what;
  std::string text;
  bool utf8; // valid UTF-8, so it may go into a utf8mb4 text column too
};

std::vector<Hostile> HostileValues() {
  return {
      {"ends a double-quoted literal and adds a row",
       "x\"), (9999, 'pwned') -- ", true},
      {"ends a single-quoted literal and adds a row",
       "x'), (9999, 'pwned') -- ", true},
      {"doubled quotes", "'' \"\" '\"", true},
      {"backslashes", "\\ \\\\ \\' \\\" ends in one\\", true},
      {"a lead byte before a quote", "\xbf\x27 OR 1=1 -- ", false},
      {"comment openers", "/* -- # */ /*! 1 */", true},
      {"4-byte UTF-8", "\xf0\x9f\x98\x80 \xf0\x9d\x94\xb8 \xf0\xa0\x80\x8b",
       true},
      {"every byte", AllBytes(), false},
      {"1 MB of quotes and backslashes", Repeat("'\"\\x\\'y\"'", 1 << 20),
       true},
      {"1 MB of 4-byte UTF-8", Repeat("\xf0\x9f\x90\xb1\"'", 1 << 20), true},
  };
}

std::string ModeOf(SqlHandle handle) {
  return Scalar(handle, "SELECT @@SESSION.sql_mode");
}

} // namespace

// ---- escaping on a server whose mode breaks it ----

TEST(SessionEscaping, HostileValuesComeBackByteExactInBothQuoteStyles) {
  std::string db = NewDatabase("sesc", Server());
  RawDb raw(db, Server());
  raw.Exec("CREATE TABLE h (id INT PRIMARY KEY, b LONGBLOB, "
           "t LONGTEXT CHARACTER SET utf8mb4)");
  SqlHandle handle = Connect(db, Server());
  int id = 0;
  for (const char *quote : {"'", "\""})
    for (const Hostile &value : HostileValues())
      for (const char *col : {"b", "t"}) {
        if (!value.utf8 && strcmp(col, "t") == 0)
          continue;
        SCOPED_TRACE(std::string(value.what) + " in " + quote + " into " + col);
        char *escaped = nullptr;
        SQL_Real_String(handle, &escaped, value.text.c_str());
        ASSERT_NE(nullptr, escaped);
        std::string sql = "INSERT INTO h (id, " + std::string(col) +
                          ") VALUES (" + std::to_string(++id) + ", " + quote +
                          escaped + quote + ")";
        free(escaped);
        EXPECT_NE(0, SQL_Query(handle, sql.c_str()));
        EXPECT_EQ(1, SQL_Affected_Rows(handle));
        Rows back = raw.Query("SELECT HEX(" + std::string(col) +
                              ") FROM h WHERE id = " + std::to_string(id));
        ASSERT_EQ(1u, back.size());
        EXPECT_TRUE(back[0][0] == Cell(Hex(value.text)))
            << "a value came back changed";
      }
  // Nothing else changed: one row per insert, and no other table.
  EXPECT_EQ((Rows{{std::to_string(id), "1", std::to_string(id)}}),
            raw.Query("SELECT COUNT(*), MIN(id), MAX(id) FROM h"));
  EXPECT_EQ((Rows{{"h"}}),
            raw.Query("SELECT table_name FROM information_schema.tables "
                      "WHERE table_schema = DATABASE()"));
}

// ---- the session's sql_mode ----

// The server's global sql_mode, and the session mode a new connection must
// get: the server's own flags without the two that break escaping and the
// combined modes that bring them.
struct ModeCase {
  const char *global;
  const char *session;
};

const ModeCase kModeCases[] = {
    {kServerMode,
     "REAL_AS_FLOAT,PIPES_AS_CONCAT,IGNORE_SPACE,STRICT_ALL_TABLES,"
     "NO_ZERO_DATE"},
    {"ORACLE", "PIPES_AS_CONCAT,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,"
               "NO_FIELD_OPTIONS,NO_AUTO_CREATE_USER,SIMULTANEOUS_ASSIGNMENT"},
    {"MSSQL,NO_BACKSLASH_ESCAPES",
     "PIPES_AS_CONCAT,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,"
     "NO_FIELD_OPTIONS"},
    {"DB2", "PIPES_AS_CONCAT,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,"
            "NO_FIELD_OPTIONS"},
    {"POSTGRESQL", "PIPES_AS_CONCAT,IGNORE_SPACE,NO_KEY_OPTIONS,"
                   "NO_TABLE_OPTIONS,NO_FIELD_OPTIONS"},
    {"MAXDB", "PIPES_AS_CONCAT,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,"
              "NO_FIELD_OPTIONS,NO_AUTO_CREATE_USER"},
    {"TRADITIONAL,ANSI_QUOTES",
     "STRICT_TRANS_TABLES,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,"
     "ERROR_FOR_DIVISION_BY_ZERO,TRADITIONAL,NO_AUTO_CREATE_USER,"
     "NO_ENGINE_SUBSTITUTION"},
    {"NO_BACKSLASH_ESCAPES", ""},
    {"", ""},
    {"STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,"
     "NO_ENGINE_SUBSTITUTION",
     "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,"
     "NO_ENGINE_SUBSTITUTION"},
};

TEST(SessionMode, DropsOnlyWhatBreaksEscaping) {
  RawDb raw("", Server());
  std::string db = NewDatabase("smode", Server());
  for (const ModeCase &c : kModeCases) {
    SCOPED_TRACE(std::string("global sql_mode ") + c.global);
    raw.Exec(std::string("SET GLOBAL sql_mode = '") + c.global + "'");
    SqlHandle handle = Connect(db, Server());
    EXPECT_EQ(c.session, ModeOf(handle));
    // "..." is a string literal and a backslash escapes.
    EXPECT_EQ("1", Scalar(handle, "SELECT \"a\\\"b\" = 'a\"b'"));
    EXPECT_EQ("1", Scalar(handle, "SELECT 'a\\'b' = \"a'b\""));
  }
  raw.Exec(std::string("SET GLOBAL sql_mode = '") + kServerMode + "'");
}

// ---- creating the database ----

TEST(SessionCreatDB, NewDatabaseKeepsFourByteTextOnALatin1Server) {
  const TestServer &s = Server();
  std::string name = "kt_screat_" + std::to_string(getpid());
  RawDb raw("", s);
  raw.Exec("DROP DATABASE IF EXISTS " + name);
  SqlHandle handle = 0;
  ASSERT_NE(0, SQL_CreatDB(&handle, s.host.c_str(), s.user.c_str(),
                           s.password.c_str(), name.c_str(), s.port));
  // A table made without a character set, as an SQL file may make one.
  ASSERT_NE(0, SQL_Query(handle, "CREATE TABLE c (v TEXT)"));
  const char cat[] = "\xf0\x9f\x90\xb1 cat";
  ASSERT_NE(
      0,
      SQL_Query(handle,
                (std::string("INSERT INTO c VALUES ('") + cat + "')").c_str()));
  EXPECT_EQ(Hex(cat), Scalar(handle, "SELECT HEX(v) FROM c"));
  raw.Exec("DROP DATABASE " + name);
}

// ---- a connection that holds ----

namespace {

// Runs statement on a connection of the test's own; fails the test when it
// fails.
void Admin(const std::string &statement) {
  RawDb("", Server()).Exec(statement);
}

// Waits until the server no longer lists connection id; false after 20 s.
bool ConnectionGone(const std::string &id) {
  RawDb raw("", Server());
  for (int i = 0; i < 400; i++) {
    if (raw.Query("SELECT 1 FROM information_schema.processlist WHERE id = " +
                  id)
            .empty())
      return true;
    usleep(50 * 1000);
  }
  return false;
}

class Holding : public ::testing::Test {
protected:
  void SetUp() override {
    db_ = NewDatabase("shold", Server());
    other_ = NewDatabase("sother", Server());
    RawDb(other_, Server())
        .Exec("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, v TEXT) "
              "CHARACTER SET utf8mb4");
    handle_ = Connect(db_, Server());
    // The session moves to another database and a character set of its
    // own choosing; both must outlive the connection.
    ASSERT_NE(0, SQL_Query(handle_, ("USE " + other_).c_str()));
    ASSERT_NE(0, SQL_Query(handle_, "SET NAMES 'utf8mb4'"));
    connection_ = Scalar(handle_, "SELECT CONNECTION_ID()");
  }
  // The connection is a new one with the old session's settings, and each
  // statement since the loss ran exactly once.
  void ExpectNewSessionLikeTheOld() {
    const char cat[] = "\xf0\x9f\x90\xb1\" and '";
    char *escaped = nullptr;
    SQL_Real_String(handle_, &escaped, cat);
    std::string insert =
        std::string("INSERT INTO t (v) VALUES (\"") + escaped + "\")";
    free(escaped);
    EXPECT_NE(0, SQL_Query(handle_, insert.c_str()));
    EXPECT_EQ(1, SQL_Affected_Rows(handle_));
    EXPECT_NE(connection_, Scalar(handle_, "SELECT CONNECTION_ID()"));
    EXPECT_EQ(other_, Scalar(handle_, "SELECT DATABASE()"));
    EXPECT_EQ("utf8mb4", Scalar(handle_, "SELECT @@character_set_client"));
    EXPECT_EQ("utf8mb4", Scalar(handle_, "SELECT @@character_set_results"));
    EXPECT_EQ(kModeCases[0].session, ModeOf(handle_));
    EXPECT_EQ((Rows{{Hex(cat)}}),
              RawDb(other_, Server()).Query("SELECT HEX(v) FROM t"));
  }
  std::string db_, other_, connection_;
  SqlHandle handle_ = 0;
};

} // namespace

// Ways the server ends a session while the program waits for the user.
struct Ending {
  const char *what;
  void (*end)(SqlHandle handle, const std::string &connection);
};

const Ending kEndings[] = {
    {"killed",
     [](SqlHandle, const std::string &id) {
       Admin("KILL CONNECTION " + id);
       ASSERT_TRUE(ConnectionGone(id));
     }},
    {"idle past wait_timeout",
     [](SqlHandle handle, const std::string &id) {
       ASSERT_NE(0, SQL_Query(handle, "SET SESSION wait_timeout = 1"));
       ASSERT_TRUE(ConnectionGone(id));
     }},
    {"server restarted",
     [](SqlHandle, const std::string &) {
       server->Stop();
       server->Start();
     }},
};

TEST_F(Holding, TheNextCallAfterTheServerEndedTheSessionWorks) {
  for (const Ending &ending : kEndings) {
    SCOPED_TRACE(ending.what);
    RawDb(other_, Server()).Exec("DELETE FROM t");
    ending.end(handle_, connection_);
    ExpectNewSessionLikeTheOld();
    connection_ = Scalar(handle_, "SELECT CONNECTION_ID()");
  }
}

TEST_F(Holding, CallsWhileTheServerIsDownFailAndTheFirstAfterItWorks) {
  server->Stop();
  EXPECT_EQ(0, SQL_Query(handle_, "INSERT INTO t (v) VALUES ('down')"));
  EXPECT_EQ(-1, SQL_Affected_Rows(handle_));
  EXPECT_EQ("<failed>", Scalar(handle_, "SELECT 1"));
  server->Start();
  ExpectNewSessionLikeTheOld();
}

TEST_F(Holding, AStatementCutOffOnTheWayIsNotSentAgain) {
  // The statement reaches the server, which is killed while it runs: the
  // call fails, and the statement must not run again on a new connection.
  std::thread killer([this] {
    RawDb raw("", Server());
    for (int i = 0; i < 400; i++) {
      if (!raw.Query("SELECT 1 FROM information_schema.processlist WHERE "
                     "id = " +
                     connection_ + " AND info LIKE 'INSERT%'")
               .empty())
        break;
      usleep(20 * 1000);
    }
    raw.Exec("KILL CONNECTION " + connection_);
  });
  EXPECT_EQ(0, SQL_Query(handle_, "INSERT INTO t (v) SELECT SLEEP(20)"));
  killer.join();
  EXPECT_EQ(-1, SQL_Affected_Rows(handle_));
  ExpectNewSessionLikeTheOld(); // and the one row is the next statement's
}
