// elements_demo_test.cpp - a small program of scripts driven end to end on
// the real frame: a form with a paged grid of a table, buttons that page,
// add and delete rows, a grid click that fills the form, and a menu bar
// that refreshes and finally removes the form and itself.
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "autoui.h"
#include "element_checks.h"

namespace {

using Texts = std::vector<std::string>;

// The "Login" script: menu bar, form, paging state and the first page.
const char kLogin[] = R"(
<MenuBar>
  <MainMenu><set title="File"/>
    <Menu title="First page" name="first" run="CityFirst"/>
    <Menu title="Close" name="close" run="CityClose"/>
  </MainMenu>
</MenuBar>
<Panel>
  <Sizer><set orient="4"/>
    <StaticText title="Name"/><TextCtrl name="name"/>
    <StaticText title="Country"/><TextCtrl name="country"/>
    <Button name="add" title="Add" run="CityAdd"/>
    <Button name="del" title="Delete" run="CityDelete"/>
  </Sizer>
  <Grid name="cities" run="CityPick" proportion="1" flag="8432"/>
  <Sizer><set orient="4"/>
    <Button name="prev" title="Prev" run="CityPrev"/>
    <Button name="next" title="Next" run="CityNext"/>
    <StaticText name="page" title="-"/>
  </Sizer>
</Panel>
<Grid><Get value="cities"/><Set row="3" col="3"/><Label value="Id Name Country"/>
      <Change act="set" value="$id *name *country"/></Grid>
<Data>
  <SetFun to="0" value="L"/><SetFun to="1" value="3"/><Fun act="setlimit"/>
  <SQL act="select" sql="SELECT COUNT(*) AS n FROM city"/>
  <SetFun to="0" value="M"/><SetFun to="1" instead="%n" value="#1"/>
  <Fun act="setlimit"/>
  <SetFun to="0" value="S"/><Fun act="setlimit" to="$lim"/>
</Data>
<Act><Load value="CityShow"/></Act>)";

// Rows: name, content.
const char *const kScripts[][2] = {
    {"CityShow", R"s(
<Data>
  <SQL act="select" instead="$lim" sql="SELECT id, name, country FROM city ORDER BY id#1"/>
  <SetFun to="0" value="N"/><Fun act="setlimit" to="$pg"/>
</Data>
<Grid><Get value="cities"/><Change act="list"/></Grid>
<Object><Set type="1" set="page" instead="$pg" value="Page #1"/></Object>)s"},
    {"CityNext",
     R"s(<Data><SetFun to="0" value="D"/><Fun act="setlimit" to="$lim"/></Data>
<Act><Load value="CityShow"/></Act>)s"},
    {"CityPrev",
     R"s(<Data><SetFun to="0" value="U"/><Fun act="setlimit" to="$lim"/></Data>
<Act><Load value="CityShow"/></Act>)s"},
    {"CityFirst",
     R"s(<Data><SetFun to="0" value="S"/><Fun act="setlimit" to="$lim"/></Data>
<Act><Load value="CityShow"/></Act>)s"},
    {"CityPick", R"s(<Grid><Change act="back"/></Grid>)s"},
    {"CityAdd", R"s(
<Object><Update type="1"/></Object>
<Data>
  <SQL act="add" instead="*name *country" sql="INSERT INTO city (name, country) VALUES ('#1', '#2')"/>
  <SQL act="select" sql="SELECT COUNT(*) AS n FROM city"/>
  <SetFun to="0" value="M"/><SetFun to="1" instead="%n" value="#1"/>
  <Fun act="setlimit"/>
  <SetFun to="0" value="E"/><Fun act="setlimit" to="$lim"/>
</Data>
<Act><Load value="CityShow"/></Act>)s"},
    {"CityDelete", R"s(
<Grid><Get value="cities"/><IsSelect to="$sel"/></Grid>
<Data>
  <Check A="$sel" comp="==" B="1" do="go"/>
  <go>
    <Data><SQL act="query" instead="$id" sql="DELETE FROM city WHERE id = '#1'"/></Data>
    <Grid><Get value="cities"/><Change act="delete"/></Grid>
  </go>
</Data>)s"},
    {"CityClose", R"s(<Object><Clear type="1"/><Clear type="0"/></Object>)s"},
};

