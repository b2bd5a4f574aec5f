// data_element_test.cpp - "Data" scripts run by the main frame against the
// test server: selects and their "%" variables, statements and "#insertid",
// error blocks, comparisons, templates into variables, built-in calls and
// their slots, "Show" and debug boxes, and where a stop ends.
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "autoui.h"
#include "builtins.h"
#include "gui_harness.h"
#include "kestrum_frame.h"
#include "scoped_time_zone.h"

namespace {

using Text = std::optional<std::string>; // nullopt: null or unset

// Each test starts on a table "item" holding apple (id 1, qty 5) and pear (id 2, qty 7), with the
// frame already connected and no boxes captured.
class DataElementTest : public FrameTest {
protected:
  // The table is made and filled before StartFrame, so the frame's first connection already sees
  // both rows.
  void SetUp() override {
    FrameTest::SetUp();
    RawDb db(db_);
    db.Exec("CREATE TABLE item (id INT AUTO_INCREMENT PRIMARY KEY, "
            "name VARCHAR(60), qty INT)");
    db.Exec("INSERT INTO item (name, qty) VALUES ('apple', 5), ('pear', 7)");
    StartFrame();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a frame
    // that never connected.
    ASSERT_NE(nullptr, ui()) << "the frame did not connect";
    // Boxes raised while the frame starts are dropped here, so each test counts only the boxes its
    // own scripts raise.
    ClearCapturedBoxes();
  }

  // A null from GetVar becomes nullopt, so unset and null variables both compare equal to
  // std::nullopt.
  Text Var(const char *ref) {
    const char *value = ui()->GetVar(ref);
    return value != nullptr ? Text(value) : std::nullopt;
  }

  // Reads go through a RawDb connection of their own, not the interpreter, so checking the table
  // never changes ui()'s last result or its "%" variables.
  Rows Db(const std::string &sql) { return RawDb(db_).Query(sql); }

  // Cell (row, col) of the interpreter's last result table; row 0 holds the
  // column names.
  Text Cell(int row, int col) {
    // The cells are one flat array, row by row, with the header as row 0: in a 4-column table,
    // Cell(2, 1) reads index 2 * 4 + 1 = 9.
    const char *text = ui()->m_cells[row * ui()->m_cols + col];
    return text != nullptr ? Text(text) : std::nullopt;
  }
};

// A block body that marks its run by setting a "$" variable to "yes".
std::string Mark(const std::string &name) {
  // For example Mark("e1") yields a Data block that sets $e1 to "yes"; type="1" makes "from"
  // literal text.
  return "<Data><Set to=\"$" + name + "\" from=\"yes\" type=\"1\"/></Data>";
}

TEST_F(DataElementTest, SelectWithRowsKeepsTheTableAndPublishesTheFirstRow) {
  // The select repeats the column name "name" (qty is renamed to it) and adds a column "count" (id
  // * 10), giving 2 rows of 4 columns.
  Run(R"S(<Data><SQL act="select"
      sql="select id, name, qty as name, id * 10 as count from item order by id"
    /></Data>)S");
  // m_rows counts data rows only; the header sits in row 0, so pear, the second row, is at Cell(2,
  // ...).
  ASSERT_EQ(2, ui()->m_rows);
  ASSERT_EQ(4, ui()->m_cols);
  EXPECT_EQ("id", Cell(0, 0));
  EXPECT_EQ("count", Cell(0, 3));
  EXPECT_EQ("pear", Cell(2, 1));
  EXPECT_EQ("7", Cell(2, 2));
  // For pear the count column is its id 2 times 10.
  EXPECT_EQ("20", Cell(2, 3));

  // The row count comes before a column named "count", and of two columns
  // of one name the first wins.
  EXPECT_EQ("2", Var("%count"));
  // The "%" variables come from the first row, apple with id 1.
  EXPECT_EQ("1", Var("%id"));
  EXPECT_EQ("apple", Var("%name"));
  // qty was renamed to "name", so no "%qty" exists.
  EXPECT_EQ(std::nullopt, Var("%qty"));
}

TEST_F(DataElementTest, SelectWithoutRowsEmptiesTheListAndRunsTheErrBlock) {
  Run(R"S(<Data>
      <SQL act="select" sql="select name from item where id = 1"/>
      <Set to="%kept" from="x" type="1"/>
    </Data>)S");
  // This first run sets %name and %kept, so the second run can show that an empty select clears
  // both.
  ASSERT_EQ("apple", Var("%name"));
  ASSERT_EQ("x", Var("%kept"));

  Run(R"S(<Data>
      <SQL act="select" sql="select name from item where id = 99" err="none"/>
      <Set to="$after" from="yes" type="1"/>
      <none>)S" +
      Mark("none") + R"S(</none>
    </Data>)S");
  // The empty select clears every "%" variable, even %kept, which came from a Set and not from a
  // select; its err block runs and the script goes on to $after.
  EXPECT_EQ(0, ui()->m_rows);
  EXPECT_EQ(std::nullopt, Var("%count"));
  EXPECT_EQ(std::nullopt, Var("%name"));
  EXPECT_EQ(std::nullopt, Var("%kept"));
  EXPECT_EQ("yes", Var("$none"));
  EXPECT_EQ("yes", Var("$after"));
}

