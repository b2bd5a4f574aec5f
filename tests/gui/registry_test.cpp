// registry_test.cpp - the control registry and its event bindings on the
// real main frame: real clicks that run scripts, the error box for a
// missing row, grid clicks, a form that replaces itself from its own
// button, lookups by name and setting values by kind.
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "autoui.h"
#include "form_helpers.h"
#include "kestrum_frame.h"
#include "mygrid.h"

namespace {

class RegistryTest : public StartedFrameTest {
protected:
  template <class T = wxWindow> T *Named(const char *name) const {
    return dynamic_cast<T *>(
        static_cast<wxWindow *>(frame_->FindByName(frame_->m_controls, name)));
  }
  // Sends a button's click event the way the toolkit does.
  void SendClick(wxButton *button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->HandleWindowEvent(event);
    Pump(10);
  }
  // Gives the named grid cells, as the "Grid" element would.
  myGrid *GridWithCells(const char *name, int rows, int cols) {
    auto *grid = Named<myGrid>(name);
    if (grid == nullptr)
      return nullptr;
    grid->CreateGrid(rows, cols);
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < cols; c++)
        grid->SetCellValue(r, c, wxString::Format("r%dc%d", r, c));
    frame_->m_panel->Layout();
    Pump();
    return grid;
  }
};

TEST_F(RegistryTest, ButtonClickRunsItsRow) {
  PutRow("Hello", "<Act><SetTitle title=\"clicked\"/></Act>");
  Run("<Panel><Button name=\"b\" title=\"Go\" run=\"Hello\"/></Panel>");
  Pump();
  ASSERT_NE(nullptr, Named("b"));
  EXPECT_EQ("", frame_->GetTitle());
  Click(Named("b"));
  EXPECT_EQ("clicked", frame_->GetTitle());
  EXPECT_TRUE(CapturedBoxes().empty());
}

TEST_F(RegistryTest, MissingRowShowsErrorAndBindingStays) {
  Run("<Panel><Button name=\"b\" title=\"Go\" run=\"abc\"/></Panel>");
  Pump();
  Click(Named("b"));
  ASSERT_EQ(1u, CapturedBoxes().size());
  EXPECT_EQ("Error", CapturedBoxes()[0].caption);
  EXPECT_EQ("Can't run order: abc", CapturedBoxes()[0].message);
  Click(Named("b"));
  EXPECT_EQ(2u, CapturedBoxes().size()) << "the button keeps working";
}

TEST_F(RegistryTest, MissingRowNameIsShownAsUtf8) {
  Run("<Panel><Button name=\"b\" run=\"gr\xC3\xBC\xC3\x9F\"/></Panel>");
  SendClick(Named<wxButton>("b"));
  ASSERT_EQ(1u, CapturedBoxes().size());
  EXPECT_EQ("Can't run order: gr\xC3\xBC\xC3\x9F", CapturedBoxes()[0].message);
}

// Without run, or with an empty one, a click neither runs nor shows
// anything; a static text with run is never bound at all.
TEST_F(RegistryTest, ControlsWithoutScriptDoNothing) {
  PutRow("", "<Act><SetTitle title=\"ran the empty name\"/></Act>");
  Run("<Panel><Button name=\"none\" title=\"N\"/>"
      "<Button name=\"empty\" title=\"E\" run=\"\"/>"
      "<StaticText name=\"s\" title=\"S\" run=\"abc\"/></Panel>");
  Pump();
  Click(Named("none"));
  Click(Named("empty"));
  EXPECT_TRUE(CapturedBoxes().empty());
  EXPECT_EQ("", frame_->GetTitle());
  std::vector<ControlRecord *> records = Controls();
  ASSERT_EQ(3u, records.size());
  EXPECT_NE(nullptr, records[0]->runData);
  EXPECT_EQ(nullptr, records[0]->runData->m_run);
  EXPECT_EQ(records[1]->run, records[1]->runData->m_run) << "borrowed";
  EXPECT_EQ(nullptr, records[2]->runData);
}

