// texts.h - small text helpers shared across the interpreter and the window
// side: null-tolerant equality and the release of a table of heap texts.
#ifndef KESTRUM_TEXTS_H
#define KESTRUM_TEXTS_H

// 1 when equal, a null text counting as the empty one; else 0.
int StrEqual(const char *a, const char *b);
// Frees rows * cols texts (null entries allowed) and the table, and stores
// null. A null table does nothing; counts of 0 or less free only the table.
void FreeTable(char ***table, int cols, int rows);

#endif