TEST_F(DataElementTest, ErrBlockThatFindsRowsPublishesItsTableAgain) {
  Run(R"S(<Data>
      <SQL act="select" sql="select name from item where id = 99" err="other"/>
      <other><Data>
        <SQL act="select" sql="select name, qty from item where id = 2"/>
        <Set to="%count" from="changed" type="1"/>
      </Data></other>
    </Data>)S");
  // The Set to %count runs after the inner select, yet %count reads "1": once the block ends, the
  // table is published again and overwrites that Set.
  EXPECT_EQ(1, ui()->m_rows);
  EXPECT_EQ("1", Var("%count"));
  EXPECT_EQ("pear", Var("%name"));
  EXPECT_EQ("7", Var("%qty"));
}

TEST_F(DataElementTest, SelectWithoutStatementLeavesTheLastResult) {
  Run(R"S(<Data><SQL act="select" sql="select name from item where id = 2"/>
         <SQL act="select"/>
         <Set to="$after" from="yes" type="1"/></Data>)S");
  // The SQL step without sql sends nothing, keeps pear's one-row result, and the script continues.
  EXPECT_EQ(1, ui()->m_rows);
  EXPECT_EQ("pear", Var("%name"));
  EXPECT_EQ("yes", Var("$after"));
}

TEST_F(DataElementTest, QueryAndAddChangeRowsAndRecordTheNewId) {
  // The add puts $fruit into #1; the query's list "$fruit #insertid" fills #1 with kiwi and #2
  // with the new id. An act spelled "Select", or no act at all, sends nothing.
  Run(R"S(<Data>
      <Set to="$fruit" from="kiwi" type="1"/>
      <SQL act="add" instead="$fruit"
           sql="insert into item (name, qty) values ('#1', 3)"/>
      <SQL act="query" instead="$fruit #insertid"
           sql="update item set qty = 4 where name = '#1' and id = #2"/>
      <SQL act="Select" sql="insert into item (name) values ('not sent')"/>
      <SQL sql="insert into item (name) values ('not sent')"/>
    </Data>)S");
  // Ids 1 and 2 are taken by the seed rows, so kiwi gets 3.
  EXPECT_EQ("3", Var("#insertid"));
  Rows rows = Db("select id, name, qty from item where id = 3");
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("kiwi", rows[0][1]);
  EXPECT_EQ("4", rows[0][2]);
  EXPECT_TRUE(Db("select id from item where name = 'not sent'").empty());

  // An add that inserts nothing keeps the last id and runs its err block.
  Run(R"S(<Data>
      <SQL act="add" err="nothing"
           sql="insert into item (name, qty) select name, qty from item where 1 = 0"/>
      <nothing>)S" +
      Mark("nothing") + R"S(</nothing>
    </Data>)S");
  // An insert of zero rows leaves #insertid at 3, and its err block runs.
  EXPECT_EQ("3", Var("#insertid"));
  EXPECT_EQ("yes", Var("$nothing"));
}

// "#insertid" names the row the server made, also past 32 bits: the next
// statement can find that row by it.
TEST_F(DataElementTest, AddRecordsTheServersWholeId) {
  RawDb(db_).Exec("CREATE TABLE wide (id BIGINT UNSIGNED AUTO_INCREMENT "
                  "PRIMARY KEY, name VARCHAR(20))");
  // 3000000000 is above the signed 32-bit maximum 2147483647, and the second id is 2^64 - 2, so an
  // id that was cut short or read as signed would match no row.
  for (const char *id : {"3000000000", "18446744073709551614"}) {
    RawDb(db_).Exec(std::string("ALTER TABLE wide AUTO_INCREMENT = ") + id);
    Run(R"S(<Data>
        <SQL act="add" sql="insert into wide (name) values ('new')"/>
        <SQL act="query" instead="#insertid"
             sql="update wide set name = 'found' where id = '#1'"/>
      </Data>)S");
    EXPECT_EQ(id, Var("#insertid"));
    // The update finds the row through #insertid, so the text must be the server's exact decimal
    // id.
    EXPECT_EQ((Rows{{"found"}}),
              Db(std::string("select name from wide where id = ") + id));
  }
}

