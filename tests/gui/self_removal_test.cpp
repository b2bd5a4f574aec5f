// self_removal_test.cpp - controls and a menu entry whose own script
// replaces or removes the form or the menu bar that holds them, operated as
// a user does: the toolkit is still inside the control's own signal while
// the script runs, and touches the control again after it. These tests also
// run under valgrind (tests/CMakeLists.txt), which sees inside the toolkit.
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "autoui.h"
#include "form_helpers.h"
#include "mygrid.h"

namespace {

// How a user operates the control named "c"; each raises the control's
// event through the toolkit's own signal.
typedef void (*Operate)(wxWindow *control);

void ClickIt(wxWindow *control) { Click(control); }

void PressEnter(wxWindow *control) {
  control->SetFocus();
  PumpUntil([&] { return control->HasFocus(); }, 2000);
  wxUIActionSimulator().Char(WXK_RETURN);
}

// Choosing from the popup list is not reliable under Xvfb; setting the
// active item on the GTK widget runs the same "changed" signal.
void ChooseSecondItem(wxWindow *control) {
  gtk_combo_box_set_active(GTK_COMBO_BOX(control->GetHandle()), 1);
}

void ClickACell(wxWindow *control) {
  auto *grid = static_cast<myGrid *>(control);
  ClickCell(grid, 1, 1);
}

struct ControlCase {
  const char *kind;
  const char *controls; // the form's controls; the operated one is "c"
  Operate operate;
};

const ControlCase kControls[] = {
    {"button", R"(<Button name="c" title="Go" run="own"/>)", ClickIt},
    {"text field with Enter", R"(<TextCtrl name="c" style="1024" run="own"/>)",
     PressEnter},
    {"multi-line text field", R"(<TextCtrl name="c" style="32" run="own"/>)",
     PressEnter},
    {"check box", R"(<CheckBox name="c" title="Tick" run="own"/>)", ClickIt},
    {"radio button", R"(<RadioButton name="r" title="One"/>
                        <RadioButton name="c" title="Two" run="own"/>)",
     ClickIt},
    {"combo box", R"(<ComboBox name="c" value="a b c" run="own"/>)",
     ChooseSecondItem},
    {"grid", R"(<Grid name="c" run="own" width="300" height="150"/>)",
     ClickACell},
};

// What the control's script does to its own form; "%" stands for the
// form's controls.
struct RemovalCase {
  const char *what;
  const char *script;
  bool formStays;
  size_t boxes;
};

const RemovalCase kRemovals[] = {
    {"replaces it", "<Panel>%</Panel>", true, 0},
    {"replaces it twice", "<Panel>%</Panel><Panel>%</Panel>", true, 0},
    {"clears it", R"(<Object><Clear type="1"/></Object>)", false, 0},
    // A box runs its own event loop, in which the toolkit does its idle
    // work; the probe below does that work where the box would.
    {"replaces it and shows a box",
     R"(<Panel>%</Panel><Act><Message title="box" message="m"/></Act>)", true,
     1},
};

std::string Filled(const char *script, const std::string &controls) {
  std::string text = script;
  for (size_t at = text.find('%'); at != std::string::npos;
       at = text.find('%', at + controls.size()))
    text.replace(at, 1, controls);
  return text;
}

class SelfRemovalTest : public StartedFrameTest {
protected:
  // A grid gets cells as the "Grid" element would give them.
  void GiveCells(wxWindow *control) {
    auto *grid = dynamic_cast<myGrid *>(control);
    if (grid == nullptr || grid->GetNumberRows() > 0)
      return;
    grid->CreateGrid(3, 2);
    frame_->m_panel->Layout();
  }
  // Waits until the control can take a real click or key.
  void WaitUntilShown(wxWindow *control) {
    PumpUntil([&] { return control->IsShownOnScreen(); });
    Pump(100);
  }
  std::string Ran() {
    const char *value = ui()->GetVar("$ran");
    return value != nullptr ? value : "";
  }
};

