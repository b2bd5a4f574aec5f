// interpreter_test.cpp - the interpreter core on the running frame: document
// order, which elements run, texts that break off or nest without end,
// named blocks, stops that end everything up to the top of their script and
// no further, and the bounds that cut a script short and say so.
// "Data"/"Show" boxes make the runs visible.
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <tinyxml.h>
#include <wx/app.h>
#include <wx/dialog.h>

#include "autoui.h"
#include "builtins.h"
#include "form_helpers.h"
#include "gui_harness.h"
#include "kestrum_frame.h"
#include "nesting_scripts.h"

namespace {

class InterpreterTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    StartFrame();
    ASSERT_NE(nullptr, ui());
  }

  // A table whose one counter the scripts below raise.
  void MakeCounter() {
    RawDb(db_).Exec("CREATE TABLE counter (n INT)");
    RawDb(db_).Exec("INSERT INTO counter VALUES (0)");
  }
  int Counter() {
    return std::stoi(*RawDb(db_).Query("SELECT n FROM counter")[0][0]);
  }
};

const char kCount[] =
    "<SQL act=\"query\" sql=\"UPDATE counter SET n = n + 1\"/>";

TEST_F(InterpreterTest, StartsEmptyWithHashedBuiltins) {
  AutoUI *ui = this->ui();
  EXPECT_EQ(frame_, ui->m_frame);
  EXPECT_EQ(1000, ui->m_nextId);
  EXPECT_EQ(0, ui->m_debug);
  EXPECT_EQ(frame_->m_db, ui->m_db);
  EXPECT_EQ(nullptr, ui->m_cells);
  EXPECT_EQ(0, ui->m_rows);
  EXPECT_EQ(0, ui->m_cols);
  ASSERT_NE(nullptr, ui->m_funArgs);
  for (int i = 0; i < 10; i++)
    EXPECT_EQ(nullptr, ui->m_funArgs[i]) << i;
  EXPECT_EQ(nullptr, ui->m_grid);
  EXPECT_EQ(nullptr, ui->m_combo);
  for (const Builtin &b : builtinTable)
    EXPECT_EQ(elf_hash(b.name), b.hash) << b.name;
}

TEST_F(InterpreterTest, RunsTopLevelElementsInDocumentOrder) {
  Run("<?xml version=\"1.0\"?>\n<!-- first -->\n" + Show("one") +
      "\n<!-- between -->\n"
      "<Data><Show value=\"two\"/><Show value=\"three\"/></Data>" +
      Show("four"));
  EXPECT_EQ((Texts{"one", "two", "three", "four"}), Shown());
}

// Text outside elements is passed over like a comment, wherever it stands;
// the caller's text is read, never written.
TEST_F(InterpreterTest, TextOutsideElementsIsPassedOver) {
  std::string deep;
  for (int i = 0; i < 100000; i++)
    deep += "<a>";
  struct Case {
    const char *what;
    std::string script;
    Texts shown;
  } cases[] = {
      {"a word before the first element", "note: " + Show("a"), {"a"}},
      {"text between elements", Show("a") + " x " + Show("b"), {"a", "b"}},
      {"text after the last element", Show("a") + " the end", {"a"}},
      {"\">\" and \"&\"",
       "if a > b & c: " + Show("a") + " 1 &lt; 2 &amp; 3 " + Show("b"),
       {"a", "b"}},
      {"multi-byte text",
       "caf\xC3\xA9 \xE2\x82\xAC " + Show("a") + " \xC3\xBC " + Show("b"),
       {"a", "b"}},
      {"after a byte order mark",
       "\xEF\xBB\xBFnote " + Show("a") + " x " + Show("b"),
       {"a", "b"}},
      {"around a declaration and a comment",
       "t <?xml version=\"1.0\"?> u <!-- c --> v " + Show("a"),
       {"a"}},
      {"before elements nested too deep",
       "x " + Show("a") + " y " + deep,
       {kTextTooDeep}},
  };
  for (const Case &c : cases) {
    ClearCapturedBoxes();
    std::string script = c.script;
    EXPECT_EQ(0, ui()->RunScript(script.c_str()));
    EXPECT_EQ(c.shown, Shown()) << c.what;
    EXPECT_EQ(c.script, script) << c.what;
  }
}

TEST_F(InterpreterTest, OnlyTheSevenNamesRunAtTheTopLevel) {
  Run("<data><Show value=\"lower\"/></data>"
      "<DATA><Show value=\"upper\"/></DATA>"
      "<DataX><Show value=\"longer\"/></DataX>"
      "<Script>" +
      Show("wrapped") + "</Script>" + Show("top"));
  EXPECT_EQ(Texts{"top"}, Shown());
}

