// grid_element.cpp - the "Grid" element and the operations on the current
// grid: fill, label, clear, edit rows, copy a row back.
// The toolkit asserts on a grid without cells and on rows or columns it
// lacks, so every call below is made only where it would be accepted.
#include "autoui.h"
#include "name_table.h"

#include <stdlib.h>
#include <string.h>

#include <tinyxml.h>

#include "kestrum_frame.h"
#include "mygrid.h"
#include "registry.h"
#include "strlist.h"
#include "texts.h"

namespace {

// The state of one "Grid" element, carried from child to child.
struct GridState {
  int col;
  int row;
  int autoFlag;
  int code; // operation of the last "Change" that named one; -1 for none
};

// The texts of one child, borrowed from the script; null when absent.
struct GridChild {
  const char *value;
  const char *instead;
  const char *act;
  const char *to;
};

typedef void (*GridHandler)(AutoUI *ui, GridState &state,
                            const GridChild &child);

enum GridCode {
  kUpdate = 0,
  kBack,
  kDelete,
  kAdd,
  kList,
  kInsert,
  kSetNames,
  kToNames
};

} // namespace

static bool HasCells(myGrid *grid) { return grid->GetTable() != nullptr; }

static bool RowInGrid(myGrid *grid, int row) {
  return HasCells(grid) && row >= 0 && row < grid->GetNumberRows();
}

static bool ColInGrid(myGrid *grid, int col) {
  return HasCells(grid) && col >= 0 && col < grid->GetNumberCols();
}

// The text of a cell; empty for a cell the grid does not have.
static wxString CellText(myGrid *grid, int row, int col) {
  if (!RowInGrid(grid, row) || !ColInGrid(grid, col))
    return wxString();
  return grid->GetTable()->GetValue(row, col);
}

static void DeleteAllRows(myGrid *grid) {
  int rows = grid->GetNumberRows();
  if (HasCells(grid) && rows > 0)
    grid->DeleteRows(0, rows, true);
}

// Copies data rows 0..rows-1, columns 0..cols-1 of the last select into the
// same cells; the caller keeps both within the grid and the result.
static void FillRows(AutoUI *ui, myGrid *grid, int rows, int cols) {
  for (int i = 0; i < rows; i++) {
    char **row = ui->m_cells + (size_t)(i + 1) * ui->m_cols;
    for (int j = 0; j < cols; j++)
      grid->SetCellValue(i, j, WxText(row[j]));
  }
}

// Gives a grid with cells exactly rows rows, deleting or appending only the
// difference: the rows that stay keep their cells.
static void ResizeRows(myGrid *grid, int rows) {
  int now = grid->GetNumberRows();
  if (now > rows)
    grid->DeleteRows(rows, now - rows, true);
  else if (now < rows)
    grid->AppendRows(rows - now, true);
}

// "Get": a control of another kind, or none, leaves no current grid.
static void GridGet(AutoUI *ui, GridState &, const GridChild &child) {
  ui->m_grid = static_cast<myGrid *>(
      FindControlOfType(ui->m_frame->m_controls, child.value, CT_GRID));
}

// The toolkit keeps a text per cell and a list per row: a new table beyond
// this would take gigabytes, and a "Set" asking for one does nothing.
static const int64_t kMaxGridCells = 10000000;

// "Set": only the first one gives the grid its cells; a later one empties
// them and keeps the rows and columns, allocating nothing.
static void GridSet(AutoUI *ui, GridState &state, const GridChild &) {
  myGrid *grid = ui->m_grid;
  int rows = state.row > 0 ? state.row : 0;
  int cols = state.col > 0 ? state.col : 0;
  if (HasCells(grid)) {
    grid->ClearGrid();
  } else {
    if (static_cast<int64_t>(rows) * wxMax(cols, 1) > kMaxGridCells)
      return;
    grid->CreateGrid(rows, cols, wxGrid::wxGridSelectCells);
  }
  grid->SetSelectionMode(wxGrid::wxGridSelectRows);
  grid->m_colCount = cols;
}

// "Label": the words of value label the columns from the first on.
static void GridLabel(AutoUI *ui, GridState &, const GridChild &child) {
  myGrid *grid = ui->m_grid;
  strlist *list = nullptr;
  int32_t count = 0;
  char **words = strlist_split(&list, child.value, ' ', '\r', &count);
  for (int32_t i = 0; i < count && ColInGrid(grid, i); i++)
    grid->SetColLabelValue(i, WxText(words[i]));
  free(words);
  strlist_free(&list);
}

