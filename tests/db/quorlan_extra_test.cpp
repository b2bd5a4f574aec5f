// quorlan_extra_test.cpp - the library's calls beyond the ten against the
// private test server: the number and text of a handle's last failure, also
// once a lost connection is dropped, and an SQL file run that names each
// statement that fails by its number and line.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorlan.h"
#include "quorlan_checks.h"
#include "quorlan_extra.h"
#include "testdb.h"

namespace {

struct Failure {
  unsigned int code;
  std::string text;
};

Failure LastFailure(SqlHandle handle) {
  unsigned int code = 12345;
  const char *text = SQL_Error(handle, &code);
  return {code, text != nullptr ? text : "<null>"};
}

// A handle and what is done with it; then its last failure.
struct ErrorCase {
  const char *what;
  std::function<void(SqlHandle *handle, const std::string &db)> act;
  unsigned int code;
  const char *text; // held in the failure's text
};

int ConnectWith(SqlHandle *handle, const char *passwd, const char *db,
                int port) {
  const TestServer &s = TestDb();
  return SQL_Connect(handle, s.host.c_str(), s.user.c_str(), passwd, db, port);
}

const ErrorCase kErrorCases[] = {
    {"never failed",
     [](SqlHandle *h, const std::string &db) { *h = Connect(db); }, 0, ""},
    {"wrong password",
     [](SqlHandle *h, const std::string &) {
       ConnectWith(h, "wrong", nullptr, TestDb().port);
     },
     1045, "Access denied"},
    {"nothing listening",
     [](SqlHandle *h, const std::string &) {
       ConnectWith(h, TestDb().password.c_str(), nullptr, DeadPort());
     },
     2002, "Can't connect"},
    {"port out of range",
     [](SqlHandle *h, const std::string &) {
       ConnectWith(h, TestDb().password.c_str(), nullptr, 70000);
     },
     0, "port"},
    {"missing database",
     [](SqlHandle *h, const std::string &) {
       ConnectWith(h, TestDb().password.c_str(), "kt_no_such_database",
                   TestDb().port);
     },
     1049, "Unknown database"},
    {"statement on a missing table",
     [](SqlHandle *h, const std::string &db) {
       *h = Connect(db);
       SQL_Query(*h, "INSERT INTO missing VALUES (1)");
     },
     1146, "doesn't exist"},
    {"a later success keeps the failure",
     [](SqlHandle *h, const std::string &db) {
       *h = Connect(db);
       SQL_Query(*h, "SELEC broken");
       SQL_Query(*h, "DO 1");
     },
     1064, "SQL syntax"},
    {"select of a statement without a result set",
     [](SqlHandle *h, const std::string &db) {
       *h = Connect(db);
       Table t(*h, "DO 1");
     },
     0, "no result set"},
    {"statement over the packet limit",
     [](SqlHandle *h, const std::string &db) {
       *h = Connect(db);
       SQL_Query(*h, ("SELECT '" + std::string(17u << 20, 'x') + "'").c_str());
     },
     2020, "longer than the server accepts"},
    {"handle that names no slot",
     [](SqlHandle *h, const std::string &) { *h = 987654; }, 0, ""},
};

TEST(QuorlanError, NamesTheLastFailureOfAHandle) {
  std::string db = NewDatabase("qerr");
  for (const ErrorCase &c : kErrorCases) {
    SCOPED_TRACE(c.what);
    SqlHandle handle = 0;
    c.act(&handle, db);
    Failure failure = LastFailure(handle);
    EXPECT_EQ(c.code, failure.code) << failure.text;
    EXPECT_NE(std::string::npos, failure.text.find(c.text)) << failure.text;
    if (*c.text == '\0') {
      EXPECT_EQ("", failure.text);
    }
  }
  EXPECT_STREQ("", SQL_Error(0, nullptr));
}

// The server ends a session that held a user variable: the handle drops it
// for good, and every later call fails for the reason it was lost.
TEST(QuorlanError, ALostSessionThatHeldStateIsTheCauseOfEveryLaterFailure) {
  SqlHandle handle = Connect(NewDatabase("qlost"));
  ASSERT_NE(0, SQL_Query(handle, "SET @held = 1"));
  KillConnection(Scalar(handle, "SELECT CONNECTION_ID()"));
  for (int call = 1; call <= 2; call++) {
    SCOPED_TRACE(call);
    EXPECT_EQ(0, SQL_Query(handle, "SELECT 1"));
    Failure failure = LastFailure(handle);
    EXPECT_EQ(2006u, failure.code);
    EXPECT_EQ("the server closed the connection; the session held state of "
              "its own, so no new one is made for this handle",
              failure.text);
  }
}

// ---- SQL files ----

struct Reported {
  unsigned long ordinal;
  unsigned long line;
  unsigned int code;
  std::string text;
};

void Collect(void *context, unsigned long ordinal, unsigned long line,
             unsigned int code, const char *text) {
  static_cast<std::vector<Reported> *>(context)->push_back(
      {ordinal, line, code, text});
}

// Each failing statement is told with its number, the line that its code
// begins on (past comments and blanks) and the server's error; the others
// run, and are not told.
TEST(QuorlanFileReport, EachFailingStatementIsToldByNumberAndLine) {
  ScopedWorkDir dir;
  std::string db = NewDatabase("qfrep");
  SqlHandle handle = Connect(db);
  std::ofstream("report.sql", std::ios::binary)
      << "CREATE TABLE t (v TEXT);\n"                        // 1, line 1
      << "-- a comment\n"                                    //
      << "INSERT INTO nope VALUES (1); SELEC x;\n"           // 2 and 3, line 3
      << "\r\n"                                              //
      << "/* two\n   lines */\n"                             //
      << "  INSERT INTO t VALUES ('a'\n"                     // 4, line 7
      << "  , 'b');\n"                                       //
      << "INSERT INTO t VALUES ('kept');\n"                  // 5, line 9
      << "SELECT '" << std::string(17u << 20, 'x') << "';\n" // 6, line 10
      << "DELETE FROM t /* left open\n";                     // 7, line 11
  std::vector<Reported> told;
  EXPECT_EQ(0, SQL_File_Query_Reporting(handle, "report.sql", Collect, &told));

  struct Expected {
    unsigned long ordinal, line;
    unsigned int code;
    const char *text;
  } expected[] = {
      {2, 3, 1146, "nope"},
      {3, 3, 1064, "SQL syntax"},
      {4, 7, 1136, "Column count"},
      {6, 10, 2020, "longer than the server accepts"},
      {7, 11, 0, "comment left open"},
  };
  ASSERT_EQ(sizeof expected / sizeof *expected, told.size());
  for (size_t i = 0; i < told.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].ordinal, told[i].ordinal);
    EXPECT_EQ(expected[i].line, told[i].line);
    EXPECT_EQ(expected[i].code, told[i].code);
    EXPECT_NE(std::string::npos, told[i].text.find(expected[i].text))
        << told[i].text;
  }
  EXPECT_EQ((Rows{{"kept"}}), RawDb(db).Query("SELECT v FROM t"));
  // Without a callback it runs the same, telling nobody.
  EXPECT_EQ(0,
            SQL_File_Query_Reporting(handle, "report.sql", nullptr, nullptr));
}

} // namespace