// Each failing statement runs its own err block and the script goes on. An update that matches no
// row but has no err attribute does not stop it either.
TEST_F(DataElementTest, FailingStatementsRunTheErrBlockAndGoOn) {
  Run(R"S(<Data>
      <SQL act="query" sql="insert into no_such_table values (1)" err="e1"/>
      <SQL act="add" sql="insert into item (no_such_column) values (1)" err="e2"/>
      <SQL act="select" sql="select * from no_such_table" err="e3"/>
      <SQL act="query" sql="update item set qty = 1 where id = 99"/>
      <Set to="$after" from="yes" type="1"/>
      <e1>)S" +
      Mark("e1") + "</e1><e2>" + Mark("e2") + "</e2><e3>" + Mark("e3") +
      R"S(</e3>
    </Data>)S");
  EXPECT_EQ("yes", Var("$e1"));
  EXPECT_EQ("yes", Var("$e2"));
  EXPECT_EQ("yes", Var("$e3"));
  EXPECT_EQ("yes", Var("$after"));
  // The only add in this script failed, so #insertid was never set.
  EXPECT_EQ(std::nullopt, Var("#insertid"));
}

// A statement that changes nothing runs its err block; when that block
// stops, the rest of the element and of the script is skipped.
TEST_F(DataElementTest, ErrBlockOfAStatementThatChangesNothingCanStop) {
  // For both acts an update that matches no row (id 99) counts as a failure. The Return in its err
  // block skips the rest of this Data element and the next one.
  for (const char *act : {"query", "add"}) {
    Run(std::string("<Data><SQL act=\"") + act +
        R"S(" err="stop"
             sql="update item set qty = 1 where id = 99"/>
          <Set to="$after" from="yes" type="1"/>
          <stop><Act><Return value="1"/></Act></stop>
        </Data>
        <Data><Set to="$later" from="yes" type="1"/></Data>)S");
    EXPECT_EQ(std::nullopt, Var("$after")) << act;
    EXPECT_EQ(std::nullopt, Var("$later")) << act;
  }
  EXPECT_EQ(std::nullopt, Var("#insertid"));
}

TEST_F(DataElementTest, TemplatesEscapeParametersUnlessTypeIsOne) {
  // Unescaped, $name would end the quoted string and set qty to '0'. The type="1" query puts $expr
  // in raw, so pear's name becomes concat(name, '!'). The add has no instead, so '#1' stays as
  // written.
  Run(R"S(<Data>
      <Set to="$name" from="O'Brien', qty = '0" type="1"/>
      <Set to="$expr" from="concat(name, '!')" type="1"/>
      <SQL act="query" type="1" instead="$expr"
           sql="update item set name = #1 where id = 2"/>
      <SQL act="query" instead="$name"
           sql="update item set name = '#1' where id = 1"/>
      <SQL act="add" sql="insert into item (name, qty) values ('#1', 0)"/>
    </Data>)S");
  Rows rows = Db("select name, qty from item order by id");
  ASSERT_EQ(3u, rows.size());
  // Escaped: the quotes stay data, and qty keeps its value.
  EXPECT_EQ("O'Brien', qty = '0", rows[0][0]);
  EXPECT_EQ("5", rows[0][1]);
  // The raw expression ran on the server: "pear" plus "!".
  EXPECT_EQ("pear!", rows[1][0]);
  // Without a parameter list the template goes out as written.
  EXPECT_EQ("#1", rows[2][0]);
}

// The attribute text name="value", with < and > escaped; nothing for null.
std::string Attribute(const char *name, const char *value) {
  // A null value leaves the attribute out altogether, which is how the table tests an absent A, B
  // or comp.
  if (value == nullptr)
    return "";
  std::string text = std::string(" ") + name + "=\"";
  for (const char *p = value; *p; p++)
    text += *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : std::string(1, *p);
  return text + "\"";
}

