// demo_test.cpp - the SQL file that the run command ships: it sets up the
// demo scripts on a fresh database, once also when several programs start
// at once, and brings scripts of an earlier version up to date; the form
// they build fills its window, its grid shows after a Delete what the table
// holds, an Add or Delete that cannot be done says why in a box captioned
// after it, File closes and opens the form, and running the file again at
// the next start changes nothing.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "autoui.h"
#include "element_checks.h"
#include "gui_harness.h"
#include "kestrum_frame.h"
#include "mygrid.h"
#include "run_program.h"

namespace {

const char kSqlFile[] = KESTRUM_SOURCE_DIR "/tools/demo/ulvar46275903.sql";
const size_t kSeedRows = 14;
const size_t kScripts = 12;
const int kPageRows = 10;

std::string ReadFile(const std::string &path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

using Texts = std::vector<std::string>;

class DemoTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    RawDb(db_).Exec("DROP TABLE config");
    std::filesystem::copy_file(kSqlFile, "ulvar46275903.sql");
  }

  myGrid *Grid() { return ControlNamed<myGrid>(frame_, "cities"); }

  std::string Label(const char *name) {
    auto *text = ControlNamed<wxStaticText>(frame_, name);
    return text != nullptr ? text->GetLabel().utf8_string() : "(none)";
  }

  std::string Field(const char *name) {
    auto *field = ControlNamed<wxTextCtrl>(frame_, name);
    return field != nullptr ? field->GetValue().utf8_string() : "(none)";
  }

  void Type(const char *name, const std::string &text) {
    auto *field = ControlNamed<wxTextCtrl>(frame_, name);
    ASSERT_NE(nullptr, field) << name;
    field->SetValue(wxString::FromUTF8(text));
  }

  void Click(const char *name) { ClickButton(frame_, name); }

  void ChooseMenu(const char *name) { ::ChooseMenu(frame_, name); }

  // The menu entries of File that can be chosen, by name.
  Texts EnabledEntries() {
    Texts names;
    for (const char *name : {"first", "close", "open"}) {
      ControlRecord *record = RecordNamed(frame_->m_menus, name);
      if (record != nullptr &&
          static_cast<wxMenuItem *>(record->object)->IsEnabled())
        names.push_back(name);
    }
    return names;
  }

  // The rows of the page the grid shows, read from the table, in the
  // grid's form: "id|name|country", and "||" for each row past the end.
  Texts StoredPage(int page) {
    Texts rows;
    for (const auto &row : RawDb(db_).Query(
             "SELECT id, name, country FROM city ORDER BY id LIMIT " +
             std::to_string((page - 1) * kPageRows) + ", " +
             std::to_string(kPageRows)))
      rows.push_back(row[0].value_or("") + "|" + row[1].value_or("") + "|" +
                     row[2].value_or(""));
    rows.resize(kPageRows, "||");
    return rows;
  }

  size_t StoredCount() {
    return RawDb(db_).Query("SELECT id FROM city").size();
  }

  Texts Captions() {
    Texts captions;
    for (const CapturedBox &box : CapturedBoxes())
      captions.push_back(box.caption);
    return captions;
  }
};

TEST_F(DemoTest, BuildsThePagedCityFormThatFillsItsWindow) {
  StartFrame();
  EXPECT_TRUE(CapturedBoxes().empty());
  EXPECT_EQ("Kestrum demo: cities", frame_->GetTitle().utf8_string());
  EXPECT_EQ(wxSize(640, 460), frame_->GetSize());
  ASSERT_NE(nullptr, frame_->GetMenuBar());
  wxMenu *file = frame_->GetMenuBar()->GetMenu(0);
  EXPECT_EQ("File", frame_->GetMenuBar()->GetMenuLabelText(0).utf8_string());
  Texts titles;
  for (wxMenuItem *item : file->GetMenuItems())
    titles.push_back(item->GetItemLabelText().utf8_string());
  EXPECT_EQ((Texts{"First page", "Close the form", "Open the form"}), titles);
  EXPECT_EQ((Texts{"first", "close"}), EnabledEntries());

  myGrid *grid = Grid();
  ASSERT_NE(nullptr, grid);
  ASSERT_EQ(kPageRows, grid->GetNumberRows());
  EXPECT_EQ(StoredPage(1), GridRows(grid));
  EXPECT_EQ("1|Oslo|NO", GridRowText(grid, 0));
  EXPECT_EQ("Page 1/2", Label("page"));
  EXPECT_EQ("", Label("status"));

  // Every row of the page shows whole, and there is no room for two more:
  // a window manager takes its title bar from the same window size, so
  // some room is left for one.
  int rows = 0;
  for (int row = 0; row < grid->GetNumberRows(); row++)
    rows += grid->GetRowSize(row);
  int room = grid->GetGridWindow()->GetClientSize().y;
  EXPECT_LE(rows, room);
  EXPECT_LT(room - rows, 2 * grid->GetRowSize(0));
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
  EXPECT_EQ(kSeedRows - 1, raw.Query("SELECT id FROM city").size());
  EXPECT_EQ(kScripts, raw.Query("SELECT name FROM config").size());
  EXPECT_EQ("Lyon", Grid()->GetCellValue(0, 1).utf8_string());
}

