// grid_element_test.cpp - the "Grid" element on a real grid under Xvfb:
// cells and labels, the list from a select, row editing with and without
// auto, the name lists, copying a row back, "IsSelect" and "Value".
#include <wx/textctrl.h>

#include "autoui.h"
#include "element_checks.h"

namespace {

using Texts = std::vector<std::string>;

class GridTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    RawDb db(db_);
    db.Exec("CREATE TABLE t (id INT, name VARCHAR(20), city VARCHAR(20), "
            "code VARCHAR(10))");
    for (int i = 1; i <= 10; i++) {
      std::string n = std::to_string(i);
      db.Exec("INSERT INTO t VALUES (" + n + ", 'n" + n + "', 'c" + n +
              "', 'k" + n + "')");
    }
    StartFrame();
    ASSERT_NE(nullptr, ui());
    BuildForm();
  }
  // A new form: a grid g that runs "onclick", a grid "fresh" that no "Set"
  // reaches, and a text field p.
  void BuildForm() {
    Run(R"(<Panel><Grid name="g" run="onclick" width="400" height="200"/>
                  <Grid name="fresh"/><TextCtrl name="p"/></Panel>)");
    grid_ = ControlNamed<myGrid>(frame_, "g");
    ASSERT_NE(nullptr, grid_) << "the form was not built";
  }
  // Selects the first rows of t, ordered by id: id, name, city, code.
  void Select(int rows) {
    Run("<Data><SQL act=\"select\" sql=\"SELECT id, name, city, code FROM t "
        "ORDER BY id LIMIT " +
        std::to_string(rows) + "\"/></Data>");
  }
  // A new grid of rows x 4 listing ids 1..rows, with row `selected`
  // selected (none for -1).
  void Listed(int rows, int selected) {
    BuildForm();
    Select(rows);
    Run("<Grid><Get value=\"g\"/><Set row=\"" + std::to_string(rows) +
        "\" col=\"4\"/><Change act=\"list\"/></Grid>");
    if (selected >= 0)
      grid_->SelectRowAt(selected);
  }
  // Column 0 of every row.
  Texts Ids() {
    Texts ids;
    for (int row = 0; row < grid_->GetNumberRows(); row++)
      ids.push_back(grid_->GetCellValue(row, 0).utf8_string());
    return ids;
  }
  std::string Dollar(const char *name) {
    return VarText(frame_->m_dollarVars, name);
  }
  myGrid *grid_ = nullptr;
};

TEST_F(GridTest, SetLabelAndListAfterASelect) {
  Select(3);
  Run(R"(<Grid><Get value="g"/><Set row="0" col="3"/>
               <Label value="Id Name City Extra More"/>
               <Change act="list"/></Grid>)");
  EXPECT_EQ(3, grid_->GetNumberCols());
  EXPECT_EQ(0, grid_->GetNumberRows());
  EXPECT_EQ(3, grid_->m_colCount);
  EXPECT_EQ("Id", grid_->GetColLabelValue(0).utf8_string());
  EXPECT_EQ("City", grid_->GetColLabelValue(2).utf8_string());

  Run(R"(<Grid><Get value="g"/><AllList/></Grid>)");
  EXPECT_EQ((Texts{"1|n1|c1", "2|n2|c2", "3|n3|c3"}), GridRows(grid_));
  EXPECT_EQ("Id", grid_->GetColLabelValue(0).utf8_string()) << "labels stay";
}

