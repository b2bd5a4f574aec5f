// quorlan_test.cpp - the database client library against the private test
// server: connecting, creating a database, SQL files, result tables, counts,
// statements over the server's packet limit, escaping and handles that name
// no connection.
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorlan.h"
#include "quorlan_checks.h"
#include "run_program.h"
#include "testdb.h"

namespace {

// Wraps name in backticks and doubles every backtick inside it, so a`b becomes `a``b`; TearDown
// needs this to drop databases whose names hold backticks, such as the hostile one below.
std::string QuoteName(const std::string &name) {
  std::string out = "`";
  for (char c : name)
    out += c == '`' ? std::string("``") : std::string(1, c);
  return out + "`";
}

void WriteFile(const std::string &path, const std::string &text) {
  // Binary mode keeps bytes such as \r\n and a byte-order mark exactly as given; the temporary
  // stream is flushed and closed at the end of this statement, before the library opens the file.
  std::ofstream(path, std::ios::binary) << text;
}

// The handle fails every statement call cleanly.
void ExpectNoConnection(SqlHandle handle, const std::string &what) {
  // The helper is called from loops, so each failure is labelled with the case it came from.
  SCOPED_TRACE(what);
  EXPECT_EQ(0, SQL_Query(handle, "SELECT 1"));
  // A refused table must leave cells null and both counts zero, not only a zero ok.
  Table t(handle, "SELECT 1");
  EXPECT_EQ(0, t.ok);
  EXPECT_EQ(nullptr, t.cells);
  EXPECT_EQ(0, t.rows);
  EXPECT_EQ(0, t.cols);
  // The checks expect -1 as the affected-row count and 0 as the insert id when no statement ran.
  EXPECT_EQ(-1, SQL_Affected_Rows(handle));
  EXPECT_EQ(0u, SQL_Insert_Id(handle));
}

} // namespace

// ---- connecting ----

TEST(QuorlanConnect, GoodConnectionAnswersInUtf8mb4) {
  SqlHandle handle = Connect(NewDatabase("qconn"));
  ASSERT_NE(0, handle);
  EXPECT_EQ("2", Scalar(handle, "SELECT 1 + 1"));
  // The second check expects the library to set the client character set to utf8mb4 when it
  // connects.
  EXPECT_EQ("utf8mb4", Scalar(handle, "SELECT @@character_set_client"));
}

// SQL_Init is skipped on purpose: SQL_Connect given a zero handle must make a slot itself and
// write its number back through the pointer.
TEST(QuorlanConnect, ConnectWithoutInitMakesASlot) {
  const TestServer &s = TestDb();
  SqlHandle handle = 0;
  ASSERT_NE(0, SQL_Connect(&handle, s.host.c_str(), s.user.c_str(),
                           s.password.c_str(), nullptr, s.port));
  EXPECT_NE(0, handle);
  EXPECT_EQ("1", Scalar(handle, "SELECT 1"));
}

TEST(QuorlanConnect, RefusedConnectionsLeaveNoConnection) {
  const TestServer &s = TestDb();
  // Appending one character makes a password that surely differs from the right one.
  std::string wrong = s.password + "x";
  struct Case {
    const char *what;
    const char *passwd;
    const char *db;
    int port;
  } cases[] = {
      {"wrong password", wrong.c_str(), nullptr, s.port},
      {"nothing listening", s.password.c_str(), nullptr, DeadPort()},
      {"missing database", s.password.c_str(), "kt_no_such_database", s.port},
      {"port out of range", s.password.c_str(), nullptr, 70000},
  };
  // Each case starts from a fresh initialised slot, so a refused connect is checked on a slot that
  // exists but holds no connection. Port 70000 lies outside the 0 to 65535 range of TCP ports.
  for (const Case &c : cases) {
    SqlHandle handle = 0;
    SQL_Init(&handle);
    EXPECT_EQ(0, SQL_Connect(&handle, s.host.c_str(), s.user.c_str(), c.passwd,
                             c.db, c.port))
        << c.what;
    ExpectNoConnection(handle, c.what);
  }
}

TEST(QuorlanConnect, SlotsKeepGrowingAndStayValid) {
  std::string db = NewDatabase("qslots");
  SqlHandle first = Connect(db);
  std::vector<SqlHandle> made;
  // 200 slots are made after first is connected, so the slot store has to grow while a connection
  // is already open in it.
  for (int i = 0; i < 200; i++) {
    SqlHandle h = 0;
    ASSERT_NE(0, SQL_Init(&h));
    made.push_back(h);
  }
  // Numbers must strictly increase, so no slot number is handed out twice.
  for (size_t i = 1; i < made.size(); i++)
    ASSERT_LT(made[i - 1], made[i]);
  SqlHandle last = made.back();
  const TestServer &s = TestDb();
  ASSERT_NE(0, SQL_Connect(&last, s.host.c_str(), s.user.c_str(),
                           s.password.c_str(), db.c_str(), s.port));
  // Connecting an initialised slot keeps its number rather than making a new one.
  EXPECT_EQ(made.back(), last);
  EXPECT_EQ(db, Scalar(last, "SELECT DATABASE()"));
  // The connection opened before the 200 new slots still answers after the store grew.
  EXPECT_EQ(db, Scalar(first, "SELECT DATABASE()"));
  ExpectNoConnection(made.front(), "slot never connected");
}

// ---- creating the database ----