TEST_F(SelfRemovalTest, ControlWhoseScriptRemovesItsOwnForm) {
  // Whatever runs while a box is up sees the old form idle, as it would be
  // inside the box's own event loop.
  BoxProbe idleInBox([](wxDialog *) { wxTheApp->ProcessIdle(); });
  for (const ControlCase &control : kControls) {
    for (const RemovalCase &removal : kRemovals) {
      SCOPED_TRACE(std::string(control.kind) + " whose script " + removal.what);
      std::string form = std::string("<Panel>") + control.controls + "</Panel>";
      RawDb(db_).Exec("DELETE FROM config WHERE name = 'own'");
      PutRow("own", Filled(removal.script, control.controls) +
                        R"(<Data><Set to="$ran" from="yes" type="1"/></Data>)");
      Run(form);
      kvlist_clear(frame_->m_dollarVars);
      wxWindow *target = Named("c");
      ASSERT_NE(nullptr, target);
      GiveCells(target);
      WaitUntilShown(target);
      wxWindowID oldId = target->GetId();

      control.operate(target);
      EXPECT_TRUE(PumpUntil([&] { return Ran() == "yes"; }))
          << "the script did not run to its end";
      Pump(100);
      EXPECT_EQ(nullptr, wxWindow::FindWindowById(oldId))
          << "the old control outlived the event";
      EXPECT_EQ(removal.formStays, frame_->m_panel != nullptr);
      if (removal.formStays) {
        ASSERT_NE(nullptr, Named("c"));
        EXPECT_GT(Named("c")->GetId(), oldId);
      }
      EXPECT_EQ(frame_->m_panel != nullptr ? 1u : 0u,
                frame_->m_sizer->GetItemCount());
      EXPECT_EQ(removal.boxes, CapturedBoxes().size());
      ClearCapturedBoxes();
    }
  }
}

// A menu entry whose script removes the menu bar that holds it, chosen
// with the mouse.
TEST_F(SelfRemovalTest, MenuEntryWhoseScriptClearsItsOwnBar) {
  PutRow("close", R"(<Object><Clear type="0"/></Object>
                     <Data><Set to="$ran" from="yes" type="1"/></Data>)");
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    Run(R"(<MenuBar><MainMenu><set title="File"/>
             <Menu title="Close it" name="c" run="close"/></MainMenu>
           </MenuBar>)");
    kvlist_clear(frame_->m_dollarVars);
    ASSERT_NE(nullptr, frame_->GetMenuBar());
    bool opened = false;
    auto onOpen = [&](wxMenuEvent &event) {
      opened = true;
      event.Skip();
    };
    frame_->Bind(wxEVT_MENU_OPEN, onOpen);
    PumpUntil([&] { return frame_->GetMenuBar()->IsShownOnScreen(); });
    Pump(200);
    wxRect bar = frame_->GetMenuBar()->GetScreenRect();

    // Open "File", then choose the entry just below the bar.
    wxUIActionSimulator sim;
    sim.MouseMove(bar.x + 15, bar.y + bar.height / 2);
    Pump(100);
    sim.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return opened; })) << "the menu did not open";
    Pump(300);
    sim.MouseMove(bar.x + 40, bar.y + bar.height + 15);
    Pump(200);
    sim.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return Ran() == "yes"; }))
        << "the entry's script did not run to its end";
    Pump(200);
    frame_->Unbind(wxEVT_MENU_OPEN, onOpen);
    EXPECT_EQ(nullptr, frame_->GetMenuBar());
    EXPECT_EQ(nullptr, frame_->m_menuBar);
    EXPECT_EQ(nullptr, frame_->m_menus->head);
  }
}

// The old button, clicked as the toolkit would deliver it, with no idle
// time before or after.
void ClickEvent(wxWindow *button) {
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->HandleWindowEvent(click);
}