// A real click on a grid cell: the grid selects the whole row and records
// it, and the frame makes it the current grid, all before its script runs.
TEST_F(RegistryTest, GridClickSelectsRowThenRunsScript) {
  PutRow("Picked", "<Act><Message title=\"picked\" message=\"row\"/></Act>");
  Run("<Panel><Grid name=\"g\" run=\"Picked\" proportion=\"1\" "
      "flag=\"8432\"/></Panel>");
  myGrid *grid = GridWithCells("g", 5, 3);
  ASSERT_NE(nullptr, grid);
  ASSERT_EQ(nullptr, ui()->m_grid);

  myGrid *currentAtRun = nullptr;
  int rowAtRun = -1;
  wxArrayInt selectedAtRun;
  BoxProbe probe([&](wxDialog *) {
    currentAtRun = ui()->m_grid;
    rowAtRun = grid->m_row;
    selectedAtRun = grid->GetSelectedRows();
  });
  ClickCell(grid, 3, 1);

  ASSERT_EQ(1u, CapturedBoxes().size()) << "the grid's script ran once";
  EXPECT_EQ("picked", CapturedBoxes()[0].caption);
  EXPECT_EQ(grid, currentAtRun);
  EXPECT_EQ(3, rowAtRun);
  ASSERT_EQ(1u, selectedAtRun.size());
  EXPECT_EQ(3, selectedAtRun[0]);
  EXPECT_EQ(0, grid->GetGridCursorRow()) << "the click moves no cursor";

  ClickCell(grid, 1, 2);
  EXPECT_EQ(1, grid->m_row);
  wxArrayInt selected = grid->GetSelectedRows();
  ASSERT_EQ(1u, selected.size()) << "the new row replaces the old";
  EXPECT_EQ(1, selected[0]);
  EXPECT_EQ(2u, CapturedBoxes().size());
}

TEST_F(RegistryTest, GridWithoutRunBecomesCurrentAndRunsNothing) {
  Run("<Panel><Grid name=\"g\" proportion=\"1\" flag=\"8432\"/></Panel>");
  myGrid *grid = GridWithCells("g", 4, 2);
  ASSERT_NE(nullptr, grid);
  ClickCell(grid, 2, 0);
  EXPECT_EQ(grid, ui()->m_grid);
  EXPECT_EQ(2, grid->m_row);
  EXPECT_TRUE(grid->IsInSelection(2, 1)) << "the whole row";
  EXPECT_TRUE(CapturedBoxes().empty());
}

// The button's script builds a new form in place of the one that holds the
// button: the handler must touch nothing of the old form after the run.
TEST_F(RegistryTest, ButtonReplacingItsOwnFormManyTimes) {
  const char *form =
      "<Panel><Button name=\"again\" title=\"Again\" run=\"Rebuild\"/>"
      "<Grid name=\"g\"/><StaticText title=\"t\"/></Panel>";
  PutRow("Rebuild", form);
  Run(form);
  Pump();
  for (int i = 0; i < 5; i++) {
    wxButton *button = Named<wxButton>("again");
    ASSERT_NE(nullptr, button);
    wxWindowID oldId = button->GetId();
    Click(button);
    ASSERT_EQ(3u, Controls().size()) << "click " << i;
    EXPECT_EQ(oldId + 3, Named("again")->GetId()) << "click " << i;
    EXPECT_EQ(nullptr, wxWindow::FindWindowById(oldId, frame_));
  }
  EXPECT_TRUE(CapturedBoxes().empty());
}