class QuorlanCreatDB : public ::testing::Test {
protected:
  // Creates the database through the library after SQL_Connect refused it,
  // as the program does; returns the handle.
  SqlHandle Creat(const std::string &name) {
    // SQL_Connect must refuse a database that does not exist yet, and SQL_CreatDB then succeeds.
    // EXPECT rather than ASSERT is used because gtest allows ASSERT only in functions that return
    // void.
    const TestServer &s = TestDb();
    SqlHandle handle = 0;
    SQL_Init(&handle);
    EXPECT_EQ(0, SQL_Connect(&handle, s.host.c_str(), s.user.c_str(),
                             s.password.c_str(), name.c_str(), s.port));
    EXPECT_NE(0, SQL_CreatDB(&handle, s.host.c_str(), s.user.c_str(),
                             s.password.c_str(), name.c_str(), s.port));
    return handle;
  }
  // Names of the databases that begin with prefix.
  std::vector<std::string> DatabasesLike(const std::string &prefix) {
    std::vector<std::string> names;
    // Matching LEFT(schema_name, n) against the quoted prefix, instead of LIKE, makes the
    // underscores in tag_ match only themselves; for "kt_cr4321_new", n is 13.
    for (auto &row : raw_.Query("SELECT schema_name FROM "
                                "information_schema.schemata WHERE "
                                "LEFT(schema_name, " +
                                std::to_string(prefix.size()) +
                                ") = " + raw_.Quote(prefix)))
      names.push_back(row[0].value_or("<null>"));
    return names;
  }
  void TearDown() override {
    // IF EXISTS lets names that were never created, such as tag_ + "evil" when quoting holds, be
    // dropped without error.
    for (auto &name : made_)
      raw_.Exec("DROP DATABASE IF EXISTS " + QuoteName(name));
  }
  RawDb raw_;
  std::vector<std::string> made_;
  // The process id keeps databases from test runs in parallel apart; pid 4321 gives the prefix
  // "kt_cr4321_".
  std::string tag_ = "kt_cr" + std::to_string(getpid()) + "_";
};

TEST_F(QuorlanCreatDB, CreatesAMissingDatabaseAndSelectsIt) {
  std::string name = tag_ + "new";
  // The name is recorded before anything is created, so TearDown drops it even if a check below
  // fails.
  made_.push_back(name);
  SqlHandle handle = Creat(name);
  EXPECT_EQ(name, Scalar(handle, "SELECT DATABASE()"));
  EXPECT_EQ(std::vector<std::string>{name}, DatabasesLike(name));
  EXPECT_NE(0, SQL_Query(handle, "CREATE TABLE t (a INT)"));
}

TEST_F(QuorlanCreatDB, KeepsAnExistingDatabase) {
  std::string name = NewDatabase("qkeep");
  RawDb(name).Exec("CREATE TABLE kept (a INT)");
  RawDb(name).Exec("INSERT INTO kept VALUES (5)");
  const TestServer &s = TestDb();
  SqlHandle handle = 0;
  // A zero handle and a database that already exists: SQL_CreatDB must connect and select it, and
  // the row with 5 shows nothing was dropped or recreated.
  ASSERT_NE(0, SQL_CreatDB(&handle, s.host.c_str(), s.user.c_str(),
                           s.password.c_str(), name.c_str(), s.port));
  EXPECT_EQ("5", Scalar(handle, "SELECT a FROM kept"));
}

TEST_F(QuorlanCreatDB, HostileNameCreatesExactlyThatDatabase) {
  // Quoted carelessly, this name would create "<tag>evil" and comment out
  // the rest.
  std::string name = tag_ + "evil` -- 'x\"y";
  made_.push_back(name);
  // Registered too, so TearDown removes a truncated database if one is made.
  made_.push_back(tag_ + "evil");
  SqlHandle handle = Creat(name);
  // The prefix tag_ + "evil" matches both the full name and any shorter one, so a list holding
  // just the full name shows that only it was made.
  EXPECT_EQ(std::vector<std::string>{name}, DatabasesLike(tag_ + "evil"));
  EXPECT_EQ(name, Scalar(handle, "SELECT DATABASE()"));
}

TEST_F(QuorlanCreatDB, RefusedServerGivesZero) {
  const TestServer &s = TestDb();
  SqlHandle handle = 0;
  EXPECT_EQ(0, SQL_CreatDB(&handle, s.host.c_str(), s.user.c_str(),
                           "wrong-password", "kt_never", s.port));
  ExpectNoConnection(handle, "refused CreatDB");
  // A refused CreatDB must create no database at all.
  EXPECT_TRUE(DatabasesLike("kt_never").empty());
}

// ---- SQL files ----

class QuorlanFile : public ::testing::Test {
protected:
  // db_ is set by its member initialiser before SetUp runs, so the connection goes to this test's
  // own database.
  void SetUp() override { handle_ = Connect(db_); }
  // Several statements in one SQL_Query must be refused again after a file.
  void ExpectSingleStatementsOnly() {
    // 0 means a string holding two statements was refused; the next check shows the connection
    // still works afterward.
    EXPECT_EQ(0, SQL_Query(handle_, "SELECT 1; SELECT 2"));
    EXPECT_EQ("7", Scalar(handle_, "SELECT 7"));
  }
  ScopedWorkDir dir_;
  std::string db_ = NewDatabase("qfile");
  SqlHandle handle_ = 0;
};

// The file's SELECT leaves a result set between two INSERTs, and the second INSERT has a semicolon
// inside a literal that must not split it; the UPDATE then appends "!" to row 1.
TEST_F(QuorlanFile, RunsEveryStatementOfTheFile) {
  WriteFile("setup.sql", "CREATE TABLE t (id INT PRIMARY KEY, v TEXT);\n"
                         "INSERT INTO t VALUES (1, 'one');\n"
                         "SELECT * FROM t;\n"
                         "INSERT INTO t VALUES (2, 'two; not a split');\n"
                         "UPDATE t SET v = CONCAT(v, '!') WHERE id = 1;\n");
  EXPECT_NE(0, SQL_File_Query(handle_, "setup.sql"));
  EXPECT_EQ((Rows{{"1", "one!"}, {"2", "two; not a split"}}),
            RawDb(db_).Query("SELECT id, v FROM t ORDER BY id"));
  ExpectSingleStatementsOnly();
}

