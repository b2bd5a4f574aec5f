// demo_test.cpp - the SQL file that the run command ships: it sets up the
// demo scripts on a fresh database, the form they build works, what its
// grid shows after a Delete is what the table holds, an Add the server
// refuses says why, and running the file again at the next start changes
// nothing.
#include <filesystem>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "autoui.h"
#include "element_checks.h"
#include "gui_harness.h"
#include "kestrum_frame.h"
#include "mygrid.h"

namespace {

class DemoTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    RawDb(db_).Exec("DROP TABLE config");
    std::filesystem::copy_file(KESTRUM_SOURCE_DIR
                               "/tools/demo/ulvar46275903.sql",
                               "ulvar46275903.sql");
  }

  myGrid *Grid() {
    for (ControlRecord *r = frame_->m_controls->head; r; r = r->next)
      if (r->type == CT_GRID)
        return static_cast<myGrid *>(r->object);
    return nullptr;
  }

  std::string Label(const char *name) {
    for (ControlRecord *r = frame_->m_controls->head; r; r = r->next)
      if (r->name != nullptr && std::string(r->name) == name)
        return static_cast<wxWindow *>(r->object)->GetLabel().utf8_string();
    return "(none)";
  }

  void Click(const char *name) { ClickButton(frame_, name); }

  void ChooseMenu(const char *name) { ::ChooseMenu(frame_, name); }

  // The rows of the page the grid shows, read from the table, in the
  // grid's form: "id|name|country", and "||" for each row past the end.
  std::vector<std::string> StoredPage(int page) {
    std::vector<std::string> rows;
    for (const auto &row :
         RawDb(db_).Query("SELECT id, name, country FROM city ORDER BY id "
                          "LIMIT " +
                          std::to_string((page - 1) * 3) + ", 3"))
      rows.push_back(row[0].value_or("") + "|" + row[1].value_or("") + "|" +
                     row[2].value_or(""));
    rows.resize(3, "||");
    return rows;
  }

  size_t StoredCount() {
    return RawDb(db_).Query("SELECT id FROM city").size();
  }
};

TEST_F(DemoTest, BuildsThePagedCityForm) {
  StartFrame();
  EXPECT_TRUE(CapturedBoxes().empty());
  EXPECT_EQ("Kestrum demo: cities", frame_->GetTitle().utf8_string());
  EXPECT_EQ(wxSize(640, 460), frame_->GetSize());
  ASSERT_NE(nullptr, frame_->GetMenuBar());
  EXPECT_EQ("File", frame_->GetMenuBar()->GetMenuLabelText(0).utf8_string());
  myGrid *grid = Grid();
  ASSERT_NE(nullptr, grid);
  ASSERT_EQ(3, grid->GetNumberRows());
  EXPECT_EQ("Oslo", grid->GetCellValue(0, 1).utf8_string());
  EXPECT_EQ("AT", grid->GetCellValue(2, 2).utf8_string());
  EXPECT_EQ("Page 1/3", Label("page"));
}

TEST_F(DemoTest, RunningTheFileAgainKeepsTheData) {
  StartFrame();
  RawDb(db_).Exec("DELETE FROM city WHERE name = 'Oslo'");
  frame_->Destroy();
  Pump(10);
  frame_ = nullptr;

  StartFrame();
  EXPECT_TRUE(CapturedBoxes().empty());
  RawDb raw(db_);
  EXPECT_EQ(6u, raw.Query("SELECT id FROM city").size());
  EXPECT_EQ(11u, raw.Query("SELECT name FROM config").size());
  EXPECT_EQ("Lyon", Grid()->GetCellValue(0, 1).utf8_string());
}

