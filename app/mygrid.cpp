// mygrid.cpp - the grid control: row selection on click, current row, and
// the name lists it owns.
// Placeholder until this element family is written; it does nothing yet.
#include "mygrid.h"

wxBEGIN_EVENT_TABLE(myGrid, wxGrid) wxEND_EVENT_TABLE()

    myGrid::myGrid(wxWindow *parent, wxWindowID id, const wxPoint &pos,
                   const wxSize &size, long style, const wxString &name)
    : wxGrid(parent, id, pos, size, style, name), m_row(0), m_colCount(0),
      m_setCount(0), m_toCount(0), m_setNames(nullptr), m_toNames(nullptr) {}
myGrid::~myGrid() {}
void myGrid::OnCellClick(wxGridEvent &event) { event.Skip(); }
void myGrid::SelectRowAt(int32_t row) { m_row = row; }
