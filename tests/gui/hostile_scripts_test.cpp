// hostile_scripts_test.cpp - the frame under bad scripts and bad data:
// random scripts from the real element vocabulary with hostile values,
// nesting and broken XML, hand-written worst cases, events sent to what the
// scripts rebuilt, and huge forms and results. A case passes when nothing
// crashes, no wx assertion fires and the frame still runs a plain script.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "autoui.h"
#include "element_checks.h"

namespace {

// --- A small deterministic generator ---

// splitmix64: the same numbers on every platform and library, unlike the
// standard distributions.
class Dice {
public:
  explicit Dice(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int Below(int n) { return n > 0 ? static_cast<int>(Next() % n) : 0; }
  bool Chance(int percent) { return Below(100) < percent; }
  template <size_t N> const char *Pick(const char *const (&pool)[N]) {
    return pool[Below(N)];
  }

private:
  uint64_t state_;
};

// Values that any attribute may get: empty, signs and huge numbers, hex,
// trailing junk, quotes, template markers, sigils alone, invalid UTF-8,
// names of controls that exist and of ones that do not.
const char *const kHostile[] = {
    "",
    " ",
    "0",
    "1",
    "-1",
    "-7",
    "3",
    "12abc",
    "  42",
    "2147483647",
    "-2147483648",
    "99999999999999999999",
    "0x20f0",
    "abc",
    "'",
    "\\'",
    "\"",
    "''; DROP TABLE t; --",
    "#1",
    "#9",
    "#0",
    "##1#",
    "#",
    "$",
    "%",
    "*",
    "@",
    "$x",
    "%count",
    "%id",
    "*p",
    "@a",
    "$x $y #1 %name",
    "\xff\xfe",
    "\xc3",
    "a\xe2\x82",
    "\xf0\x9f\x98\x80 smile",
    "&amp;&lt;&gt;&quot;",
    "&",
    "x\tCtrl+Q",
    "x\tbogus+",
    "-",
    "\r\r",
    "g",
    "b",
    "p",
    "c",
    "cb",
    "rb",
    "st",
    "m1",
    "nosuch",
    "TextCtrl",
    "list",
    "delete",
    "add",
    "insert",
    "set",
    "to",
    "update",
    "back",
    "select",
    "query",
    "==",
    "!=",
    "<=",
    ">",
    "now",
    "md5",
    "setlimit",
    "inttotime",
    "E",
    "M",
};

const char *const kNames[] = {"g",  "g2", "b",  "p", "c",      "cb",  "rb",
                              "st", "m1", "m2", "",  "nosuch", "\xff"};
const char *const kRuns[] = {"rebuild", "clearform", "clearmenu", "gridops",
                             "la",      "stop",      "inc",       "nosuchrow",
                             "",        "select0",   "menus",     "listrows"};
const char *const kNumbers[] = {
    "0",  "1",     "2",    "3",    "5",    "-1", "-5", "8",     "4",  "8432",
    "40", "65535", "300x", "-300", "1000", "7",  "+2", "0x400", " 9", "12"};
const char *const kSql[] = {
    "SELECT id, name FROM t ORDER BY id",
    "SELECT id, name FROM t WHERE id &lt;= #1",
    "SELECT NULL",
    "SELECT NULL AS a, NULL AS b",
    "SELECT * FROM t WHERE 1=0",
    "SELECT 5 AS count, 'x' AS count",
    "SELECT name, name, id FROM t",
    "SELECT '#1' AS v, #2 AS w",
    "SELECT REPEAT('x', 20000) AS big",
    "SELECT * FROM nosuchtable",
    "SELECT",
    "UPDATE t SET name='#1' WHERE id=#2",
    "INSERT INTO t (id, name) VALUES (#1, '#2')",
    "DELETE FROM t WHERE id &gt; 1000",
    "not sql at all",
    "",
    "SELECT id FROM t LIMIT #1",
};
const char *const kActs[] = {"select", "query",  "add",    "list",
                             "delete", "add",    "insert", "set",
                             "to",     "update", "back",   "Select"};
const char *const kComps[] = {"==", "=", "<", "<=", ">", ">=", "!=", "", "x"};

// Renders an attribute: mostly the kind of value it expects, often a
// hostile one; quotes and ampersands are escaped unless the XML is meant
// to break.
class ScriptMaker {
public:
  explicit ScriptMaker(uint64_t seed) : dice_(seed) {}