// Fixture that seeds a city table with seven rows, stores the "Login" script and every script of
// kScripts as rows, then starts the frame so that "Login" builds the paged form; each test begins
// on page one with grid_ pointing at the "cities" grid.
class DemoTest : public FrameTest {
protected:
  void SetUp() override {
    // The table and all script rows must exist before StartFrame, because "Login" runs at start
    // and counts the table's rows to set up paging.
    FrameTest::SetUp();
    RawDb db(db_);
    db.Exec("CREATE TABLE city (id INT AUTO_INCREMENT PRIMARY KEY, "
            "name VARCHAR(40), country VARCHAR(40))");
    // AUTO_INCREMENT gives these ids 1 to 7; with three rows a page, that makes three pages: 1-3,
    // 4-6 and 7 alone.
    db.Exec("INSERT INTO city (name, country) VALUES ('Oslo', 'NO'), "
            "('Lyon', 'FR'), ('Graz', 'AT'), ('Porto', 'PT'), "
            "('Turku', 'FI'), ('Gent', 'BE'), ('Cork', 'IE')");
    PutRow("Login", kLogin);
    for (const auto &row : kScripts)
      PutRow(row[0], row[1]);
    StartFrame();
    ASSERT_NE(nullptr, ui());
    // A null grid means "Login" built no form, so the tests would have nothing to click.
    grid_ = ControlNamed<myGrid>(frame_, "cities");
    ASSERT_NE(nullptr, grid_) << "Login built no form";
  }
  void Click(const char *name) { ClickButton(frame_, name); }
  void ChooseMenu(const char *name) { ::ChooseMenu(frame_, name); }
  std::string Page() {
    auto *page = ControlNamed<wxStaticText>(frame_, "page");
    return page != nullptr ? page->GetLabel().utf8_string() : "<none>";
  }
  std::string Field(const char *name) {
    auto *field = ControlNamed<wxTextCtrl>(frame_, name);
    return field != nullptr ? field->GetValue().utf8_string() : "<none>";
  }
  // Points into the form built at start; the test reads it only before the "close" menu removes
  // that form.
  myGrid *grid_ = nullptr;
};

TEST_F(DemoTest, PageAddDeleteAndClose) {
  EXPECT_EQ("Id", grid_->GetColLabelValue(0).utf8_string());
  // GridRows joins each row's cells with "|", so a row reads as id, name and country.
  EXPECT_EQ((Texts{"1|Oslo|NO", "2|Lyon|FR", "3|Graz|AT"}), GridRows(grid_));
  EXPECT_EQ("Page 1/3", Page());

  Click("next");
  EXPECT_EQ((Texts{"4|Porto|PT", "5|Turku|FI", "6|Gent|BE"}), GridRows(grid_));
  Click("next");
  // The grid always keeps three rows, so on the last page the rows that have no data show as empty
  // cells, "||".
  EXPECT_EQ((Texts{"7|Cork|IE", "||", "||"}), GridRows(grid_));
  EXPECT_EQ("Page 3/3", Page());
  Click("prev");
  EXPECT_EQ("Page 2/3", Page());

  // A click on a row copies it into $id and the two named text fields.
  ClickCell(grid_, 1, 1);
  // On page 2, row 1 is Turku; CityPick copies that row back into $id, *name and *country, as the
  // "set" change in "Login" maps the columns.
  EXPECT_EQ("5", VarText(frame_->m_dollarVars, "id"));
  EXPECT_EQ("Turku", Field("name"));
  EXPECT_EQ("FI", Field("country"));

  // CityDelete runs only if the grid has a selection, which the click made; it deletes id 5 from
  // the table and takes the row out of the grid, so the rows below move up and the selection stays
  // on row 1.
  Click("del");
  EXPECT_EQ((Texts{"4|Porto|PT", "6|Gent|BE", "||"}), GridRows(grid_));
  EXPECT_EQ((std::vector<int>{1}), SelectedRows(grid_));
  RawDb db(db_);
  EXPECT_TRUE(db.Query("SELECT id FROM city WHERE id = 5").empty());

  // The form's fields go into the table; the last page shows the new row.
  ControlNamed<wxTextCtrl>(frame_, "name")->SetValue("L'Aquila");
  ControlNamed<wxTextCtrl>(frame_, "country")->SetValue("IT");
  // The new row gets id 8 because 8 is the next AUTO_INCREMENT value; ids 1-4 and 6-8 make seven
  // rows, and CityAdd moves to the last page, page 3, which holds only id 8.
  Click("add");
  Rows added = db.Query("SELECT name, country FROM city WHERE id = 8");
  ASSERT_EQ(1u, added.size());
  // The name holds an apostrophe; the row must still reach the table with the text as it was
  // typed.
  EXPECT_EQ("L'Aquila", added[0][0].value_or("<null>"));
  // Seven rows after the delete: the third page holds only the new one.
  EXPECT_EQ((Texts{"8|L'Aquila|IT", "||", "||"}), GridRows(grid_));
  EXPECT_EQ("Page 3/3", Page());

  ChooseMenu("first");
  EXPECT_EQ((Texts{"1|Oslo|NO", "2|Lyon|FR", "3|Graz|AT"}), GridRows(grid_));
  // CityClose clears the form and then the menu bar; the checks below show the panel, the menu bar
  // and the script's current grid are all gone, and no error box was shown.
  ChooseMenu("close");
  EXPECT_EQ(nullptr, frame_->m_panel);
  EXPECT_EQ(nullptr, frame_->GetMenuBar());
  EXPECT_EQ(nullptr, ui()->m_grid);
  EXPECT_TRUE(CapturedBoxes().empty());
}

} // namespace