// A file's text, what its statements leave in t (in insertion order) and
// whether every statement succeeded.
struct FileCase {
  const char *what;
  const char *text;
  // The values of column v in id order, one per row; ok is compared with a nonzero return from
  // SQL_File_Query.
  std::vector<std::string> rows;
  bool ok;
};

// Worked case: in "SELECT 1--1" the dashes have no blank after them, so it is 1 minus -1, which
// stores "2"; "5 --1" likewise gives 6. In the failing case the two bad statements make the result
// false, yet "after" is still inserted.
const FileCase kFileCases[] = {
    {"quotes and backticks hide semicolons",
     "INSERT INTO t (v) VALUES ('a;b');INSERT INTO t (v) VALUES (\"c;d\");\n"
     "INSERT INTO t (v) SELECT 'e' AS `p;q`;",
     {"a;b", "c;d", "e"},
     true},
    {"escaped and doubled quotes stay inside their literal",
     "INSERT INTO t (v) VALUES ('it\\'s; \\\\'), (\"say \\\"hi\\\"; ok\");\n"
     "INSERT INTO t (v) VALUES ('a''b;c'), (\"d\"\"e;f\");",
     {"it's; \\", "say \"hi\"; ok", "a'b;c", "d\"e;f"},
     true},
    {"comments hide semicolons and quotes",
     "-- a comment; with a 'quote\n"
     "INSERT INTO t (v) VALUES ('g'); # another; 'one\n"
     "INSERT INTO t (v) VALUES ('h' /* ; ' \" */);\n"
     "/* only a comment; ' */\n-- and one more\n",
     {"g", "h"},
     true},
    {"two dashes without a blank after them are no comment",
     "INSERT INTO t (v) SELECT 1--1;\nINSERT INTO t (v) SELECT 5 --1;",
     {"2", "6"},
     true},
    {"executable comments are code and keep their semicolons",
     "/*!40101 INSERT INTO t (v) VALUES ('exec; one') */;\n"
     "/*M!100100 INSERT INTO t (v) VALUES ('exec two') */;\n"
     "/*!50003 CREATE TRIGGER add_marks BEFORE INSERT ON t FOR EACH ROW "
     "BEGIN SET NEW.v = CONCAT(NEW.v, '+'); SET NEW.v = CONCAT(NEW.v, '!'); "
     "END */;\n"
     "INSERT INTO t (v) VALUES ('trig');",
     {"exec; one", "exec two", "trig+!"},
     true},
    {"blank statements send nothing; the last needs no semicolon",
     "\n\n;;  ;\r\n/* x */;INSERT INTO t (v) VALUES ('last')",
     {"last"},
     true},
    {"a failing statement does not stop the rest",
     "INSERT INTO t (v) VALUES ('before');\n"
     "INSERT INTO no_such_table VALUES (1);\nSELEC broken;\n"
     "INSERT INTO t (v) VALUES ('after');\n",
     {"before", "after"},
     false},
    {"a literal left open at the end fails alone",
     "INSERT INTO t (v) VALUES ('ok');\nINSERT INTO t (v) VALUES ('open;",
     {"ok"},
     false},
    {"a byte-order mark before the first statement is no part of it",
     "\xEF\xBB\xBFINSERT INTO t (v) VALUES ('bom');",
     {"bom"},
     true},
    {"two dashes open a comment where a statement would begin",
     "--note: don't run this twice\nINSERT INTO t (v) VALUES ('one');"
     "--x; 'y\nINSERT INTO t (v) VALUES ('two'); /* c */ --z \"w\n"
     "INSERT INTO t (v) VALUES ('three');",
     {"one", "two", "three"},
     true},
    {"a comment left out keeps the tokens around it apart",
     "INSERT INTO t (v) SELECT 1/* c */e1;\n"
     "INSERT INTO t (v) SELECT 2-- c\ne1;\nINSERT INTO t (v) SELECT 3#c\ne1;",
     {"1", "2", "3"},
     true},
    {"an executable comment keeps the comments inside it",
     "/*!40101 INSERT INTO t (v) -- a ; in here\n VALUES ('whole') */;",
     {"whole"},
     true},
    {"a comment left open at the end runs nothing of its statement",
     "INSERT INTO t (v) VALUES ('kept');\nDELETE FROM t /* WHERE v = 'x';",
     {"kept"},
     false},
    {"DELIMITER sets what ends a statement until the next such line",
     "DELIMITER $$\nCREATE OR REPLACE PROCEDURE add_two() BEGIN "
     "INSERT INTO t (v) VALUES ('one'); INSERT INTO t (v) VALUES ('two;'); "
     "END$$\nCALL add_two()$$\ndelimiter ;\nINSERT INTO t (v) VALUES ('3');",
     {"one", "two;", "3"},
     true},
    {"the delimiter ends no literal, quoted name or comment",
     "DELIMITER //\nINSERT INTO t (v) VALUES ('a//b'), (\"c//d\") /* // */ //"
     "\nINSERT INTO t (v) SELECT 'e' AS `x//y`// -- //\n"
     "INSERT INTO t (v) VALUES ('f') //",
     {"a//b", "c//d", "e", "f"},
     true},
    {"a DELIMITER line that sets nothing fails and the delimiter stays",
     "DELIMITER $$\nDELIMITER\nINSERT INTO t (v) VALUES ('a;b')$$\n"
     "DELIMITER ''\nINSERT INTO t (v) VALUES ('c')$$",
     {"a;b", "c"},
     false},
    {"DELIMITER inside a statement is part of it",
     "INSERT INTO t (v) SELECT 'x' AS\ndelimiter ;\n"
     "INSERT INTO t (v) VALUES ('y');",
     {"x", "y"},
     true},
};

