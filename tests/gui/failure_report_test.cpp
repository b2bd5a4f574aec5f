// failure_report_test.cpp - the line on standard error that names the cause
// of each failure the user sees only as a box or an empty window: the
// program itself started with settings that cannot connect and with an
// account that may do nothing, and its exit code; a script's statements
// that fail; a script lookup after the server killed the connection.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include <wx/button.h>

#include "autoui.h"
#include "element_checks.h"
#include "gui_harness.h"
#include "kestrum_frame.h"
#include "program_run.h"
#include "stderr_capture.h"
#include "xor.h"

namespace {

const char kReport[] = "kestrum: ";

std::string Settings(const std::string &host, const std::string &user,
                     const std::string &passwd, const std::string &db,
                     int port) {
  return "host=" + host + "\nuser=" + user + "\npasswd=" + passwd +
         "\ndb=" + db + "\nport=" + std::to_string(port) + "\n";
}

void WriteBytes(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Each expected line is a list of texts that it holds, in order.
using ExpectedLines = std::vector<std::vector<std::string>>;

void ExpectReportLines(const std::string &err, const ExpectedLines &expected) {
  std::vector<std::string> lines = LinesStartingWith(err, kReport);
  ASSERT_EQ(expected.size(), lines.size()) << "standard error:\n" << err;
  for (size_t i = 0; i < lines.size(); i++) {
    size_t at = 0;
    for (const std::string &part : expected[i]) {
      size_t found = lines[i].find(part, at);
      EXPECT_NE(std::string::npos, found)
          << "line " << i + 1 << " lacks \"" << part << "\": " << lines[i];
      at = found == std::string::npos ? at : found + part.size();
    }
  }
}

// ---- the program started ----

class ProgramStartTest : public FrameTest {
public:
  // An account that logs in to db_ and may insert there, but may not read
  // or create anything, config included.
  std::string LimitedSettings() {
    RawDb raw;
    raw.Exec("DROP USER IF EXISTS " + limitedUser_);
    raw.Exec("CREATE USER " + limitedUser_ + " IDENTIFIED BY 'Lim1ted-pw'");
    raw.Exec("GRANT INSERT ON `" + db_ + "`.* TO " + limitedUser_);
    return Settings(TestDb().host, limitedName_, "Lim1ted-pw", db_,
                    TestDb().port);
  }

protected:
  void TearDown() override {
    RawDb().Exec("DROP USER IF EXISTS " + limitedUser_);
    FrameTest::TearDown();
  }

  const std::string limitedName_ = "kt_limited_" + std::to_string(getpid());
  const std::string limitedUser_ = "'" + limitedName_ + "'@'%'";
};

struct StartCase {
  const char *what;
  // Lays out the working folder: the settings file, the SQL file.
  std::function<void(ProgramStartTest *, const std::string &db)> prepare;
  int exitCode; // 1: never connected
  ExpectedLines lines;
};

const char kSqlFile[] = "ulvar46275903.sql";

// Statement 2 begins on line 3 of the file, after a comment; 3 still runs.
const char kSqlWithAFailure[] = "CREATE TABLE made (id INT);\n"
                                "/* two\n"
                                "   lines */ INSERT INTO missing VALUES (1);\n"
                                "INSERT INTO made VALUES (1);\n";

std::string Good(const std::string &db) {
  const TestServer &s = TestDb();
  return Settings(s.host, s.user, s.password, db, s.port);
}

const StartCase kStartCases[] = {
    {"connects; one statement of the SQL file fails",
     [](ProgramStartTest *, const std::string &db) {
       WriteSettingsFile("quorlan.ini", Good(db));
       WriteBytes(kSqlFile, kSqlWithAFailure);
     },
     0,
     {{"kestrum: ulvar46275903.sql: statement 2 (line 3) failed: error 1146: ",
       "missing"}}},
    {"wrong password",
     [](ProgramStartTest *, const std::string &db) {
       const TestServer &s = TestDb();
       WriteSettingsFile("quorlan.ini",
                         Settings(s.host, s.user, "Wr0ng-s3cret", db, s.port));
     },
     1,
     {{"kestrum: can't connect to the database: error 1045: Access denied"}}},
    {"no server on the port",
     [](ProgramStartTest *, const std::string &db) {
       const TestServer &s = TestDb();
       WriteSettingsFile("quorlan.ini", Settings("127.0.0.1", s.user,
                                                 s.password, db, DeadPort()));
     },
     1,
     {{"kestrum: can't connect to the database: error 200", "127.0.0.1"}}},
    {"settings file missing",
     [](ProgramStartTest *, const std::string &) {
       std::remove("quorlan.ini");
     },
     1,
     {{"kestrum: can't connect to the database (quorlan.ini: No such file "
       "or directory): error 2002: "}}},
    {"settings file empty",
     [](ProgramStartTest *, const std::string &) {
       WriteBytes("quorlan.ini", "");
     },
     1,
     {{"kestrum: can't connect to the database (quorlan.ini: empty): "
       "error 2002: "}}},
    {"settings file truncated in the password",
     [](ProgramStartTest *, const std::string &db) {
       const TestServer &s = TestDb();
       std::string plain = "port=" + std::to_string(s.port) +
                           "\nhost=" + s.host + "\nuser=" + s.user +
                           "\npasswd=" + s.password + "\ndb=" + db + "\n";
       WriteSettingsFile("quorlan.ini", plain);
       std::string bytes;
       {
         std::ifstream in("quorlan.ini", std::ios::binary);
         bytes.assign(std::istreambuf_iterator<char>(in), {});
       }
       bytes.resize(plain.find("passwd=") + 9);
       WriteBytes("quorlan.ini", bytes);
     },
     1,
     {{"kestrum: can't connect to the database (quorlan.ini: no passwd, db): "
       "error 1045: "}}},
    {"settings file binary",
     [](ProgramStartTest *, const std::string &) {
       WriteBytes("quorlan.ini", RandomBytes(4096));
     },
     1,
     {{"kestrum: can't connect to the database (quorlan.ini: none of host, "
       "user, passwd, db, port; scrambled with another key, or not a "
       "settings file): error 2002: "}}},
    {"settings file a folder",
     [](ProgramStartTest *, const std::string &) {
       std::remove("quorlan.ini");
       mkdir("quorlan.ini", 0700);
     },
     1,
     {{"kestrum: can't connect to the database (quorlan.ini: not a regular "
       "file): error 2002: "}}},
    {"settings file scrambled with another key",
     [](ProgramStartTest *, const std::string &db) {
       std::string plain = Good(db);
       char *other = xor_unscramble(static_cast<int32_t>(plain.size()),
                                    plain.data(), "0therKey");
       WriteBytes("quorlan.ini", std::string(other, plain.size()));
       free(other);
     },
     1,
     {{"kestrum: can't connect to the database (quorlan.ini: none of host, "
       "user, passwd, db, port",
       "error 2002: "}}},
    {"an account that may not read config nor create tables",
     [](ProgramStartTest *test, const std::string &) {
       WriteSettingsFile("quorlan.ini", test->LimitedSettings());
       WriteBytes(kSqlFile, "SELECT 1;\n-- next\nCREATE TABLE made (id INT);");
     },
     0,
     {{"kestrum: ulvar46275903.sql: statement 2 (line 3) failed: error 1142: ",
       "CREATE command denied"},
      {"kestrum: can't fetch script \"Ini\": error 1142: ",
       "SELECT command denied", "config"},
      {"kestrum: can't fetch script \"Login\": error 1142: ",
       "SELECT command denied", "config"}}},
};

// Every failure that leaves the user with only a box or an empty window
// names its cause in one line on standard error, and the program ends with
// a failure when it never connected; what the user sees stays as it was.
TEST_F(ProgramStartTest, EachFailureNamesItsCauseAndANeverConnectedRunFails) {
  ASSERT_FALSE(TestDb().password.empty());
  PutRow("Ini", "<Act><SetTitle title=\"ini\"/></Act>");
  for (const StartCase &c : kStartCases) {
    SCOPED_TRACE(c.what);
    std::remove(kSqlFile);
    rmdir("quorlan.ini");
    c.prepare(this, db_);
    ProgramRun run = RunProgramClosingWindows(KESTRUM_PROGRAM, 120);
    ASSERT_TRUE(run.ended) << "the program did not end once its windows "
                              "were closed; standard error:\n"
                           << run.err;
    EXPECT_EQ(c.exitCode, run.exitCode);
    ExpectReportLines(run.err, c.lines);
    for (const char *secret :
         {TestDb().password.c_str(), "Wr0ng-s3cret", "Lim1ted-pw"})
      EXPECT_EQ(std::string::npos, run.err.find(secret))
          << "a password on standard error:\n"
          << run.err;
    RawDb(db_).Exec("DROP TABLE IF EXISTS made");
  }
}

// ---- a running script ----

class ScriptFailureTest : public FrameTest {};

struct StepCase {
  const char *what;
  const char *steps; // children of a "Data" element; $v holds a secret
  ExpectedLines lines;
};

const StepCase kStepCases[] = {
    {"query on a missing table",
     "<SQL act=\"query\" instead=\"$v\" sql=\"INSERT INTO missing VALUES "
     "('#1')\" err=\"Err\"/>",
     {{"kestrum: SQL query \"INSERT INTO missing VALUES ('#1')\" failed: "
       "error 1146: ",
       "missing"}}},
    {"add refused by a column",
     "<SQL act=\"add\" instead=\"$v\" sql=\"INSERT INTO t (k, v) VALUES "
     "(NULL, '#1')\" err=\"Err\"/>",
     {{"kestrum: SQL add \"INSERT INTO t (k, v) VALUES (NULL, '#1')\" "
       "failed: error 1048: Column 'k' cannot be null"}}},
    {"select from a missing table, its template cut short",
     "<SQL act=\"select\" instead=\"$v\" sql=\"SELECT k, v\n  FROM missing "
     "WHERE v = '#1' AND k IS NOT NULL ORDER BY k, v\" err=\"Err\"/>",
     {{"kestrum: SQL select \"SELECT k, v FROM missing WHERE v = '#1' AND k "
       "IS NOT NULL OR...\" failed: error 1146: "}}},
    {"a template cut within a two-byte character keeps the character whole",
     "<SQL act=\"select\" sql=\"SELECT v FROM missing WHERE v = '"
     "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
     "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9'\" "
     "err=\"Err\"/>",
     {{"kestrum: SQL select \"SELECT v FROM missing WHERE v = '"
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9...\" failed: "
       "error 1146: "}}},
    {"select of a statement without a result set",
     "<SQL act=\"select\" sql=\"DO 1\" err=\"Err\"/>",
     {{"kestrum: SQL select \"DO 1\" failed: the statement gave no result "
       "set"}}},
    {"a query that changes nothing and a select that finds nothing",
     "<SQL act=\"query\" sql=\"UPDATE t SET v = 'x' WHERE 0\" err=\"Err\"/>"
     "<SQL act=\"select\" sql=\"SELECT v FROM t\" err=\"Err\"/>",
     {}},
};

// A statement that fails writes its step, never the statement with the
// values filled into it; its err block runs as before, and no box shows.
TEST_F(ScriptFailureTest, AFailedStatementNamesItsStepAndTheServerError) {
  RawDb(db_).Exec("CREATE TABLE t (k VARCHAR(10) NOT NULL, v VARCHAR(40))");
  StartFrame();
  for (const StepCase &c : kStepCases) {
    SCOPED_TRACE(c.what);
    Run("<Data><Set to=\"$v\" from=\"s3cret-value\" type=\"1\"/>"
        "<Set to=\"$err\" from=\"no\" type=\"1\"/></Data>");
    std::string err;
    {
      StderrCapture capture;
      Run(std::string("<Data>") + c.steps +
          "<Err><Data><Set to=\"$err\" from=\"ran\" type=\"1\"/></Data></Err>"
          "</Data>");
      err = capture.Text();
    }
    ExpectReportLines(err, c.lines);
    EXPECT_EQ(std::string::npos, err.find("s3cret-value")) << err;
    EXPECT_EQ("ran", VarText(frame_->m_dollarVars, "err"));
  }
  EXPECT_TRUE(CapturedBoxes().empty());
}

// The server kills the program's connection while its session holds a
// user variable, so no new session may take its place: a click then shows
// the box of a missing script as before, and standard error says that the
// lookup failed because the connection was lost.
TEST_F(ScriptFailureTest, LookupAfterTheConnectionWasKilledNamesTheLoss) {
  PutRow("Ini", "<Data><SQL act=\"query\" sql=\"SET @held = 1\"/></Data>");
  PutRow("Login", "<Panel><Sizer><set orient=\"4\"/>"
                  "<Button name=\"go\" title=\"Go\" run=\"CityNext\"/>"
                  "</Sizer></Panel>");
  PutRow("CityNext", "<Act><SetTitle title=\"ran\"/></Act>");
  StartFrame();
  Run("<Data><SQL act=\"select\" sql=\"SELECT CONNECTION_ID() AS cid\"/>"
      "</Data>");
  const char *cid = ui()->GetVar("%cid");
  ASSERT_NE(nullptr, cid);
  KillConnection(cid);

  for (int click = 1; click <= 2; click++) {
    SCOPED_TRACE("click " + std::to_string(click));
    ClearCapturedBoxes();
    std::string err;
    {
      StderrCapture capture;
      ClickButton(frame_, "go");
      err = capture.Text();
    }
    ASSERT_EQ(1u, CapturedBoxes().size());
    EXPECT_EQ("Error", CapturedBoxes()[0].caption);
    EXPECT_EQ("Can't run order: CityNext", CapturedBoxes()[0].message);
    ExpectReportLines(err, {{"kestrum: can't fetch script \"CityNext\": "
                             "error 2006: the server closed the connection; "
                             "the session held state of its own"}});
  }
  EXPECT_NE("ran", frame_->GetTitle().utf8_string());
}

} // namespace
