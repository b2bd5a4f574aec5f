// act_element_test.cpp - the "Act" element on the real main frame: the size
// carried from child to child, title, "Return", "Clear" of text fields,
// "Load" of other rows and its nesting bound.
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
  EXPECT_EQ(0, ui()->m_loadDepth);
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

// A row that loads itself stops loading at the nesting bound, silently;
// every copy already running finishes its remaining elements.
TEST_F(ActTest, SelfLoadStopsAtTheNestingBound) {
  // Each copy builds a form of one control before loading and of two
  // after: the ids it uses count the copies and what they finished.
  PutRow("Self", "<Panel><Button/></Panel>"
                 "<Act><Load value=\"Self\"/></Act>"
                 "<Panel><Button/><Button name=\"last\"/></Panel>");
  const int first = ui()->m_nextId;
  Run("<Act><Load value=\"Self\"/></Act>");
  EXPECT_EQ(first + 3 * kMaxLoadDepth, ui()->m_nextId);
  EXPECT_EQ(0, ui()->m_loadDepth);
  EXPECT_TRUE(CapturedBoxes().empty());
  EXPECT_NE(nullptr, frame_->FindByName(frame_->m_controls, "last"));

  // Two rows loading each other are bounded the same way.
  PutRow("Ping", "<Panel><Button/></Panel><Act><Load value=\"Pong\"/></Act>");
  PutRow("Pong", "<Panel><Button/></Panel><Act><Load value=\"Ping\"/></Act>");
  const int before = ui()->m_nextId;
  Run("<Act><Load value=\"Ping\"/></Act>");
  EXPECT_EQ(before + kMaxLoadDepth, ui()->m_nextId);
  EXPECT_EQ(0, ui()->m_loadDepth);
}

} // namespace