// t is dropped and recreated through a separate connection for each case. This restarts ids at 1
// and also drops the trigger that the executable-comment case puts on t, which would otherwise add
// "+!" to later rows.
TEST_F(QuorlanFile, SplitsTheFileIntoItsStatements) {
  for (const FileCase &c : kFileCases) {
    SCOPED_TRACE(c.what);
    RawDb raw(db_);
    raw.Exec("DROP TABLE IF EXISTS t");
    raw.Exec("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, v TEXT)");
    WriteFile("case.sql", c.text);
    EXPECT_EQ(c.ok, SQL_File_Query(handle_, "case.sql") != 0);
    Rows expected;
    for (const std::string &v : c.rows)
      expected.push_back({v});
    EXPECT_EQ(expected, raw.Query("SELECT v FROM t ORDER BY id"));
    // Checked after every case, failing ones included.
    ExpectSingleStatementsOnly();
  }
}

TEST_F(QuorlanFile, FileLargerThanThePacketLimitRunsEveryStatement) {
  RawDb raw(db_);
  // value_or("0") turns a NULL cell into "0", so stoul always gets digits.
  size_t limit =
      std::stoul(raw.Query("SELECT @@max_allowed_packet")[0][0].value_or("0"));
  // The file is asked to be 1 MiB (1u << 20 bytes) over the limit; with a 16 MiB limit that is
  // about 17 MiB. The file can't go to the server in one piece, so each statement has to be sent
  // on its own.
  int rows = WriteBigSqlFile("big.sql", "big", limit + (1u << 20));
  ASSERT_GT(std::filesystem::file_size("big.sql"), limit);

  EXPECT_NE(0, SQL_File_Query(handle_, "big.sql"));
  // Both the count and the SUM of matches equal rows only if every row arrived with its value
  // whole.
  EXPECT_EQ((Rows{{std::to_string(rows), std::to_string(rows)}}),
            raw.Query("SELECT COUNT(*), SUM(v = " + raw.Quote(BigSqlValue()) +
                      ") FROM big"));
  ExpectSingleStatementsOnly();
}

// What the client leaves out of a statement counts neither against the
// server's packet limit nor as the statement's text.
TEST_F(QuorlanFile, CommentsAndBlanksBeforeAStatementAreNotSent) {
  RawDb raw(db_);
  raw.Exec("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, v TEXT)");
  size_t limit =
      std::stoul(raw.Query("SELECT @@max_allowed_packet")[0][0].value_or("0"));
  std::ofstream out("notes.sql", std::ios::binary);
  // The second statement carries a comment of limit bytes before its semicolon. It can succeed
  // only if the library drops that comment before sending, since with it the statement would be
  // over the limit.
  out << "/* " << std::string(limit, 'c') << " */\n"
      << "INSERT INTO t (v) VALUES ('42') /* " << std::string(limit, 'd')
      << " */;\n";
  const std::string note(100, 'n');
  // Each line is about 120 bytes, so 200000 of them add about 24 MB of comments, each with a
  // semicolon and an open quote that must not start a literal.
  for (int i = 0; i < 200000; i++)
    out << "-- " << i << " " << note << "; 'quote\n\n";
  out << std::string(limit, ' ') << "INSERT INTO t (v) VALUES ('43');\n";
  out.close();
  // Three blocks of limit bytes plus the dash comments make the file larger than 3 * limit.
  ASSERT_GT(std::filesystem::file_size("notes.sql"), 3 * limit);

  EXPECT_NE(0, SQL_File_Query(handle_, "notes.sql"));
  EXPECT_EQ((Rows{{"42"}, {"43"}}), raw.Query("SELECT v FROM t ORDER BY id"));
  ExpectSingleStatementsOnly();
}

// Routines written for the command-line client: a procedure whose body
// deletes rows, a function and a trigger. The file must create them and run
// none of their statements on its own.
class QuorlanRoutines : public QuorlanFile {
protected:
  void SetUp() override {
    // The base SetUp runs first and connects handle_ to db_. out_ is then made in both databases,
    // and only source_ gets rows, because the dump carries them into db_.
    QuorlanFile::SetUp();
    source_ = NewDatabase("qsrc");
    for (const std::string &db : {db_, source_})
      RawDb(db).Exec("CREATE TABLE out_ (k VARCHAR(10), v INT)");
    RawDb(source_).Exec("INSERT INTO out_ VALUES ('old', 1), ('new', 2)");
  }
  // The routines made the file's way, in the source database.
  static std::string Routines() {
    // DELIMITER ;; keeps the semicolons inside each BEGIN ... END as part of the body. If the file
    // ran purge_old's body on its own, DELETE FROM out_ would empty the table and the row check
    // below would fail.
    return "DELIMITER ;;\n"
           "CREATE PROCEDURE purge_old() BEGIN DELETE FROM out_ WHERE k = "
           "'old'; DELETE FROM out_; END ;;\n"
           "CREATE FUNCTION twice(x INT) RETURNS INT DETERMINISTIC\n"
           "BEGIN DECLARE y INT; SET y = x * 2; RETURN y; END;;\n"
           "CREATE TRIGGER mark BEFORE INSERT ON out_ FOR EACH ROW\n"
           "BEGIN SET NEW.v = NEW.v + 100; SET NEW.k = CONCAT(NEW.k, '!'); "
           "END\n;;\n"
           "DELIMITER ;\n";
  }
  // db_ holds the rows and the three routines, whole.
  void ExpectRoutinesAndRows() {
    RawDb raw(db_);
    // Values 2 and 1, without +100 or "!", show the trigger did not touch the loaded rows.
    EXPECT_EQ((Rows{{"new", "2"}, {"old", "1"}}),
              raw.Query("SELECT k, v FROM out_ ORDER BY k"));
    // ORDER BY 1 sorts by type, so FUNCTION comes before PROCEDURE; triggers are not in this view
    // and are checked by the insert below.
    EXPECT_EQ((Rows{{"FUNCTION", "twice"}, {"PROCEDURE", "purge_old"}}),
              raw.Query("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM "
                        "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = "
                        "DATABASE() ORDER BY 1"));
    EXPECT_EQ((Rows{{"42"}}), raw.Query("SELECT twice(21)"));
    raw.Exec("INSERT INTO out_ VALUES ('x', 3)");
    // The trigger fires: 3 + 100 = 103, and k becomes "x!".
    EXPECT_EQ((Rows{{"103"}}), raw.Query("SELECT v FROM out_ WHERE k = 'x!'"));
    raw.Exec("CALL purge_old()");
    // purge_old deletes every row, three of them here, leaving a count of 0.
    EXPECT_EQ((Rows{{"0"}}), raw.Query("SELECT COUNT(*) FROM out_"));
  }
  std::string source_;
};

