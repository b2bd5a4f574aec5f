// texts.cpp - null-tolerant text equality and the release of text tables.
// Placeholder until this element family is written; it does nothing yet.
#include "texts.h"

int StrEqual(const char *, const char *) { return 0; }
void FreeTable(char ***, int, int) {}