// A later "Set" allocates nothing, so the bound on new tables does not hold
// it back, however large its numbers.
TEST_F(GridTest, SecondSetEmptiesTheCellsAndKeepsTheShape) {
  for (int cols : {1, 200000}) {
    Listed(3, -1);
    Run("<Grid><Get value=\"g\"/><Set row=\"100000\" col=\"" +
        std::to_string(cols) + "\"/></Grid>");
    EXPECT_EQ(3, grid_->GetNumberRows()) << cols;
    EXPECT_EQ(4, grid_->GetNumberCols()) << cols;
    EXPECT_EQ((Texts{"|||", "|||", "|||"}), GridRows(grid_)) << cols;
    EXPECT_EQ(cols, grid_->m_colCount);
  }
  // col carries over to a later "Set" of the same element.
  Run(R"(<Grid><Get value="g"/><Set col="3"/><Set/></Grid>
         <Grid><Get value="g"/><Set col="-4"/></Grid>)");
  EXPECT_EQ(0, grid_->m_colCount) << "a negative col counts as 0";
  // A first "Set" of a huge size makes no table.
  Run(R"(<Grid><Get value="fresh"/><Set row="100000" col="200000"/></Grid>)");
  auto *fresh = ControlNamed<myGrid>(frame_, "fresh");
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(nullptr, fresh->GetTable());
}

// Listing again into a grid that has rows shows what a fresh grid shows:
// rows beyond the result go, missing ones come, and cells the result does
// not reach are empty.
TEST_F(GridTest, AllListAgainShowsOnlyTheNewResult) {
  Run(R"(<Grid><Get value="g"/><Set row="0" col="4"/></Grid>)");
  struct Case {
    const char *select;
    Texts rows;
  } cases[] = {
      {"SELECT id, name, city, code FROM t ORDER BY id LIMIT 5",
       {"1|n1|c1|k1", "2|n2|c2|k2", "3|n3|c3|k3", "4|n4|c4|k4", "5|n5|c5|k5"}},
      {"SELECT id, name FROM t ORDER BY id DESC LIMIT 3",
       {"10|n10||", "9|n9||", "8|n8||"}},
      {"SELECT NULL, city, code, id, name FROM t ORDER BY id LIMIT 4",
       {"|c1|k1|1", "|c2|k2|2", "|c3|k3|3", "|c4|k4|4"}},
      {"SELECT id FROM t WHERE id > 99", {}},
      {"SELECT code FROM t ORDER BY id LIMIT 2", {"k1|||", "k2|||"}},
  };
  for (const Case &c : cases) {
    grid_->SelectRowAt(0);
    Run(std::string("<Data><SQL act=\"select\" sql=\"") + c.select +
        "\"/></Data><Grid><Get value=\"g\"/><AllList/></Grid>");
    EXPECT_EQ(c.rows, GridRows(grid_)) << c.select;
    EXPECT_FALSE(grid_->IsSelection()) << c.select;
  }
}

TEST_F(GridTest, ListIsClippedBothWays) {
  Run(R"(<Grid><Get value="g"/><Set row="5" col="2"/></Grid>)");
  Select(10);
  Run(R"(<Grid><Get value="g"/><Change act="list"/></Grid>)");
  EXPECT_EQ((Texts{"1|n1", "2|n2", "3|n3", "4|n4", "5|n5"}), GridRows(grid_));
  Select(2);
  Run(R"(<Grid><Get value="g"/><Change act="list"/></Grid>)");
  EXPECT_EQ((Texts{"1|n1", "2|n2", "|", "|", "|"}), GridRows(grid_));
  // A select without rows: AllList leaves no rows at all.
  Run(R"(<Data><SQL act="select" sql="SELECT id FROM t WHERE id > 99"/></Data>
         <Grid><Get value="g"/><AllList/></Grid>)");
  EXPECT_EQ(0, grid_->GetNumberRows());
}

