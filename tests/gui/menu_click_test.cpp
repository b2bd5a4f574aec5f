// menu_click_test.cpp - a real mouse choice of a menu entry whose script
// removes the very menu bar that holds it, as a "Close" entry does.
#include <wx/uiaction.h>

#include "autoui.h"
#include "gui_harness.h"
#include "kestrum_frame.h"

namespace {

class MenuClickTest : public FrameTest {};

TEST_F(MenuClickTest, EntryThatRemovesItsOwnBar) {
  PutRow("Close", "<Object><Clear type=\"0\"/></Object>"
                  "<Data><Set to=\"$ran\" from=\"yes\" type=\"1\"/></Data>");
  StartFrame();
  Run("<MenuBar><MainMenu><set title=\"File\"/>"
      "<Menu title=\"Close it\" name=\"c\" run=\"Close\"/></MainMenu>"
      "</MenuBar>");
  Pump(200);
  ASSERT_NE(nullptr, frame_->GetMenuBar());
  wxRect bar = frame_->GetMenuBar()->GetScreenRect();

  // Open "File", then choose the entry just below the bar.
  wxUIActionSimulator sim;
  sim.MouseMove(bar.x + 15, bar.y + bar.height / 2);
  Pump(100);
  sim.MouseClick();
  Pump(400);
  sim.MouseMove(bar.x + 40, bar.y + bar.height + 15);
  Pump(200);
  sim.MouseClick();
  Pump(500);

  const char *ran = ui()->GetVar("$ran");
  EXPECT_STREQ("yes", ran != nullptr ? ran : "(not run)");
  EXPECT_EQ(nullptr, frame_->GetMenuBar());
  EXPECT_EQ(nullptr, frame_->m_menuBar);
  EXPECT_EQ(nullptr, frame_->m_menus->head);
}

} // namespace
