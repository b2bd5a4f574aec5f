// config_rows.cpp - script rows of the config table, and the expansion of
// include lines ("#name" on a line of its own) into the rows they name.
#include "config_rows.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "kvlist.h"
#include "strlist.h"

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

  char **cells = nullptr;
  int rows = 0;
  int cols = 0;
  SQL_Show(db, statement.c_str(), &cells, &rows, &cols);
  char *content = nullptr;
  if (rows == 1 && cols >= 1 && cells != nullptr)
    content = safe_strdup(cells[cols]); // row 1, column 0; null stays null
  SQL_Free_Show(&cells, rows, cols);
  return content;
}

char *FetchConfigRow(SqlHandle db, const char *name) {
  return FetchConfig(db, name);
}

// Appends the content of the row named name; a missing row appends nothing.
static void AppendRow(strlist *out, SqlHandle db, const char *name) {
  char *content = FetchConfig(db, name);
  strlist_append(out, content);
  free(content);
}

// The pieces are cut out of text in place: a NUL goes where the "#" of an
// include line and its line end stood, which the caller discards anyway.
char *ExpandIncludes(SqlHandle db, char *text) {
  if (text == nullptr)
    return nullptr;
  strlist *out = nullptr;
  strlist_new(&out);
  char *run = text;     // start of the input not yet appended
  char *hash = nullptr; // the "#" of the current line when it includes
  int nonBlank = 0;     // the current line has had a character not a blank
  char *p = text;
  while (*p != '\0') {
    char c = *p;
    if (c != '\r' && c != '\n') {
      if (c == '#' && nonBlank == 0 && hash == nullptr)
        hash = p;
      else if (c != ' ' && c != '\t')
        nonBlank = 1;
      p++;
      continue;
    }
    // CR LF is one line end; LF CR is a line end and then an empty line.
    char *next = (c == '\r' && p[1] == '\n') ? p + 2 : p + 1;
    if (hash != nullptr) {
      *hash = '\0';
      *p = '\0';
      strlist_append(out, run);
      AppendRow(out, db, hash + 1);
      run = next;
    }
    p = next;
    hash = nullptr;
    nonBlank = 0;
  }
  if (*run != '\0')
    strlist_append(out, run);
  const char *joined = strlist_join(out);
  char *result = strdup(joined != nullptr ? joined : "");
  strlist_free(&out);
  return result;
}

char *FetchExpanded(SqlHandle db, const char *name) {
  char *content = FetchConfig(db, name);
  char *expanded = ExpandIncludes(db, content);
  free(content);
  return expanded;
}
