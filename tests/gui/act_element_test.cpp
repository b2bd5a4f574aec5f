// act_element_test.cpp - the "Act" element on the real main frame: the size
// carried from child to child, title, "Return", "Clear" of text fields,
// "Load" of other rows, also of itself in a loop.
#include <string>
#include <vector>

#include <tinyxml.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/textctrl.h>

#include "autoui.h"
#include "form_helpers.h"
#include "kestrum_frame.h"

namespace {

class ActTest : public StartedFrameTest {
protected:
  // Runs the first element of a parsed text through ExecAct directly.
  int ExecAct(const std::string &xml) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    TiXmlElement *element = doc.RootElement();
    if (element == nullptr) {
      ADD_FAILURE() << "does not parse: " << xml;
      return -1;
    }
    return ui()->ExecAct(element);
  }
  std::string Title() const { return frame_->GetTitle().utf8_string(); }
  wxSize Size() const {
    Pump();
    return frame_->GetSize();
  }
};

// The width and height start at 400 in each "Act" and are read from every
// child, whatever its name, for the "SetSize" children that follow.
TEST_F(ActTest, SizeCarriesAcrossChildrenOfOneAct) {
  struct Case {
    const char *before; // attributes on the child before "SetSize"
    wxSize size;
  };
  const Case cases[] = {
      {"", wxSize(400, 400)},
      {"width=\"640\"", wxSize(640, 400)},
      {"height=\"300\"", wxSize(400, 300)},
      {"width=\"wide\"", wxSize(400, 400)},
      {"width=\"300px\"", wxSize(300, 400)},
      {"width=\" 500\" height=\"+450\"", wxSize(500, 450)},
  };
  for (const char *child : {"Message", "Clear", "Unknown"}) {
    for (const Case &c : cases) {
      Run(std::string("<Act><") + child + " " + c.before +
          "/><SetSize/></Act>");
      EXPECT_EQ(c.size, Size()) << "<" << child << " " << c.before << ">";
    }
  }
  // The next "Act" starts again from 400 by 400.
  Run("<Act><SetSize width=\"640\"/></Act><Act><SetSize/></Act>");
  EXPECT_EQ(wxSize(400, 400), Size());
  Run("<Act><SetSize width=\"520\" height=\"330\"/><SetTitle/><SetSize/>"
      "</Act>");
  EXPECT_EQ(wxSize(520, 330), Size()) << "kept by the second SetSize";
  EXPECT_TRUE(CapturedBoxes().empty());
}

TEST_F(ActTest, SetSizeCentresTheFrame) {
  Run("<Act><SetSize width=\"600\" height=\"320\"/></Act>");
  wxRect screen = wxDisplay(frame_).GetClientArea();
  wxRect frame = frame_->GetRect();
  EXPECT_EQ(wxSize(600, 320), frame.GetSize());
  EXPECT_NEAR(screen.x + (screen.width - 600) / 2, frame.x, 1);
  EXPECT_NEAR(screen.y + (screen.height - 320) / 2, frame.y, 1);
}

TEST_F(ActTest, SetTitle) {
  Run("<Act><SetTitle title=\"Orders \xE2\x80\x94 caf\xC3\xA9\"/></Act>");
  EXPECT_EQ("Orders \xE2\x80\x94 caf\xC3\xA9", Title());
  Run("<Act><SetTitle/></Act>");
  EXPECT_EQ("Orders \xE2\x80\x94 caf\xC3\xA9", Title()) << "no title: kept";
  Run("<Act><SetTitle title=\"\"/></Act>");
  EXPECT_EQ("", Title());
}

// "Message" shows a box for every child that has both texts, empty ones
// included, in order.
TEST_F(ActTest, MessageNeedsBothTexts) {
  Run("<Act><Message title=\"\" message=\"only text\"/>"
      "<Message message=\"no title\"/><Message title=\"no text\"/>"
      "<Message title=\"Note\" message=\"caf\xC3\xA9\"/><message title=\"x\" "
      "message=\"lower case\"/></Act>");
  EXPECT_EQ((std::vector<std::string>{"|only text", "Note|caf\xC3\xA9"}),
            BoxTexts());
}

// Only the exact text "1" stops: the rest of the "Act" and the elements
// after it in the same list do not run.
TEST_F(ActTest, ReturnStopsOnlyForExactlyOne) {
  struct Case {
    const char *attribute;
    bool stops;
  };
  const Case cases[] = {
      {"value=\"1\"", true},     {"value=\"01\"", false},
      {"value=\" 1\"", false},   {"value=\"1 \"", false},
      {"value=\"true\"", false}, {"", false},
      {"value=\"\"", false},     {"title=\"1\"", false},
  };
  for (const Case &c : cases) {
    std::string act = std::string("<Act><SetTitle title=\"before\"/><Return ") +
                      c.attribute + "/><SetTitle title=\"after\"/></Act>";
    Run(act + "<Act><SetTitle title=\"next\"/></Act>");
    EXPECT_EQ(c.stops ? "before" : "next", Title()) << c.attribute;
    EXPECT_EQ(c.stops ? 1 : 0, ExecAct(act)) << c.attribute;
  }
  EXPECT_EQ(0, ExecAct("<Act/>"));
  EXPECT_EQ(0, ExecAct("<Act><return value=\"1\"/></Act>"))
      << "names are case-sensitive";
}

