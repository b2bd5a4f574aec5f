// config_rows.h - fetching a script row of the config table by name, with
// its include lines expanded.
#ifndef KESTRUM_CONFIG_ROWS_H
#define KESTRUM_CONFIG_ROWS_H

#include "quorlan.h"

// A new heap copy of the row's content; null for no row, a null name, a
// handle of 0 or a failed statement, which it reports on standard error.
char *FetchConfig(SqlHandle db, const char *name);
// Forwards to FetchConfig.
char *FetchConfigRow(SqlHandle db, const char *name);
// A new heap text with the include lines of text replaced by the rows they
// name (one level); null for null. May overwrite text.
char *ExpandIncludes(SqlHandle db, char *text);
// The row's content with its include lines expanded, as a new heap text;
// null when there is no such row.
char *FetchExpanded(SqlHandle db, const char *name);

#endif