  std::string Script() {
    std::string text;
    int count = 1 + dice_.Below(4);
    for (int i = 0; i < count; i++)
      text += TopLevel(0);
    return Damage(text);
  }

  Dice &dice() { return dice_; }

private:
  std::string Escaped(const char *value) {
    std::string out;
    for (const char *p = value; *p != '\0'; p++) {
      if (*p == '"')
        out += "&quot;";
      else if (*p == '<')
        out += "&lt;";
      else if (*p == '&' && dice_.Chance(70))
        out += "&amp;";
      else
        out += *p;
    }
    return out;
  }

  std::string Attr(const char *name, const char *typical) {
    if (dice_.Chance(25))
      return "";
    const char *value = dice_.Chance(60) ? typical : dice_.Pick(kHostile);
    std::string shown = dice_.Chance(2) ? std::string(300, 'W') : value;
    return std::string(" ") + name + "=\"" + Escaped(shown.c_str()) + "\"";
  }

  std::string Number(const char *name) {
    return Attr(name, dice_.Pick(kNumbers));
  }

  std::string Leaf(const std::string &name, const std::string &attrs) {
    return "<" + name + attrs + "/>";
  }

  std::string Wrap(const std::string &name, const std::string &attrs,
                   const std::string &inner) {
    return "<" + name + attrs + ">" + inner + "</" + name + ">";
  }

  std::string TopLevel(int depth) {
    switch (dice_.Below(8)) {
    case 0:
      return Panel(depth);
    case 1:
      return MenuBar();
    case 2:
      return Act();
    case 3:
      return Data(depth);
    case 4:
      return Object();
    case 5:
      return Combo();
    case 6:
      return Grid();
    default:
      return Leaf(dice_.Chance(50) ? "panel" : "Nothing", Attr("value", "x"));
    }
  }

  std::string SetOf() {
    return Leaf("set", Number("orient") + Number("width") + Number("height") +
                           Number("proportion") + Number("border") +
                           Number("flag"));
  }

  std::string Control() {
    static const char *const kinds[] = {
        "Button",      "StaticText", "TextCtrl", "CheckBox", "ComboBox",
        "RadioButton", "Grid",       "Grid",     "button",   "Panel"};
    std::string attrs =
        Number("proportion") + Number("border") + Number("flag") +
        Number("width") + Number("height") + Number("style") +
        Attr("title", "Title") + Attr("value", "a b  c\r") +
        Attr("name", dice_.Pick(kNames)) + Attr("run", dice_.Pick(kRuns));
    return Leaf(dice_.Pick(kinds), attrs);
  }

  std::string SizerBody(int depth) {
    std::string inner;
    if (dice_.Chance(60))
      inner += SetOf();
    int count = dice_.Below(6);
    for (int i = 0; i < count; i++)
      inner += depth < 5 && dice_.Chance(20)
                   ? Wrap("Sizer", "", SizerBody(depth + 1))
                   : Control();
    return inner;
  }

  std::string Panel(int) { return Wrap("Panel", "", SizerBody(0)); }

  std::string MenuBar() {
    std::string inner;
    int menus = dice_.Below(4);
    for (int i = 0; i < menus; i++) {
      std::string items;
      if (dice_.Chance(85))
        items += Leaf("set", Attr("title", "File"));
      int count = dice_.Below(5);
      for (int j = 0; j < count; j++)
        items += Leaf("Menu", Attr("title", "Open") +
                                  Attr("name", dice_.Pick(kNames)) +
                                  Attr("run", dice_.Pick(kRuns)));
      inner += Wrap("MainMenu", "", items);
    }
    if (dice_.Chance(20))
      inner += Leaf("Menu", Attr("title", "stray"));
    return Wrap("MenuBar", "", inner);
  }

  std::string Act() {
    static const char *const kids[] = {"Clear",   "Load",     "Message",
                                       "Return",  "SetTitle", "SetSize",
                                       "Whatever"};
    std::string inner;
    int count = 1 + dice_.Below(4);
    for (int i = 0; i < count; i++) {
      const char *kid = dice_.Pick(kids);
      // Return of 1 is rare, so that later elements still run.
      const char *value = strcmp(kid, "Load") == 0     ? dice_.Pick(kRuns)
                          : strcmp(kid, "Return") == 0 ? "0"
                                                       : "TextCtrl";
      inner += Leaf(kid, Attr("value", value) + Attr("title", "T") +
                             Attr("message", "M") + Number("width") +
                             Number("height"));
    }
    return Wrap("Act", "", inner);
  }