// "Clear" empties the text fields of the form for "TextCtrl" exactly, and
// touches no other control.
TEST_F(ActTest, ClearEmptiesTextFieldsOnly) {
  const char *form =
      "<Panel><TextCtrl name=\"t1\" title=\"one\"/><TextCtrl name=\"t2\" "
      "title=\"two\"/><StaticText name=\"s\" title=\"S\"/><Button name=\"b\" "
      "title=\"B\"/><CheckBox name=\"c\"/><ComboBox name=\"k\" title=\"K\" "
      "value=\"x y\"/></Panel>";
  Run(form);
  Named<wxCheckBox>("c")->SetValue(true);
  for (const char *other : {"textctrl", "TextCtrl ", "TEXTCTRL", "", "Text"}) {
    Run(std::string("<Act><Clear value=\"") + other + "\"/></Act>");
    EXPECT_EQ("one", Named<wxTextCtrl>("t1")->GetValue())
        << "\"" << other << "\"";
  }
  Run("<Act><Clear/></Act>");
  EXPECT_EQ("two", Named<wxTextCtrl>("t2")->GetValue());

  Run("<Act><Clear value=\"TextCtrl\"/></Act>");
  EXPECT_EQ("", Named<wxTextCtrl>("t1")->GetValue());
  EXPECT_EQ("", Named<wxTextCtrl>("t2")->GetValue());
  EXPECT_EQ("S", Named("s")->GetLabel());
  EXPECT_EQ("B", Named("b")->GetLabel());
  EXPECT_TRUE(Named<wxCheckBox>("c")->GetValue());
  EXPECT_EQ("K", Named<wxComboBox>("k")->GetValue());
}

TEST_F(ActTest, LoadOfMissingRowIsSilent) {
  Run("<Act><Load value=\"nosuch\"/><Load/><SetTitle title=\"went on\"/>"
      "</Act>");
  EXPECT_EQ("went on", Title());
  EXPECT_TRUE(CapturedBoxes().empty());
}

// A loaded script runs at once on the same interpreter; a stop inside it
// ends that script only, and the loading "Act" goes on.
TEST_F(ActTest, StopInsideLoadedScriptEndsOnlyThatScript) {
  PutRow("Loaded", "<Act><SetTitle title=\"loaded\"/><Return value=\"1\"/>"
                   "<SetTitle title=\"not reached\"/></Act>"
                   "<Act><SetTitle title=\"not reached either\"/></Act>");
  EXPECT_EQ(0, ExecAct("<Act><Load value=\"Loaded\"/>"
                       "<SetSize width=\"420\" height=\"410\"/></Act>"));
  EXPECT_EQ("loaded", Title());
  EXPECT_EQ(wxSize(420, 410), Size());

  Run("<Act><Load value=\"Loaded\"/></Act><Act><SetTitle title=\"after\"/>"
      "</Act>");
  EXPECT_EQ("after", Title()) << "the loading script went on";
}

// The language's loop: a row that adds a row, compares the count and loads
// itself again. Each round nests a block and a loaded script; a hundred
// rounds run to the end, and each round then finishes its own elements.
TEST_F(ActTest, ALoopThatLoadsItselfRunsAllItsRounds) {
  RawDb(db_).Exec("CREATE TABLE rounds (n INT AUTO_INCREMENT PRIMARY KEY) "
                  "ENGINE=MEMORY");
  RawDb(db_).Exec("CREATE TABLE ended (n INT) ENGINE=MEMORY");
  PutRow("Loop",
         "<Data><SQL act=\"add\" sql=\"INSERT INTO rounds VALUES ()\"/>"
         "<Check A=\"#insertid\" comp=\"&lt;\" B=\"100\" do=\"again\"/>"
         "<again><Act><Load value=\"Loop\"/></Act></again>"
         "<SQL act=\"query\" sql=\"INSERT INTO ended VALUES (1)\"/></Data>");
  Run("<Act><Load value=\"Loop\"/><SetTitle title=\"after the loop\"/></Act>");
  RawDb db(db_);
  EXPECT_EQ("100", *db.Query("SELECT COUNT(*) FROM rounds")[0][0]);
  EXPECT_EQ("100", *db.Query("SELECT COUNT(*) FROM ended")[0][0]);
  EXPECT_EQ("after the loop", Title());
  EXPECT_TRUE(CapturedBoxes().empty());
}

} // namespace
