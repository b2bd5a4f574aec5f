// demo_test.cpp - the SQL file that the run command ships: it sets up the
// demo scripts on a fresh database, the form they build works, and running
// the file again at the next start changes nothing.
#include <filesystem>

#include <wx/stattext.h>

#include "autoui.h"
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
  EXPECT_EQ(10u, raw.Query("SELECT name FROM config").size());
  EXPECT_EQ("Lyon", Grid()->GetCellValue(0, 1).utf8_string());
}

} // namespace
