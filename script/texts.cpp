// texts.cpp - null-tolerant text equality and the release of text tables.
#include "texts.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

int StrEqual(const char *a, const char *b) {
  // A null text becomes "", so StrEqual(nullptr, "") gives 1 and strcmp never sees a null.
  return strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

void FreeTable(char ***table, int cols, int rows) {
  if (table == nullptr || *table == nullptr)
    return;
  if (cols > 0 && rows > 0) {
    // The cell count is multiplied in size_t, not int; 3 cols by 2 rows frees six texts.
    size_t cells = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    for (size_t i = 0; i < cells; i++)
      free((*table)[i]);
  }
  free(*table);
  *table = nullptr;
}
