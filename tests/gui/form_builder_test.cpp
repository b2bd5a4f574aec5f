// form_builder_test.cpp - the "Panel" element on the real main frame: the
// sizer tree and controls it builds, the attributes each element reads, the
// ids and records of the controls, and replacing one form by the next.
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "autoui.h"
#include "form_helpers.h"
#include "kestrum_frame.h"
#include "mygrid.h"

namespace {

class FormBuilderTest : public StartedFrameTest {
protected:
  wxBoxSizer *PanelSizer() const {
    return dynamic_cast<wxBoxSizer *>(frame_->m_panel->GetSizer());
  }
};

// The frame started on a database whose "Login" row builds a form.
class LoginFormTest : public FrameTest {};

TEST_F(LoginFormTest, LoginPanelIsShownAtStart) {
  PutRow("Login", "<Panel><Button name=\"ok\" title=\"OK\"/></Panel>");
  StartFrame();
  ASSERT_NE(nullptr, frame_->m_panel);
  auto *button = dynamic_cast<wxButton *>(
      static_cast<wxWindow *>(frame_->FindByName(frame_->m_controls, "ok")));
  ASSERT_NE(nullptr, button);
  EXPECT_EQ("OK", button->GetLabel());
  EXPECT_EQ(frame_->m_panel, button->GetParent());
  EXPECT_EQ(1000, button->GetId()) << "the first id handed out";
  EXPECT_TRUE(button->IsShownOnScreen());
  EXPECT_TRUE(CapturedBoxes().empty());
}

// The whole tree of one form: the panel's sizer, a nested sizer with its
// "set", a sizer inside that, and the controls in each.
TEST_F(FormBuilderTest, BuildsTheSizerTreeAndControls) {
  Run("<Panel><set orient=\"4\"/>"
      "  <StaticText name=\"a\" title=\"Alpha\"/>"
      "  <Sizer><set orient=\"8\" height=\"300\" proportion=\"1\" border=\"3\""
      "              flag=\"8432\"/>"
      "    <Button name=\"b\" title=\"Bee\" border=\"2\" flag=\"240\""
      "            proportion=\"2\" width=\"120\"/>"
      "    <Sizer><TextCtrl name=\"c\" title=\"start\" value=\"ignored\"/>"
      "    </Sizer>"
      "    <CheckBox name=\"d\" title=\"Dee\"/>"
      "  </Sizer>"
      "  <RadioButton name=\"e\" title=\"Eee\"/>"
      "  <Grid name=\"g\" title=\"unused\"/>"
      "  <ComboBox name=\"f\"/>"
      "</Panel>");
  wxPanel *panel = frame_->m_panel;
  ASSERT_NE(nullptr, panel);
  EXPECT_EQ("panel", panel->GetName());
  EXPECT_EQ(frame_, panel->GetParent());
  wxSizerItem *panelItem = frame_->m_sizer->GetItem(panel);
  ASSERT_NE(nullptr, panelItem);
  EXPECT_EQ(1, panelItem->GetProportion());
  EXPECT_EQ(wxEXPAND | wxALL, panelItem->GetFlag());
  EXPECT_EQ(1, panelItem->GetBorder());

  wxBoxSizer *top = PanelSizer();
  ASSERT_NE(nullptr, top);
  EXPECT_EQ(wxHORIZONTAL, top->GetOrientation());
  ASSERT_EQ(5u, top->GetItemCount());
  EXPECT_EQ(Named("a"), top->GetItem(size_t(0))->GetWindow());
  EXPECT_EQ(Named("e"), top->GetItem(2)->GetWindow());
  EXPECT_EQ(Named("g"), top->GetItem(3)->GetWindow());
  EXPECT_EQ(Named("f"), top->GetItem(4)->GetWindow());

  wxSizerItem *outerItem = top->GetItem(1);
  auto *outer = dynamic_cast<wxBoxSizer *>(outerItem->GetSizer());
  ASSERT_NE(nullptr, outer);
  EXPECT_EQ(wxVERTICAL, outer->GetOrientation());
  EXPECT_EQ(1, outerItem->GetProportion());
  EXPECT_EQ(3, outerItem->GetBorder());
  EXPECT_EQ(8432, outerItem->GetFlag());
  EXPECT_EQ(300, outer->GetMinSize().y) << "height from its set";
  ASSERT_EQ(3u, outer->GetItemCount());

  wxSizerItem *buttonItem = outer->GetItem(size_t(0));
  EXPECT_EQ(Named("b"), buttonItem->GetWindow());
  EXPECT_EQ(2, buttonItem->GetProportion());
  EXPECT_EQ(2, buttonItem->GetBorder());
  EXPECT_EQ(240, buttonItem->GetFlag());
  EXPECT_EQ(wxSize(120, -1), Named("b")->GetMinSize());

  // A "Sizer" without "set": horizontal, proportion 0, flag 0, border 5.
  wxSizerItem *innerItem = outer->GetItem(1);
  auto *inner = dynamic_cast<wxBoxSizer *>(innerItem->GetSizer());
  ASSERT_NE(nullptr, inner);
  EXPECT_EQ(wxHORIZONTAL, inner->GetOrientation());
  EXPECT_EQ(0, innerItem->GetProportion());
  EXPECT_EQ(0, innerItem->GetFlag());
  EXPECT_EQ(5, innerItem->GetBorder());
  ASSERT_EQ(1u, inner->GetItemCount());
  EXPECT_EQ(Named("c"), inner->GetItem(size_t(0))->GetWindow());

  // Nothing carries over from the button to its sibling.
  wxSizerItem *checkItem = outer->GetItem(2);
  EXPECT_EQ(Named("d"), checkItem->GetWindow());
  EXPECT_EQ(0, checkItem->GetProportion());
  EXPECT_EQ(5, checkItem->GetBorder());
  EXPECT_EQ(0, checkItem->GetFlag());
  EXPECT_EQ(wxDefaultSize, Named("d")->GetMinSize());

  // Kinds, texts, window names; every control's parent is the panel.
  struct Expected {
    const char *name;
    int type;
    const char *windowName;
    const char *text;
  };
  const Expected expected[] = {
      {"a", CT_STATICTEXT, "staticText", "Alpha"},
      {"b", CT_BUTTON, "button", "Bee"},
      {"c", CT_TEXTCTRL, "text", "start"},
      {"d", CT_CHECKBOX, "check", "Dee"},
      {"e", CT_RADIOBUTTON, "radioButton", "Eee"},
      {"g", CT_GRID, "panel", nullptr},
      {"f", CT_COMBOBOX, "comboBox", ""},
  };
  std::vector<ControlRecord *> records = Controls();
  ASSERT_EQ(7u, records.size());
  for (size_t i = 0; i < records.size(); i++) {
    const Expected &want = expected[i];
    ControlRecord *record = records[i];
    SCOPED_TRACE(want.name);
    EXPECT_STREQ(want.name, record->name);
    EXPECT_EQ(want.type, record->type);
    EXPECT_EQ(records[0]->id + int(i), record->id) << "ids in document order";
    auto *window = static_cast<wxWindow *>(record->object);
    EXPECT_EQ(record->id, window->GetId());
    EXPECT_EQ(want.windowName, window->GetName());
    EXPECT_EQ(panel, window->GetParent());
    if (want.type == CT_TEXTCTRL) {
      EXPECT_EQ(want.text, static_cast<wxTextCtrl *>(window)->GetValue());
    } else if (want.type == CT_COMBOBOX) {
      EXPECT_EQ(want.text, static_cast<wxComboBox *>(window)->GetValue());
    } else if (want.text != nullptr) {
      EXPECT_EQ(want.text, window->GetLabel());
    }
  }
  EXPECT_NE(nullptr, dynamic_cast<wxStaticText *>(Named("a")));
  EXPECT_NE(nullptr, dynamic_cast<wxCheckBox *>(Named("d")));
  EXPECT_NE(nullptr, dynamic_cast<wxRadioButton *>(Named("e")));
  EXPECT_EQ(0u, static_cast<wxComboBox *>(Named("f"))->GetCount())
      << "no value, no items";

  auto *grid = dynamic_cast<myGrid *>(Named("g"));
  ASSERT_NE(nullptr, grid);
  EXPECT_EQ(0, grid->GetNumberRows());
  EXPECT_EQ(0, grid->GetNumberCols());
  EXPECT_EQ(0, grid->m_row);
  EXPECT_EQ(nullptr, grid->m_setNames);
  EXPECT_EQ(nullptr, grid->m_toNames);
  EXPECT_FALSE(grid->IsEditable());
}

// Without "set", or with an orientation that is no box orientation, a
// "Panel" is vertical and a "Sizer" horizontal.
TEST_F(FormBuilderTest, OrientationDefaults) {
  Run("<Panel><Button/><Sizer><set orient=\"0\"/></Sizer>"
      "<Sizer><set orient=\"8\"/></Sizer></Panel>");
  ASSERT_NE(nullptr, PanelSizer());
  EXPECT_EQ(wxVERTICAL, PanelSizer()->GetOrientation());
  ASSERT_EQ(3u, PanelSizer()->GetItemCount());
  auto *zero = dynamic_cast<wxBoxSizer *>(PanelSizer()->GetItem(1)->GetSizer());
  auto *eight =
      dynamic_cast<wxBoxSizer *>(PanelSizer()->GetItem(2)->GetSizer());
  ASSERT_NE(nullptr, zero);
  ASSERT_NE(nullptr, eight);
  EXPECT_EQ(wxHORIZONTAL, zero->GetOrientation());
  EXPECT_EQ(wxVERTICAL, eight->GetOrientation());
  Run("<Panel><set orient=\"12\"/></Panel>");
  EXPECT_EQ(wxVERTICAL, PanelSizer()->GetOrientation());
}

TEST_F(FormBuilderTest, ComboBoxTakesItsItemsFromValue) {
  Run("<Panel><ComboBox name=\"k\" title=\"x\" value=\"a b c\"/></Panel>");
  auto *combo = dynamic_cast<wxComboBox *>(Named("k"));
  ASSERT_NE(nullptr, combo);
  EXPECT_EQ("x", combo->GetValue()) << "the edit text need not be an item";
  ASSERT_EQ(3u, combo->GetCount());
  EXPECT_EQ("a", combo->GetString(0));
  EXPECT_EQ("b", combo->GetString(1));
  EXPECT_EQ("c", combo->GetString(2));
}

// Integer attributes are read as "%d" reads them; anything else keeps the
// default. One sizer item per row, read back from the panel's sizer.
TEST_F(FormBuilderTest, IntegerAttributesReadAsDecimal) {
  struct Case {
    const char *attribute;
    const char *text;
    int proportion, border, flag;
  };
  const Case cases[] = {
      {"border", "2", 0, 2, 0},     {"border", "2px", 0, 2, 0},
      {"border", " 7", 0, 7, 0},    {"border", "wide", 0, 5, 0},
      {"flag", "0x400", 0, 5, 0},   {"flag", "8432", 0, 5, 8432},
      {"proportion", "3", 3, 5, 0}, {"proportion", "", 0, 5, 0},
  };
  std::string script = "<Panel>";
  for (const Case &c : cases)
    script += std::string("<Button ") + c.attribute + "=\"" + c.text + "\"/>";
  Run(script + "</Panel>");
  ASSERT_NE(nullptr, PanelSizer());
  ASSERT_EQ(std::size(cases), PanelSizer()->GetItemCount());
  for (size_t i = 0; i < std::size(cases); i++) {
    const Case &c = cases[i];
    wxSizerItem *item = PanelSizer()->GetItem(i);
    EXPECT_EQ(c.proportion, item->GetProportion())
        << c.attribute << "=\"" << c.text << "\"";
    EXPECT_EQ(c.border, item->GetBorder())
        << c.attribute << "=\"" << c.text << "\"";
    EXPECT_EQ(c.flag, item->GetFlag())
        << c.attribute << "=\"" << c.text << "\"";
  }
}

// Flags that the toolkit ignores in a sizer of this direction, or that no
// sizer knows, build the form as they did before without an assertion.
TEST_F(FormBuilderTest, FlagsTheSizerIgnoresBuildQuietly) {
  Run("<Panel>"
      "<Button name=\"v\" flag=\"2288\"/>"  // centre vertically, all sides
      "<Button name=\"x\" flag=\"10496\"/>" // expand, centred
      "<Button name=\"u\" flag=\"65776\"/>" // an unknown bit, all sides
      "<Sizer><set flag=\"1024\"/><Button name=\"h\" flag=\"512\"/></Sizer>"
      "</Panel>");
  ASSERT_EQ(4u, PanelSizer()->GetItemCount());
  EXPECT_EQ(2288, PanelSizer()->GetItem(Named("v"))->GetFlag());
  EXPECT_EQ(10496, PanelSizer()->GetItem(Named("x"))->GetFlag());
  EXPECT_EQ(240, PanelSizer()->GetItem(Named("u"))->GetFlag());
  EXPECT_EQ(1024, PanelSizer()->GetItem(3)->GetFlag());
  EXPECT_NE(nullptr, Named("h"));
}

// The style goes to the control unchanged, except that a multi-line text
// field shows its text: the toolkit has no hidden multi-line field.
TEST_F(FormBuilderTest, TextFieldStyles) {
  Run("<Panel><TextCtrl name=\"p\" style=\"2048\"/>"
      "<TextCtrl name=\"m\" style=\"32\"/>"
      "<TextCtrl name=\"pm\" style=\"2080\" title=\"shown\"/></Panel>");
  ASSERT_EQ(3u, Controls().size());
  EXPECT_TRUE(Named("p")->HasFlag(wxTE_PASSWORD));
  EXPECT_FALSE(Named<wxTextCtrl>("p")->IsMultiLine());
  EXPECT_TRUE(Named<wxTextCtrl>("m")->IsMultiLine());
  auto *both = Named<wxTextCtrl>("pm");
  ASSERT_NE(nullptr, both);
  EXPECT_TRUE(both->IsMultiLine());
  EXPECT_FALSE(both->HasFlag(wxTE_PASSWORD));
  EXPECT_EQ("shown", both->GetValue());
}

TEST_F(FormBuilderTest, MinimumSizesOnlyWhenAskedFor) {
  Run("<Panel>"
      "<Button name=\"w\" width=\"120\"/>"
      "<Button name=\"h\" height=\"40\"/>"
      "<Button name=\"z\" width=\"0\" height=\"0\"/>"
      "</Panel>");
  EXPECT_EQ(wxSize(120, -1), Named("w")->GetMinSize());
  EXPECT_EQ(wxSize(-1, 40), Named("h")->GetMinSize());
  EXPECT_EQ(wxDefaultSize, Named("z")->GetMinSize());
}

// Names are case-sensitive: misspelt controls and sizers are skipped with
// their content, consume no id and leave their neighbours in place.
TEST_F(FormBuilderTest, ElementNamesAreCaseSensitive) {
  Run("<Panel>"
      "<Button name=\"one\"/>"
      "<button name=\"lower\"/>"
      "<sizer><Button name=\"inLowerSizer\"/></sizer>"
      "<SIZER><Button name=\"inUpperSizer\"/></SIZER>"
      "<Textctrl name=\"mixed\"/>"
      "<Panel><Button name=\"nested\"/></Panel>"
      "<set><Button name=\"inSet\"/></set>"
      "<Button name=\"two\"><Button name=\"child\"/></Button>"
      "</Panel>");
  std::vector<ControlRecord *> records = Controls();
  ASSERT_EQ(2u, records.size());
  EXPECT_STREQ("one", records[0]->name);
  EXPECT_STREQ("two", records[1]->name);
  EXPECT_EQ(records[0]->id + 1, records[1]->id);
  EXPECT_EQ(2u, PanelSizer()->GetItemCount());
}

TEST_F(FormBuilderTest, ControlsWithoutNameOrRunAreRegistered) {
  Run("<Panel><StaticText/><Button title=\"b\"/><Grid/></Panel>");
  std::vector<ControlRecord *> records = Controls();
  ASSERT_EQ(3u, records.size());
  for (ControlRecord *record : records) {
    EXPECT_EQ(nullptr, record->name);
    EXPECT_EQ(0u, record->hash);
    EXPECT_EQ(nullptr, record->run);
    EXPECT_NE(nullptr, record->object);
  }
  EXPECT_EQ(nullptr, records[0]->runData) << "static texts are not bound";
  EXPECT_NE(nullptr, records[1]->runData);
  EXPECT_NE(nullptr, records[2]->runData);
  // A null and an empty name both find the first name-less record.
  EXPECT_EQ(records[0]->object, frame_->FindByName(frame_->m_controls, ""));
  EXPECT_EQ(records[0]->object,
            frame_->FindByName(frame_->m_controls, nullptr));
}

// Each form replaces the last; ids go on from one counter across forms.
TEST_F(FormBuilderTest, NextFormReplacesTheLastAndIdsGoOn) {
  const int first = ui()->m_nextId;
  EXPECT_EQ(1000, first) << "nothing was built before";
  const char *form = "<Panel><Grid name=\"x\"/><ComboBox name=\"y\"/></Panel>";
  Run(form);
  std::vector<ControlRecord *> before = Controls();
  ASSERT_EQ(2u, before.size());
  EXPECT_EQ(first, before[0]->id);
  EXPECT_EQ(first + 1, before[1]->id);
  wxWindowID oldIds[] = {before[0]->id, before[1]->id};

  // As a "Get" would have left them: pointing into the old form.
  ui()->m_grid = static_cast<myGrid *>(before[0]->object);
  ui()->m_combo = static_cast<wxComboBox *>(before[1]->object);
  Run(form);
  std::vector<ControlRecord *> after = Controls();
  ASSERT_EQ(2u, after.size());
  EXPECT_EQ(first + 2, after[0]->id);
  EXPECT_EQ(first + 3, after[1]->id);
  EXPECT_EQ(nullptr, ui()->m_grid);
  EXPECT_EQ(nullptr, ui()->m_combo);
  // No control of the old form runs this script: it is gone at once.
  for (wxWindowID id : oldIds)
    EXPECT_EQ(nullptr, wxWindow::FindWindowById(id, frame_))
        << "control " << id << " of the old form still exists";
  EXPECT_EQ(1u, frame_->m_sizer->GetItemCount()) << "only the new panel";
  EXPECT_EQ(frame_->m_panel, frame_->m_sizer->GetItem(size_t(0))->GetWindow());

  // An empty "Panel" leaves an empty form and no records.
  Run("<Panel/>");
  EXPECT_TRUE(Controls().empty());
  ASSERT_NE(nullptr, frame_->m_panel);
  EXPECT_EQ(0u, PanelSizer()->GetItemCount());
  EXPECT_EQ(first + 4, ui()->m_nextId);
  EXPECT_TRUE(CapturedBoxes().empty());
}

// Forms replaced one after another within one script leave the frame at
// once, before any idle time: only the last one is its child.
TEST_F(FormBuilderTest, FormsReplacedWithinOneScriptGoAtOnce) {
  const int first = ui()->m_nextId;
  std::string script;
  for (int i = 0; i < 300; i++)
    script += "<Panel><Button name=\"b\"/><Grid/><ComboBox value=\"a b\"/>"
              "</Panel>";
  Run(script);
  EXPECT_EQ(1, FormPanels(frame_));
  ASSERT_EQ(first + 900, ui()->m_nextId);
  for (int id = first; id < first + 897; id++)
    ASSERT_EQ(nullptr, wxWindow::FindWindowById(id, frame_))
        << "control " << id << " of a replaced form still exists";
  EXPECT_EQ(first + 897, Named("b")->GetId());
  EXPECT_EQ(1u, frame_->m_sizer->GetItemCount());
}

} // namespace

// Ids only grow, but pass over the toolkit's stock ids, which would give an
// untitled button a stock label such as "Open".
TEST_F(FormBuilderTest, IdsPassOverTheStockRange) {
  ui()->m_nextId = wxID_LOWEST - 1;
  Run("<Panel><Button name=\"a\"/><Button name=\"b\"/><Button name=\"c\"/>"
      "</Panel><MenuBar><MainMenu><set title=\"M\"/><Menu title=\"m\" "
      "run=\"x\"/></MainMenu></MenuBar>");
  std::vector<ControlRecord *> records = Controls();
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ(wxID_LOWEST - 1, records[0]->id);
  EXPECT_EQ(wxID_HIGHEST + 1, records[1]->id);
  EXPECT_EQ(wxID_HIGHEST + 2, records[2]->id);
  EXPECT_EQ("", Named("c")->GetLabel());
  ASSERT_NE(nullptr, frame_->m_menus->head);
  EXPECT_EQ(wxID_HIGHEST + 3, frame_->m_menus->head->id);
}
