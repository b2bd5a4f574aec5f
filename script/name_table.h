// name_table.h - lookup in the static {name, ...} tables through which
// element and child names are dispatched.
#ifndef KESTRUM_NAME_TABLE_H
#define KESTRUM_NAME_TABLE_H

#include <stddef.h>
#include <string.h>

// The first row whose name equals name exactly (case-sensitive); null when
// none does or name is null.
template <class Row, size_t N>
const Row *FindNamed(const Row (&table)[N], const char *name) {
  if (name == nullptr)
    return nullptr;
  for (const Row &row : table)
    if (strcmp(row.name, name) == 0)
      return &row;
  return nullptr;
}

#endif