// A form replaced by the script of one of its own controls waits, hidden
// and out of the layout, while that control's event runs, also through the
// idle time of a box; its controls run nothing. It goes when the toolkit
// is next idle after the event.
TEST_F(SelfRemovalTest, FormInUseWaitsHiddenAndRunsNothing) {
  PutRow("mark", R"(<Data><Set to="$ran" from="yes" type="1"/></Data>)");
  PutRow("own", R"(<Panel><Button name="c" run="mark"/></Panel>
                   <Act><Message title="box" message="m"/></Act>)");
  Run(R"(<Panel><Button name="c" title="Go" run="own"/></Panel>)");
  wxPanel *old = frame_->m_panel;
  wxWindow *button = Named("c");
  ASSERT_NE(nullptr, button);
  wxWindowID oldId = button->GetId();
  bool probed = false;
  BoxProbe whileInUse([&](wxDialog *) {
    probed = true;
    wxTheApp->ProcessIdle(); // as the box's own event loop would
    ASSERT_EQ(button, wxWindow::FindWindowById(oldId))
        << "the form was deleted inside its control's event";
    EXPECT_NE(old, frame_->m_panel);
    EXPECT_FALSE(old->IsShown());
    EXPECT_EQ(nullptr, frame_->m_sizer->GetItem(old));
    ClickEvent(button);
    EXPECT_EQ("", Ran()) << "a control of the old form ran its script";
  });
  WaitUntilShown(button);
  Click(button);
  EXPECT_TRUE(PumpUntil([&] { return probed; })) << "the click ran nothing";
  Pump();
  EXPECT_EQ(nullptr, wxWindow::FindWindowById(oldId));
  EXPECT_EQ(1, FormPanels(frame_));
  EXPECT_EQ(1u, CapturedBoxes().size());
}

// Replacements from the form's own button with no idle time between them
// keep at most the form in use beside the current one: each waiting form
// goes at the next replacement. Idle time leaves the current form alone.
TEST_F(SelfRemovalTest, ManyReplacementsFromTheOwnButtonWithoutIdleTime) {
  const char *form = R"(<Panel><Button name="c" run="own"/><Grid/>
                          <ComboBox value="a b"/></Panel>)";
  PutRow("own", form);
  Run(form);
  std::vector<wxWindowID> clicked;
  for (int i = 0; i < 60; i++) {
    wxWindow *button = Named("c");
    ASSERT_NE(nullptr, button) << "replacement " << i;
    clicked.push_back(button->GetId());
    ClickEvent(button);
    ASSERT_EQ(2, FormPanels(frame_))
        << "after replacement " << i << ": " << ChildWindows(frame_);
  }
  for (size_t i = 0; i + 1 < clicked.size(); i++)
    EXPECT_EQ(nullptr, wxWindow::FindWindowById(clicked[i])) << "click " << i;
  EXPECT_NE(nullptr, wxWindow::FindWindowById(clicked.back()));
  Pump();
  EXPECT_EQ(nullptr, wxWindow::FindWindowById(clicked.back()));
  EXPECT_EQ(1, FormPanels(frame_));
  EXPECT_EQ(1u, frame_->m_sizer->GetItemCount());
}

// A frame deleted while a removed form waits for idle time takes that form
// along; the idle time after it deletes nothing twice.
TEST_F(SelfRemovalTest, FrameDeletedWhileARemovedFormWaits) {
  const char *form = R"(<Panel><Button name="c" run="own"/></Panel>)";
  PutRow("own", form);
  Run(form);
  ASSERT_NE(nullptr, Named("c"));
  ClickEvent(Named("c"));
  EXPECT_EQ(2, FormPanels(frame_)) << "the old form waits for idle time";
  delete frame_;
  frame_ = nullptr;
  Pump();
}

// Forms that the start-up scripts replace, before the event loop runs, are
// gone once the frame is shown.
class StartupFormsTest : public FrameTest {};

TEST_F(StartupFormsTest, FormsReplacedAtStartAreGoneWhenShown) {
  PutRow("Ini", R"(<Panel><Button name="first"/></Panel>)");
  PutRow("Login", R"(<Panel><Button name="second"/></Panel>
                     <Act><Message title="hello" message="m"/></Act>
                     <Panel><Button name="ok"/></Panel>)");
  StartFrame();
  ASSERT_NE(nullptr, frame_->m_panel);
  EXPECT_EQ(1, FormPanels(frame_));
  EXPECT_EQ(1u, CapturedBoxes().size());
}

} // namespace