static void GridClear(AutoUI *ui, GridState &, const GridChild &) {
  ui->m_grid->ClearGrid();
}

static void GridAllClear(AutoUI *ui, GridState &, const GridChild &) {
  DeleteAllRows(ui->m_grid);
}

// "AllList": as many rows as the last select had, then the list. Only the
// row count's difference is deleted or appended, and only the cells that
// the list leaves as they were are emptied: appended rows are empty
// already, and every other cell of the kept rows is overwritten.
static void GridAllList(AutoUI *ui, GridState &, const GridChild &) {
  myGrid *grid = ui->m_grid;
  grid->ClearSelection();
  if (!HasCells(grid))
    return;
  int rows = ui->m_cells != nullptr ? wxMax(ui->m_rows, 0) : 0;
  int kept = wxMin(grid->GetNumberRows(), rows);
  int listed = wxMin(grid->GetNumberCols(), wxMax(ui->m_cols, 0));
  grid->BeginBatch();
  ResizeRows(grid, rows);
  for (int i = 0; i < kept; i++)
    for (int j = listed; j < grid->GetNumberCols(); j++)
      grid->SetCellValue(i, j, wxEmptyString);
  FillRows(ui, grid, rows, listed);
  grid->EndBatch();
}

static void GridIsSelect(AutoUI *ui, GridState &, const GridChild &child) {
  ui->SetVar(child.to, ui->m_grid->IsSelection() ? "1" : "0", 1);
}

// "Value": the filled template, escaped, into column to (0 without one) of
// the current row.
static void GridValue(AutoUI *ui, GridState &, const GridChild &child) {
  myGrid *grid = ui->m_grid;
  int col = child.to != nullptr ? atoi(child.to) : 0;
  if (!grid->IsSelection() || !RowInGrid(grid, grid->m_row) ||
      !ColInGrid(grid, col))
    return;
  int count = 0;
  const char **params = ui->ResolveList(child.instead, &count);
  char *text = ui->FillTemplate(count, params, child.value, 0);
  grid->SetCellValue(grid->m_row, col, WxText(text));
  free(params);
  free(text);
}

static const struct {
  const char *name;
  GridCode code;
} kChangeActs[] = {
    {"update", kUpdate}, {"back", kBack},  {"delete", kDelete},
    {"add", kAdd},       {"list", kList},  {"insert", kInsert},
    {"set", kSetNames},  {"to", kToNames},
};

// "Change": an act that names no operation repeats the previous one.
static void GridChange(AutoUI *ui, GridState &state, const GridChild &child) {
  const auto *act = FindNamed(kChangeActs, child.act);
  if (act != nullptr)
    state.code = act->code;
  ui->GridOp(state.code, child.value, state.autoFlag);
}

static const struct {
  const char *name;
  bool needsGrid;
  GridHandler handler;
} kGridChildren[] = {
    {"Get", false, GridGet},          {"Set", true, GridSet},
    {"Label", true, GridLabel},       {"Clear", true, GridClear},
    {"AllClear", true, GridAllClear}, {"AllList", true, GridAllList},
    {"IsSelect", true, GridIsSelect}, {"Value", true, GridValue},
    {"Change", false, GridChange},
};

static void RunGridChild(AutoUI *ui, const char *name, GridState &state,
                         const GridChild &child) {
  const auto *row = FindNamed(kGridChildren, name);
  if (row != nullptr && (!row->needsGrid || ui->m_grid != nullptr))
    row->handler(ui, state, child);
}

void AutoUI::ExecGrid(TiXmlElement *element) {
  GridState state = {0, 0, 1, -1};
  for (TiXmlElement *node = element->FirstChildElement(); node;
       node = node->NextSiblingElement()) {
    GridChild child = {node->Attribute("value"), node->Attribute("instead"),
                       node->Attribute("act"), node->Attribute("to")};
    node->QueryIntAttribute("col", &state.col);
    node->QueryIntAttribute("row", &state.row);
    node->QueryIntAttribute("auto", &state.autoFlag);
    RunGridChild(this, node->Value(), state, child);
  }
  if (m_grid != nullptr)
    m_grid->ForceRefresh();
}