// Enter in a text field whose script replaces the form: the field that
// holds the focus and is handling the key goes with its form.
TEST_F(RegistryTest, TextFieldReplacingItsOwnFormOnEnter) {
  const char *form =
      "<Panel><TextCtrl name=\"t\" style=\"1024\" run=\"Rebuild\"/>"
      "<TextCtrl name=\"u\"/></Panel>";
  PutRow("Rebuild", form);
  Run(form);
  Pump();
  wxUIActionSimulator sim;
  for (int i = 0; i < 3; i++) {
    wxWindow *field = Named("t");
    ASSERT_NE(nullptr, field);
    wxWindowID oldId = field->GetId();
    field->SetFocus();
    Pump();
    sim.Char(WXK_RETURN);
    Pump(100);
    ASSERT_NE(nullptr, Named("t")) << "enter " << i;
    EXPECT_EQ(oldId + 2, Named("t")->GetId()) << "enter " << i;
    EXPECT_EQ(nullptr, wxWindow::FindWindowById(oldId, frame_));
  }
  EXPECT_TRUE(CapturedBoxes().empty());
}

// The same for a grid, whose click first passes its own handler.
TEST_F(RegistryTest, GridReplacingItsOwnForm) {
  const char *form = "<Panel><Grid name=\"g\" run=\"Rebuild\" proportion=\"1\""
                     " flag=\"8432\"/></Panel>";
  PutRow("Rebuild", form);
  Run(form);
  for (int i = 0; i < 3; i++) {
    myGrid *grid = GridWithCells("g", 3, 2);
    ASSERT_NE(nullptr, grid);
    wxWindowID oldId = grid->GetId();
    ClickCell(grid, 1, 1);
    ASSERT_NE(nullptr, Named("g"));
    EXPECT_EQ(oldId + 1, Named("g")->GetId());
    EXPECT_EQ(nullptr, ui()->m_grid) << "the new form has no current grid";
  }
}

// Setting a value by kind: labels, texts, states from numbers; kinds
// without a settable value stay as they are. A radio button cannot be
// switched off by itself under GTK, as the README says: its partner
// switches it off first.
TEST_F(RegistryTest, SetControlValueByKind) {
  Run("<Panel><Button name=\"b\" title=\"B\"/><StaticText name=\"s\" "
      "title=\"S\"/><TextCtrl name=\"t\" title=\"T\"/><CheckBox name=\"c\"/>"
      "<RadioButton name=\"r\" style=\"4\"/><RadioButton name=\"r2\"/>"
      "<ComboBox name=\"k\" title=\"K\" "
      "value=\"a "
      "b\"/><Grid name=\"g\"/></Panel>");
  RecordList *list = frame_->m_controls;
  frame_->SetValueByName(list, "b", "new label");
  frame_->SetValueByName(list, "s", "caf\xC3\xA9");
  frame_->SetValueByName(list, "t", "typed");
  frame_->SetValueByName(list, "k", "a");
  frame_->SetValueByName(list, "g", "x");
  frame_->SetValueByName(list, "nobody", "x");
  EXPECT_EQ("new label", Named("b")->GetLabel());
  EXPECT_EQ(wxString::FromUTF8("caf\xC3\xA9"), Named("s")->GetLabel());
  EXPECT_EQ("typed", Named<wxTextCtrl>("t")->GetValue());
  EXPECT_EQ("K", Named<wxComboBox>("k")->GetValue());
  EXPECT_EQ(2u, Named<wxComboBox>("k")->GetCount());

  struct Case {
    const char *text;
    bool on;
  };
  const Case cases[] = {{"1", true},      {"2", true},     {"-1", true},
                        {"7 days", true}, {"0", false},    {"abc", false},
                        {"", false},      {nullptr, false}};
  for (const Case &c : cases) {
    const char *shown = c.text != nullptr ? c.text : "(null)";
    frame_->SetValueByName(list, "c", c.on ? "0" : "1");
    frame_->SetValueByName(list, "c", c.text);
    EXPECT_EQ(c.on, Named<wxCheckBox>("c")->GetValue()) << shown;
    frame_->SetValueByName(list, "r2", "1");
    frame_->SetValueByName(list, "r", c.text);
    EXPECT_EQ(c.on, Named<wxRadioButton>("r")->GetValue()) << shown;
  }
  frame_->SetValueByName(list, "r", "1");
  frame_->SetValueByName(list, "r", "0");
  EXPECT_TRUE(Named<wxRadioButton>("r")->GetValue()) << "one stays on";
  EXPECT_FALSE(Named<wxRadioButton>("r2")->GetValue());
  frame_->SetValueByName(list, "b", nullptr);
  EXPECT_EQ("", Named("b")->GetLabel()) << "null counts as empty";
}

