// window_ids_test.cpp - the window ids of controls and menu entries over a
// long session: forms by the thousand within one script and from their own
// button, past the toolkit's limit; ids of removed forms and of a cleared
// menu bar come back, those of detached menu bars stay taken, and when
// every id is held the user is told.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/menu.h>

#include "autoui.h"
#include "form_helpers.h"

namespace {

// The toolkit refuses window ids from here up.
const int kIdLimit = 32767;

// A form of four controls, as a data-entry screen has them.
const char kForm[] = "<Panel><StaticText title=\"Name\"/><TextCtrl name=\"t\"/>"
                     "<CheckBox name=\"k\"/><Button name=\"b\" run=\"x\"/>"
                     "</Panel>";

// The frame is started by each test, after the rows it needs are in.
class WindowIdsTest : public FrameTest {
protected:
  // Where each id in use is held: by the controls of every form panel that
  // exists (the current one and any waiting to go) and by the entries of
  // the menu bars given.
  std::multimap<int, std::string>
  LiveIds(const std::vector<wxMenuBar *> &bars) const {
    std::multimap<int, std::string> ids;
    for (wxWindow *child : frame_->GetChildren()) {
      if (dynamic_cast<wxPanel *>(child) == nullptr)
        continue;
      for (wxWindow *control : child->GetChildren())
        ids.emplace(
            control->GetId(),
            wxString(control->GetClassInfo()->GetClassName()).utf8_string());
    }
    for (wxMenuBar *bar : bars)
      for (size_t i = 0; i < bar->GetMenuCount(); i++)
        for (wxMenuItem *item : bar->GetMenu(i)->GetMenuItems())
          ids.emplace(item->GetId(), "entry " + item->GetItemLabelText());
    return ids;
  }

  // Every live id is one the toolkit takes, outside its stock range, and
  // held by one control or entry only.
  void ExpectSoundIds(const std::vector<wxMenuBar *> &bars,
                      const std::string &when) const {
    std::multimap<int, std::string> ids = LiveIds(bars);
    for (auto it = ids.begin(); it != ids.end(); ++it) {
      int id = it->first;
      ASSERT_TRUE(id >= 1000 && id < kIdLimit) << id << " " << when;
      ASSERT_FALSE(id >= wxID_LOWEST && id <= wxID_HIGHEST)
          << id << " " << when;
      ASSERT_EQ(1u, ids.count(id))
          << "id " << id << " held twice " << when << ": " << it->second
          << " and " << std::next(it)->second;
    }
  }

  // The ids of the current form's controls, in document order.
  std::vector<int> FormIds() const {
    std::vector<int> ids;
    for (ControlRecord *record : Records(frame_->m_controls))
      ids.push_back(record->id);
    return ids;
  }