// Scripts that an earlier version of the file made are replaced by this
// version's; a script changed since is kept as it is.
TEST_F(DemoTest, ReplacesOnlyScriptsThatAnEarlierVersionLeftUnchanged) {
  StartFrame();
  RawDb raw(db_);
  Rows current = raw.Query("SELECT name, content FROM config ORDER BY name");
  frame_->Destroy();
  Pump(10);
  frame_ = nullptr;
  const char kOldClose[] =
      R"(<Object><Clear type="1"/><Clear type="0"/></Object>)";
  const char kOldLogin[] = R"(<Panel>
  <StaticText title="Welcome to Kestrum." border="10" flag="240"/>
</Panel>)";
  const char kChanged[] = R"(<Grid><Change act="back"/></Grid><!-- mine -->)";
  raw.Exec("UPDATE config SET content = " + raw.Quote(kOldClose) +
           " WHERE name = 'CityClose'");
  raw.Exec("UPDATE config SET content = " + raw.Quote(kOldLogin) +
           " WHERE name = 'Login'");
  raw.Exec("UPDATE config SET content = " + raw.Quote(kChanged) +
           " WHERE name = 'CityPick'");
  raw.Exec("DELETE FROM config WHERE name = 'CityForm'");

  StartFrame();
  EXPECT_TRUE(CapturedBoxes().empty());
  for (auto &row : current)
    if (row[0] == "CityPick")
      row[1] = kChanged;
  EXPECT_EQ(current,
            raw.Query("SELECT name, content FROM config ORDER BY name"));
  EXPECT_NE(nullptr, Grid());
}

// Programs started at once on an empty database all run the file at the
// same moment: the sample rows go in once. Each program's copy of the file
// waits at a lock that the test holds until all of them are there, and
// records that it ran to the end.
TEST_F(DemoTest, ProgramsStartedAtOnceAddTheSampleRowsOnce) {
  const int kPrograms = 8;
  RawDb raw(db_);
  raw.Exec("CREATE TABLE ran (id INT)");
  std::string gate = raw.Quote(db_ + " gate");
  raw.Exec("DO GET_LOCK(" + gate + ", 0)");
  std::ofstream("ulvar46275903.sql")
      << "DO GET_LOCK(" << gate << ", 60), RELEASE_LOCK(" << gate << ");\n"
      << ReadFile(kSqlFile) << "\nINSERT INTO ran VALUES (CONNECTION_ID());\n";

  struct Programs {
    std::vector<pid_t> pids;
    ~Programs() {
      for (pid_t pid : pids) {
        kill(pid, SIGTERM);
        WaitProgram(pid);
      }
    }
  } programs;
  for (int i = 0; i < kPrograms; i++) {
    pid_t pid = StartProgram({KESTRUM_PROGRAM},
                             {"", "", "stderr" + std::to_string(i) + ".txt"});
    ASSERT_GT(pid, 0);
    programs.pids.push_back(pid);
  }
  auto count = [&](const std::string &sql) {
    return std::stoi(raw.Query(sql)[0][0].value_or("0"));
  };
  EXPECT_TRUE(PumpUntil(
      [&] {
        return count("SELECT COUNT(*) FROM information_schema.processlist "
                     "WHERE state = 'User lock' AND info LIKE '%" +
                     db_ + " gate%'") == kPrograms;
      },
      60000))
      << "not all programs reached the lock";
  raw.Exec("DO RELEASE_LOCK(" + gate + ")");
  EXPECT_TRUE(PumpUntil(
      [&] { return count("SELECT COUNT(*) FROM ran") == kPrograms; }, 60000))
      << "not all programs ran the file: " << ReadFile("stderr0.txt");

  EXPECT_EQ(kSeedRows, StoredCount());
  EXPECT_EQ(kSeedRows,
            raw.Query("SELECT DISTINCT name, country FROM city").size());
  EXPECT_EQ(kScripts, raw.Query("SELECT name FROM config").size());
  for (pid_t pid : programs.pids)
    EXPECT_EQ(0, kill(pid, 0)) << "program " << pid << " ended early";
}