TEST_F(InterpreterTest, AWrappedScriptRunsNothing) {
  Run("<Script>" + Show("a") + Show("b") + "</Script>");
  EXPECT_TRUE(Shown().empty());
}

TEST_F(InterpreterTest, ABrokenScriptRunsWhatCameBeforeTheBreak) {
  Run(Show("a") + Show("b") + "<Data <Show value=\"c\"/></Data>" + Show("d"));
  EXPECT_EQ((Texts{"a", "b"}), Shown());
  ClearCapturedBoxes();
  // A text that ends inside an element keeps that element's finished part.
  Run(Show("e") + "<Data><Show value=\"f\"/><Show value=\"g");
  EXPECT_EQ((Texts{"e", "f"}), Shown());
}

// The parser steps past the end of a text that stops inside a multi-byte
// character, and a text that needs no readying is parsed where it lies;
// the caller's text sits right before an unreadable page here.
TEST_F(InterpreterTest, ATextIsReadInBoundsHoweverItEnds) {
  long page = sysconf(_SC_PAGESIZE);
  char *pages =
      static_cast<char *>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(MAP_FAILED, pages);
  ASSERT_EQ(0, mprotect(pages + page, page, PROT_NONE));
  for (std::string text :
       {"<?xml version='1.0'?>" + Show("ok") + "<a x=\"\xF0",
        "<?xml version='1.0'?>" + Show("ok") + "<a>\xF0",
        "<?xml version='1.0'?>" + Show("ok") + "<a>caf\xC3\xA9</a>",
        "<?xml version='1.0'?>" + Show("ok") + "<a>caf\xC3\xA9",
        "<?xml version='1.0'?>" + Show("ok") + "<a x='caf"}) {
    char *end = pages + page;
    memcpy(end - text.size() - 1, text.c_str(), text.size() + 1);
    EXPECT_EQ(0, ui()->RunScript(end - text.size() - 1));
  }
  munmap(pages, 2 * page);
  EXPECT_EQ((Texts{"ok", "ok", "ok", "ok", "ok"}), Shown());
}

TEST_F(InterpreterTest, RunScriptAlwaysGivesZero) {
  EXPECT_EQ(0, ui()->RunScript(nullptr));
  EXPECT_EQ(0, ui()->RunScript(""));
  EXPECT_EQ(0, ui()->RunScript(" \n\t"));
  EXPECT_EQ(0, ui()->RunScript("not xml at all"));
  EXPECT_EQ(0, ui()->RunScript(Show("ran").c_str()));
  EXPECT_EQ(0, ui()->RunScript("<Data><SQL act=\"query\"/></Data>"));
  EXPECT_EQ(Texts{"ran"}, Shown());
}

// The stop of a "query" without statement, inside the blocks of two "Data"
// elements, ends both blocks, both elements and the top-level list.
TEST_F(InterpreterTest, AStopInNestedBlocksEndsTheScriptAndNothingMore) {
  Run("<Data>"
      "  <Check A=\"1\" B=\"1\" comp=\"==\" do=\"outer\"/>"
      "  <Show value=\"outer data after check\"/>"
      "  <outer>"
      "    <Data>"
      "      <Check A=\"1\" B=\"1\" comp=\"==\" do=\"inner\"/>"
      "      <Show value=\"inner data after check\"/>"
      "      <inner>" +
      Show("before stop") +
      "        <Data><SQL act=\"query\"/><Show value=\"same data\"/></Data>" +
      Show("inner block after stop") +
      "      </inner>"
      "    </Data>" +
      Show("outer block after stop") +
      "  </outer>"
      "</Data>" +
      Show("top level after stop"));
  EXPECT_EQ(Texts{"before stop"}, Shown());

  ClearCapturedBoxes();
  Run(Show("next script"));
  EXPECT_EQ(Texts{"next script"}, Shown());
}

TEST_F(InterpreterTest, RunBlockRunsTheFirstChildOfThatName) {
  TiXmlDocument doc;
  doc.Parse(("<Data><b>" + Show("first b") + Show("again") + "</b><b>" +
             Show("second b") + "</b><empty/><stops>" + Show("stopping") +
             "<Data><SQL act=\"query\"/></Data>" + Show("never") +
             "</stops><c><b>" + Show("grandchild") + "</b></c></Data>")
                .c_str());
  TiXmlElement *data = doc.FirstChildElement();
  ASSERT_NE(nullptr, data);

  EXPECT_EQ(0, ui()->RunBlock(data, "b"));
  EXPECT_EQ((Texts{"first b", "again"}), Shown());
  ClearCapturedBoxes();
  EXPECT_EQ(0, ui()->RunBlock(data, "empty"));
  EXPECT_EQ(0, ui()->RunBlock(data, "none"));
  EXPECT_EQ(0, ui()->RunBlock(data, "B"));
  EXPECT_EQ(0, ui()->RunBlock(data, nullptr));
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(1, ui()->RunBlock(data, "stops"));
  EXPECT_EQ(Texts{"stopping"}, Shown());
}