// A Delete refills the page from the table: the grid never shows a row that
// is gone, and keeps no selection that a second Delete could act on.
TEST_F(DemoTest, DeleteTwiceRemovesOneRowAndShowsWhatIsStored) {
  StartFrame();
  myGrid *grid = Grid();
  ASSERT_NE(nullptr, grid);
  Click("next");
  ASSERT_EQ("Page 2/3", Label("page"));
  ClickCell(grid, 1, 1);
  ASSERT_EQ("5|Turku|FI", GridRowText(grid, 1));

  Click("del");
  EXPECT_EQ(6u, StoredCount());
  EXPECT_TRUE(
      RawDb(db_).Query("SELECT id FROM city WHERE name = 'Turku'").empty());
  EXPECT_EQ(StoredPage(2), GridRows(grid));
  EXPECT_EQ((std::vector<std::string>{"4|Porto|PT", "6|Gent|BE", "7|Cork|IE"}),
            GridRows(grid));
  EXPECT_EQ("Page 2/2", Label("page"));
  EXPECT_TRUE(SelectedRows(grid).empty());

  Click("del");
  EXPECT_EQ(6u, StoredCount());
  EXPECT_EQ(StoredPage(2), GridRows(grid));

  // Paging there and back brings nothing back.
  Click("prev");
  Click("next");
  EXPECT_EQ(StoredPage(2), GridRows(grid));
  EXPECT_EQ("Page 2/2", Label("page"));
  EXPECT_TRUE(CapturedBoxes().empty());
}

// Deleting the last row of the last page leaves that page: the grid and the
// label show the page that is now the last, down to one empty page.
TEST_F(DemoTest, DeletingTheLastPagesRowsMovesToThePageBefore) {
  StartFrame();
  myGrid *grid = Grid();
  ASSERT_NE(nullptr, grid);
  struct Step {
    int clicksOnNext; // from the first page
    int row;          // the row then deleted
    const char *page; // the label afterwards
    int shown;        // the page the grid then shows
  } steps[] = {
      {2, 0, "Page 2/2", 2}, // Cork, alone on page 3
      {1, 2, "Page 2/2", 2}, // Gent
      {1, 1, "Page 2/2", 2}, // Turku
      {1, 0, "Page 1/1", 1}, // Porto: page 2 is gone
      {0, 0, "Page 1/1", 1}, {0, 0, "Page 1/1", 1}, {0, 0, "Page 1/1", 1},
  };
  size_t left = 7;
  for (const Step &step : steps) {
    ChooseMenu("first");
    for (int i = 0; i < step.clicksOnNext; i++)
      Click("next");
    ClickCell(grid, step.row, 1);
    std::string deleted = GridRowText(grid, step.row);
    Click("del");
    EXPECT_EQ(--left, StoredCount()) << deleted;
    EXPECT_EQ(step.page, Label("page")) << "after deleting " << deleted;
    EXPECT_EQ(StoredPage(step.shown), GridRows(grid))
        << "after deleting " << deleted;
  }
  EXPECT_EQ((std::vector<std::string>{"||", "||", "||"}), GridRows(grid));
  EXPECT_TRUE(CapturedBoxes().empty());
}

// The server refuses a name longer than the column: nothing is added, the
// script's err block shows the server's reason, and the form keeps the
// typed text.
TEST_F(DemoTest, AnAddTheServerRefusesSaysWhy) {
  StartFrame();
  std::string tooLong(41, 'x');
  ControlNamed<wxTextCtrl>(frame_, "name")->SetValue(tooLong);
  ControlNamed<wxTextCtrl>(frame_, "country")->SetValue("IT");
  Click("add");
  EXPECT_EQ(7u, StoredCount());
  ASSERT_EQ(1u, CapturedBoxes().size());
  EXPECT_NE(std::string::npos,
            CapturedBoxes()[0].message.find("Data too long for column 'name'"))
      << CapturedBoxes()[0].message;
  EXPECT_EQ(tooLong,
            ControlNamed<wxTextCtrl>(frame_, "name")->GetValue().utf8_string());
  EXPECT_EQ(StoredPage(1), GridRows(Grid()));
  EXPECT_EQ("Page 1/3", Label("page"));

  ClearCapturedBoxes();
  ControlNamed<wxTextCtrl>(frame_, "name")->SetValue("Bari");
  Click("add");
  EXPECT_TRUE(CapturedBoxes().empty());
  EXPECT_EQ(8u, StoredCount());
  EXPECT_EQ(StoredPage(3), GridRows(Grid()));
  EXPECT_EQ("Page 3/3", Label("page"));
}

} // namespace
