// object_element_test.cpp - the "Object" element (set, enable, snapshot and
// removal of the form or the menu bar) and the "Combo" element, on the real
// main frame under Xvfb.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "autoui.h"
#include "element_checks.h"

namespace {

// A form with one control of every readable kind and two that are never
// read, each named; and a menu bar with one entry named m1.
const char kForm[] = R"(
<Panel>
  <StaticText name="st" title="Hello"/>
  <TextCtrl name="tx" title="typed"/>
  <CheckBox name="ck" title="tick"/>
  <ComboBox name="cb" title="x" value="North South East"/>
  <Button name="bt" title="Press"/>
  <RadioButton name="rb" title="radio"/>
  <Grid name="gr"/>
</Panel>
<MenuBar>
  <MainMenu><set title="File"/><Menu title="One" name="m1" run="nothing"/></MainMenu>
</MenuBar>)";

// Each test starts with the frame running and kForm built, so every test sees the seven named
// controls and the menu entry m1 in the registries.
class ObjectTest : public FrameTest {
protected:
  // StartFrame must come before Run, which needs a started frame; the panel check ends the test
  // early when kForm built no form.
  void SetUp() override {
    FrameTest::SetUp();
    StartFrame();
    ASSERT_NE(nullptr, ui());
    Run(kForm);
    ASSERT_NE(nullptr, frame_->m_panel) << "the form was not built";
  }
  // Adds a non-fatal failure naming the control when the lookup finds none, and still returns the
  // possibly null result.
  template <class T> T *Control(const char *name) {
    T *control = ControlNamed<T>(frame_, name);
    EXPECT_NE(nullptr, control) << name;
    return control;
  }
  // Searches the menu registry, not the form's controls, and treats the record's object as a menu
  // item; null when no record has that name.
  wxMenuItem *MenuEntry(const char *name) {
    ControlRecord *record = RecordNamed(frame_->m_menus, name);
    return record != nullptr ? static_cast<wxMenuItem *>(record->object)
                             : nullptr;
  }
  // Reads a $ variable from the frame's dollar list; the tests compare "<unset>" for one that was
  // never set.
  std::string Dollar(const char *name) {
    return VarText(frame_->m_dollarVars, name);
  }
};

TEST_F(ObjectTest, TypeCarriesOverToLaterChildrenOnly) {
  // The "Enable" has no type of its own: within the element it works on
  // the form, in an element of its own on the menu registry.
  Run(R"(<Object><Set type="1" set="st" value="new"/>
                 <Enable set="bt" value="0"/></Object>)");
  EXPECT_EQ("new", Control<wxStaticText>("st")->GetLabel().utf8_string());
  EXPECT_FALSE(Control<wxButton>("bt")->IsEnabled());

  // Three separate elements: only the first carries type 1, so the second and third, with no type
  // or type 2, miss the button and leave it enabled.
  Run(R"(<Object><Enable type="1" set="bt" value="1"/></Object>
         <Object><Enable set="bt" value="0"/></Object>
         <Object><Enable type="2" set="bt" value="0"/></Object>)");
  EXPECT_TRUE(Control<wxButton>("bt")->IsEnabled())
      << "type 0 and 2 reach the menu registry, not the button";
}

