// builtins.cpp - the built-in functions "now", "inttotime", "md5" and
// "setlimit", their table and lookup.
// Placeholder until this element family is written; it does nothing yet.
#include "builtins.h"

Builtin builtinTable[4] = {};
PagingState pagingState = {1, 1, 0};
void HashBuiltins() {}
char *CallBuiltin(const char *, char **) { return nullptr; }