// n "Data" elements, each counting and then running the next from a block,
// around a box that shows "deep": 2n + 2 levels.
std::string NestedBlocks(int n) {
  std::string blocks;
  for (int i = 0; i < n; i++)
    blocks +=
        std::string("<Data>") + kCount + "<Check comp=\"==\" do=\"b\"/><b>";
  blocks += Show("deep");
  for (int i = 0; i < n; i++)
    blocks += "</b></Data>";
  return blocks;
}

// A form of one button in n nested sizers: n + 2 levels.
std::string NestedForm(int n) {
  return "<Panel>" + Nest(n, "Sizer") + "<Button name=\"deep\"/>" +
         Close(n, "Sizer") + "</Panel>";
}

// The parser recurses per level, so a text may nest its elements 200 levels
// deep. A text that nests deeper runs nothing at all, nor does the rest of
// the script that loaded it; one box names the bound, and the next script
// runs. A text that breaks off before its deep part runs what came before
// the break, as any broken text does.
TEST_F(InterpreterTest, ATextNestedTooDeepRunsNothingAndSaysSo) {
  MakeCounter();
  PutRow("Deep", NestedBlocks(100));
  const std::string load = "<Act><Load value=\"Deep\"/><Message "
                           "title=\"after\" message=\"load\"/></Act>";
  struct Case {
    const char *what;
    std::string script;
    Texts shown;
    int counted;
  } cases[] = {
      {"blocks 200 levels deep",
       Show("a") + NestedBlocks(99) + Show("b"),
       {"a", "deep", "b"},
       99},
      {"blocks 202 levels deep",
       Show("a") + NestedBlocks(100) + Show("b"),
       {kTextTooDeep},
       0},
      {"a form 200 levels deep", NestedForm(198) + Show("b"), {"b"}, 0},
      {"a form 201 levels deep",
       NestedForm(199) + "<Object><Update/></Object>" + Show("b"),
       {kTextTooDeep},
       0},
      {"a loaded text 202 levels deep",
       Show("a") + load + Show("b"),
       {"a", kTextTooDeep},
       0},
      {"a hundred thousand levels",
       Show("a") + Nest(100000, "a"),
       {kTextTooDeep},
       0},
      {"a hundred thousand levels after a break",
       Show("a") + "<Data <" + Nest(100000, "a"),
       {"a"},
       0},
  };
  for (const Case &c : cases) {
    ClearCapturedBoxes();
    int before = Counter();
    Run(c.script);
    EXPECT_EQ(c.shown, Shown()) << c.what;
    EXPECT_EQ(c.counted, Counter() - before) << c.what;
    EXPECT_EQ(0, ui()->m_runDepth) << c.what;
    ClearCapturedBoxes();
    Run(Show("next"));
    EXPECT_EQ(Texts{"next"}, Shown()) << c.what;
  }
  // The form of 200 levels is still the form: the text too deep for the
  // parser left it as it was.
  EXPECT_NE(nullptr, frame_->FindByName(frame_->m_controls, "deep"));
}

// Blocks that run twice at each of 60 levels would run 2^61 times.
std::string Branching() {
  std::string blocks;
  std::string close;
  for (int i = 0; i < 60; i++) {
    blocks += "<Data><Check comp=\"==\" do=\"b\"/><Check comp=\"==\" "
              "do=\"b\"/><b>";
    close += "</b></Data>";
  }
  return blocks + close;
}

// One script may run a million element lists: twenty thousand blocks from
// one "Data" all run, while blocks that branch at every level are cut
// within seconds, with nothing after the cut and one box that says why.
TEST_F(InterpreterTest, ElementListsOfOneScriptAreBounded) {
  std::string many = "<Data>";
  for (int i = 0; i < 20010; i++)
    many += "<Check comp=\"==\" do=\"b\"/>";
  many += "<Check comp=\"==\" do=\"last\"/><b/><last>" + Show("last block") +
          "</last></Data>";
  Run(many);
  EXPECT_EQ(Texts{"last block"}, Shown());

  ClearCapturedBoxes();
  {
    HangGuard guard(120, "the branching blocks");
    Run(Branching() + Show("after"));
  }
  EXPECT_EQ(Texts{kTooManyRuns}, Shown());
  EXPECT_EQ(0, ui()->m_runDepth);

  ClearCapturedBoxes();
  Run("<Data><Check comp=\"==\" do=\"b\"/><b>" + Show("fresh") + "</b></Data>");
  EXPECT_EQ(Texts{"fresh"}, Shown());
}

