/* name_list.h - a short list of names, each a heap copy, looked up by
   walking it: the temporary tables and prepared statements of a session.
   Used inside the library only. */
#ifndef KESTRUM_NAME_LIST_H
#define KESTRUM_NAME_LIST_H

#include <stddef.h>

typedef struct {
  char **names; /* each malloc'd, NUL-terminated */
  size_t count;
  size_t capacity;
} NameList;

/* Adds a copy of the len bytes of name unless the list holds it (with
   any_case, in any case of its ASCII letters). Returns 0 when memory runs
   out. */
int name_list_add(NameList *list, const char *name, size_t len, int any_case);
/* Removes the name, when the list holds it. */
void name_list_remove(NameList *list, const char *name, size_t len,
                      int any_case);
/* Frees every name and the list's array; the list is then empty. */
void name_list_clear(NameList *list);

#endif