  std::string Data(int depth) {
    static const char *const kids[] = {"SQL",    "SQL",  "Debug", "Check",
                                       "Set",    "Show", "Creat", "Fun",
                                       "SetFun", "Block"};
    std::string inner;
    int count = 1 + dice_.Below(5);
    for (int i = 0; i < count; i++) {
      const char *kid = dice_.Pick(kids);
      if (strcmp(kid, "Block") == 0) {
        std::string body;
        if (depth < 3)
          body = TopLevel(depth + 1);
        inner += Wrap(dice_.Chance(70) ? "B" : "Set", "", body);
        continue;
      }
      std::string attrs =
          Attr("instead", "$x %id 7") + Attr("sql", dice_.Pick(kSql)) +
          Number("type") + Attr("act", dice_.Pick(kActs)) + Attr("err", "B") +
          Attr("value", "0") + Attr("A", "%id") +
          Attr("comp", dice_.Pick(kComps)) + Attr("B", "1") + Attr("do", "B") +
          Attr("else", "B") + Attr("to", "$x") + Attr("from", "%name") +
          Attr("set", "$y");
      inner += Leaf(kid, attrs);
    }
    return Wrap("Data", "", inner);
  }

  std::string Object() {
    static const char *const kids[] = {"Set", "Enable", "Update", "Clear",
                                       "Other"};
    std::string inner;
    int count = 1 + dice_.Below(4);
    for (int i = 0; i < count; i++)
      inner += Leaf(dice_.Pick(kids),
                    Attr("type", dice_.Chance(50) ? "1" : "0") +
                        Attr("instead", "$x") + Attr("value", "#1 v") +
                        Attr("set", dice_.Pick(kNames)) + Attr("act", "x"));
    return Wrap("Object", "", inner);
  }

  std::string Combo() {
    std::string inner;
    int count = 1 + dice_.Below(3);
    for (int i = 0; i < count; i++)
      inner += Leaf(dice_.Chance(50) ? "Get" : "Choose",
                    Attr("value", dice_.Chance(50) ? "cb" : "1 2 3") +
                        Attr("set", "$c"));
    return Wrap("Combo", "", inner);
  }

  std::string Grid() {
    static const char *const kids[] = {
        "Get",     "Get",      "Set",   "Label",  "Clear",  "AllClear",
        "AllList", "IsSelect", "Value", "Change", "Change", "Change"};
    std::string inner;
    int count = 1 + dice_.Below(6);
    for (int i = 0; i < count; i++)
      inner += Leaf(dice_.Pick(kids),
                    Attr("value", dice_.Chance(50) ? "g" : "$x %name *p") +
                        Attr("instead", "%name") +
                        Attr("act", dice_.Pick(kActs)) + Attr("to", "1") +
                        Number("col") + Number("row") + Number("auto"));
    return Wrap("Grid", "", inner);
  }

  // Now and then breaks the text: cut anywhere, a stray character, a
  // closing tag dropped, or everything wrapped in an unknown element.
  std::string Damage(std::string text) {
    switch (dice_.Below(10)) {
    case 0:
      return text.substr(0, dice_.Below(static_cast<int>(text.size()) + 1));
    case 1:
      text.insert(dice_.Below(static_cast<int>(text.size()) + 1), 1,
                  "<>\"&/='\0"[dice_.Below(7)]);
      return text;
    case 2: {
      size_t close = text.rfind("</");
      if (close != std::string::npos)
        text.erase(close, text.find('>', close) - close + 1);
      return text;
    }
    case 3:
      return "<?xml version=\"1.0\"?><!-- c -->" + text;
    default:
      return text;
    }
  }