// A Delete refills the page from the table: the grid never shows a row that
// is gone, and keeps no selection that a second Delete could act on; that
// one says what to do instead.
TEST_F(DemoTest, DeleteTwiceRemovesOneRowAndShowsWhatIsStored) {
  StartFrame();
  myGrid *grid = Grid();
  ASSERT_NE(nullptr, grid);
  Click("next");
  ASSERT_EQ("Page 2/2", Label("page"));
  ClickCell(grid, 1, 1);
  ASSERT_EQ("12|Tampere|FI", GridRowText(grid, 1));

  Click("del");
  EXPECT_EQ(kSeedRows - 1, StoredCount());
  EXPECT_TRUE(
      RawDb(db_).Query("SELECT id FROM city WHERE name = 'Tampere'").empty());
  EXPECT_EQ(StoredPage(2), GridRows(grid));
  EXPECT_EQ("13|Brugge|BE", GridRowText(grid, 1));
  EXPECT_EQ("Page 2/2", Label("page"));
  EXPECT_TRUE(SelectedRows(grid).empty());
  EXPECT_TRUE(CapturedBoxes().empty());

  Click("del");
  EXPECT_EQ(kSeedRows - 1, StoredCount());
  EXPECT_EQ(StoredPage(2), GridRows(grid));
  ASSERT_EQ(1u, CapturedBoxes().size());
  EXPECT_EQ("Delete", CapturedBoxes()[0].caption);
  EXPECT_EQ("Click the city to delete in the list first.",
            CapturedBoxes()[0].message);

  // Paging there and back brings nothing back.
  Click("prev");
  Click("next");
  EXPECT_EQ(StoredPage(2), GridRows(grid));
  EXPECT_EQ("Page 2/2", Label("page"));
}

// Another program deletes the selected row first: the Delete says so, and
// the page shows what is stored.
TEST_F(DemoTest, DeletingARowAnotherProgramDeletedSaysSo) {
  StartFrame();
  ClickCell(Grid(), 2, 1);
  ASSERT_EQ("3|Graz|AT", GridRowText(Grid(), 2));
  RawDb(db_).Exec("DELETE FROM city WHERE id = 3");
  Click("del");
  EXPECT_EQ((Texts{"Delete"}), Captions());
  EXPECT_EQ(StoredPage(1), GridRows(Grid()));
  EXPECT_EQ("4|Porto|PT", GridRowText(Grid(), 2));
}

// Deleting the last row of the last page leaves that page: the grid and the
// label show the page that is now the last, down to one empty page.
TEST_F(DemoTest, DeletingTheLastPagesRowsMovesToThePageBefore) {
  StartFrame();
  myGrid *grid = Grid();
  ASSERT_NE(nullptr, grid);
  struct Step {
    bool onPage2;     // else on the first page
    int row;          // the row then deleted
    const char *page; // the label afterwards
    int shown;        // the page the grid then shows
  } steps[] = {
      {true, 3, "Page 2/2", 2},  // Galway
      {true, 0, "Page 2/2", 2},  // Braga
      {true, 1, "Page 2/2", 2},  // Brugge
      {true, 0, "Page 1/1", 1},  // Tampere: page 2 is gone
      {false, 9, "Page 1/1", 1}, // Linz, the last row of page 1
  };
  size_t left = kSeedRows;
  for (const Step &step : steps) {
    ChooseMenu("first");
    if (step.onPage2)
      Click("next");
    ClickCell(grid, step.row, 1);
    std::string deleted = GridRowText(grid, step.row);
    Click("del");
    EXPECT_EQ(--left, StoredCount()) << deleted;
    EXPECT_EQ(step.page, Label("page")) << "after deleting " << deleted;
    EXPECT_EQ(StoredPage(step.shown), GridRows(grid))
        << "after deleting " << deleted;
  }
  while (left > 0) {
    ClickCell(grid, 0, 1);
    Click("del");
    ASSERT_EQ(--left, StoredCount());
  }
  EXPECT_EQ(Texts(kPageRows, "||"), GridRows(grid));
  EXPECT_EQ("Page 1/1", Label("page"));
  EXPECT_TRUE(CapturedBoxes().empty());
}