TEST_F(RegistryTest, SetValueByTypeEmptiesOneKindOrAll) {
  Run("<Panel><Button name=\"b\" title=\"B\"/><StaticText name=\"s\" "
      "title=\"S\"/><TextCtrl name=\"t1\" title=\"one\"/><TextCtrl "
      "name=\"t2\" title=\"two\"/><CheckBox name=\"c\"/><ComboBox name=\"k\" "
      "title=\"K\"/></Panel>");
  RecordList *list = frame_->m_controls;
  frame_->SetValueByName(list, "c", "1");
  frame_->SetValueByType(list, CT_TEXTCTRL);
  EXPECT_EQ("", Named<wxTextCtrl>("t1")->GetValue());
  EXPECT_EQ("", Named<wxTextCtrl>("t2")->GetValue());
  EXPECT_EQ("B", Named("b")->GetLabel());
  EXPECT_EQ("S", Named("s")->GetLabel());
  EXPECT_TRUE(Named<wxCheckBox>("c")->GetValue());

  frame_->SetValueByName(list, "t1", "back");
  frame_->SetValueByType(list, 0);
  EXPECT_EQ("", Named<wxTextCtrl>("t1")->GetValue());
  EXPECT_EQ("", Named("b")->GetLabel());
  EXPECT_EQ("", Named("s")->GetLabel());
  EXPECT_FALSE(Named<wxCheckBox>("c")->GetValue());
  EXPECT_EQ("K", Named<wxComboBox>("k")->GetValue()) << "not settable";
}

// Of two records with one name the earlier one wins, for every lookup.
TEST_F(RegistryTest, FirstOfTwoNamesWins) {
  Run("<Panel><TextCtrl name=\"dup\" title=\"first\"/>"
      "<TextCtrl name=\"dup\" title=\"second\"/>"
      "<TextCtrl name=\"Dup\" title=\"third\"/></Panel>");
  RecordList *list = frame_->m_controls;
  std::vector<ControlRecord *> records = Controls();
  ASSERT_EQ(3u, records.size());
  auto *first = static_cast<wxTextCtrl *>(records[0]->object);
  auto *second = static_cast<wxTextCtrl *>(records[1]->object);
  auto *third = static_cast<wxTextCtrl *>(records[2]->object);
  EXPECT_EQ(first, frame_->FindByName(list, "dup"));
  EXPECT_EQ(third, frame_->FindByName(list, "Dup"));
  EXPECT_EQ(nullptr, frame_->FindByName(list, "DUP"));
  EXPECT_EQ(nullptr, frame_->FindByName(list, nullptr));

  frame_->SetValueByName(list, "dup", "set");
  EXPECT_EQ("set", first->GetValue());
  EXPECT_EQ("second", second->GetValue());

  frame_->EnableByName(list, "dup", 0);
  EXPECT_FALSE(first->IsEnabled());
  EXPECT_TRUE(second->IsEnabled());
  EXPECT_TRUE(third->IsEnabled());
  frame_->EnableByName(list, "dup", 5);
  EXPECT_TRUE(first->IsEnabled());
  frame_->EnableByName(list, "nobody", 0);
  frame_->EnableByName(nullptr, "dup", 0);
  frame_->SetValueByName(nullptr, "dup", "x");
  frame_->FreeRecords(nullptr);
  EXPECT_TRUE(first->IsEnabled());
  EXPECT_EQ("set", first->GetValue());
}