  Dice dice_;
};

// --- The fixture ---

class HostileTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    RawDb db(db_);
    db.Exec("CREATE TABLE t (id INT, name VARCHAR(40))");
    db.Exec("INSERT INTO t VALUES (1, 'one'), (2, NULL), (3, 'o''three'), "
            "(4, ''), (5, 'f\xc3\xbcnf')");
    PutRow("rebuild", R"(<Panel><Button name="b" run="clearform"/>
        <Grid name="g" run="gridops"/><TextCtrl name="p" run="rebuild"/>
        <ComboBox name="cb" value="a b" run="rebuild"/></Panel>)");
    PutRow("clearform", R"(<Object><Clear type="1"/></Object>)");
    PutRow("clearmenu", R"(<Object><Clear/></Object>)");
    PutRow("gridops", R"(<Grid><Change act="back"/><Change act="delete"/>
        <Change act="add"/></Grid><Panel><Grid name="g" run="gridops"/>
        </Panel><Grid><Get value="g"/><Set row="3" col="2"/>
        <Change act="insert"/></Grid>)");
    // "la" and "lb" load each other for up to 32 rounds, counted in
    // "hops": the random scripts load them often, and loads without end
    // would nest thousands deep each time before they are cut.
    db.Exec("CREATE TABLE hops (n INT AUTO_INCREMENT PRIMARY KEY) "
            "ENGINE=MEMORY");
    PutRow("la", R"x(<Grid><Get value="g"/><Set row="2" col="2"/></Grid>
        <Data><SQL act="add" sql="INSERT INTO hops VALUES ()"/>
        <SQL act="select" instead="#insertid" sql="SELECT #1 MOD 32 AS m"/>
        <Check A="%m" comp="&gt;" B="0" do="on"/>
        <on><Act><Load value="lb"/></Act></on></Data>)x");
    PutRow("lb", R"(<Data><SQL act="select" sql="SELECT id FROM t"/></Data>
        <Act><Load value="la"/></Act><Grid><Get value="g"/><AllList/></Grid>)");
    PutRow("stop", R"(<Act><Return value="1"/></Act><Panel/>)");
    PutRow("inc",
           "#la\n  #nosuchrow\n#stop\r\n<Act><SetTitle title=\"i\"/></Act>");
    PutRow("select0", R"(<Data><SQL act="select" sql="SELECT * FROM t WHERE 0"/>
        </Data><Grid><Get value="g"/><AllList/><Change act="list"/></Grid>)");
    PutRow("menus", R"(<MenuBar><MainMenu><set title="M"/>
        <Menu title="a" name="m1" run="clearmenu"/>
        <Menu title="b" name="m2" run="menus"/></MainMenu></MenuBar>)");
    PutRow("listrows", R"(<Data><SQL act="select" sql="SELECT id, name FROM t"/>
        </Data><Grid><Get value="g"/><Set row="9" col="3"/><AllList/>
        <Change act="to" value="*p $x %y"/><Change act="back"/></Grid>)");
    StartFrame();
    ASSERT_NE(nullptr, ui()) << "the frame did not connect";
  }

  // GTK complains, and goes on, when the sizes that these scripts ask for
  // give a control less room than its theme needs or a window more than X
  // takes. Any other complaint fails the test.
  ToleratedGLibMessages layoutComplaints_{{
      "Negative content width",
      "Negative content height",
      "for_size smaller than min-size",
      "gtk_box_gadget_distribute: assertion 'size >= 0' failed",
      "gtk_distribute_natural_allocation: assertion 'extra_space >= 0' failed",
      "gtk_widget_queue_draw_area: assertion 'height >= 0' failed",
      "Native Windows wider or taller than 32767 pixels are not supported",
  }};

  // Runs one script and forgets the boxes it showed; a wx assertion fails
  // the test with the script in the message.
  void RunHostile(const std::string &script) {
    SCOPED_TRACE("script: " + script.substr(0, 800));
    if (getenv("KESTRUM_HOSTILE_ECHO") != nullptr)
      fprintf(stderr, "SCRIPT %s\n", script.c_str());
    Run(script);
    ClearCapturedBoxes();
    EXPECT_EQ(0, ui()->m_runDepth);
    EXPECT_EQ(kCutNone, ui()->m_cut);
  }