// An Add without a name or a country is refused before it reaches the
// server, in a box captioned "Add"; the form keeps what was typed.
TEST_F(DemoTest, AnAddWithoutNameOrCountryIsRefused) {
  StartFrame();
  struct Case {
    const char *name;
    const char *country;
  } cases[] = {{"", "IT"}, {"Bari", ""}, {"", ""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("name \"") + c.name + "\", country \"" +
                 c.country + "\"");
    ClearCapturedBoxes();
    Type("name", c.name);
    Type("country", c.country);
    Click("add");
    EXPECT_EQ(kSeedRows, StoredCount());
    ASSERT_EQ(1u, CapturedBoxes().size());
    EXPECT_EQ("Add", CapturedBoxes()[0].caption);
    EXPECT_EQ("A city needs a name and a country.", CapturedBoxes()[0].message);
    EXPECT_EQ(c.name, Field("name"));
    EXPECT_EQ(c.country, Field("country"));
  }
}

// The server refuses a name longer than the column: nothing is added, a box
// captioned "Add" says so, the line below the list gives the server's
// reason, and the form keeps the typed text. The next Add that succeeds
// empties the form and that line, and shows the last page.
TEST_F(DemoTest, AnAddTheServerRefusesSaysWhy) {
  StartFrame();
  std::string tooLong(41, 'x');
  Type("name", tooLong);
  Type("country", "IT");
  Click("add");
  EXPECT_EQ(kSeedRows, StoredCount());
  ASSERT_EQ(1u, CapturedBoxes().size());
  EXPECT_EQ("Add", CapturedBoxes()[0].caption);
  EXPECT_NE(std::string::npos, CapturedBoxes()[0].message.find("not added"))
      << CapturedBoxes()[0].message;
  EXPECT_NE(std::string::npos,
            Label("status").find("Data too long for column 'name'"))
      << Label("status");
  EXPECT_EQ(tooLong, Field("name"));
  EXPECT_EQ(StoredPage(1), GridRows(Grid()));
  EXPECT_EQ("Page 1/2", Label("page"));

  ClearCapturedBoxes();
  Type("name", "Bari");
  Click("add");
  EXPECT_TRUE(CapturedBoxes().empty());
  EXPECT_EQ(kSeedRows + 1, StoredCount());
  EXPECT_EQ(StoredPage(2), GridRows(Grid()));
  EXPECT_EQ("15|Bari|IT", GridRowText(Grid(), 4));
  EXPECT_EQ("Page 2/2", Label("page"));
  EXPECT_EQ("", Field("name"));
  EXPECT_EQ("", Field("country"));
  EXPECT_EQ("", Label("status"));
}

// File closes the form and opens it again; the menu bar stays, and only
// the entries that do something can be chosen.
TEST_F(DemoTest, FileClosesTheFormAndOpensItAgain) {
  StartFrame();
  Click("next");
  ChooseMenu("close");
  EXPECT_EQ(nullptr, frame_->m_panel);
  EXPECT_EQ(nullptr, ui()->m_grid);
  EXPECT_NE(nullptr, frame_->GetMenuBar());
  EXPECT_EQ((Texts{"open"}), EnabledEntries());

  ChooseMenu("open");
  ASSERT_NE(nullptr, Grid());
  EXPECT_EQ(StoredPage(1), GridRows(Grid()));
  EXPECT_EQ("Page 1/2", Label("page"));
  EXPECT_EQ((Texts{"first", "close"}), EnabledEntries());
  EXPECT_TRUE(CapturedBoxes().empty());
}

} // namespace