// Menu entries are enabled and disabled as menu items.
TEST_F(RegistryTest, EnableByNameOnMenuEntries) {
  auto menu = std::make_unique<wxMenu>();
  wxMenuItem *item = menu->Append(ui()->m_nextId, "Entry");
  RecordList list = {nullptr, nullptr};
  frame_->AppendRecord(&list, "entry", ui()->m_nextId++, CT_MENU, "Script",
                       item);
  frame_->EnableByName(&list, "entry", 0);
  EXPECT_FALSE(item->IsEnabled());
  frame_->EnableByName(&list, "entry", 1);
  EXPECT_TRUE(item->IsEnabled());
  frame_->SetValueByName(&list, "entry", "label");
  EXPECT_EQ("Entry", item->GetItemLabelText()) << "menu entries take no value";
  frame_->FreeRecords(&list);
  EXPECT_EQ(nullptr, list.head);
  EXPECT_EQ(nullptr, list.tail);
}

// A second BindEvents leaves a bound record with its one binding instead of
// adding another: one UnbindEvents then leaves the control without any. A
// click runs the script once.
TEST_F(RegistryTest, BindEventsTwiceKeepsOneBinding) {
  Run("<Panel><Button name=\"b\" run=\"nosuch\"/></Panel>");
  RecordList *list = frame_->m_controls;
  ControlRecord *record = Controls().at(0);
  RunData *firstData = record->runData;
  frame_->BindEvents(list);
  EXPECT_EQ(firstData, record->runData);
  EXPECT_EQ(record->run, record->runData->m_run);
  SendClick(Named<wxButton>("b"));
  EXPECT_EQ(1u, CapturedBoxes().size());

  ClearCapturedBoxes();
  frame_->UnbindEvents(list);
  EXPECT_EQ(nullptr, record->runData);
  SendClick(Named<wxButton>("b"));
  EXPECT_TRUE(CapturedBoxes().empty()) << "a binding was left behind";

  // Unbinding records that hold no binding changes nothing.
  frame_->UnbindEvents(list);
  frame_->BindEvents(list);
  SendClick(Named<wxButton>("b"));
  EXPECT_EQ(1u, CapturedBoxes().size());
}

// A text field runs its script on Enter only when its style takes the key.
TEST_F(RegistryTest, TextFieldRunsOnEnterWithProcessEnter) {
  PutRow("Entered", "<Act><SetTitle title=\"entered\"/></Act>");
  Run("<Panel><TextCtrl name=\"plain\" run=\"Entered\"/>"
      "<TextCtrl name=\"enter\" style=\"1024\" run=\"Entered\"/></Panel>");
  Pump();
  wxUIActionSimulator sim;
  Named("plain")->SetFocus();
  Pump();
  sim.Text("ab");
  sim.Char(WXK_RETURN);
  Pump(100);
  EXPECT_EQ("", frame_->GetTitle());
  Named("enter")->SetFocus();
  Pump();
  sim.Char(WXK_RETURN);
  Pump(100);
  EXPECT_EQ("entered", frame_->GetTitle());
}

// A multi-line field takes Enter for itself. With a script, Enter runs it
// and types no line break: the field keeps what the script left in it (or,
// when the script's row is missing, what the user typed). Without one, the
// key types its line break. Real keys, as a user types them.
TEST_F(RegistryTest, EnterInAMultiLineFieldLeavesWhatItsScriptLeft) {
  PutRow("Empty", "<Act><Clear value=\"TextCtrl\"/></Act>");
  PutRow("Fix", "<Object><Set type=\"1\" set=\"memo\" value=\"fixed\"/>"
                "</Object>");
  PutRow("Read", "<Object><Update type=\"1\"/></Object>");
  struct Case {
    const char *run; // the field's script; null for none
    const char *field;
    const char *read; // the "*memo" that the script read; null for none
    const char *box;
  } cases[] = {
      {"Empty", "", nullptr, nullptr},
      {"Fix", "fixed", nullptr, nullptr},
      {"Read", "ab", "ab", nullptr},
      {"nosuch", "ab", nullptr, "Error|Can't run order: nosuch"},
      {nullptr, "ab\ncd", nullptr, nullptr},
  };
  wxUIActionSimulator sim;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.run != nullptr ? c.run : "no script");
    ClearCapturedBoxes();
    kvlist_clear(frame_->m_starVars);
    std::string run = c.run != nullptr ? std::string(" run=\"") + c.run + "\""
                                       : std::string();
    Run("<Panel><TextCtrl name=\"memo\" style=\"32\"" + run + "/></Panel>");
    auto *memo = Named<wxTextCtrl>("memo");
    ASSERT_NE(nullptr, memo);
    memo->SetFocus();
    PumpUntil([&] { return memo->HasFocus(); }, 2000);
    sim.Text("ab");
    sim.Char(WXK_RETURN);
    Pump(100);
    if (c.run == nullptr)
      sim.Text("cd");
    Pump(100);
    EXPECT_EQ(wxString::FromUTF8(c.field), memo->GetValue());
    const char *read = ui()->GetVar("*memo");
    EXPECT_STREQ(c.read, read);
    std::vector<std::string> boxes;
    if (c.box != nullptr)
      boxes.push_back(c.box);
    EXPECT_EQ(boxes, BoxTexts());
  }
}