TEST_F(QuorlanRoutines, AFileForTheClientCreatesRoutinesAndRunsNothingElse) {
  // The rows are inserted before the DELIMITER line, while no trigger exists yet.
  WriteFile("routines.sql",
            "INSERT INTO out_ VALUES ('old', 1), ('new', 2);\n" + Routines());
  EXPECT_NE(0, SQL_File_Query(handle_, "routines.sql"));
  ExpectRoutinesAndRows();
  ExpectSingleStatementsOnly();
}

// The source database gets its routines from the command-line client, and
// its dump made with them goes through the library.
TEST_F(QuorlanRoutines, ADumpWithRoutinesAndTriggersLoadsAsItWasMade) {
  const TestServer &s = TestDb();
  // The credentials go into an options file rather than onto the command line.
  WriteFile("client.cnf",
            "[client]\nhost=" + s.host + "\nport=" + std::to_string(s.port) +
                "\nuser=" + s.user + "\npassword=" + s.password + "\n");
  WriteFile("routines.sql", Routines());
  int loaded =
      RunProgram({"/usr/bin/mariadb", "--defaults-file=client.cnf", source_},
                 StdFiles{"routines.sql", "", ""});
  int dumped =
      RunProgram({"/usr/bin/mariadb-dump", "--defaults-file=client.cnf",
                  "--routines", "--triggers", source_},
                 StdFiles{"", "dump.sql", ""});
  // The file is removed before the asserts, so a failed assert does not leave it behind.
  std::filesystem::remove("client.cnf");
  ASSERT_EQ(0, loaded);
  ASSERT_EQ(0, dumped);
  // The dump made from source_ is loaded into db_ through the library.
  EXPECT_NE(0, SQL_File_Query(handle_, "dump.sql"));
  ExpectRoutinesAndRows();
  ExpectSingleStatementsOnly();
}

// The file is read in 16 KB pieces: a DELIMITER line, a delimiter and a
// multibyte character may each begin in one piece and end in the next. The
// file sets its own character set: in GBK, 0x81 0x5C is one character, whose
// second byte is no backslash.
TEST_F(QuorlanFile, DelimitersAndCharactersMayStraddleTheFilesPieces) {
  RawDb raw(db_);
  // A BLOB column, read back as hex, compares raw bytes that no character-set conversion touches.
  raw.Exec("CREATE TABLE b (id INT AUTO_INCREMENT PRIMARY KEY, v BLOB)");
  const std::string body =
      "DELIMITER $$$\nINSERT INTO b (v) VALUES ('a;b')$$$\nDELIMITER ;\n"
      "SET NAMES gbk;\nINSERT INTO b (v) VALUES ('\x81\x5c\\' @a');\n"
      "INSERT INTO b (v) VALUES ('c');\nSET NAMES utf8mb4;\n";
  // In the second statement the backslash after the two-byte character escapes the quote, so the
  // stored value is that character, a quote and " @a".
  const Rows rows = {{Hex("a;b")}, {Hex("\x81\x5c' @a")}, {Hex("c")}};
  const size_t piece = 16384;
  // The leading comment is 2 + (piece - at - 5) + 3 = piece - at bytes, so the body begins at file
  // byte piece - at. For at = 10 it begins at 16374, and its byte 10 is the first byte of the
  // second piece.
  for (size_t at = 0; at < body.size(); at++) {
    SCOPED_TRACE("the second piece begins at byte " + std::to_string(at) +
                 " of the statements");
    // DELETE keeps the auto-increment counter, but ORDER BY id still gives insertion order.
    raw.Exec("DELETE FROM b");
    // A comment fills the first piece up to there.
    WriteFile("pieces.sql",
              "/*" + std::string(piece - at - 5, 'x') + "*/\n" + body);
    EXPECT_NE(0, SQL_File_Query(handle_, "pieces.sql"));
    EXPECT_EQ(rows, raw.Query("SELECT HEX(v) FROM b ORDER BY id"));
  }
  ExpectSingleStatementsOnly();
}