TEST_F(DataElementTest, CheckRunsDoOrElseByEachComparison) {
  struct Case {
    const char *a; // null: attribute absent
    const char *comp;
    const char *b;
    const char *expected; // "do" or "else"
  } cases[] = {
      {"abc", "==", "abc", "do"},     {"abc", "==", "ABC", "else"},
      {"5", "==", "05", "else"},      {"$unset", "==", "", "do"},
      {nullptr, "==", nullptr, "do"}, {"$seven", "==", "7", "do"},
      {"5", "=", "05", "do"},         {"abc", "=", "xyz", "do"},
      {"5", "===", "05", "do"},       {"3", "<", "4", "do"},
      {"4", "<", "4", "else"},        {"10", "<", "9", "else"},
      {"4", "<=", "4", "do"},         {"5", "<=", "4", "else"},
      {"-1", "<", "$unset", "do"},    {"5", ">", "4", "do"},
      {"4", ">", "4", "else"},        {"4", ">=", "4", "do"},
      {"3", ">=", "4", "else"},       {"$seven", ">", "6", "do"},
      {"1", "!=", "2", "else"},       {"1", "!=", "1", "else"},
      {"1", "", "1", "else"},         {"1", nullptr, "1", "else"},
  };
  // Each case runs on its own. $r starts as "neither", so a Check that ran no block would show up.
  for (const Case &c : cases) {
    std::string check = "<Check do=\"yes\" else=\"no\"" + Attribute("A", c.a) +
                        Attribute("comp", c.comp) + Attribute("B", c.b) + "/>";
    Run(R"S(<Data>
        <Set to="$seven" from="7" type="1"/>
        <Set to="$r" from="neither" type="1"/>)S" +
        check + R"S(
        <yes><Data><Set to="$r" from="do" type="1"/></Data></yes>
        <no><Data><Set to="$r" from="else" type="1"/></Data></no>
      </Data>)S");
    EXPECT_EQ(c.expected, Var("$r")) << check;
  }
}

TEST_F(DataElementTest, SetAssignsAsWrittenOrThroughAReference) {
  // With type="1", "from" is copied as written ("#b"). Without a type, a sigil makes it a
  // reference ("bee"), and text without a sigil stays as it is. A reference to an unset variable
  // leaves the target unset.
  Run(R"S(<Data>
      <Set to="#b" from="bee" type="1"/>
      <Set to="@literal" from="#b" type="1"/>
      <Set to="@read" from="#b"/>
      <Set to="@missing" from="#nothing" type="0"/>
      <Set to="@plain" from="text"/>
      <Set to="nosigil" from="x" type="1"/>
    </Data>)S");
  EXPECT_EQ("#b", Var("@literal"));
  EXPECT_EQ("bee", Var("@read"));
  EXPECT_EQ(std::nullopt, Var("@missing"));
  EXPECT_EQ("text", Var("@plain"));
}

TEST_F(DataElementTest, CreatResolvesListAndTemplateAsReferences) {
  // instead="$list" reads "$x lit" as two items, O'Hara and lit. By default they are escaped into
  // the template ("O\'Hara"), with type="1" they go in raw, and "#tmpl" puts them in the other
  // order. Without instead, the template goes out as written. An unset template leaves the target
  // unset.
  Run(R"S(<Data>
      <Set to="$x" from="O'Hara" type="1"/>
      <Set to="$list" from="$x lit" type="1"/>
      <Set to="$tmpl" from="name=#1, other=#2" type="1"/>
      <Set to="#tmpl" from="[#2|#1]" type="1"/>
      <Creat instead="$list" value="$tmpl" set="@raw" type="1"/>
      <Creat instead="$list" value="$tmpl" set="@escaped"/>
      <Creat instead="$list" value="#tmpl" set="@sharp" type="1"/>
      <Creat instead="$x $list" value="$tmpl" set="@two" type="1"/>
      <Creat value="literal #1" set="@none" type="1"/>
      <Creat instead="$list" value="$unset" set="@null" type="1"/>
    </Data>)S");
  EXPECT_EQ("name=O'Hara, other=lit", Var("@raw"));
  EXPECT_EQ("name=O\\'Hara, other=lit", Var("@escaped"));
  EXPECT_EQ("[lit|O'Hara]", Var("@sharp"));
  // "$x $list" names one variable "x $list", which does not exist.
  EXPECT_EQ("name=#1, other=#2", Var("@two"));
  EXPECT_EQ("literal #1", Var("@none"));
  EXPECT_EQ(std::nullopt, Var("@null"));
}

