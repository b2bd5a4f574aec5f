// config_rows.cpp - script rows of the config table, and the expansion of
// include lines ("#name" on a line of its own) into the rows they name.
#include "config_rows.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "failure_report.h"
#include "kvlist.h"
#include "quorlan_extra.h"

char *FetchConfig(SqlHandle db, const char *name) {
  if (name == nullptr || db == 0)
    return nullptr;
  // The name goes in escaped: one holding a quote names that row and
  // cannot change the statement.
  char *escaped = nullptr;
  SQL_Real_String(db, &escaped, name);
  if (escaped == nullptr)
    return nullptr;
  std::string statement = "SELECT content FROM `config` where name='";
  statement += escaped;
  statement += "' LIMIT 0,1";
  free(escaped);

  // The program's own lookup: it runs also while the scripts' statements
  // fail for a transaction the server ended, so that the script that rolls
  // it back can run.
  char **cells = nullptr;
  int rows = 0;
  int cols = 0;
  // A failed lookup looks like a missing row to the callers; say why.
  if (!SQL_Show_Own(db, statement.c_str(), &cells, &rows, &cols))
    ReportSqlFailure(db, "can't fetch script \"" + ShortText(name, 80) + "\"");
  char *content = nullptr;
  if (rows == 1 && cols >= 1 && cells != nullptr)
    content = safe_strdup(cells[cols]); // row 1, column 0; null stays null
  SQL_Free_Show(&cells, rows, cols);
  return content;
}

char *FetchConfigRow(SqlHandle db, const char *name) {
  return FetchConfig(db, name);
}

namespace {

// A piece of the expanded text: a run of the input, or a fetched row that
// the piece owns.
struct Piece {
  const char *text;
  size_t length;
  char *owned;
};

// Adds the content of the row named by the length bytes at name; a missing
// row adds nothing.
void AddRow(std::vector<Piece> &pieces, SqlHandle db, const char *name,
            size_t length) {
  char *content = FetchConfig(db, std::string(name, length).c_str());
  if (content != nullptr)
    pieces.push_back({content, strlen(content), content});
}

// The pieces copied once into one block of their exact total size; the
// fetched rows are released.
char *JoinPieces(std::vector<Piece> &pieces) {
  size_t total = 0;
  for (const Piece &piece : pieces)
    total += piece.length;
  char *out = static_cast<char *>(malloc(total + 1));
  size_t at = 0;
  for (Piece &piece : pieces) {
    memcpy(out + at, piece.text, piece.length);
    at += piece.length;
    free(piece.owned);
  }
  out[total] = '\0';
  return out;
}

} // namespace

// Line by line: a line whose first character other than a blank is "#"
// names a row. Its blanks stay; the "#", the name and the line end give way
// to the row. A last line without a line end is never an include line.
char *ExpandIncludes(SqlHandle db, char *text) {
  if (text == nullptr)
    return nullptr;
  std::vector<Piece> pieces;
  const char *run = text; // start of the input not yet taken as a piece
  const char *p = text;
  for (;;) {
    const char *first = p + strspn(p, " \t");
    const char *end = first + strcspn(first, "\r\n");
    if (*end == '\0') {
      p = end;
      break;
    }
    // CR LF is one line end; LF CR is a line end and then an empty line.
    const char *next = end + (end[0] == '\r' && end[1] == '\n' ? 2 : 1);
    if (*first == '#') {
      pieces.push_back({run, static_cast<size_t>(first - run), nullptr});
      AddRow(pieces, db, first + 1, end - first - 1);
      run = next;
    }
    p = next;
  }
  pieces.push_back({run, static_cast<size_t>(p - run), nullptr});
  return JoinPieces(pieces);
}

char *FetchExpanded(SqlHandle db, const char *name) {
  char *content = FetchConfig(db, name);
  char *expanded = ExpandIncludes(db, content);
  free(content);
  return expanded;
}
