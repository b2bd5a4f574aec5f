// startup_scripts_test.cpp - the scripts "Ini" and "Login" that the frame
// runs while it is built: their order and their independence.
#include "autoui.h"
#include "gui_harness.h"
#include "kestrum_frame.h"

namespace {

class StartupScriptsTest : public FrameTest {
protected:
  std::string Title() const { return frame_->GetTitle().utf8_string(); }
  const char *Var(const char *ref) { return ui()->GetVar(ref); }
};

TEST_F(StartupScriptsTest, LoginIsFetchedOnlyAfterIniHasRun) {
  // "Login" does not exist until "Ini" copies it into place.
  PutRow("Ini", "<Data><SQL act=\"query\" sql=\"INSERT INTO config (name, "
                "content) SELECT 'Login', content FROM config WHERE "
                "name='LoginLater'\"/></Data>");
  PutRow("LoginLater", "<Act><SetTitle title=\"login ran\"/></Act>");
  StartFrame();
  EXPECT_EQ("login ran", Title());
  EXPECT_TRUE(CapturedBoxes().empty());
}

TEST_F(StartupScriptsTest, MissingIniDoesNotStopLogin) {
  PutRow("Login", "<Act><SetTitle title=\"only login\"/></Act>");
  StartFrame();
  EXPECT_EQ("only login", Title());
  EXPECT_TRUE(CapturedBoxes().empty());
}

TEST_F(StartupScriptsTest, StopInIniEndsIniButNotLogin) {
  PutRow("Ini", "<Act><SetTitle title=\"ini\"/><Return value=\"1\"/>"
                "<SetTitle title=\"not reached\"/></Act>"
                "<Act><SetTitle title=\"not reached either\"/></Act>");
  PutRow("Login", "<Data><Set to=\"$login\" from=\"ran\" type=\"1\"/></Data>");
  StartFrame();
  EXPECT_EQ("ini", Title());
  ASSERT_NE(nullptr, Var("$login"));
  EXPECT_STREQ("ran", Var("$login"));
}

// "Ini" loads itself without end: the loads are cut at the nesting bound,
// the rest of "Ini" does not run, a box says why, and "Login" runs.
TEST_F(StartupScriptsTest, ACutInIniIsReportedAndLoginRuns) {
  PutRow("Ini", "<Act><Load value=\"Ini\"/><SetTitle title=\"not reached\"/>"
                "</Act>");
  PutRow("Login", "<Data><Set to=\"$login\" from=\"ran\" type=\"1\"/></Data>");
  StartFrame();
  ASSERT_EQ(1u, CapturedBoxes().size());
  EXPECT_EQ("Error", CapturedBoxes()[0].caption);
  EXPECT_EQ("The script was stopped: its blocks and loaded scripts were "
            "nested too deeply.",
            CapturedBoxes()[0].message);
  EXPECT_EQ("", Title());
  ASSERT_NE(nullptr, Var("$login"));
  EXPECT_STREQ("ran", Var("$login"));
}

TEST_F(StartupScriptsTest, BoxesOfStartupScriptsComeBeforeTheWindowShows) {
  PutRow("Ini", "<Act><Message title=\"hello\" message=\"from ini\"/></Act>");
  PutRow("Login", "<Act><Message title=\"hello\" message=\"from login\"/>"
                  "</Act>");
  frame_ = new KestrumFrame(nullptr, wxEmptyString);
  EXPECT_FALSE(frame_->IsShown());
  ASSERT_EQ(2u, CapturedBoxes().size());
  EXPECT_EQ("from ini", CapturedBoxes()[0].message);
  EXPECT_EQ("from login", CapturedBoxes()[1].message);
  EXPECT_EQ("hello", CapturedBoxes()[1].caption);
}

TEST_F(StartupScriptsTest, NoRowsGiveAnEmptyUntitledWindowAndNoBox) {
  KestrumFrame *frame = StartFrame();
  EXPECT_NE(nullptr, frame->m_autoUI);
  EXPECT_TRUE(CapturedBoxes().empty());
  EXPECT_TRUE(frame->GetTitle().empty());
  EXPECT_EQ(nullptr, frame->m_panel);
}

} // namespace