// A file runs in the sql_mode it sets, as the client runs it (a backslash
// that escapes nothing ends no statement early or late), and scripts'
// statements after it are escaped in a mode in which escaping holds.
TEST_F(QuorlanFile, AFileRunsInTheModesItSets) {
  const struct {
    const char *what;
    const char *text;
    const char *second; // the value of the second row
  } cases[] = {
      {"a dump made for ANSI",
       "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, "
       "SQL_MODE='NO_AUTO_VALUE_ON_ZERO,ANSI' */;\n"
       "DROP TABLE IF EXISTS \"d\";\n"
       "CREATE TABLE \"d\" (\n  \"id\" int(11) NOT NULL,\n"
       "  \"v\" varchar(20) DEFAULT NULL,\n  PRIMARY KEY (\"id\")\n);\n"
       "LOCK TABLES \"d\" WRITE;\n"
       "INSERT INTO \"d\" VALUES (1,'it\\'s \\\"q\\\"'),(2,'a' || 'b');\n"
       "UNLOCK TABLES;\n"
       "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n",
       "ab"},
      {"a file that keeps its own modes",
       "SET sql_mode = 'ANSI_QUOTES,NO_BACKSLASH_ESCAPES';\n"
       "CREATE TABLE \"d\" (\"id\" INT PRIMARY KEY, \"v\" TEXT);\n"
       "INSERT INTO \"d\" VALUES (1, 'it''s \"q\"'), (2, 'a\\');\n"
       "UPDATE \"d\" SET \"v\" = CONCAT(\"v\", 'b') WHERE \"id\" = 2;\n",
       "a\\b"},
  };
  // The first case restores its mode at the end. Under ANSI, "d" is a name and 'a' || 'b' joins to
  // "ab", while backslashes still escape. The second case leaves ANSI_QUOTES and
  // NO_BACKSLASH_ESCAPES set: 'a\' stores a\, and CONCAT gives a\b.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RawDb(db_).Exec("DROP TABLE IF EXISTS d");
    WriteFile("modes.sql", c.text);
    EXPECT_NE(0, SQL_File_Query(handle_, "modes.sql"));
    EXPECT_EQ((Rows{{"it's \"q\""}, {c.second}}),
              RawDb(db_).Query("SELECT v FROM d ORDER BY id"));
    // "..." is a string literal again and a backslash escapes.
    EXPECT_EQ("1", Scalar(handle_, "SELECT \"a\\\"b\" = 'a\"b'"));
    EXPECT_EQ("1", Scalar(handle_, "SELECT 'a\\'b' = \"a'b\""));
  }
}

TEST_F(QuorlanFile, MissingFileDoesNothing) {
  EXPECT_EQ(0, SQL_File_Query(handle_, "no-such-file.sql"));
  // A missing file and a null path both return 0 and leave the connection usable.
  EXPECT_EQ(0, SQL_File_Query(handle_, nullptr));
  EXPECT_EQ("7", Scalar(handle_, "SELECT 7"));
  ExpectSingleStatementsOnly();
}

// ---- result tables and counts ----

class QuorlanStatements : public ::testing::Test {
protected:
  void SetUp() override {
    // The table is made through a separate connection before handle_ connects.
    RawDb(db_).Exec("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, "
                    "name TEXT, n INT) CHARACTER SET utf8mb4");
    handle_ = Connect(db_);
  }
  std::string db_ = NewDatabase("qstmt");
  SqlHandle handle_ = 0;
};

TEST_F(QuorlanStatements, ShowGivesNamesThenRowsWithNullCells) {
  RawDb(db_).Exec("INSERT INTO t (name, n) VALUES ('a', 1), (NULL, 2)");
  // The cells hold (rows + 1) * cols entries: row 0 has the column labels, here the alias "num",
  // and the data rows follow.
  Table t(handle_, "SELECT n AS num, name FROM t ORDER BY id");
  ASSERT_NE(0, t.ok);
  ASSERT_EQ(2, t.rows);
  ASSERT_EQ(2, t.cols);
  std::vector<Cell> found;
  // With 2 rows and 2 columns, i runs from 0 to 5; i / 2 picks the row and i % 2 the column, and
  // the NULL name comes back as nullopt.
  for (int i = 0; i < (t.rows + 1) * t.cols; i++)
    found.push_back(t.At(i / t.cols, i % t.cols));
  EXPECT_EQ((std::vector<Cell>{"num", "name", "1", "a", "2", std::nullopt}),
            found);
}

TEST_F(QuorlanStatements, ShowTableCanBeFreedWithFree) {
  RawDb(db_).Exec("INSERT INTO t (name, n) VALUES ('a', 1)");
  char **cells = nullptr;
  int rows = 0, cols = 0;
  ASSERT_NE(0,
            SQL_Show(handle_, "SELECT name, n FROM t", &cells, &rows, &cols));
  ASSERT_EQ(1, rows);
  // Here (1 + 1) * 2 = 4 cells are released with plain free, one by one, and then the array
  // itself.
  for (int i = 0; i < (rows + 1) * cols; i++)
    free(cells[i]);
  free(cells);
}

// Even with no rows, the header row of names is filled in.
TEST_F(QuorlanStatements, ShowOfNoRowsGivesTheNamesOnly) {
  Table t(handle_, "SELECT id, name FROM t");
  ASSERT_NE(0, t.ok);
  EXPECT_EQ(0, t.rows);
  ASSERT_EQ(2, t.cols);
  EXPECT_EQ(Cell("id"), t.At(0, 0));
  EXPECT_EQ(Cell("name"), t.At(0, 1));
}

TEST_F(QuorlanStatements, ShowFailuresGiveAnEmptyTableAndKeepTheConnection) {
  const char *statements[] = {
      "SELECT * FROM no_such_table",
      "SELEC broken",
      "UPDATE t SET n = 1", // runs, but gives no result set
      nullptr,
  };
  for (const char *statement : statements) {
    // Statements that fail, run without a result set, or are null must all give an empty table,
    // and the connection must still answer afterward.
    Table t(handle_, statement);
    const char *what = statement ? statement : "(null)";
    EXPECT_EQ(0, t.ok) << what;
    EXPECT_EQ(nullptr, t.cells) << what;
    EXPECT_EQ(0, t.rows) << what;
    EXPECT_EQ(0, t.cols) << what;
    EXPECT_EQ("3", Scalar(handle_, "SELECT 3")) << what;
  }
}

