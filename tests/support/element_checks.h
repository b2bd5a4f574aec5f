// element_checks.h - what the tests of the Object, Combo, Grid and MenuBar
// elements read back from a running frame: variables, registry records,
// grid cells, real clicks on grid cells and buttons, and menu choices.
#ifndef KESTRUM_ELEMENT_CHECKS_H
#define KESTRUM_ELEMENT_CHECKS_H

#include <string>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/uiaction.h>

#include "gui_harness.h"
#include "kestrum_frame.h"
#include "kvlist.h"
#include "mygrid.h"

// A variable's value as the list holds it; "<unset>" when the list has no
// entry or the entry holds null, so that checks can tell it from "".
inline std::string VarText(const kvlist *list, const char *name) {
  const char *value = kvlist_get(list, name);
  return value != nullptr ? value : "<unset>";
}

// Every entry of a list, in order; a null name or value reads as "<null>".
inline std::vector<std::pair<std::string, std::string>>
ListEntries(const kvlist *list) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (kvlist_entry *e = list->head; e; e = e->next)
    entries.emplace_back(e->name ? e->name : "<null>",
                         e->value ? e->value : "<null>");
  return entries;
}

// The first record of a name, or null.
inline ControlRecord *RecordNamed(RecordList *list, const std::string &name) {
  for (ControlRecord *r = list->head; r; r = r->next)
    if (r->name != nullptr && name == r->name)
      return r;
  return nullptr;
}

inline int RecordCount(RecordList *list) {
  int count = 0;
  for (ControlRecord *r = list->head; r; r = r->next)
    count++;
  return count;
}

// The control of the first record of a name, cast to the class the test
// expects; null when there is none.
template <class T> T *ControlNamed(KestrumFrame *frame, const char *name) {
  ControlRecord *record = RecordNamed(frame->m_controls, name);
  return record != nullptr ? dynamic_cast<T *>(record->object) : nullptr;
}

// One row of a grid's cells, joined by "|".
inline std::string GridRowText(wxGrid *grid, int row) {
  std::string text;
  for (int col = 0; col < grid->GetNumberCols(); col++) {
    if (col > 0)
      text += "|";
    text += grid->GetCellValue(row, col).utf8_string();
  }
  return text;
}

// Every row of a grid, one text per row as GridRowText makes it.
inline std::vector<std::string> GridRows(wxGrid *grid) {
  std::vector<std::string> rows;
  for (int row = 0; row < grid->GetNumberRows(); row++)
    rows.push_back(GridRowText(grid, row));
  return rows;
}

// The rows that the grid shows as selected.
inline std::vector<int> SelectedRows(wxGrid *grid) {
  std::vector<int> rows;
  for (int row = 0; row < grid->GetNumberRows(); row++)
    if (grid->IsInSelection(row, 0))
      rows.push_back(row);
  return rows;
}

// Moves the real pointer onto a cell and clicks it with the left button.
inline void ClickCell(wxGrid *grid, int row, int col) {
  grid->MakeCellVisible(row, col);
  Pump(50);
  wxRect rect = grid->CellToRect(row, col);
  int x = 0, y = 0;
  grid->CalcScrolledPosition(rect.x + rect.width / 2, rect.y + rect.height / 2,
                             &x, &y);
  wxPoint screen = grid->GetGridWindow()->ClientToScreen(wxPoint(x, y));
  wxUIActionSimulator sim;
  sim.MouseMove(screen);
  Pump(50);
  sim.MouseClick();
  Pump(150);
}

// Clicks the middle of a window with the left button.
inline void ClickWindow(wxWindow *window) {
  wxUIActionSimulator sim;
  sim.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
  Pump(50);
  sim.MouseClick();
  Pump(150);
}

// Clicks the button registered under a name.
inline void ClickButton(KestrumFrame *frame, const char *name) {
  wxButton *button = ControlNamed<wxButton>(frame, name);
  ASSERT_NE(nullptr, button) << name;
  ClickWindow(button);
}

// Chooses the menu entry registered under a name, as its menu does.
inline void ChooseMenu(KestrumFrame *frame, const char *name) {
  ControlRecord *record = RecordNamed(frame->m_menus, name);
  ASSERT_NE(nullptr, record) << name;
  wxCommandEvent event(wxEVT_MENU, record->id);
  frame->ProcessWindowEvent(event);
  Pump();
}

#endif