TEST_F(GridTest, DeleteAddAndInsertWithAndWithoutAuto) {
  struct Case {
    const char *act;
    int autoFlag;
    int selected; // row selected before; -1 for none
    Texts ids;    // column 0 afterwards
    std::vector<int> selection;
  } cases[] = {
      {"delete", 1, 2, {"1", "2", "4", "5", ""}, {2}},
      {"delete", 0, 2, {"1", "2", "4", "5"}, {2}},
      {"delete", 1, 4, {"1", "2", "3", "4", ""}, {4}},
      // The last row gone without a replacement: no row left to select.
      {"delete", 0, 4, {"1", "2", "3", "4"}, {}},
      {"delete", 1, -1, {"1", "2", "3", "4", "5"}, {}},
      {"add", 1, 3, {"", "1", "2", "3", "4"}, {0}},
      {"add", 0, -1, {"", "1", "2", "3", "4", "5"}, {0}},
      {"insert", 1, 1, {"1", "2", "3", "4", "5", ""}, {5}},
      {"insert", 0, -1, {"1", "2", "3", "4", "5", ""}, {5}},
  };
  for (const Case &c : cases) {
    Listed(5, c.selected);
    Run(std::string("<Grid><Get value=\"g\"/><Change act=\"") + c.act +
        "\" auto=\"" + std::to_string(c.autoFlag) + "\"/></Grid>");
    std::string label = std::string(c.act) + " auto " +
                        std::to_string(c.autoFlag) + " on row " +
                        std::to_string(c.selected);
    EXPECT_EQ(c.ids, Ids()) << label;
    EXPECT_EQ(c.selection, SelectedRows(grid_)) << label;
    if (!c.selection.empty()) {
      EXPECT_EQ(c.selection[0], grid_->m_row) << label;
    }
  }
}

TEST_F(GridTest, ChangeWithoutAKnownActRepeatsThePreviousOne) {
  Listed(5, 0);
  Run(R"(<Grid><Get value="g"/><Change/><Change act="nothing"/>
               <Change act="delete" auto="0"/><Change act="Delete"/></Grid>)");
  EXPECT_EQ((Texts{"3", "4", "5"}), Ids());
}

TEST_F(GridTest, NameListsAreCappedAtTheColumnCount) {
  Run(R"(<Grid><Get value="g"/><Set row="1" col="3"/>
               <Change act="set" value="$a $b $c $d $e"/>
               <Change act="to" value="$x"/></Grid>)");
  ASSERT_EQ(3, grid_->m_setCount);
  EXPECT_STREQ("$c", grid_->m_setNames[2]);
  ASSERT_EQ(1, grid_->m_toCount);
  EXPECT_STREQ("$x", grid_->m_toNames[0]);
  // A "Change" without value keeps the list; another replaces it.
  Run(R"(<Grid><Get value="g"/><Change act="set"/>
               <Change act="to" value="@p @q"/></Grid>)");
  EXPECT_EQ(3, grid_->m_setCount);
  ASSERT_EQ(2, grid_->m_toCount);
  EXPECT_STREQ("@q", grid_->m_toNames[1]);

  // Before any "Set" the column count is 0: the lists are empty.
  myGrid *fresh = ControlNamed<myGrid>(frame_, "fresh");
  ASSERT_NE(nullptr, fresh);
  Run(R"(<Grid><Get value="fresh"/><Change act="set" value="$a $b"/>
               <Change act="to" value="$c"/></Grid>)");
  EXPECT_NE(nullptr, fresh->m_setNames);
  EXPECT_EQ(0, fresh->m_setCount);
  EXPECT_EQ(0, fresh->m_toCount);
}

TEST_F(GridTest, BackFillsVariablesAndTheControlOfAStarName) {
  Listed(5, 1);
  Run(R"(<Grid><Get value="g"/>
           <Change act="set" value="$id *p lit $city $over"/>
           <Change act="back"/></Grid>)");
  EXPECT_EQ("2", Dollar("id"));
  EXPECT_EQ("n2", VarText(frame_->m_starVars, "p"));
  EXPECT_EQ("k2", Dollar("city")) << "column 3 went to the fourth name";
  EXPECT_EQ("<unset>", Dollar("over")) << "capped at four columns";
  wxTextCtrl *p = ControlNamed<wxTextCtrl>(frame_, "p");
  ASSERT_NE(nullptr, p);
  EXPECT_EQ("n2", p->GetValue().utf8_string());

  // Update writes from the "set" list, also literals and unset variables.
  Run(R"(<Data><Set to="$id" from="99" type="1"/></Data>
         <Grid><Get value="g"/><Change act="set" value="$id *p lit $none"/>
               <Change act="update"/></Grid>)");
  EXPECT_EQ("99|n2|lit|", GridRowText(grid_, 1));

  // Once a "to" list exists, back uses it and leaves the "set" names.
  grid_->SelectRowAt(3);
  Run(R"(<Grid><Get value="g"/><Change act="to" value="@first"/>
               <Change act="back"/></Grid>)");
  EXPECT_EQ("4", VarText(ui()->m_atVars, "first"));
  EXPECT_EQ("99", Dollar("id"));
}