  // Sends the event that the record's kind is bound to, as the control or
  // the menu would; the handler may remove the record and its control.
  void Fire(ControlRecord *record, Dice &dice) {
    wxObject *object = record->object;
    int id = record->id;
    if (getenv("KESTRUM_HOSTILE_ECHO") != nullptr)
      fprintf(stderr, "EVENT type %d id %d\n", record->type, id);
    switch (record->type) {
    case CT_MENU: {
      wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
      event.SetEventObject(frame_);
      frame_->GetEventHandler()->ProcessEvent(event);
      break;
    }
    case CT_GRID: {
      myGrid *grid = static_cast<myGrid *>(object);
      int row = dice.Below(grid->GetNumberRows() + 2) - 1;
      wxGridEvent event(id, wxEVT_GRID_CELL_LEFT_CLICK, grid, row, 0);
      grid->GetEventHandler()->ProcessEvent(event);
      break;
    }
    default: {
      static const wxEventType events[] = {wxEVT_NULL,
                                           wxEVT_NULL,
                                           wxEVT_COMMAND_BUTTON_CLICKED,
                                           wxEVT_NULL,
                                           wxEVT_COMMAND_TEXT_ENTER,
                                           wxEVT_COMMAND_CHECKBOX_CLICKED,
                                           wxEVT_NULL,
                                           wxEVT_COMMAND_COMBOBOX_SELECTED,
                                           wxEVT_COMMAND_RADIOBUTTON_SELECTED};
      if (record->type < 0 || record->type > CT_RADIOBUTTON ||
          events[record->type] == wxEVT_NULL)
        return;
      wxWindow *window = static_cast<wxWindow *>(object);
      wxCommandEvent event(events[record->type], id);
      event.SetEventObject(window);
      window->GetEventHandler()->ProcessEvent(event);
      break;
    }
    }
    ClearCapturedBoxes();
  }

  // Fires a few events at records picked afresh each time, since every
  // event may rebuild the form or the menus.
  void FireSome(Dice &dice, int count) {
    for (int i = 0; i < count; i++) {
      RecordList *list = dice.Chance(70) ? frame_->m_controls : frame_->m_menus;
      int records = RecordCount(list);
      if (records == 0)
        continue;
      ControlRecord *record = list->head;
      for (int skip = dice.Below(records); skip > 0; skip--)
        record = record->next;
      Fire(record, dice);
    }
  }

  // The frame still builds a form, keeps variables, selects and lists.
  void ExpectPlainScriptWorks() {
    ClearCapturedBoxes();
    Run(R"(<Data><Debug value="0"/></Data>
        <Object><Clear type="1"/></Object>
        <Panel><TextCtrl name="plain"/><Grid name="pg"/></Panel>
        <Data><Set to="$plain" from="fine" type="1"/>
              <SQL act="select" sql="SELECT 'a' AS x UNION ALL SELECT 'b'"/></Data>
        <Object><Set type="1" set="plain" instead="$plain" value="#1!"/>
                <Update/></Object>
        <Grid><Get value="pg"/><Set row="2" col="1"/><Change act="list"/></Grid>
        <Act><Message title="done" message="%count"/></Act>)");
    EXPECT_EQ("fine!", VarText(frame_->m_starVars, "plain"));
    myGrid *grid = ControlNamed<myGrid>(frame_, "pg");
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), GridRows(grid));
    ASSERT_EQ(1u, CapturedBoxes().size());
    EXPECT_EQ("done", CapturedBoxes()[0].caption);
  }
};

// Random scripts, a few events after every tenth, then a plain script.
TEST_F(HostileTest, RandomScriptsAndEventsLeaveAWorkingFrame) {
  const char *seedText = getenv("KESTRUM_HOSTILE_SEED");
  const uint64_t seed =
      seedText != nullptr ? strtoull(seedText, nullptr, 0) : 0x6b657374;
  const int scripts = getenv("KESTRUM_HOSTILE_COUNT") != nullptr
                          ? atoi(getenv("KESTRUM_HOSTILE_COUNT"))
                          : 3000;
  ScriptMaker maker(seed);
  for (int i = 0; i < scripts; i++) {
    RunHostile(maker.Script());
    if (i % 10 == 9) {
      FireSome(maker.dice(), 3);
      Pump(1);
    }
    if (HasFailure())
      break;
  }
  ExpectPlainScriptWorks();
}