// Ids run 1, then 2. The two-row insert counts 2. The first UPDATE changes b, c and d, so 3. No
// match gives 0, and a failed or null statement gives -1.
TEST_F(QuorlanStatements, AffectedRowsAndInsertId) {
  ASSERT_NE(0, SQL_Query(handle_, "INSERT INTO t (name) VALUES ('a')"));
  EXPECT_EQ(1, SQL_Affected_Rows(handle_));
  EXPECT_EQ(1u, SQL_Insert_Id(handle_));
  ASSERT_NE(0, SQL_Query(handle_, "INSERT INTO t (name) VALUES ('b')"));
  EXPECT_EQ(2u, SQL_Insert_Id(handle_));
  ASSERT_NE(0, SQL_Query(handle_, "INSERT INTO t (name) VALUES ('c'), ('d')"));
  EXPECT_EQ(2, SQL_Affected_Rows(handle_));
  ASSERT_NE(0, SQL_Query(handle_, "UPDATE t SET n = 9 WHERE name <> 'a'"));
  EXPECT_EQ(3, SQL_Affected_Rows(handle_));
  ASSERT_NE(0, SQL_Query(handle_, "UPDATE t SET n = 9 WHERE id > 100"));
  EXPECT_EQ(0, SQL_Affected_Rows(handle_));
  EXPECT_EQ(0, SQL_Query(handle_, "INSERT INTO no_such_table VALUES (1)"));
  EXPECT_EQ(-1, SQL_Affected_Rows(handle_));
  EXPECT_EQ(0, SQL_Query(handle_, nullptr));
  EXPECT_EQ(-1, SQL_Affected_Rows(handle_));
  ASSERT_NE(0, SQL_Query(handle_, "DELETE FROM t WHERE name = 'a'"));
  EXPECT_EQ(1, SQL_Affected_Rows(handle_));
}

TEST_F(QuorlanStatements, InsertIdIsTheServersWholeId) {
  RawDb(db_).Exec("CREATE TABLE wide (id BIGINT UNSIGNED AUTO_INCREMENT "
                  "PRIMARY KEY, n INT)");
  // 2147483648 is one past the largest signed 32-bit value and 1 << 63 one past the largest signed
  // 64-bit value, so each value shows the id arrives with all 64 bits.
  for (uint64_t id : {uint64_t{2147483648}, uint64_t{3000000000},
                      uint64_t{1} << 63, UINT64_MAX - 1}) {
    RawDb(db_).Exec("ALTER TABLE wide AUTO_INCREMENT = " + std::to_string(id));
    ASSERT_NE(0, SQL_Query(handle_, "INSERT INTO wide (n) VALUES (1)"));
    EXPECT_EQ(id, SQL_Insert_Id(handle_));
  }
}

TEST_F(QuorlanStatements, QueryDrainsAResultSet) {
  RawDb(db_).Exec("INSERT INTO t (name) VALUES ('a'), ('b')");
  // The INSERT that follows succeeds only if the SELECT's rows were read off the connection first.
  EXPECT_NE(0, SQL_Query(handle_, "SELECT * FROM t"));
  EXPECT_NE(0, SQL_Query(handle_, "INSERT INTO t (name) VALUES ('c')"));
  EXPECT_EQ("3", Scalar(handle_, "SELECT COUNT(*) FROM t"));
}

TEST_F(QuorlanStatements, StatementsOverThePacketLimitFailWithoutBeingSent) {
  size_t packet = std::stoul(Scalar(handle_, "SELECT @@max_allowed_packet"));
  std::string connection = Scalar(handle_, "SELECT CONNECTION_ID()");
  // "SELECT LENGTH('...')" of len bytes in all.
  auto statement = [](size_t len) {
    // "SELECT LENGTH('" is 15 bytes and "')" is 2, so len - 17 x's make the statement exactly len
    // bytes long.
    return "SELECT LENGTH('" + std::string(len - 17, 'x') + "')";
  };
  // The longest statement the server takes still runs...
  EXPECT_EQ(std::to_string(packet - 2 - 17),
            Scalar(handle_, statement(packet - 2).c_str()));
  // ...one byte more, and far more, fails in the library.
  for (size_t len : {packet - 1, size_t{18} << 20}) {
    SCOPED_TRACE(len);
    std::string text = statement(len);
    EXPECT_EQ(0, SQL_Query(handle_, text.c_str()));
    // A refused statement leaves -1 as its count, just as a failed one does.
    EXPECT_EQ(-1, SQL_Affected_Rows(handle_));
    Table t(handle_, text.c_str());
    EXPECT_EQ(0, t.ok);
    EXPECT_EQ(nullptr, t.cells);
    // The server never saw it: the connection is the same one.
    EXPECT_EQ(connection, Scalar(handle_, "SELECT CONNECTION_ID()"));
  }
  // After the refusals, the connection still runs statements and counts their rows.
  ASSERT_NE(0, SQL_Query(handle_, "INSERT INTO t (name) VALUES ('after')"));
  EXPECT_EQ(1, SQL_Affected_Rows(handle_));
}

// ---- escaping ----