TEST_F(ObjectTest, SetFillsTheTemplateAndSetsByKind) {
  Run(R"(<Data><Set to="$q" from="it's" type="1"/>
               <Set to="$n" from="2" type="1"/></Data>)");
  // Cases run in order on one form and share its state, so the last case expects the "v=it's" that
  // an earlier case left in tx. Worked example: instead="$q lit" gives #1 = it's and #2 = lit,
  // while #3 has no parameter and becomes empty, so "[#1|#2|#3]" becomes "[it's|lit|]". In the ck
  // case, #1 = 2 is nonzero and reads back as "1".
  struct Case {
    const char *child;
    const char *name;
    std::string expected;
  } cases[] = {
      // Type 1 inserts parameters as they are: the quote stays bare.
      {R"(<Set type="1" set="st" instead="$q lit" value="[#1|#2|#3]"/>)", "st",
       "[it's|lit|]"},
      {R"(<Set type="1" set="tx" instead="$q" value="v=#1"/>)", "tx", "v=it's"},
      {R"(<Set type="1" set="bt" value="Go"/>)", "bt", "Go"},
      {R"(<Set type="1" set="ck" instead="$n" value="#1"/>)", "ck", "1"},
      {R"(<Set type="1" set="rb" value="7"/>)", "rb", "1"},
      // A null text counts as empty: a label empties, a box is cleared.
      {R"(<Set type="1" set="st"/>)", "st", ""},
      {R"(<Set type="1" set="ck" value="abc"/>)", "ck", "0"},
      // Combo boxes are never set.
      {R"(<Set type="1" set="cb" value="zzz"/>)", "cb", "x"},
      // Without type 1 the menu registry is searched, which has no "tx".
      {R"(<Set set="tx" value="menu"/>)", "tx", "v=it's"},
  };
  for (const Case &c : cases) {
    Run(std::string("<Object>") + c.child + "</Object>");
    wxWindow *window = ControlNamed<wxWindow>(frame_, c.name);
    ASSERT_NE(nullptr, window) << c.name;
    std::string found;
    // Reads each control by its kind: text and combo boxes give their value, check and radio
    // buttons give "1" or "0", and every other kind gives its label.
    if (auto *text = dynamic_cast<wxTextCtrl *>(window))
      found = text->GetValue().utf8_string();
    else if (auto *combo = dynamic_cast<wxComboBox *>(window))
      found = combo->GetValue().utf8_string();
    else if (auto *check = dynamic_cast<wxCheckBox *>(window))
      found = check->GetValue() ? "1" : "0";
    else if (auto *radio = dynamic_cast<wxRadioButton *>(window))
      found = radio->GetValue() ? "1" : "0";
    else
      found = window->GetLabel().utf8_string();
    EXPECT_EQ(c.expected, found) << c.child;
  }
}

// Enable without a type, or with type 0, works on the menu registry. Any nonzero value enables, 5
// and -1 included; a missing value disables.
TEST_F(ObjectTest, EnableWorksOnBothRegistries) {
  wxMenuItem *entry = MenuEntry("m1");
  ASSERT_NE(nullptr, entry);
  Run(R"(<Object><Enable type="0" set="m1" value="0"/></Object>)");
  EXPECT_FALSE(entry->IsEnabled());
  Run(R"(<Object><Enable set="m1" value="5"/></Object>)");
  EXPECT_TRUE(entry->IsEnabled());
  // Without value the entry is disabled.
  Run(R"(<Object><Enable type="1" set="tx"/></Object>)");
  EXPECT_FALSE(Control<wxTextCtrl>("tx")->IsEnabled());
  // The second Enable inherits type 1 from the first child, so it searches the form, finds no
  // "nosuch" and changes nothing.
  Run(R"(<Object><Enable type="1" set="tx" value="-1"/>
                 <Enable set="nosuch" value="0"/></Object>)");
  EXPECT_TRUE(Control<wxTextCtrl>("tx")->IsEnabled());
  EXPECT_TRUE(entry->IsEnabled()) << "the form's name m1 is not the menu's";
}

// Update with type 1 first empties the star list, which is why "*old" is gone and two Updates give
// one set of entries. It then appends one entry per readable control in form order; button, radio
// button and grid are skipped. Selection 1 of "North South East" reads as "South".
TEST_F(ObjectTest, UpdateReadsExactlyTheReadableControlsInOrder) {
  Control<wxTextCtrl>("tx")->SetValue(wxString::FromUTF8("żółw"));
  Control<wxCheckBox>("ck")->SetValue(true);
  Control<wxComboBox>("cb")->SetSelection(1);
  Control<wxRadioButton>("rb")->SetValue(true);
  Run(R"(<Data><Set to="*old" from="gone" type="1"/></Data>
         <Object><Update type="1"/></Object>
         <Object><Update type="1"/></Object>)");
  using Entries = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(
      (Entries{{"st", "Hello"}, {"tx", "żółw"}, {"ck", "1"}, {"cb", "South"}}),
      ListEntries(frame_->m_starVars));

  // A later Update rereads the current state, here the unticked box as "0".
  Control<wxCheckBox>("ck")->SetValue(false);
  Run(R"(<Object><Update type="1"/></Object>)");
  EXPECT_EQ("0", VarText(frame_->m_starVars, "ck"));

  // On the menu registry there is nothing to read: the list only empties.
  Run(R"(<Object><Update/></Object>)");
  // Update without a type works on the menu registry, which has nothing to read, so the list only
  // empties.
  EXPECT_TRUE(ListEntries(frame_->m_starVars).empty());
}

// Update appends an entry for every control, including a duplicate name and an unnamed control,
// which shows as "<null>"; looking up "a" returns the first entry.
TEST_F(ObjectTest, UpdateKeepsBothControlsOfOneName) {
  Run(R"(<Panel><TextCtrl name="a" title="first"/><StaticText title="anon"/>
          <StaticText name="a" title="second"/></Panel>
         <Object><Update type="1"/></Object>)");
  using Entries = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ((Entries{{"a", "first"}, {"<null>", "anon"}, {"a", "second"}}),
            ListEntries(frame_->m_starVars));
  EXPECT_EQ("first", VarText(frame_->m_starVars, "a"));
}

TEST_F(ObjectTest, ClearOfTheFormLeavesNoCurrentGridOrComboBox) {
  Run(R"(<Grid><Get value="gr"/><Set row="2" col="2"/></Grid>
         <Combo><Get value="cb"/></Combo>)");
  ASSERT_NE(nullptr, ui()->m_grid);
  ASSERT_NE(nullptr, ui()->m_combo);
  // The menu count is taken before the Clear so the assertion below can show the Clear of the form
  // leaves it unchanged.
  int menus = RecordCount(frame_->m_menus);

  // Clear with type 1 removes the form, both current pointers, the control records and the sizer
  // items, while the menu bar and its records stay.
  Run(R"(<Object><Clear type="1"/></Object>)");
  EXPECT_EQ(nullptr, frame_->m_panel);
  EXPECT_EQ(nullptr, ui()->m_grid);
  EXPECT_EQ(nullptr, ui()->m_combo);
  EXPECT_EQ(0, RecordCount(frame_->m_controls));
  EXPECT_EQ(0u, frame_->GetSizer()->GetItemCount());
  EXPECT_EQ(menus, RecordCount(frame_->m_menus)) << "the menus stay";
  EXPECT_EQ(frame_->m_menuBar, frame_->GetMenuBar());

  // Nothing is left to reach: these find no grid and no combo box.
  Run(R"(<Grid><Set row="1" col="1"/><Change act="insert"/></Grid>
         <Object><Clear type="1"/><Set type="1" set="st" value="x"/></Object>)");
  // These Grid children find no current grid, and the second Clear of an already removed form has
  // no effect.
  EXPECT_EQ(nullptr, ui()->m_grid);
}

// The button's script clears the very form that holds the button; the rest of the script must
// still run, setting $after.
TEST_F(ObjectTest, ButtonThatClearsItsOwnForm) {
  PutRow("wipe", R"(<Object><Clear type="1"/></Object>
                    <Data><Set to="$after" from="ran" type="1"/></Data>)");
  Run(R"(<Panel><Button name="b" title="Wipe" run="wipe"/></Panel>)");
  wxButton *button = Control<wxButton>("b");
  ASSERT_NE(nullptr, button);
  // Pump handles pending events before the real click reaches the button.
  Pump();
  ClickWindow(button);
  EXPECT_EQ("ran", Dollar("after"));
  EXPECT_EQ(nullptr, frame_->m_panel);
  EXPECT_EQ(0, RecordCount(frame_->m_controls));
}

// Enter in a text field and a click on a grid cell whose scripts remove the
// form: the toolkit is still inside the control's own handler meanwhile.
TEST_F(ObjectTest, FieldAndGridThatClearTheirOwnForm) {
  PutRow("wipe", R"(<Object><Clear type="1"/></Object>
                    <Data><Set to="$after" from="ran" type="1"/></Data>)");
  // Style 1024 is the one that makes a text field run its script on Enter; the Grid element gives
  // the second form's grid 3 rows and 2 columns of cells.
  const char *const forms[] = {
      R"(<Panel><TextCtrl name="c" style="1024" run="wipe"/></Panel>)",
      R"(<Panel><Grid name="c" run="wipe" width="300" height="200"/></Panel>
         <Grid><Get value="c"/><Set row="3" col="2"/></Grid>)",
  };
  for (const char *form : forms) {
    // Emptied for each form so that the "ran" from the previous form cannot satisfy the check on
    // the next one.
    kvlist_clear(frame_->m_dollarVars);
    Run(form);
    Pump();
    // The lookup as myGrid finds nothing for the text field, which picks the Enter path below.
    if (auto *grid = ControlNamed<myGrid>(frame_, "c")) {
      ClickCell(grid, 1, 1);
    } else {
      wxWindow *field = Control<wxTextCtrl>("c");
      ASSERT_NE(nullptr, field);
      field->SetFocus();
      Pump();
      wxUIActionSimulator().Char(WXK_RETURN);
      Pump(150);
    }
    EXPECT_EQ("ran", Dollar("after")) << form;
    EXPECT_EQ(nullptr, frame_->m_panel) << form;
  }
}

// Clear with no type removes the menu bar and its records but not the form; a later bar registers
// fresh entries.
TEST_F(ObjectTest, ClearOfTheMenuBarThenANewBar) {
  PutRow("mark", R"(<Data><Set to="$hit" from="yes" type="1"/></Data>)");
  // The id is read while the entry still exists, because the Clear below removes its record.
  int oldId = MenuEntry("m1")->GetId();
  Run(R"(<Object><Clear/></Object>)");
  EXPECT_EQ(nullptr, frame_->GetMenuBar());
  EXPECT_EQ(nullptr, frame_->m_menuBar);
  EXPECT_EQ(0, RecordCount(frame_->m_menus));
  EXPECT_NE(nullptr, frame_->m_panel) << "the form stays";

  Run(R"(<MenuBar><MainMenu><set title="New"/>
           <Menu title="Two" name="m2" run="mark"/></MainMenu></MenuBar>)");
  ASSERT_NE(nullptr, frame_->m_menuBar);
  EXPECT_EQ(frame_->m_menuBar, frame_->GetMenuBar());
  EXPECT_EQ(1, RecordCount(frame_->m_menus));

  // The old id goes straight to the frame, which shows that no binding survived for the removed
  // entry.
  wxCommandEvent old(wxEVT_MENU, oldId);
  frame_->ProcessWindowEvent(old);
  EXPECT_EQ("<unset>", Dollar("hit")) << "the old entry is unbound";
  wxCommandEvent chosen(wxEVT_MENU, MenuEntry("m2")->GetId());
  frame_->ProcessWindowEvent(chosen);
  EXPECT_EQ("yes", Dollar("hit"));
}

TEST_F(ObjectTest, ClearWithoutFormOrBarDestroysNothingMore) {
  // Each kind is cleared twice, so the second Clear of each finds nothing and must leave
  // everything as it is.
  Run(R"(<Object><Clear type="1"/><Clear/><Clear type="0"/><Clear/></Object>)");
  EXPECT_EQ(nullptr, frame_->m_panel);
  EXPECT_EQ(nullptr, frame_->GetMenuBar());
  EXPECT_EQ(0, RecordCount(frame_->m_controls));
  EXPECT_EQ(0, RecordCount(frame_->m_menus));
}

// Combo: the selected item's position picks a code.
TEST_F(ObjectTest, ChooseMapsTheSelectedItemToItsCode) {
  wxComboBox *combo = Control<wxComboBox>("cb");
  // The selected position picks the code at that position in the space-separated codes; position 2
  // with only two codes, or no selection (-1), leaves $dir unset.
  struct Case {
    int selection;
    const char *codes;
    std::string expected;
  } cases[] = {
      {1, "n s e", "s"},     {0, "n s e", "n"},        {2, "n s e", "e"},
      {2, "n s", "<unset>"}, {-1, "n s e", "<unset>"},
  };
  for (const Case &c : cases) {
    // Emptied per case so an earlier case's $dir cannot stand in for a missing one.
    kvlist_clear(frame_->m_dollarVars);
    combo->SetSelection(c.selection);
    Run(std::string(R"(<Combo><Get value="cb"/><Choose set="$dir" value=")") +
        c.codes + R"("/></Combo>)");
    EXPECT_EQ(c.expected, Dollar("dir"))
        << "selection " << c.selection << " codes " << c.codes;
  }
}

TEST_F(ObjectTest, ChooseNeedsAGetOfTheSameElement) {
  Control<wxComboBox>("cb")->SetSelection(0);
  // Choose only works after a Get of a combo box in the same element; $a comes before the Get, $c
  // has no Get in its element, $d's Get names a text field and $e has no codes.
  Run(R"(<Combo><Choose set="$a" value="n s e"/><Get value="cb"/>
                <Choose set="$b" value="n s e"/></Combo>
         <Combo><Choose set="$c" value="n s e"/></Combo>
         <Combo><Get value="tx"/><Choose set="$d" value="n s e"/></Combo>
         <Combo><Get value="cb"/><Choose set="lit" value="n s e"/>
                <Choose set="$e"/></Combo>)");
  EXPECT_EQ("<unset>", Dollar("a")) << "before the Get";
  EXPECT_EQ("n", Dollar("b"));
  EXPECT_EQ("<unset>", Dollar("c")) << "an earlier element's Get";
  EXPECT_EQ("<unset>", Dollar("d")) << "a text field is no combo box";
  EXPECT_EQ("<unset>", Dollar("e")) << "no codes";
  // The combo box from the last element's Get stays the current one after the element ends.
  EXPECT_EQ(Control<wxComboBox>("cb"), ui()->m_combo)
      << "kept until the next Combo element";
}

} // namespace