TEST_F(GridTest, BackAndUpdateNeedASelection) {
  Listed(3, -1);
  Run(R"(<Data><Set to="$id" from="x" type="1"/></Data>
         <Grid><Get value="g"/><Change act="set" value="$id"/>
               <Change act="back"/><Change act="update"/></Grid>)");
  EXPECT_EQ("x", Dollar("id"));
  EXPECT_EQ((Texts{"1", "2", "3"}), Ids());
}

TEST_F(GridTest, IsSelectAfterListAndAfterARealClick) {
  PutRow("onclick",
         R"(<Grid><IsSelect to="$sel"/><Change act="back"/></Grid>)");
  Listed(5, 2);
  Run(R"(<Grid><Get value="g"/><Change act="set" value="$cid $cname"/>
               <Change act="list"/><IsSelect to="$sel"/></Grid>
         <Grid><Get value="nosuch"/></Grid>)");
  EXPECT_EQ("0", Dollar("sel")) << "list clears the selection";
  ASSERT_EQ(nullptr, ui()->m_grid);

  ClickCell(grid_, 3, 1);
  EXPECT_EQ(grid_, ui()->m_grid) << "the click makes it the current grid";
  EXPECT_EQ(3, grid_->m_row);
  EXPECT_EQ("1", Dollar("sel"));
  EXPECT_EQ("4", Dollar("cid"));
  EXPECT_EQ("n4", Dollar("cname"));
  EXPECT_EQ((std::vector<int>{3}), SelectedRows(grid_));
}

TEST_F(GridTest, ValuePutsAnEscapedTextIntoTheCurrentRow) {
  Listed(3, 0);
  Run(R"(<Data><Set to="$q" from="O'Brien" type="1"/></Data>
         <Grid><Get value="g"/>
           <Value instead="$q" value="[#1]" to="2"/>
           <Value value="zero"/>
           <Value value="far" to="9"/><Value value="neg" to="-1"/></Grid>)");
  EXPECT_EQ("zero|n1|[O\\'Brien]|k1", GridRowText(grid_, 0));
  EXPECT_EQ("2|n2|c2|k2", GridRowText(grid_, 1));

  grid_->ClearSelection();
  Run(R"(<Grid><Get value="g"/><Value value="none" to="1"/></Grid>)");
  EXPECT_EQ("zero|n1|[O\\'Brien]|k1", GridRowText(grid_, 0));
}

// Every child on no grid and on a grid without cells: nothing is asked of
// the toolkit that it would refuse (a refusal fails the test).
TEST_F(GridTest, NoGridAndAGridWithoutCells) {
  Select(3);
  const std::string children = R"(
      <Label value="a b"/><Clear/><AllClear/><AllList/>
      <IsSelect to="$sel"/><Value value="v"/>
      <Change act="update"/><Change act="back"/><Change act="delete"/>
      <Change act="add"/><Change act="list"/><Change act="insert"/>
      <Change act="set" value="$a"/><Change act="to" value="$b"/>)";
  Run("<Grid><Set row=\"2\" col=\"2\"/>" + children + "</Grid>");
  EXPECT_EQ("<unset>", Dollar("sel")) << "no current grid";

  myGrid *fresh = ControlNamed<myGrid>(frame_, "fresh");
  ASSERT_NE(nullptr, fresh);
  Run("<Grid><Get value=\"fresh\"/>" + children + "</Grid>");
  EXPECT_EQ("0", Dollar("sel"));
  EXPECT_EQ(0, fresh->GetNumberRows());
  EXPECT_EQ(0, fresh->GetNumberCols());
}

} // namespace