namespace {

// Texts that would end or bend a string literal if passed unescaped.
const char *const kHostileTexts[] = {
    "",
    "O'Brien",
    "''",
    "say \"hi\"",
    "back\\slash",
    "ends in a backslash\\",
    "\\'",
    "x'); DROP TABLE h; -- ",
    "a' OR '1'='1",
    "/* comment opener",
    "-- dash comment",
    "# hash comment",
    "`backtick`",
    "ctl \x01\x1a\x7f\b\t\r\n end",
    "\xbf' OR 1=1 -- ",
    "\xff\xfe\x80\xc3",
    "na\xc3\xafve \xe2\x80\x99quoted\xe2\x80\x99",
    "emoji \xf0\x9f\x98\x80' and \xf0\x9f\x90\xb1\\",
};

} // namespace

class QuorlanEscape : public ::testing::Test {
protected:
  void SetUp() override {
    // Column b stores bytes as given; column t stores utf8mb4 text only.
    RawDb(db_).Exec("CREATE TABLE h (id INT PRIMARY KEY, b BLOB, "
                    "t TEXT CHARACTER SET utf8mb4)");
    handle_ = Connect(db_);
  }
  // Inserts every hostile text, escaped through handle escaper, into column
  // col and checks it comes back byte for byte.
  void RoundTrip(SqlHandle escaper, const char *col, bool utf8_only) {
    // id follows each text's place in the list even when a text is skipped, so the 15th text
    // always gets id 15 in either column.
    int id = 0;
    size_t inserted = 0;
    for (const char *text : kHostileTexts) {
      id++;
      // Two texts are left out of the utf8mb4 column: those holding \xff, or \xbf followed by a
      // quote.
      if (utf8_only && (strstr(text, "\xff") || strstr(text, "\xbf'")))
        continue;
      // If the call left this pointer unchanged, the null check would pass and free would get a
      // stack address; so the call has to write its own result.
      char *escaped = reinterpret_cast<char *>(&id); // must be replaced
      SQL_Real_String(escaper, &escaped, text);
      ASSERT_NE(nullptr, escaped) << text;
      std::string sql = "INSERT INTO h (id, " + std::string(col) +
                        ") VALUES (" + std::to_string(id) + ", '" + escaped +
                        "')";
      // The escaped text was copied into sql, so it is freed before the statement runs.
      free(escaped);
      EXPECT_NE(0, SQL_Query(handle_, sql.c_str())) << sql;
      EXPECT_EQ(1, SQL_Affected_Rows(handle_)) << sql;
      inserted++;
      Rows back = RawDb(db_).Query("SELECT " + std::string(col) +
                                   " FROM h WHERE id = " + std::to_string(id));
      ASSERT_EQ(1u, back.size()) << sql;
      EXPECT_EQ(Cell(text), back[0][0]) << "statement: " << sql;
    }
    // The count equals the texts inserted only if no text ended its literal early and slipped in
    // extra rows.
    EXPECT_EQ(std::to_string(inserted),
              RawDb(db_).Query("SELECT COUNT(*) FROM h")[0][0].value_or(""));
  }
  std::string db_ = NewDatabase("qesc");
  SqlHandle handle_ = 0;
};

TEST_F(QuorlanEscape, HostileTextsComeBackByteForByte) {
  RoundTrip(handle_, "b", false);
}

TEST_F(QuorlanEscape, HostileUtf8TextsComeBackInAUtf8mb4Column) {
  RoundTrip(handle_, "t", true);
}

TEST_F(QuorlanEscape, WithoutAConnectionEscapingStillHolds) {
  SqlHandle unconnected = 0;
  // The slot is initialised but never connected, and escaping must still round-trip every text.
  SQL_Init(&unconnected);
  RoundTrip(unconnected, "b", false);
}

TEST_F(QuorlanEscape, NullInputGivesAnEmptyText) {
  // A null input gives an allocated empty string, both through a connected handle and through
  // handle 0.
  for (SqlHandle handle : {handle_, SqlHandle(0)}) {
    char *out = nullptr;
    SQL_Real_String(handle, &out, nullptr);
    ASSERT_NE(nullptr, out);
    EXPECT_STREQ("", out);
    free(out);
  }
}

TEST(QuorlanFirstCall, EscapingAsTheProcessFirstCall) {
  // A death test of this style runs its statement in a new process that
  // has made no other call of the library.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        char *out = nullptr;
        SQL_Real_String(0, &out, "it's \"x\"");
        exit(out != nullptr && strcmp(out, "it\\'s \\\"x\\\"") == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// ---- handles that name no connection ----

TEST(QuorlanHandles, EveryCallFailsCleanlyWithoutAConnection) {
  ScopedWorkDir dir;
  WriteFile("any.sql", "SELECT 1;");
  SqlHandle initialised = 0;
  SQL_Init(&initialised);
  struct Case {
    const char *what;
    SqlHandle handle;
  } cases[] = {
      {"handle 0", 0},
      {"unknown handle", 987654},
      {"negative handle", -3},
      {"initialised, never connected", initialised},
  };
  for (const Case &c : cases) {
    // Every statement call fails for each handle, yet escaping still returns "it\'s".
    ExpectNoConnection(c.handle, c.what);
    EXPECT_EQ(0, SQL_File_Query(c.handle, "any.sql")) << c.what;
    char *out = nullptr;
    SQL_Real_String(c.handle, &out, "it's");
    ASSERT_NE(nullptr, out) << c.what;
    EXPECT_STREQ("it\\'s", out) << c.what;
    free(out);
  }
  // Null pointers return 0 instead of being written through.
  EXPECT_EQ(0, SQL_Init(nullptr));
  EXPECT_EQ(0, SQL_Connect(nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(0, SQL_CreatDB(nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  char **cells = nullptr;
  // Freeing returns 0 both for a null table with counts 3 and 3 and for a null pointer with zero
  // counts.
  EXPECT_EQ(0, SQL_Free_Show(&cells, 3, 3));
  EXPECT_EQ(0, SQL_Free_Show(nullptr, 0, 0));
}