  // Clicks the current form's button named name as the toolkit delivers it.
  void ClickButton(const char *name) {
    auto *button = dynamic_cast<wxButton *>(
        static_cast<wxWindow *>(frame_->FindByName(frame_->m_controls, name)));
    ASSERT_NE(nullptr, button) << name;
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->HandleWindowEvent(event);
  }
};

// "Login" builds 9,000 forms of four controls, each replacing the last: far
// more controls than there are ids. The forms after the counter's end take
// the ids of forms that are gone, and the row after them still runs.
TEST_F(WindowIdsTest, LoginOfNineThousandFormsRunsToItsEnd) {
  std::string login;
  for (int i = 0; i < 9000; i++)
    login += kForm;
  login += "<Data><Set to=\"$after\" from=\"ran\" type=\"1\"/></Data>";
  PutRow("Login", login);
  StartFrame();
  ASSERT_NE(nullptr, ui());
  const char *after = ui()->GetVar("$after");
  EXPECT_STREQ("ran", after) << "the row after the forms";
  EXPECT_TRUE(CapturedBoxes().empty());
  EXPECT_EQ(kIdLimit, ui()->m_nextId) << "the counter reached its end";
  std::vector<int> ids = FormIds();
  ASSERT_EQ(4u, ids.size());
  EXPECT_EQ(1, FormPanels(frame_));
  ExpectSoundIds({}, "after the login");
  // Running on from here, the session still builds its forms.
  Run(std::string(kForm) + kForm);
  ASSERT_EQ(4u, FormIds().size());
  ExpectSoundIds({}, "after two more forms");
  EXPECT_TRUE(CapturedBoxes().empty());
}

// A five-control form whose own button builds it again, clicked 6,500
// times with no idle time between most clicks: the forms in use wait, and
// no id is given to a new control while the old one exists.
TEST_F(WindowIdsTest, FormRebuiltFromItsOwnButtonThousandsOfTimes) {
  const char *form = "<Panel><Button name=\"ok\" title=\"OK\" run=\"again\"/>"
                     "<TextCtrl name=\"t\"/><CheckBox name=\"k\"/>"
                     "<StaticText title=\"s\"/><ComboBox name=\"c\"/></Panel>";
  PutRow("again", form);
  StartFrame();
  Run(form);
  std::set<int> seen;
  for (int click = 1; click <= 6500; click++) {
    ASSERT_NO_FATAL_FAILURE(ClickButton("ok")) << "click " << click;
    for (int id : FormIds())
      seen.insert(id);
    if (click % 500 == 0) {
      ExpectSoundIds({}, "at click " + std::to_string(click));
      Pump(1);
    }
  }
  EXPECT_EQ(kIdLimit, ui()->m_nextId);
  EXPECT_EQ(5u, FormIds().size());
  EXPECT_LT(seen.size(), 6500u * 5) << "ids came back";
  ExpectSoundIds({}, "at the end");
  EXPECT_TRUE(CapturedBoxes().empty());
}

// Menu bars replaced by a later one are detached, not deleted: their
// entries keep their ids for good. The bar on show gives its ids back when
// a script clears it.
TEST_F(WindowIdsTest, DetachedMenuBarsKeepTheirIds) {
  StartFrame();
  Run(R"(<MenuBar><MainMenu><set title="A"/><Menu title="a1" run="x"/>
           <Menu title="a2" run="x"/></MainMenu></MenuBar>)");
  wxMenuBar *first = frame_->GetMenuBar();
  Run(R"(<MenuBar><MainMenu><set title="B"/><Menu title="b1" run="x"/>
           </MainMenu></MenuBar>)");
  wxMenuBar *second = frame_->GetMenuBar();
  ASSERT_NE(first, second);
  // The counter's last ids, then only ids that come back.
  ui()->m_nextId = kIdLimit - 6;
  for (int i = 0; i < 20; i++)
    Run(kForm);
  ExpectSoundIds({first, second}, "with both bars");
  Run(R"(<Object><Clear type="0"/></Object>)");
  ASSERT_EQ(nullptr, frame_->GetMenuBar());
  std::set<int> seen;
  for (int i = 0; i < 20; i++) {
    Run(kForm);
    for (int id : FormIds())
      seen.insert(id);
    ExpectSoundIds({first}, "after the clear, form " + std::to_string(i));
  }
  EXPECT_EQ(1u, seen.count(1002)) << "the cleared bar's entry came back";
  EXPECT_EQ(0u, seen.count(1000)) << "a detached bar's entry stays taken";
  EXPECT_EQ(0u, seen.count(1001)) << "a detached bar's entry stays taken";
  EXPECT_TRUE(CapturedBoxes().empty());
}

// When every id is held, a form or bar is built without what has no id,
// the user is told, and the script goes on; an id that comes back is used.
TEST_F(WindowIdsTest, WithEveryIdHeldTheUserIsTold) {
  StartFrame();
  Run(R"(<Panel><Button name="old"/></Panel>)");
  const int old = FormIds().at(0);
  for (int i = 0; i < kIdLimit && ui()->TakeWindowId() != wxID_NONE; i++) {
  }
  Run(R"(<Panel><Button name="a"/><Button name="b"/></Panel>
         <MenuBar><MainMenu><set title="M"/><Menu title="m" run="x"/>
         </MainMenu></MenuBar>
         <Data><Set to="$after" from="ran" type="1"/></Data>)");
  EXPECT_EQ(std::vector<std::string>(
                {"Error|The form was built without 1 of its controls: so "
                 "many controls and menu entries exist that no window id is "
                 "left for them.",
                 "Error|The menu bar was built without 1 of its entries: so "
                 "many controls and menu entries exist that no window id is "
                 "left for them."}),
            BoxTexts());
  EXPECT_EQ(std::vector<int>({old}), FormIds())
      << "the old form's id went to the first button";
  EXPECT_EQ(0u, frame_->GetMenuBar()->GetMenu(0)->GetMenuItemCount());
  EXPECT_STREQ("ran", ui()->GetVar("$after"));
}

} // namespace