TEST_F(DataElementTest, FunCallsEveryBuiltinWithTheSlotsThatSetFunFilled) {
  // setlimit reads and changes this global paging state, which outlives scripts, so it is reset
  // before the script runs.
  pagingState = {1, 1, 0};
  long before = static_cast<long>(time(nullptr));
  {
    // In a POSIX TZ string, "UTC-8" means eight hours east of UTC, so time 0 shows as 08:00 local
    // time.
    ScopedTimeZone eastOfUtc("UTC-8");
    // Each Fun reads the slots that SetFun filled before it: md5 reads "abc", inttotime reads "0",
    // and setlimit reads "L" and "1", then "M" and "2", then "Down". The last setlimit's text is
    // added to the select, which becomes "order by id limit 1,1" and returns pear only.
    Run(R"S(<Data>
        <Fun act="now" to="$now"/>
        <Set to="$word" from="abc" type="1"/>
        <SetFun to="0" instead="$word" value="#1" type="1"/>
        <Fun act="md5" to="$digest"/>
        <SetFun to="0" value="0"/>
        <Fun act="inttotime" to="$epoch"/>
        <SetFun to="0" value="L"/>
        <SetFun to="1" value="1"/>
        <Fun act="setlimit" to="$size"/>
        <SetFun to="0" value="M"/>
        <SetFun to="1" value="2"/>
        <Fun act="setlimit"/>
        <SetFun to="0" value="Down"/>
        <Fun act="setlimit" to="$limit"/>
        <SQL act="select" type="1" instead="$limit"
             sql="select name from item order by id#1"/>
      </Data>)S");
  }
  long after = static_cast<long>(time(nullptr));

  ASSERT_TRUE(Var("$now").has_value());
  long now = std::stol(*Var("$now"));
  EXPECT_LE(before, now);
  EXPECT_GE(after, now);
  // These are the first 16 of the 32 hex digits of the MD5 of "abc".
  EXPECT_EQ("900150983cd24fb0", Var("$digest"));
  EXPECT_EQ("1970-01-01 08:00:00", Var("$epoch"));
  EXPECT_EQ(" limit 0,1 ", Var("$size"));
  EXPECT_EQ(" limit 1,1 ", Var("$limit"));
  EXPECT_EQ("pear", Var("%name"));
  EXPECT_EQ("1", Var("%count"));

  // The slots outlive the script: the next one pages on from them.
  Run(R"S(<Data><SetFun to="0" value="N"/><Fun act="setlimit" to="$page"/>
         </Data>)S");
  EXPECT_EQ("2/2", Var("$page"));
}

TEST_F(DataElementTest, SetFunFillsOneSlotAndSkipsBadIndexes) {
  // Slot 1 escapes "it's" into the template; slot 9 takes it raw. The second SetFun to 5, which
  // has no value, clears the slot. Indexes 10 and -1, and a SetFun without an index, change
  // nothing.
  Run(R"S(<Data>
      <Set to="$v" from="it's" type="1"/>
      <SetFun to="0" value="$v"/>
      <SetFun to="1" instead="$v" value="(#1)"/>
      <SetFun to="9" instead="$v" value="#1" type="1"/>
      <SetFun to="5" value="five"/>
      <SetFun to="5"/>
      <SetFun to="10" value="ten"/>
      <SetFun to="-1" value="minus"/>
      <SetFun value="no slot"/>
    </Data>)S");
  char **slots = ui()->m_funArgs;
  EXPECT_STREQ("$v", slots[0]); // the template is not read as a reference
  EXPECT_STREQ("(it\\'s)", slots[1]);
  EXPECT_STREQ("it's", slots[9]);
  EXPECT_EQ(nullptr, slots[5]);
  for (int i : {2, 3, 4, 6, 7, 8})
    EXPECT_EQ(nullptr, slots[i]) << "slot " << i;
}

TEST_F(DataElementTest, FunWithoutABuiltinLeavesTheTargetUnset) {
  // "NOW" is not a builtin, yet $v is cleared. A Fun with no act leaves $w alone.
  Run(R"S(<Data>
      <Set to="$v" from="old" type="1"/>
      <Set to="$w" from="kept" type="1"/>
      <Fun act="NOW" to="$v"/>
      <Fun to="$w"/>
      <Fun act="now" to="plain"/>
    </Data>)S");
  EXPECT_EQ(std::nullopt, Var("$v"));
  EXPECT_EQ("kept", Var("$w"));
}

