// menubar_test.cpp - the "MenuBar" element on the real frame under Xvfb:
// ids shared with controls, entries left out, shown or registered, a menu
// that ends the element, two bars, and choosing entries.
#include <wx/button.h>

#include "autoui.h"
#include "element_checks.h"

namespace {

class MenuBarTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    PutRow("mark", R"(<Data><Set to="$hit" from="yes" type="1"/></Data>)");
    StartFrame();
    ASSERT_NE(nullptr, ui());
  }
  // Sends the menu command of an id to the frame, as choosing it does.
  void Choose(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame_->ProcessWindowEvent(event);
    Pump(10);
  }
  std::string Hit() { return VarText(frame_->m_dollarVars, "hit"); }
  // The menu bindings the frame holds now.
  int MenuBindings() {
    int count = 0;
    size_t cookie = 0;
    for (wxDynamicEventTableEntry *entry = frame_->GetFirstDynamicEntry(cookie);
         entry != nullptr; entry = frame_->GetNextDynamicEntry(cookie))
      count += entry->m_eventType == wxEVT_MENU;
    return count;
  }
  void ForgetHit() { kvlist_clear(frame_->m_dollarVars); }
};

TEST_F(MenuBarTest, EntriesAndControlsShareOneIdCounter) {
  Run(R"(<MenuBar><MainMenu><set title="File"/>
           <Menu title="Open" name="open" run="mark"/>
           <Menu name="lost" run="mark"/>
           <Menu title="Shown" name="shown"/>
           <Menu title="Quiet" name="quiet" run=""/>
         </MainMenu></MenuBar>
         <Panel><Button name="b" title="B"/></Panel>)");
  wxMenuBar *bar = frame_->GetMenuBar();
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(bar, frame_->m_menuBar);
  ASSERT_EQ(1u, bar->GetMenuCount());
  EXPECT_EQ("File", bar->GetMenuLabel(0).utf8_string());
  wxMenu *menu = bar->GetMenu(0);
  ASSERT_EQ(3u, menu->GetMenuItemCount()) << "the entry without title is out";
  EXPECT_EQ("Open", menu->FindItemByPosition(0)->GetItemLabelText());
  EXPECT_EQ(1000, menu->FindItemByPosition(0)->GetId());
  EXPECT_EQ(1001, menu->FindItemByPosition(1)->GetId());
  EXPECT_EQ(1002, menu->FindItemByPosition(2)->GetId());
  wxButton *button = ControlNamed<wxButton>(frame_, "b");
  ASSERT_NE(nullptr, button);
  EXPECT_EQ(1003, button->GetId());

  // Registered: the entries with run, an empty one included.
  EXPECT_EQ(2, RecordCount(frame_->m_menus));
  ASSERT_NE(nullptr, RecordNamed(frame_->m_menus, "open"));
  EXPECT_EQ(1000, RecordNamed(frame_->m_menus, "open")->id);
  EXPECT_EQ(CT_MENU, RecordNamed(frame_->m_menus, "open")->type);
  EXPECT_EQ(nullptr, RecordNamed(frame_->m_menus, "shown"));
  EXPECT_NE(nullptr, RecordNamed(frame_->m_menus, "quiet"));

  Choose(1001);
  Choose(1002);
  EXPECT_EQ("<unset>", Hit()) << "neither an entry without run nor empty run";
  EXPECT_TRUE(CapturedBoxes().empty());
  Run(R"(<Object><Enable set="shown" value="0"/></Object>)");
  EXPECT_TRUE(menu->FindItemByPosition(1)->IsEnabled()) << "not reachable";
  Choose(1000);
  EXPECT_EQ("yes", Hit());
}

TEST_F(MenuBarTest, AnEntryWithoutItsRowReportsIt) {
  Run(R"(<MenuBar><MainMenu><set title="File"/>
           <Menu title="Gone" run="missing"/></MainMenu></MenuBar>)");
  Choose(1000);
  ASSERT_EQ(1u, CapturedBoxes().size());
  EXPECT_EQ("Error", CapturedBoxes()[0].caption);
  EXPECT_EQ("Can't run order: missing", CapturedBoxes()[0].message);
}

TEST_F(MenuBarTest, AMainMenuWithoutSetEndsTheElementUnbound) {
  Run(R"(<MenuBar>
           <MainMenu><set title="One"/><Menu title="E1" run="mark"/></MainMenu>
           <MainMenu><Menu title="E2" run="mark"/></MainMenu>
           <MainMenu><set title="Three"/><Menu title="E3" run="mark"/></MainMenu>
         </MenuBar>)");
  wxMenuBar *bar = frame_->GetMenuBar();
  ASSERT_NE(nullptr, bar);
  ASSERT_EQ(1u, bar->GetMenuCount());
  EXPECT_EQ("One", bar->GetMenuLabel(0).utf8_string());
  ASSERT_EQ(1, RecordCount(frame_->m_menus));
  EXPECT_EQ(nullptr, frame_->m_menus->head->runData);
  Choose(1000);
  EXPECT_EQ("<unset>", Hit()) << "shown but not bound";
  EXPECT_EQ(1001, ui()->m_nextId) << "the later menus took no ids";

  // A later bar binds the whole list, the detached entry too.
  Run(R"(<MenuBar/>)");
  EXPECT_EQ(0u, frame_->GetMenuBar()->GetMenuCount());
  Choose(1000);
  EXPECT_EQ("yes", Hit());
}