// A script that runs while a box of another is up (inside the box's event
// loop) is a script of its own: a cut ends it and is reported when it ends,
// and the other goes on. A script that runs while that "Error" box is up
// runs as usual.
TEST_F(InterpreterTest, AScriptRunInsideABoxIsCutOnItsOwn) {
  const std::string cutShort = Branching() + Show("inner after");
  BoxProbe probe([&](wxDialog *box) {
    std::string title = box->GetTitle().utf8_string();
    if (title == "outer")
      ui()->RunScript(cutShort.c_str());
    else if (title == "Error")
      ui()->RunScript(Show("while the error shows").c_str());
  });
  Run("<Act><Message title=\"outer\" message=\"box\"/></Act>" +
      Show("outer after"));
  EXPECT_EQ((Texts{"while the error shows", kTooManyRuns, "outer:box",
                   "outer after"}),
            Shown());
}

// The "Error" box of a cut still belongs to the script that was cut: the
// form that script removed stays while the event that ran it goes on, also
// when another script runs and the toolkit is idle while the box is up.
TEST_F(InterpreterTest, AFormRemovedByACutScriptOutlivesTheErrorBox) {
  PutRow("Replace",
         "<Panel><Button name=\"b\" title=\"New\"/></Panel>" + Branching());
  Run("<Panel><Button name=\"b\" title=\"Go\" run=\"Replace\"/></Panel>");
  auto *button =
      static_cast<wxWindow *>(frame_->FindByName(frame_->m_controls, "b"));
  ASSERT_NE(nullptr, button);
  PumpUntil([&] { return button->IsShownOnScreen(); });
  wxWindowID oldId = button->GetId();
  bool oldDuringBox = false;
  BoxProbe probe([&](wxDialog *box) {
    if (box->GetTitle() != "Error")
      return;
    ui()->RunScript(Show("inside").c_str());
    wxTheApp->ProcessIdle();
    oldDuringBox = wxWindow::FindWindowById(oldId) != nullptr;
  });
  Click(button);
  EXPECT_EQ((Texts{"inside", kTooManyRuns}), Shown());
  EXPECT_TRUE(oldDuringBox) << "the old form went while its event ran";
  Pump(100);
  EXPECT_EQ(nullptr, wxWindow::FindWindowById(oldId));
}

TEST_F(InterpreterTest, RunScriptFileRunsAReadableFile) {
  FILE *f = fopen("script.xml", "wb");
  ASSERT_NE(nullptr, f);
  fputs(Show("from file").c_str(), f);
  fclose(f);
  ui()->RunScriptFile("script.xml");
  ui()->RunScriptFile("no-such-file.xml");
  ui()->RunScriptFile(nullptr);
  EXPECT_EQ(Texts{"from file"}, Shown());
}

TEST_F(InterpreterTest, SetDebugShowsEveryStatement) {
  ui()->SetDebug(1);
  Run("<Data><SQL act=\"select\" sql=\"SELECT 1\"/></Data>");
  ui()->SetDebug(0);
  Run("<Data><SQL act=\"select\" sql=\"SELECT 2\"/></Data>");
  EXPECT_EQ(Texts{"sql:SELECT 1"}, Shown());
}

TEST_F(InterpreterTest, ShowMessageNeedsBothTexts) {
  frame_->ShowMessage("Title", "caf\xC3\xA9");
  frame_->ShowMessage("", "no caption");
  frame_->ShowMessage("caption", "");
  frame_->ShowMessage(nullptr, "x");
  frame_->ShowMessage("x", nullptr);
  ASSERT_EQ(3u, CapturedBoxes().size());
  EXPECT_EQ("Title", CapturedBoxes()[0].caption);
  EXPECT_EQ("caf\xC3\xA9", CapturedBoxes()[0].message);
  EXPECT_EQ("", CapturedBoxes()[1].caption);
  EXPECT_EQ("no caption", CapturedBoxes()[1].message);
  EXPECT_EQ("caption", CapturedBoxes()[2].caption);
  EXPECT_EQ("", CapturedBoxes()[2].message);
}

} // namespace