TEST_F(RegistryTest, AppendValueKeepsEveryEntry) {
  Run("<Panel><TextCtrl name=\"n\"/></Panel>");
  kvlist *vars = nullptr;
  kvlist_new(&vars);
  ControlRecord *record = Controls().at(0);
  AppendValue(vars, record, wxString::FromUTF8("\xC3\xA9t\xC3\xA9"));
  AppendValue(vars, record, "second");
  ASSERT_NE(nullptr, vars->head);
  EXPECT_STREQ("n", vars->head->name);
  EXPECT_STREQ("\xC3\xA9t\xC3\xA9", vars->head->value);
  ASSERT_NE(nullptr, vars->head->next);
  EXPECT_STREQ("second", vars->head->next->value);
  kvlist_clear(vars);
  free(vars);
}

TEST_F(RegistryTest, DumpRecordsShowsOneBoxPerRecord) {
  Run("<Panel><Button name=\"go\"/><StaticText/></Panel>");
  frame_->DumpRecords(frame_->m_controls);
  std::string hash = std::to_string(elf_hash("go"));
  EXPECT_EQ((std::vector<std::string>{"|hash=" + hash + " name=go type=2",
                                      "|hash=0 name= type=3"}),
            BoxTexts());
  ClearCapturedBoxes();
  RecordList empty = {nullptr, nullptr};
  frame_->DumpRecords(&empty);
  EXPECT_TRUE(CapturedBoxes().empty());
}

// The grid on its own: a new one is empty; selecting a row checks the
// grid's size first.
TEST_F(RegistryTest, GridSelectRowAt) {
  Run("<Panel><Grid name=\"g\"/></Panel>");
  auto *grid = Named<myGrid>("g");
  ASSERT_NE(nullptr, grid);
  grid->SelectRowAt(2);
  EXPECT_EQ(2, grid->m_row) << "no cells: only the row is kept";
  GridWithCells("g", 4, 3);
  grid->SelectRowAt(1);
  EXPECT_EQ(1, grid->m_row);
  wxArrayInt selected = grid->GetSelectedRows();
  ASSERT_EQ(1u, selected.size());
  EXPECT_EQ(1, selected[0]);
  grid->SelectRowAt(9);
  EXPECT_EQ(9, grid->m_row);
  EXPECT_TRUE(grid->GetSelectedRows().empty());
  grid->SelectRowAt(-1);
  EXPECT_EQ(-1, grid->m_row);

  // Name lists the grid owns go with it.
  grid->m_colCount = 3;
  grid->m_setNames = static_cast<char **>(calloc(3, sizeof(char *)));
  for (int i = 0; i < 3; i++)
    grid->m_setNames[i] = strdup("%name");
  grid->m_setCount = 3;
  grid->m_toNames = static_cast<char **>(calloc(2, sizeof(char *)));
  grid->m_toNames[0] = strdup("*a");
  grid->m_toCount = 1;
  Run("<Panel/>");
  EXPECT_EQ(nullptr, Named("g"));
}

} // namespace
