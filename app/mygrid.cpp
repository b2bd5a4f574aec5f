// mygrid.cpp - the grid control: a read-only grid that selects whole rows on
// a click, remembers the current row, and owns the name lists of "Grid".
#include "mygrid.h"

#include "texts.h"

// The frame binds the same click at run time; this entry runs first.
// clang-format off
wxBEGIN_EVENT_TABLE(myGrid, wxGrid)
  EVT_GRID_CELL_LEFT_CLICK(myGrid::OnCellClick)
wxEND_EVENT_TABLE();
// clang-format on

// A grid without cells: "Grid"/"Set" creates them later.
myGrid::myGrid(wxWindow *parent, wxWindowID id, const wxPoint &pos,
               const wxSize &size, long style, const wxString &name)
    : wxGrid(parent, id, pos, size, style, name) {
  EnableDragCell(true);
  m_row = 0;
  EnableEditing(false);
  EnableGridLines(true);
  SetRowLabelSize(0);
  SetColLabelSize(25);
  SetCellHighlightPenWidth(0);
  SetCellHighlightROPenWidth(0);
  m_colCount = 0;
  m_setCount = 0;
  m_toCount = 0;
  m_setNames = nullptr;
  m_toNames = nullptr;
}

// Frees both name lists with their texts; the toolkit frees the rest.
myGrid::~myGrid() {
  FreeTable(&m_setNames, m_setCount, 1);
  FreeTable(&m_toNames, m_toCount, 1);
}

// Selects the clicked row as the only selection and remembers it, then lets
// the click travel on to the frame, which runs the grid's script.
void myGrid::OnCellClick(wxGridEvent &event) {
  m_row = event.GetRow();
  ClearSelection();
  // Selecting the row marks it across every column; no separate highlight.
  if (m_row >= 0 && m_row < GetNumberRows())
    SelectRow(m_row, false);
  ForceRefresh();
  event.Skip();
}

void myGrid::SelectRowAt(int32_t row) {
  ClearSelection();
  m_row = row;
  // A grid without cells, or a row out of range, has nothing to select.
  if (row >= 0 && row < GetNumberRows())
    SelectRow(row, false);
}
