// quorlan_session_test.cpp - the library's session on servers of the test's
// own whose settings users' servers may have (sql_mode flags under which
// backslash escaping breaks, latin1 by default; a character set of its own
// whatever the client asks, a lock wait that rolls back the transaction),
// scripts that switch off what escaping relies on, a connection that holds
// when the server ends it (restarts, kills, idle timeouts) and a
// transaction that the server ends.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "quorlan.h"
#include "quorlan_checks.h"
#include "quorlan_extra.h"
#include "testdb.h"

namespace {

// Both flags, a combined mode that holds the second, and flags to keep.
const char kServerMode[] =
    "ANSI,NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES,NO_ZERO_DATE";

PrivateServer *server;
// Gives every session gbk whatever the client asks for, and rolls back the
// whole transaction when a lock wait times out (after one second).
PrivateServer *gbk_server;

const TestServer &Server() { return server->address(); }
const TestServer &GbkServer() { return gbk_server->address(); }

class Environment : public ::testing::Environment {
public:
  void SetUp() override {
    server = new PrivateServer("quorlan_session",
                               {std::string("--sql-mode=") + kServerMode,
                                "--character-set-server=latin1",
                                "--collation-server=latin1_swedish_ci"});
    gbk_server = new PrivateServer(
        "quorlan_gbk",
        {"--skip-character-set-client-handshake", "--character-set-server=gbk",
         "--collation-server=gbk_chinese_ci", "--innodb-rollback-on-timeout",
         "--innodb-lock-wait-timeout=1"});
  }
  void TearDown() override {
    delete server;
    delete gbk_server;
  }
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

namespace {

// Inserts every hostile value, escaped through handle, in '...' and in
// "..." into a new table of db, and checks that each comes back byte for
// byte and that nothing else was written.
void ExpectRoundTrips(SqlHandle handle, const std::string &db) {
  RawDb raw(db, Server());
  raw.Exec("CREATE TABLE h (id INT PRIMARY KEY, b LONGBLOB, "
           "t LONGTEXT CHARACTER SET utf8mb4)");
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

} // namespace

TEST(SessionEscaping, HostileValuesComeBackByteExactInBothQuoteStyles) {
  std::string db = NewDatabase("sesc", Server());
  ExpectRoundTrips(Connect(db, Server()), db);
}

// A script may set the modes that break escaping again; the session is put
// back at once, and the script's other flags stay.
TEST(SessionEscaping, HoldsAfterAScriptSetsAQuotingMode) {
  struct Case {
    const char *set;
    const char *mode; // the session's mode afterwards
  } cases[] = {
      {"SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, "
       "',NO_BACKSLASH_ESCAPES')",
       "REAL_AS_FLOAT,PIPES_AS_CONCAT,IGNORE_SPACE,STRICT_ALL_TABLES,"
       "NO_ZERO_DATE"},
      {"SET sql_mode = 'ANSI_QUOTES'", ""},
      {"SET @@SESSION.sql_mode = 'NO_BACKSLASH_ESCAPES,ANSI_QUOTES,"
       "STRICT_ALL_TABLES'",
       "STRICT_ALL_TABLES"},
      {"SET SESSION sql_mode = 'ANSI'",
       "REAL_AS_FLOAT,PIPES_AS_CONCAT,IGNORE_SPACE"},
      {"SET @@sql_mode = 'MSSQL'",
       "PIPES_AS_CONCAT,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,"
       "NO_FIELD_OPTIONS"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.set);
    std::string db = NewDatabase("sset", Server());
    SqlHandle handle = Connect(db, Server());
    ASSERT_NE(0, SQL_Query(handle, c.set));
    EXPECT_EQ(c.mode, ModeOf(handle));
    ExpectRoundTrips(handle, db);
  }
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

// ---- the session's real character set ----

namespace {

// An account of server without the right to skip init_connect, allowed
// everything on db.
TestServer PlainAccount(const TestServer &server, const std::string &db) {
  RawDb admin("", server);
  admin.Exec("CREATE USER IF NOT EXISTS 'plain'@'127.0.0.1' IDENTIFIED BY "
             "'plain-pw'");
  admin.Exec("GRANT ALL ON `" + db + "`.* TO 'plain'@'127.0.0.1'");
  TestServer plain = server;
  plain.user = "plain";
  plain.password = "plain-pw";
  return plain;
}

// Inserts value, escaped through handle, as row id of h (id, b) and checks
// that exactly that row came in, byte for byte.
void ExpectStoredAsIs(SqlHandle handle, const std::string &db,
                      const TestServer &server, int id,
                      const std::string &value) {
  char *escaped = nullptr;
  SQL_Real_String(handle, &escaped, value.c_str());
  ASSERT_NE(nullptr, escaped);
  std::string insert = "INSERT INTO h (id, b) VALUES (" + std::to_string(id) +
                       ", '" + escaped + "')";
  free(escaped);
  EXPECT_NE(0, SQL_Query(handle, insert.c_str()));
  RawDb raw(db, server);
  EXPECT_EQ((Rows{{Hex(value)}}),
            raw.Query("SELECT HEX(b) FROM h WHERE id = " + std::to_string(id)));
  EXPECT_EQ((Rows{{std::to_string(id)}}), raw.Query("SELECT COUNT(*) FROM h"));
}

} // namespace

// The server decides the character set of a new session: it may ignore
// the one the client asks for, or set another for every ordinary account.
// The first session and every one that replaces it get the names the
// program set, and escaping uses them.
TEST(SessionNames, EverySessionGetsTheNamesTheProgramSet) {
  const struct {
    const char *what;
    const char *init_connect; // run by the server for ordinary accounts
    bool plain;               // connect with such an account
  } cases[] = {
      {"the server ignores the client's character set", "", false},
      {"the server's init_connect sets another", "SET NAMES latin1", true},
  };
  // A value set before the kill, and one of text in three scripts.
  const std::string hostile =
      "\xe4\xb8\xad'), (99, 0x696E6A), (98, 0x70776E6564) -- ";
  const std::string text = "\xc3\xa9\xe2\x82\xac\xe6\xbc\xa2";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RawDb admin("", GbkServer());
    admin.Exec(std::string("SET GLOBAL init_connect = '") + c.init_connect +
               "'");
    std::string db = NewDatabase("snames", GbkServer());
    RawDb(db, GbkServer())
        .Exec("CREATE TABLE h (id INT PRIMARY KEY, b BLOB, "
              "t TEXT CHARACTER SET utf8mb4)");
    TestServer account = c.plain ? PlainAccount(GbkServer(), db) : GbkServer();
    SqlHandle handle = Connect(db, account);
    ASSERT_NE(0, SQL_Query(handle, "SET NAMES 'utf8mb4'")); // as the program
    for (int id = 1; id <= 2; id++) {
      SCOPED_TRACE(id == 1 ? "the first session" : "a session replacing it");
      if (id == 2)
        KillConnection(Scalar(handle, "SELECT CONNECTION_ID()"), GbkServer());
      ExpectStoredAsIs(handle, db, GbkServer(), id, hostile);
      std::string update =
          "UPDATE h SET t = '" + text + "' WHERE id = " + std::to_string(id);
      EXPECT_NE(0, SQL_Query(handle, update.c_str()));
      EXPECT_EQ(
          (Rows{{Hex(text)}}),
          RawDb(db, GbkServer())
              .Query("SELECT HEX(t) FROM h WHERE id = " + std::to_string(id)));
      EXPECT_EQ("utf8mb4 utf8mb4 utf8mb4",
                Scalar(handle, "SELECT CONCAT_WS(' ', @@character_set_client, "
                               "@@character_set_connection, "
                               "@@character_set_results)"));
    }
    admin.Exec("SET GLOBAL init_connect = ''");
  }
}

// A session's own collation comes back with a new session too.
TEST(SessionNames, ANewSessionGetsTheCollationBack) {
  std::string db = NewDatabase("scoll", Server());
  SqlHandle handle = Connect(db, Server());
  ASSERT_NE(0, SQL_Query(handle, "SET NAMES utf8mb4 COLLATE utf8mb4_bin"));
  std::string connection = Scalar(handle, "SELECT CONNECTION_ID()");
  KillConnection(connection, Server());
  EXPECT_EQ("utf8mb4_bin", Scalar(handle, "SELECT @@collation_connection"));
  EXPECT_NE(connection, Scalar(handle, "SELECT CONNECTION_ID()"));
}

// Ways a script switches off the reports that tell the library of a new
// character set before it sets one; "%s" stands for the character set, and
// a statement that begins with "!" is one that fails.
struct ReportsOff {
  const char *what;
  std::vector<const char *> statements;
};

const ReportsOff kReportsOff[] = {
    {"variables no longer reported",
     {"SET SESSION session_track_system_variables = ''", "SET NAMES %s"}},
    {"both reports off, one after the other",
     {"SET SESSION session_track_state_change = OFF",
      "SET SESSION session_track_system_variables = ''", "SET NAMES %s"}},
    {"both reports off with the names in one statement",
     {"SET session_track_state_change = OFF, "
      "session_track_system_variables = '', NAMES %s"}},
    {"reports off for the one statement that sets the names",
     {"SET STATEMENT session_track_state_change = OFF, "
      "session_track_system_variables = '' FOR SET NAMES %s"}},
    {"a procedure switches them off", {"CALL reports_off()", "SET NAMES %s"}},
    {"a function switches them off",
     {"DO reports_off_in_function()", "SET NAMES %s"}},
    {"a procedure switches them off and fails",
     {"!CALL reports_off_and_fail()", "SET NAMES %s"}},
};

TEST(SessionNames, ReportsSwitchedOffCannotMisleadEscaping) {
  std::string db = NewDatabase("soff", Server());
  RawDb raw(db, Server());
  const char off[] = "SET session_track_state_change = OFF, "
                     "session_track_system_variables = ''";
  raw.Exec(std::string("CREATE PROCEDURE reports_off() BEGIN ") + off +
           "; END");
  raw.Exec(std::string("CREATE FUNCTION reports_off_in_function() RETURNS "
                       "INT BEGIN ") +
           off + "; RETURN 1; END");
  raw.Exec(std::string("CREATE PROCEDURE reports_off_and_fail() BEGIN ") + off +
           "; SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no'; END");
  // In these a lead byte before a backslash makes one character.
  const struct {
    const char *charset;
    char lead;
  } charsets[] = {
      {"gbk", '\xbf'}, {"big5", '\xbf'}, {"sjis", '\x95'}, {"cp932", '\x95'}};
  for (const ReportsOff &way : kReportsOff)
    for (const auto &cs : charsets) {
      SCOPED_TRACE(std::string(way.what) + " in " + cs.charset);
      raw.Exec("DROP TABLE IF EXISTS h");
      raw.Exec("CREATE TABLE h (id INT PRIMARY KEY, b BLOB)");
      SqlHandle handle = Connect(db, Server());
      for (const char *statement : way.statements) {
        bool fails = statement[0] == '!';
        char sql[256];
        snprintf(sql, sizeof sql, statement + (fails ? 1 : 0), cs.charset);
        EXPECT_EQ(!fails, SQL_Query(handle, sql) != 0) << sql;
      }
      ExpectStoredAsIs(handle, db, Server(), 1,
                       std::string(1, cs.lead) +
                           "'), (666, 0x6861636B6564) -- ");
      EXPECT_EQ(cs.charset, Scalar(handle, "SELECT @@character_set_client"));
      // The library's own settings are back.
      EXPECT_EQ("ON *", Scalar(handle, "SELECT CONCAT_WS(' ', "
                                       "@@session_track_state_change, "
                                       "@@session_track_system_variables)"));
    }
}

// ---- a connection that holds ----

namespace {

// Ways the server ends a session while the program waits for the user.
struct Ending {
  const char *what;
  bool idle; // the server's wait_timeout is short while the handle connects
  void (*end)(const std::string &connection);
};

const Ending kEndings[] = {
    {"killed", false,
     [](const std::string &id) { KillConnection(id, Server()); }},
    {"idle past wait_timeout", true,
     [](const std::string &id) { ASSERT_TRUE(ConnectionGone(id, Server())); }},
    {"server restarted", false,
     [](const std::string &) {
       server->Stop();
       server->Start();
     }},
};

const Ending &Killed() { return kEndings[0]; }

class Holding : public ::testing::Test {
protected:
  void SetUp() override {
    db_ = NewDatabase("shold", Server());
    other_ = NewDatabase("sother", Server());
    RawDb(other_, Server())
        .Exec("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, v TEXT) "
              "CHARACTER SET utf8mb4");
    RawDb(other_, Server()).Exec("CREATE TABLE log (n INT)");
    RawDb(other_, Server())
        .Exec("CREATE PROCEDURE set_who() SELECT 'alice' INTO @who");
    RawDb(other_, Server()).Exec("CREATE SEQUENCE s");
    Open(false);
  }
  // Connects handle_ anew, a session that moves to another database and a
  // character set of its own choosing: both must outlive the connection.
  // With idle, the session ends itself after two idle seconds.
  void Open(bool idle) {
    if (idle)
      RawDb("", Server()).Exec("SET GLOBAL wait_timeout = 2");
    handle_ = Connect(db_, Server());
    if (idle)
      RawDb("", Server()).Exec("SET GLOBAL wait_timeout = DEFAULT");
    ASSERT_NE(0, SQL_Query(handle_, ("USE " + other_).c_str()));
    ASSERT_NE(0, SQL_Query(handle_, "SET NAMES 'utf8mb4'"));
    connection_ = Scalar(handle_, "SELECT CONNECTION_ID()");
  }
  // Opens a new session on an empty t, runs the statements in it and ends
  // it the given way.
  void RunAndEnd(const std::vector<const char *> &statements,
                 const Ending &ending) {
    RawDb(other_, Server()).Exec("DELETE FROM t");
    Open(ending.idle);
    for (const char *statement : statements)
      ASSERT_NE(0, SQL_Query(handle_, statement)) << statement;
    ending.end(connection_);
  }
  Rows Values() {
    return RawDb(other_, Server()).Query("SELECT v FROM t ORDER BY id");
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
    EXPECT_EQ((Rows{{std::string(cat)}}), Values());
  }
  // Every call of the handle fails and sends nothing, and it still escapes.
  void ExpectEveryCallFails() {
    ScopedWorkDir dir;
    std::ofstream("more.sql") << "INSERT INTO t (v) VALUES ('file');\n";
    EXPECT_EQ(0, SQL_Query(handle_, "INSERT INTO t (v) VALUES ('after')"));
    EXPECT_EQ(-1, SQL_Affected_Rows(handle_));
    EXPECT_EQ(0u, SQL_Insert_Id(handle_));
    EXPECT_EQ("<failed>", Scalar(handle_, "SELECT 1"));
    EXPECT_EQ(0, SQL_File_Query(handle_, "more.sql"));
    EXPECT_EQ(0, SQL_Query(handle_, "COMMIT"));
    EXPECT_EQ(0, SQL_Query(handle_, "INSERT INTO t (v) VALUES ('later')"));
    EXPECT_EQ(Rows{}, Values());
    char *escaped = nullptr;
    SQL_Real_String(handle_, &escaped, "it's");
    EXPECT_STREQ("it\\'s", escaped);
    free(escaped);
  }
  std::string db_, other_, connection_;
  SqlHandle handle_ = 0;
};

} // namespace

TEST_F(Holding, TheNextCallAfterTheServerEndedTheSessionWorks) {
  for (const Ending &ending : kEndings) {
    SCOPED_TRACE(ending.what);
    RunAndEnd({}, ending);
    ExpectNewSessionLikeTheOld();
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

// Statements after which the session holds something that a new session
// would lack. Once the server has ended such a session, carrying on in a new
// one would lose work or change its meaning without a word.
struct HeldCase {
  const char *what;
  std::vector<const char *> statements;
};

const HeldCase kHeldCases[] = {
    {"an open transaction",
     {"START TRANSACTION", "INSERT INTO t (v) VALUES ('a')"}},
    {"autocommit off",
     {"SET autocommit = 0", "INSERT INTO t (v) VALUES ('a')"}},
    {"autocommit off before any change", {"SET autocommit = 0"}},
    {"a user variable set by SET", {"SET @who = 'alice'"}},
    {"a user variable set in a select", {"SELECT @who := 'alice'"}},
    {"a user variable set by SELECT INTO", {"SELECT 'alice' INTO @who"}},
    {"a user variable right after a keyword", {"SELECT 'alice' INTO@who"}},
    {"a user variable after a comment", {"SELECT 'alice' INTO/* c */@who"}},
    {"a user variable set beside the character set",
     {"SET @who = 'alice', NAMES utf8mb4"}},
    {"a temporary table", {"CREATE TEMPORARY TABLE scratch (a INT)"}},
    {"a prepared statement",
     {"PREPARE add_row FROM 'INSERT INTO t (v) VALUES (1)'"}},
    {"a session variable", {"SET SESSION time_zone = '+05:00'"}},
    {"an sql_mode of the script's own",
     {"SET SESSION sql_mode = 'STRICT_ALL_TABLES'"}},
    {"a character set for results only", {"SET character_set_results = NULL"}},
    {"a named lock", {"SELECT GET_LOCK('kestrum_held', 0)"}},
    {"a user variable set in a procedure", {"CALL set_who()"}},
    {"a user variable set by a statement built at run time",
     {"EXECUTE IMMEDIATE 'SELECT ''alice'' INTO @who'"}},
    {"a temporary table, one of two dropped",
     {"CREATE TEMPORARY TABLE a1 (a INT)", "CREATE TEMPORARY TABLE a2 (a INT)",
      "DROP TEMPORARY TABLE IF EXISTS a1, a3"}},
    {"a prepared statement that was run",
     {"PREPARE get_one FROM 'SELECT 1'", "EXECUTE get_one",
      "DEALLOCATE PREPARE get_one"}},
};

TEST_F(Holding, ASessionThatHeldStateIsNotReplaced) {
  for (const HeldCase &c : kHeldCases) {
    SCOPED_TRACE(c.what);
    RunAndEnd(c.statements, Killed());
    ExpectEveryCallFails();
  }
  // Whichever way the session ended.
  for (const Ending &ending : kEndings) {
    SCOPED_TRACE(ending.what);
    RunAndEnd(kHeldCases[0].statements, ending);
    ExpectEveryCallFails();
  }
}

// Statements after which the session holds nothing a new one would lack:
// what they left is over, or comes back with the new session.
TEST_F(Holding, ASessionWhoseStateComesBackIsReplaced) {
  const HeldCase cases[] = {
      {"a transaction committed",
       {"START TRANSACTION", "INSERT INTO log VALUES (1)", "COMMIT"}},
      {"a transaction rolled back",
       {"BEGIN", "INSERT INTO log VALUES (2)", "ROLLBACK"}},
      {"autocommit off and on again",
       {"SET autocommit = 0", "SET autocommit = 1"}},
      {"a quoting mode, set back by the library",
       {"SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, "
        "',NO_BACKSLASH_ESCAPES')"}},
      {"the character set set again", {"SET NAMES utf8mb4"}},
      {"a collation of the script's own",
       {"SET NAMES utf8mb4 COLLATE utf8mb4_bin"}},
      {"session variables for one statement",
       {"SET STATEMENT time_zone = '+05:00' FOR SELECT 1",
        "SET STATEMENT time_zone = '+04:00', sql_mode = '' FOR DO 1",
        "SET STATEMENT sql_mode = 'NO_BACKSLASH_ESCAPES' FOR DO 1"}},
      {"temporary tables dropped again",
       {"CREATE TEMPORARY TABLE scratch (a INT)",
        "CREATE TEMPORARY TABLE IF NOT EXISTS `odd``name` (a INT)",
        "DROP TEMPORARY TABLE scratch, `odd``name`"}},
      {"a prepared statement deallocated",
       {"PREPARE add_row FROM 'INSERT INTO t (v) VALUES (1)'",
        "DEALLOCATE PREPARE ADD_ROW", "PREPARE b FROM 'SELECT 2'",
        "DROP PREPARE b"}},
      {"an account's user and host",
       {"CREATE DEFINER = `kestrum`@`127.0.0.1` VIEW v AS SELECT 1",
        "DROP VIEW v",
        "CREATE DEFINER = 'kestrum'@'127.0.0.1' VIEW v AS SELECT 1",
        "DROP VIEW v",
        "CREATE DEFINER = kestrum@`127.0.0.1` VIEW v AS SELECT 1",
        "DROP VIEW v"}},
      {"an @ inside a literal and a system variable",
       {"INSERT INTO log SELECT LENGTH('a@b @c') + "
        "@@SESSION.auto_increment_increment"}},
      {"a typed value that names code and locks",
       {"DO 'it\\'s GET_LOCK(''a'', 0); CALL p(); EXECUTE s'"}},
  };
  for (const HeldCase &c : cases) {
    SCOPED_TRACE(c.what);
    RunAndEnd(c.statements, Killed());
    ExpectNewSessionLikeTheOld();
  }
  EXPECT_EQ((Rows{{"1"}, {"7"}}),
            RawDb(other_, Server()).Query("SELECT n FROM log ORDER BY n"));
}

// Values that only the lost session knew, and which a new session would
// give silently changed (LAST_INSERT_ID() gives 0, LASTVAL gives NULL): a
// statement that reads one fails until the new session has made its own.
TEST_F(Holding, ANewSessionRefusesWhatOnlyTheLostOneKnew) {
  const struct {
    const char *what;
    bool insert;                    // make is an insert, else a select
    const char *make;               // makes the value
    std::vector<const char *> read; // statements that read it
  } cases[] = {
      {"the last insert id",
       true,
       "INSERT INTO t (v) VALUES ('made')",
       {"INSERT INTO log SELECT LAST_INSERT_ID()",
        "INSERT INTO log SELECT last_insert_id ( )",
        "INSERT INTO log SELECT @@identity",
        "INSERT INTO log SELECT @@SESSION.last_insert_id"}},
      {"a sequence's last value",
       false,
       "SELECT NEXTVAL(s)",
       {"INSERT INTO log SELECT LASTVAL(s)",
        "INSERT INTO log SELECT PREVIOUS VALUE FOR s"}},
  };
  RawDb raw(other_, Server());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    raw.Exec("DELETE FROM log");
    RunAndEnd({c.make}, Killed());
    for (const char *read : c.read) {
      EXPECT_EQ(0, SQL_Query(handle_, read)) << read;
      EXPECT_EQ(-1, SQL_Affected_Rows(handle_));
    }
    EXPECT_EQ(Rows{}, raw.Query("SELECT n FROM log"));
    // The new session makes its own, and then reads it.
    std::string value;
    if (c.insert) {
      ASSERT_NE(0, SQL_Query(handle_, c.make));
      value = std::to_string(SQL_Insert_Id(handle_));
    } else {
      value = Scalar(handle_, c.make);
    }
    EXPECT_NE(connection_, Scalar(handle_, "SELECT CONNECTION_ID()"));
    for (const char *read : c.read)
      EXPECT_NE(0, SQL_Query(handle_, read)) << read;
    EXPECT_EQ(Rows(c.read.size(), {value}), raw.Query("SELECT n FROM log"));
  }
  // A typed value that names them reads nothing.
  EXPECT_NE(0, SQL_Query(handle_, "INSERT INTO t (v) VALUES ('LASTVAL(s), "
                                  "LAST_INSERT_ID(), @@identity')"));
  // A session that made no insert id loses none.
  raw.Exec("DELETE FROM log");
  RunAndEnd({"SELECT 1"}, Killed());
  EXPECT_NE(0, SQL_Query(handle_, "INSERT INTO log SELECT LAST_INSERT_ID()"));
  EXPECT_EQ((Rows{{"0"}}), raw.Query("SELECT n FROM log"));
}

// Between a connection found lost and the next, escaping goes on in the
// session's character set: in these, a lead byte before a backslash makes
// one character, and a byte-by-byte escape would let the quote after it end
// the literal.
TEST_F(Holding, WhileTheServerIsDownEscapingKeepsTheCharacterSet) {
  RawDb(other_, Server()).Exec("CREATE TABLE h (id INT PRIMARY KEY, b BLOB)");
  const struct {
    const char *charset;
    std::string value;
  } cases[] = {
      {"gbk", "\xbf'), (99, 'pwned') -- "},
      {"big5", "\xbf'), (99, 'pwned') -- "},
      {"sjis", "\x95'), (99, 'pwned') -- "},
      {"cp932", "\x95'), (99, 'pwned') -- "},
  };
  std::vector<SqlHandle> handles;
  for (const auto &c : cases) {
    handles.push_back(Connect(other_, Server()));
    ASSERT_NE(0, SQL_Query(handles.back(),
                           (std::string("SET NAMES ") + c.charset).c_str()));
  }
  server->Stop();
  std::vector<std::string> escaped;
  for (size_t i = 0; i < handles.size(); i++) {
    EXPECT_EQ(0, SQL_Query(handles[i], "SELECT 1")); // finds the server gone
    char *text = nullptr;
    SQL_Real_String(handles[i], &text, cases[i].value.c_str());
    escaped.push_back(text);
    free(text);
  }
  server->Start();
  for (size_t i = 0; i < handles.size(); i++) {
    SCOPED_TRACE(cases[i].charset);
    EXPECT_EQ(cases[i].charset,
              Scalar(handles[i], "SELECT @@character_set_client"));
    std::string id = std::to_string(i + 1);
    std::string insert =
        "INSERT INTO h VALUES (" + id + ", '" + escaped[i] + "')";
    EXPECT_NE(0, SQL_Query(handles[i], insert.c_str()));
    EXPECT_EQ(1, SQL_Affected_Rows(handles[i]));
    EXPECT_EQ(
        (Rows{{Hex(cases[i].value)}}),
        RawDb(other_, Server()).Query("SELECT HEX(b) FROM h WHERE id = " + id));
  }
  EXPECT_EQ((Rows{{"4"}}),
            RawDb(other_, Server()).Query("SELECT COUNT(*) FROM h"));
}

// A typed value that holds " @a" inside its literal, after a character whose
// second byte is 0x5C, names no user variable: read byte by byte, that byte
// would be a backslash, and the quote after it would end the literal.
TEST_F(Holding, AValueInAMultibyteCharacterSetNamesNoUserVariable) {
  RawDb(other_, Server())
      .Exec("CREATE TABLE h (id INT AUTO_INCREMENT PRIMARY KEY, b BLOB)");
  const struct {
    const char *charset;
    std::string value;
  } cases[] = {
      {"gbk", "\x81\x5c' @a"},
      {"big5", "\xa5\x5c' @a"},
      {"sjis", "\x95\x5c' @a"},
      {"cp932", "\x95\x5c' @a"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.charset);
    RawDb(other_, Server()).Exec("DELETE FROM h");
    Open(false);
    ASSERT_NE(
        0, SQL_Query(handle_, (std::string("SET NAMES ") + c.charset).c_str()));
    char *escaped = nullptr;
    SQL_Real_String(handle_, &escaped, c.value.c_str());
    std::string insert =
        std::string("INSERT INTO h (b) VALUES ('") + escaped + "')";
    free(escaped);
    ASSERT_NE(0, SQL_Query(handle_, insert.c_str()));
    Killed().end(connection_);
    // The next call runs in a new session in the same character set.
    EXPECT_NE(0, SQL_Query(handle_, insert.c_str()));
    EXPECT_NE(connection_, Scalar(handle_, "SELECT CONNECTION_ID()"));
    EXPECT_EQ(c.charset, Scalar(handle_, "SELECT @@character_set_client"));
    EXPECT_EQ(
        (Rows{{Hex(c.value)}, {Hex(c.value)}}),
        RawDb(other_, Server()).Query("SELECT HEX(b) FROM h ORDER BY id"));
  }
}

// ---- a transaction that the server ended ----

namespace {

const char kDebit[] = "UPDATE acct SET bal = bal - 10 WHERE id = 1";
const char kCredit[] = "UPDATE acct SET bal = bal + 10 WHERE id = 2";
const char kWaitForDebit[] = "UPDATE acct SET bal = bal WHERE id = 1";

// Two accounts of 100 each. A script moves 10 from the first to the second
// in one transaction; the debit is in, and the credit meets another
// connection's lock.
class Ended : public ::testing::Test {
public:
  void Open(const TestServer &server) {
    server_ = &server;
    db_ = NewDatabase("sended", server);
    RawDb raw(db_, server);
    raw.Exec("CREATE TABLE acct (id INT PRIMARY KEY, bal INT) ENGINE=InnoDB");
    raw.Exec("INSERT INTO acct VALUES (1, 100), (2, 100)");
    raw.Exec("CREATE TABLE ballast (n INT) ENGINE=InnoDB");
    handle_ = Connect(db_, server);
    ASSERT_NE(0, SQL_Query(handle_, "SET innodb_lock_wait_timeout = 1"));
    ASSERT_NE(0, SQL_Query(handle_, "START TRANSACTION"));
    ASSERT_NE(0, SQL_Query(handle_, kDebit));
  }
  Rows Balances() {
    return RawDb(db_, *server_).Query("SELECT bal FROM acct ORDER BY id");
  }
  // The credit is the victim of a deadlock with a transaction that has done
  // more work, holds the second account and waits for the first.
  void CreditInADeadlock() {
    std::thread other([this] {
      RawDb raw(db_, *server_);
      raw.Exec("START TRANSACTION");
      raw.Exec("INSERT INTO ballast SELECT seq FROM seq_1_to_200");
      raw.Exec("UPDATE acct SET bal = bal WHERE id = 2");
      raw.Exec(kWaitForDebit);
      raw.Exec("ROLLBACK");
    });
    WaitForStatement(kWaitForDebit, *server_);
    EXPECT_EQ(0, SQL_Query(handle_, kCredit));
    other.join();
  }
  // The credit waits for a lock that another transaction holds until the
  // wait times out.
  void CreditTimesOut() {
    RawDb raw(db_, *server_);
    raw.Exec("START TRANSACTION");
    raw.Exec("UPDATE acct SET bal = bal WHERE id = 2");
    EXPECT_EQ(0, SQL_Query(handle_, kCredit));
    raw.Exec("ROLLBACK");
  }
  const TestServer *server_ = nullptr;
  std::string db_;
  SqlHandle handle_ = 0;
};

struct EndedCase {
  const char *what;
  const TestServer &(*server)();
  void (Ended::*fail)();
  bool rolled_back; // the server ended the whole transaction
};

const EndedCase kEndedCases[] = {
    {"a deadlock", Server, &Ended::CreditInADeadlock, true},
    {"a lock wait timeout that rolls back", GbkServer, &Ended::CreditTimesOut,
     true},
    {"a lock wait timeout that keeps the transaction", Server,
     &Ended::CreditTimesOut, false},
};

} // namespace

// Once the server has ended the transaction, nothing the script sends may
// run in autocommit in its place: every statement fails until the script
// ends the transaction itself. The program's own selects still run.
TEST_F(Ended, StatementsFailUntilTheScriptEndsTheTransaction) {
  for (const EndedCase &c : kEndedCases)
    for (const char *end : {"ROLLBACK", "COMMIT"}) {
      SCOPED_TRACE(std::string(c.what) + ", then " + end);
      Open(c.server());
      (this->*c.fail)();
      if (c.rolled_back) {
        EXPECT_EQ(0, SQL_Query(handle_, kCredit));
        EXPECT_EQ(-1, SQL_Affected_Rows(handle_));
        EXPECT_EQ("<failed>", Scalar(handle_, "SELECT bal FROM acct"));
        char **cells = nullptr;
        int rows = 0, cols = 0;
        EXPECT_NE(0, SQL_Show_Own(handle_, "SELECT bal FROM acct WHERE id = 1",
                                  &cells, &rows, &cols));
        ASSERT_EQ(1, rows);
        EXPECT_STREQ("100", cells[1]);
        SQL_Free_Show(&cells, rows, cols);
        // ROLLBACK succeeds; COMMIT fails and says so.
        EXPECT_EQ(strcmp(end, "ROLLBACK") == 0, SQL_Query(handle_, end) != 0);
        EXPECT_EQ((Rows{{"100"}, {"100"}}), Balances());
      } else {
        EXPECT_NE(0, SQL_Query(handle_, kCredit)); // the transaction goes on
        EXPECT_NE(0, SQL_Query(handle_, end));
        EXPECT_EQ(strcmp(end, "COMMIT") == 0 ? (Rows{{"90"}, {"110"}})
                                             : (Rows{{"100"}, {"100"}}),
                  Balances());
      }
      // Then the next statements run as usual.
      EXPECT_EQ("1", Scalar(handle_, "SELECT 1"));
      EXPECT_NE(0, SQL_Query(handle_, "INSERT INTO ballast VALUES (7)"));
      EXPECT_EQ(1, SQL_Affected_Rows(handle_));
    }
}