// The nastiest cases found by hand and by the generator; each row runs on
// the frame that the previous rows left.
TEST_F(HostileTest, HandWrittenCasesLeaveAWorkingFrame) {
  const char *const cases[] = {
      // Grid operations on a grid that Object Clear removed.
      R"(<Panel><Grid name="g"/></Panel><Grid><Get value="g"/>
         <Set row="3" col="2"/></Grid><Object><Clear type="1"/></Object>
         <Grid><Set row="1" col="1"/><Change act="list"/><AllList/>
         <Change act="delete"/><IsSelect to="$s"/></Grid>)",
      // Every row operation on a grid that never got cells.
      R"(<Panel><Grid name="g"/></Panel><Grid><Get value="g"/>
         <Change act="add"/><Change act="insert"/><Change act="delete"/>
         <Change act="update"/><Change act="back"/><Change act="list"/>
         <Clear/><AllClear/><AllList/><Label value="a b"/>
         <Value to="0" value="x"/><Change act="set" value="a b"/></Grid>)",
      // Grids of billions of cells, with and without columns.
      R"(<Panel><Grid name="g"/></Panel><Grid><Get value="g"/>
         <Set row="65535" col="8432"/><Set row="2147483647" col="0"/>
         <Set row="1" col="2147483647"/><AllList/><Change act="list"/></Grid>)",
      // Negative and huge sizes, hex and junk numbers.
      R"(<Panel><Grid name="g"/></Panel><Grid><Get value="g"/>
         <Set row="-5" col="-2147483648"/><Change act="set" value="a b"/>
         <Set row="2" col="99999999999"/><Value to="-1" value="v"/>
         <Value to="2147483647" value="v"/><Change act="add" auto="-1"/></Grid>)",
      // A select of no rows, of one NULL cell and of many rows, each listed.
      R"(<Panel><Grid name="g"/></Panel>
         <Data><SQL act="select" sql="SELECT * FROM t WHERE 0"/></Data>
         <Grid><Get value="g"/><Set row="4" col="4"/><AllList/></Grid>
         <Data><SQL act="select" sql="SELECT NULL"/></Data>
         <Grid><Get value="g"/><AllList/><Change act="list"/></Grid>
         <Data><SQL act="select" sql="SELECT id, name, name, id FROM t"/></Data>
         <Grid><Get value="g"/><AllList/><Change act="to" value="*p $a"/>
         <Change act="back"/></Grid>)",
      // Menus built, cleared twice and built again; entries with stray
      // accelerators, empty titles and invalid UTF-8.
      "<MenuBar><MainMenu><set title=\"&amp;\"/><Menu title=\"x\tbogus+\" "
      "name=\"m1\" run=\"menus\"/><Menu title=\"\" run=\"\"/><Menu "
      "title=\"\xff\" name=\"\xff\" run=\"\xff\"/></MainMenu></MenuBar>"
      "<Object><Clear/><Clear/><Enable set=\"m1\" value=\"1\"/></Object>"
      "<MenuBar><MainMenu/><MainMenu><set/></MainMenu></MenuBar>",
      // Rows that load each other, and a row that includes them.
      R"(<Panel><Grid name="g"/></Panel><Act><Load value="la"/>
         <Load value="inc"/><Load value=""/><Load/></Act>)",
      // Control styles and layout numbers that the toolkit does not take.
      R"(<Panel><set orient="12345"/><Sizer><set orient="-1" width="-9"
         height="2147483647" proportion="-3" border="-2147483648"
         flag="2147483647"/><CheckBox name="c" style="20480"/><CheckBox style="8192"/>
         <CheckBox style="-1"/><RadioButton style="-1"/><TextCtrl style="-1"/>
         <ComboBox style="-1" value="a"/><Button style="-1"/>
         <StaticText style="-1"/><Grid style="-1"/></Sizer></Panel>)",
      // Proportions that sum to 0 in one sizer, directly or by overflow.
      R"(<Panel><Grid proportion="-1"/><Button proportion="1"/></Panel>)",
      R"(<Panel><Sizer><set proportion="2147483647"/></Sizer><Sizer><set
         proportion="2147483647"/></Sizer><TextCtrl proportion="2"/></Panel>)",
      // A shaped item with a proportion.
      R"(<Panel><Button proportion="1" flag="16384"/></Panel>)",
      // Frame sizes far out of range.
      R"(<Act><SetSize width="-5" height="0"/><SetSize width="2147483647"
         height="2147483647"/><SetSize width="0" height="-2147483648"/>
         <SetSize/></Act>)",
      // Templates with every marker and no parameters, slots out of range.
      R"(<Data><SetFun to="-1" value="x"/><SetFun to="10" value="x"/>
         <SetFun to="99999999999" value="x"/><SetFun to="0"/>
         <Fun act="inttotime" to="$t"/><Fun act="setlimit" to="$l"/>
         <Creat instead="$nosuch" value="#1#2#3#9#0#" set="$c"/>
         <Check A="2147483647" comp="&gt;" B="-2147483648" do="x" else="y"/>
         <SQL act="query"/><SQL act="add" sql=""/></Data>)",
      // Truncated and malformed texts.
      R"(<Panel><Sizer><Button name="b")",
      R"(<Data><Set to="$x" from=")",
      "<Grid><Get value=\"g\"/><Set row=\"1\" col=\"1\"></Grid></Panel>",
      "<\xff\xfe/><Act><SetTitle title=\"\xc3\"/></Act>",
      "",
      "<<<>>>",
      "<!-- only a comment -->",
  };
  for (const char *script : cases) {
    RunHostile(script);
    Dice dice(7);
    FireSome(dice, 4);
  }
  ExpectPlainScriptWorks();
}