TEST_F(MenuBarTest, AMenuTitleMayBeEmpty) {
  Run(R"(<MenuBar><MainMenu><set/><Menu title="" run="mark"/></MainMenu>
                  <MainMenu><set title="Two"/></MainMenu></MenuBar>)");
  wxMenuBar *bar = frame_->GetMenuBar();
  ASSERT_EQ(2u, bar->GetMenuCount());
  EXPECT_EQ("", bar->GetMenuLabel(0).utf8_string());
  EXPECT_EQ("Two", bar->GetMenuLabel(1).utf8_string());
  ASSERT_EQ(1u, bar->GetMenu(0)->GetMenuItemCount());
  Choose(1000);
  EXPECT_EQ("yes", Hit());
}

TEST_F(MenuBarTest, TwoBarsAndTheLookupReachesTheFirst) {
  Run(R"(<MenuBar><MainMenu><set title="A"/>
           <Menu title="First" name="m1" run="mark"/></MainMenu></MenuBar>
         <MenuBar><MainMenu><set title="B"/>
           <Menu title="Second" name="m1" run="mark"/></MainMenu></MenuBar>)");
  wxMenuBar *shown = frame_->GetMenuBar();
  ASSERT_NE(nullptr, shown);
  EXPECT_EQ("B", shown->GetMenuLabel(0).utf8_string());
  ASSERT_EQ(2, RecordCount(frame_->m_menus));
  auto *first = static_cast<wxMenuItem *>(frame_->m_menus->head->object);
  auto *second = static_cast<wxMenuItem *>(frame_->m_menus->tail->object);
  EXPECT_EQ(1000, first->GetId());
  EXPECT_EQ(1001, second->GetId());

  Run(R"(<Object><Enable set="m1" value="0"/></Object>)");
  EXPECT_FALSE(first->IsEnabled());
  EXPECT_TRUE(second->IsEnabled());
  Choose(1001);
  EXPECT_EQ("yes", Hit());
}

// Every "MenuBar" binds the whole menu list again; each record must keep
// exactly one binding, or every event of the frame grows slower with each
// rebuild, and a Clear of the bar would leave bindings behind.
TEST_F(MenuBarTest, RebuildingABarKeepsOneBindingPerRecord) {
  RawDb(db_).Exec("CREATE TABLE hits (n INT)");
  PutRow("count", R"x(<Data><SQL act="query"
                       sql="INSERT INTO hits VALUES (1)"/></Data>)x");
  std::string bar = "<MenuBar><MainMenu><set title=\"File\"/>";
  for (int i = 0; i < 20; i++)
    bar += "<Menu title=\"E" + std::to_string(i) + "\" run=\"count\"/>";
  bar += "</MainMenu></MenuBar>";
  for (int i = 0; i < 300; i++)
    Run(bar);
  EXPECT_EQ(6000, RecordCount(frame_->m_menus));
  EXPECT_EQ(6000, MenuBindings());

  // An entry of the bar on show, and one of the first, detached bar.
  Choose(frame_->m_menus->tail->id);
  Choose(frame_->m_menus->head->id);
  EXPECT_EQ("2", RawDb(db_).Query("SELECT COUNT(*) FROM hits")[0][0]);

  Run("<Object><Clear/></Object>");
  EXPECT_EQ(0, MenuBindings()) << "a Clear leaves no binding behind";
}

// The menu's own path (menu, bar, frame) while the chosen entry's script
// removes the bar that holds it.
TEST_F(MenuBarTest, AnEntryThatRemovesItsOwnBar) {
  PutRow("drop", R"(<Object><Clear/></Object>
                    <Data><Set to="$hit" from="after" type="1"/></Data>)");
  Run(R"(<MenuBar><MainMenu><set title="File"/>
           <Menu title="Drop" run="drop"/></MainMenu></MenuBar>)");
  wxMenu *menu = frame_->GetMenuBar()->GetMenu(0);
  menu->SendEvent(1000);
  Pump();
  EXPECT_EQ("after", Hit());
  EXPECT_EQ(nullptr, frame_->GetMenuBar());
  EXPECT_EQ(0, RecordCount(frame_->m_menus));
  ForgetHit();
  Choose(1000);
  EXPECT_EQ("<unset>", Hit());
}

} // namespace