// Update: the values of the "set" list into the current row.
static void GridUpdate(AutoUI *ui) {
  myGrid *grid = ui->m_grid;
  if (!grid->IsSelection() || grid->m_setNames == nullptr ||
      !RowInGrid(grid, grid->m_row))
    return;
  for (int32_t j = 0; j < grid->m_setCount && ColInGrid(grid, j); j++)
    grid->SetCellValue(grid->m_row, j, WxText(ui->GetVar(grid->m_setNames[j])));
}

// Delete: auto keeps the row count by appending an empty last row.
static void GridDelete(myGrid *grid, int autoFlag) {
  if (!grid->IsSelection() || !RowInGrid(grid, grid->m_row))
    return;
  grid->DeleteRows(grid->m_row, 1, true);
  if (autoFlag != 0)
    grid->AppendRows(1, true);
  grid->SelectRowAt(grid->m_row);
}

// Add: an empty first row; auto drops the last row to keep the count.
static void GridAdd(myGrid *grid, int autoFlag) {
  int rows = grid->GetNumberRows();
  if (autoFlag != 0 && RowInGrid(grid, rows - 1))
    grid->DeleteRows(rows - 1, 1, true);
  if (HasCells(grid))
    grid->InsertRows(0, 1, true);
  grid->SelectRowAt(0);
}

static void GridInsert(myGrid *grid) {
  if (HasCells(grid))
    grid->InsertRows(grid->GetNumberRows(), 1, true);
  grid->SelectRowAt(grid->GetNumberRows() - 1);
}

// List: the data rows of the last select, clipped to the grid both ways.
static void GridList(AutoUI *ui) {
  myGrid *grid = ui->m_grid;
  grid->ClearGrid();
  grid->ClearSelection();
  if (ui->m_cells == nullptr || !HasCells(grid))
    return;
  int rows = wxMin(grid->GetNumberRows(), ui->m_rows);
  int cols = wxMin(grid->GetNumberCols(), ui->m_cols);
  grid->BeginBatch();
  FillRows(ui, grid, rows, cols);
  grid->EndBatch();
}

// Replaces a name list by copies of the first m_colCount words of text; a
// null text keeps the old list. The new list is never null, so an empty
// "to" list still takes the place of the "set" list for back.
static void MakeNameList(myGrid *grid, const char *text, char ***names,
                         int32_t *count) {
  if (text == nullptr)
    return;
  strlist *list = nullptr;
  int32_t words = 0;
  char **pieces = strlist_split(&list, text, ' ', '\r', &words);
  int32_t kept = wxMin(words, wxMax(grid->m_colCount, 0));
  char **copy =
      static_cast<char **>(calloc(kept > 0 ? kept : 1, sizeof(char *)));
  if (copy != nullptr) {
    for (int32_t i = 0; i < kept; i++)
      copy[i] = safe_strdup(pieces[i]);
    FreeTable(names, *count, 1);
    *names = copy;
    *count = kept;
  }
  free(pieces);
  strlist_free(&list);
}

void AutoUI::GridOp(int code, const char *text, int autoFlag) {
  myGrid *grid = m_grid;
  if (grid == nullptr)
    return;
  switch (code) {
  case kUpdate:
    GridUpdate(this);
    break;
  case kBack:
    GridBack();
    break;
  case kDelete:
    GridDelete(grid, autoFlag);
    break;
  case kAdd:
    GridAdd(grid, autoFlag);
    break;
  case kList:
    GridList(this);
    break;
  case kInsert:
    GridInsert(grid);
    break;
  case kSetNames:
    MakeNameList(grid, text, &grid->m_setNames, &grid->m_setCount);
    break;
  case kToNames:
    MakeNameList(grid, text, &grid->m_toNames, &grid->m_toCount);
    break;
  default:
    break;
  }
}

void AutoUI::GridBack() {
  myGrid *grid = m_grid;
  if (grid == nullptr || !grid->IsSelection())
    return;
  // Once a "to" list exists it replaces the "set" list here.
  bool useTo = grid->m_toNames != nullptr;
  char **names = useTo ? grid->m_toNames : grid->m_setNames;
  int32_t count = useTo ? grid->m_toCount : grid->m_setCount;
  if (names == nullptr)
    return;
  for (int32_t i = 0; i < count; i++) {
    if (names[i] == nullptr)
      continue;
    char *text = safe_strdup(CellText(grid, grid->m_row, i).utf8_str());
    SetVar(names[i], text, 1);
    if (names[i][0] == '*')
      m_frame->SetValueByName(m_frame->m_controls, names[i] + 1, text);
    free(text);
  }
}