TEST_F(DataElementTest, ShowAndDebugBoxes) {
  // Only values that resolve to text make a box: $unset and a Show without a value raise none, and
  // a select raises none while debugging is off.
  Run(R"S(<Data>
      <Set to="$msg" from="hello there" type="1"/>
      <Show value="$msg"/>
      <Show value="$unset"/>
      <Show value="literal"/>
      <Show/>
      <SQL act="select" sql="select 1"/>
    </Data>)S");
  ASSERT_EQ(2u, CapturedBoxes().size());
  EXPECT_EQ("Show", CapturedBoxes()[0].caption);
  EXPECT_EQ("hello there", CapturedBoxes()[0].message);
  EXPECT_EQ("literal", CapturedBoxes()[1].message);

  ClearCapturedBoxes();
  // With debugging on, each statement that is sent shows its final text, escaping included, in a
  // box captioned "sql". The update that changes nothing still shows its box. The add without a
  // statement shows none.
  Run(R"S(<Data>
      <Debug value="1"/>
      <Set to="$n" from="x'y" type="1"/>
      <SQL act="select" instead="$n" sql="select '#1' as v"/>
      <SQL act="query" sql="update item set qty = 6 where id = 99"/>
      <SQL act="add"/>
    </Data>)S");
  ASSERT_EQ(2u, CapturedBoxes().size());
  EXPECT_EQ("sql", CapturedBoxes()[0].caption);
  EXPECT_EQ("select 'x\\'y' as v", CapturedBoxes()[0].message);
  EXPECT_EQ("sql", CapturedBoxes()[1].caption);
  EXPECT_EQ("update item set qty = 6 where id = 99",
            CapturedBoxes()[1].message);

  // The switch lasts across scripts; a "Debug" without value leaves it.
  ClearCapturedBoxes();
  Run(R"S(<Data><Debug/><SQL act="select" sql="select 2"/>
         <Debug value="0"/><SQL act="select" sql="select 3"/></Data>)S");
  ASSERT_EQ(1u, CapturedBoxes().size());
  EXPECT_EQ("select 2", CapturedBoxes()[0].message);
  // The "Debug" with value 0 turned the switch off.
  EXPECT_EQ(0, ui()->m_debug);
}

TEST_F(DataElementTest, StepWithoutStatementStopsUpToTheTopLevel) {
  // A stop two "Data" elements deep ends both blocks, both elements and the
  // script's later elements.
  Run(R"S(<Data>
      <Check A="1" comp="==" B="1" do="outer"/>
      <Set to="$after1" from="yes" type="1"/>
      <outer><Data>
        <SQL act="select" sql="select id from item where id = 99" err="inner"/>
        <Set to="$after2" from="yes" type="1"/>
        <inner><Data><SQL act="query"/><Set to="$after3" from="yes" type="1"/>
        </Data></inner>
      </Data>
      <Data><Set to="$after4" from="yes" type="1"/></Data></outer>
    </Data>
    <Data><Set to="$after5" from="yes" type="1"/></Data>)S");
  for (const char *name :
       {"$after1", "$after2", "$after3", "$after4", "$after5"})
    EXPECT_EQ(std::nullopt, Var(name)) << name;

  // An "add" without statement stops too, a select without one does not,
  // and the next script runs as usual.
  Run(R"S(<Data><SQL act="select"/><Set to="$ran" from="1" type="1"/>
         <SQL act="add"/><Set to="$ran" from="2" type="1"/></Data>
       <Data><Set to="$ran" from="3" type="1"/></Data>)S");
  EXPECT_EQ("1", Var("$ran"));
  // An empty Data element stops nothing, and the earlier stop did not carry into this script.
  Run(R"S(<Data/><Data><Set to="$next" from="yes" type="1"/></Data>)S");
  EXPECT_EQ("yes", Var("$next"));
}

TEST_F(DataElementTest, BlockNamedLikeAStepAlsoRunsAsThatStep) {
  // The else names "Set", so that element runs as a block and its child sets $block. It also runs
  // as an ordinary Set step, which gives $count the value "loop".
  Run(R"S(<Data>
      <Check A="x" comp="==" B="y" else="Set"/>
      <Set to="$count" from="loop" type="1">
        <Data><Set to="$block" from="ran" type="1"/></Data>
      </Set>
    </Data>)S");
  EXPECT_EQ("ran", Var("$block"));
  EXPECT_EQ("loop", Var("$count"));
}

} // namespace
