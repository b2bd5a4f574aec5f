// connection_test.cpp - the connection as scripts and clicks see it: a
// statement longer than the server accepts, and a server that restarts or
// is down between two clicks (which says why on standard error).
#include <wx/button.h>

#include "autoui.h"
#include "element_checks.h"
#include "gui_harness.h"
#include "kestrum_frame.h"
#include "stderr_capture.h"

namespace {

class ConnectionTest : public FrameTest {};

TEST_F(ConnectionTest,
       StatementOverThePacketLimitRunsItsErrBlockAndTheNextWorks) {
  RawDb(db_).Exec("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, "
                  "v LONGTEXT)");
  StartFrame();
  // Two 9 MiB halves make an 18 MiB statement; the server takes 16 MiB.
  Run("<Data><SQL act=\"select\" sql=\"SELECT REPEAT('x', 9437184) AS half\"/>"
      "<SQL act=\"query\" instead=\"%half %half\" sql=\"INSERT INTO t (v) "
      "VALUES ('#1#2')\" err=\"TooBig\"/>"
      "<TooBig><Data><Set to=\"$toobig\" from=\"err ran\" type=\"1\"/>"
      "</Data></TooBig>"
      "<SQL act=\"query\" sql=\"INSERT INTO t (v) VALUES ('next')\" "
      "err=\"NextFailed\"/>"
      "<NextFailed><Data><Set to=\"$next\" from=\"err ran\" type=\"1\"/>"
      "</Data></NextFailed>"
      "</Data>");

  EXPECT_EQ("err ran", VarText(frame_->m_dollarVars, "toobig"));
  EXPECT_EQ("<unset>", VarText(frame_->m_dollarVars, "next"));
  EXPECT_EQ((Rows{{"next"}}), RawDb(db_).Query("SELECT v FROM t"));
  EXPECT_TRUE(CapturedBoxes().empty());
}

// The server ends the session between two clicks while the session holds
// work of its own: every later statement fails and runs its err block, and
// nothing of the lost work, or of what followed it, is stored.
TEST_F(ConnectionTest, AfterALostSessionThatHeldStateStatementsRunTheirErr) {
  RawDb(db_).Exec("CREATE TABLE t (k VARCHAR(10), v VARCHAR(10))");
  struct Case {
    const char *what;
    const char *ini;    // the "Ini" script
    const char *first;  // the statements of the first click
    const char *second; // the statements of the second click
  } cases[] = {
      {"a transaction", "",
       "<SQL act=\"query\" sql=\"START TRANSACTION\"/>"
       "<SQL act=\"add\" sql=\"INSERT INTO t VALUES ('a', 'a')\"/>",
       "<SQL act=\"add\" sql=\"INSERT INTO t VALUES ('b', 'b')\" "
       "err=\"Failed\"/><SQL act=\"query\" sql=\"COMMIT\"/>"},
      {"autocommit off",
       "<Data><SQL act=\"query\" sql=\"SET autocommit = 0\"/>"
       "</Data>",
       "",
       "<SQL act=\"add\" sql=\"INSERT INTO t VALUES ('b', 'b')\" "
       "err=\"Failed\"/><SQL act=\"query\" sql=\"ROLLBACK\"/>"},
      {"a user variable", "", "<SQL act=\"query\" sql=\"SET @who = 'alice'\"/>",
       "<SQL act=\"add\" sql=\"INSERT INTO t VALUES ('who', @who)\" "
       "err=\"Failed\"/>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RawDb(db_).Exec("DELETE FROM config");
    PutRow("Ini", c.ini);
    StartFrame();
    Run(std::string("<Data><SQL act=\"select\" sql=\"SELECT CONNECTION_ID() "
                    "AS cid\"/>") +
        c.first + "</Data>");
    const char *cid = ui()->GetVar("%cid");
    ASSERT_NE(nullptr, cid);
    KillConnection(cid);
    Run(std::string("<Data>") + c.second +
        "<Failed><Data><Set to=\"$failed\" from=\"err ran\" type=\"1\"/>"
        "</Data></Failed></Data>");
    EXPECT_EQ("err ran", VarText(frame_->m_dollarVars, "failed"));
    EXPECT_EQ(Rows{}, RawDb(db_).Query("SELECT k, v FROM t"));
    EXPECT_TRUE(CapturedBoxes().empty());
    frame_->Destroy();
    Pump(10);
    frame_ = nullptr;
  }
}

// The frame on a server of this test's own, which it stops and starts.
class RestartTest : public FrameTest {
protected:
  static void SetUpTestSuite() {
    server_ = new PrivateServer("gui_restart", {});
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  const TestServer &Server() const override { return server_->address(); }

  void Click() {
    auto *button = ControlNamed<wxButton>(frame_, "go");
    ASSERT_NE(nullptr, button) << "Login built no form";
    ClickWindow(button);
  }
  std::string Clicks() {
    return RawDb(db_, Server())
        .Query("SELECT COUNT(*) FROM clicks")[0][0]
        .value_or("<null>");
  }

  static PrivateServer *server_;
};

PrivateServer *RestartTest::server_ = nullptr;

TEST_F(RestartTest, ClickAfterARestartRunsItsScript) {
  RawDb(db_, Server())
      .Exec("CREATE TABLE clicks (id INT AUTO_INCREMENT PRIMARY KEY)");
  PutRow("Login", "<Panel><Sizer><set orient=\"4\"/>"
                  "<Button name=\"go\" title=\"Go\" run=\"Go\" flag=\"240\"/>"
                  "</Sizer></Panel>");
  PutRow("Go", "<Data><SQL act=\"query\" sql=\"INSERT INTO clicks () VALUES "
               "()\"/></Data>");
  StartFrame();
  Click();
  EXPECT_EQ("1", Clicks());

  server_->Stop();
  server_->Start();
  Click();
  EXPECT_EQ("2", Clicks());
  EXPECT_TRUE(CapturedBoxes().empty());

  // While the server is down, a click cannot fetch its script, and says
  // why on standard error.
  server_->Stop();
  std::string err;
  {
    StderrCapture capture;
    Click();
    err = capture.Text();
  }
  ASSERT_EQ(1u, CapturedBoxes().size());
  EXPECT_EQ("Error", CapturedBoxes()[0].caption);
  EXPECT_EQ("Can't run order: Go", CapturedBoxes()[0].message);
  EXPECT_NE(std::string::npos,
            err.find("kestrum: can't fetch script \"Go\": error 2002: Can't "
                     "connect to server on"))
      << err;
  server_->Start();
  Click();
  EXPECT_EQ("3", Clicks());
  EXPECT_EQ(1u, CapturedBoxes().size());
}

} // namespace
