// builtins.h - the built-in functions that scripts call through "Fun", and
// the program-wide paging state of "setlimit".
#ifndef KESTRUM_BUILTINS_H
#define KESTRUM_BUILTINS_H

#include <stdint.h>

// Every built-in takes two texts; those beyond its argc are passed as null.
typedef char *(*BuiltinFn)(const char *first, const char *second);

struct Builtin {
  const char *name;
  int32_t argc;  // 0, 1 or 2 text arguments
  uint32_t hash; // elf_hash of name, 0 until HashBuiltins has run
  BuiltinFn fn;  // returns a new heap text or null
};

struct PagingState {
  int32_t page;      // current page, from 1
  int32_t pageCount; // number of pages
  int32_t pageSize;  // rows per page
};

extern Builtin builtinTable[4];
extern PagingState pagingState;

// Enters the hash of each name into builtinTable.
void HashBuiltins();
// Calls the built-in of that name with slots 0 and 1 of args. A new heap
// text the caller frees, or null (unknown name, null name, missing args).
char *CallBuiltin(const char *name, char **args);

#endif
