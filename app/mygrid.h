// mygrid.h - the grid control: a read-only wxGrid that selects whole rows,
// remembers the row clicked last, and keeps the name lists of "Grid".
#ifndef KESTRUM_MYGRID_H
#define KESTRUM_MYGRID_H

#include <stdint.h>

#include <wx/grid.h>

class myGrid : public wxGrid {
public:
  myGrid(wxWindow *parent, wxWindowID id, const wxPoint &pos,
         const wxSize &size, long style, const wxString &name);
  ~myGrid() override;

  void OnCellClick(wxGridEvent &event);
  // Makes row the current row and the only selected one; no refresh.
  void SelectRowAt(int32_t row);

  int32_t m_row;      // current row
  int32_t m_colCount; // columns given by the last "Set"
  int32_t m_setCount; // texts in m_setNames
  int32_t m_toCount;  // texts in m_toNames
  char **m_setNames;  // owned, or null
  char **m_toNames;   // owned, or null

private:
  wxDECLARE_EVENT_TABLE();
};

#endif
