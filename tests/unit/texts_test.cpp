// texts_test.cpp - null-tolerant text equality and the release of tables of
// heap texts.
#include <stdlib.h>
#include <string.h>

#include <gtest/gtest.h>

#include "texts.h"

TEST(StrEqual, NullCountsAsTheEmptyText) {
  struct Case {
    const char *a;
    const char *b;
    int equal;
  } cases[] = {
      {"abc", "abc", 1}, {"abc", "abd", 0}, {"a", "A", 0},
      {"ab", "abc", 0},  {"abc", "ab", 0},  {"", "", 1},
      {nullptr, "", 1},  {"", nullptr, 1},  {nullptr, nullptr, 1},
      {"a", nullptr, 0}, {nullptr, "a", 0}, {" ", "", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.equal, StrEqual(c.a, c.b))
        << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
}

// A table of rows x cols heap texts; the second is null.
static char **MakeTable(int rows, int cols) {
  char **table = static_cast<char **>(malloc(sizeof(char *) * rows * cols));
  for (int i = 0; i < rows * cols; i++)
    table[i] = i == 1 ? nullptr : strdup("cell");
  return table;
}

// The sanitizer build reports a text freed twice or a table read past its
// end; here the table pointer must come back null in every case.
TEST(FreeTable, ReleasesTheTableAndClearsThePointer) {
  char **table = MakeTable(3, 2);
  FreeTable(&table, 2, 3);
  EXPECT_EQ(nullptr, table);

  // No texts released with a count of 0 or less, but the table is.
  char **empty = static_cast<char **>(malloc(sizeof(char *)));
  FreeTable(&empty, 0, 5);
  EXPECT_EQ(nullptr, empty);
  empty = static_cast<char **>(malloc(sizeof(char *)));
  FreeTable(&empty, 4, -1);
  EXPECT_EQ(nullptr, empty);

  char **none = nullptr;
  FreeTable(&none, 3, 3);
  EXPECT_EQ(nullptr, none);
  FreeTable(nullptr, 3, 3);
}

// Exactly the rows it is told: texts past them stay the caller's, and
// freeing them afterwards is no double free (the allocator aborts on one).
TEST(FreeTable, ReleasesOnlyTheRowsItIsTold) {
  char **table = MakeTable(3, 2);
  char *lastRow[2] = {table[4], table[5]};
  FreeTable(&table, 2, 2);
  EXPECT_EQ(nullptr, table);
  strcpy(lastRow[0], "live");
  EXPECT_STREQ("live", lastRow[0]);
  free(lastRow[0]);
  free(lastRow[1]);
}