// Real clicks on a button and on a grid whose scripts remove the very
// control that was clicked.
TEST_F(HostileTest, RealClicksOnControlsThatTheirScriptsRemove) {
  PutRow("again", R"(<Panel><Button name="b" title="go" run="again"/>
      </Panel>)");
  Run(R"(<Panel><Button name="b" title="go" run="again"/></Panel>)");
  wxUIActionSimulator sim;
  for (int round = 0; round < 3; round++) {
    wxWindow *button = ControlNamed<wxWindow>(frame_, "b");
    ASSERT_NE(nullptr, button);
    sim.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(5, 5));
    sim.MouseClick();
    Pump(200);
    ClearCapturedBoxes();
  }
  for (int round = 0; round < 3; round++) {
    Run(R"(<Panel><Grid name="g" run="rebuild" width="300" height="150"/>
        </Panel><Data><SQL act="select" sql="SELECT id, name FROM t"/></Data>
        <Grid><Get value="g"/><Set row="5" col="2"/><AllList/></Grid>)");
    Pump(100);
    myGrid *grid = ControlNamed<myGrid>(frame_, "g");
    ASSERT_NE(nullptr, grid);
    wxRect cell = grid->CellToRect(1, 0);
    wxPoint at = grid->GetGridWindow()->ClientToScreen(cell.GetPosition() +
                                                       wxPoint(5, 5));
    sim.MouseMove(at);
    sim.MouseClick();
    Pump(200);
    ClearCapturedBoxes();
  }
  ExpectPlainScriptWorks();
}

// --- Size ---

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

// The toolkit itself takes time quadratic in the number of children of one
// window (each new child is checked against and appended to lists of all
// the others), some 15 s for 5000 buttons; the form here stays below that.
TEST_F(HostileTest, HugeFormsAndResultsRunInSeconds) {
  const int kButtons = 2000;
  std::string panel = "<Panel>";
  for (int i = 0; i < kButtons; i++)
    panel += "<Button name=\"b" + std::to_string(i) + "\" run=\"r\"/>";
  panel += "</Panel>";
  auto start = std::chrono::steady_clock::now();
  Run(panel);
  Run(panel); // replacing a big form unbinds and frees it all
  double formSeconds = Seconds(start);
  EXPECT_EQ(kButtons, RecordCount(frame_->m_controls));

  RawDb db(db_);
  db.Exec("CREATE TABLE big (id INT, name VARCHAR(20))");
  db.Exec("SET SESSION max_recursive_iterations = 100000");
  db.Exec("INSERT INTO big WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL "
          "SELECT n + 1 FROM s WHERE n < 50000) SELECT n, CONCAT('r', n) "
          "FROM s");
  start = std::chrono::steady_clock::now();
  Run(R"(<Panel><Grid name="g"/></Panel>
      <Data><SQL act="select" sql="SELECT id, name FROM big ORDER BY id"/></Data>
      <Grid><Get value="g"/><Set row="50000" col="2"/><Change act="list"/>
      <AllList/></Grid>)");
  double gridSeconds = Seconds(start);
  myGrid *grid = ControlNamed<myGrid>(frame_, "g");
  ASSERT_NE(nullptr, grid);
  EXPECT_EQ(50000, grid->GetNumberRows());
  EXPECT_EQ("r50000", grid->GetCellValue(49999, 1).utf8_string());
  printf("two forms of %d buttons: %.2f s; 50000 rows listed: %.2f s\n",
         kButtons, formSeconds, gridSeconds);
  // Linear work takes a few seconds even under the sanitizers; quadratic
  // work at these sizes takes minutes.
  EXPECT_LT(formSeconds, 60.0);
  EXPECT_LT(gridSeconds, 60.0);
  ExpectPlainScriptWorks();
}

} // namespace
