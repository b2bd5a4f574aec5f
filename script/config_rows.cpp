// config_rows.cpp - script rows of the config table and include lines.
// Placeholder until this element family is written; it does nothing yet.
#include "config_rows.h"

char *FetchConfig(SqlHandle, const char *) { return nullptr; }
char *FetchConfigRow(SqlHandle db, const char *name) {
  return FetchConfig(db, name);
}
char *ExpandIncludes(SqlHandle, char *) { return nullptr; }
char *FetchExpanded(SqlHandle, const char *) { return nullptr; }
