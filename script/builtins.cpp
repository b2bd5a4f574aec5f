// builtins.cpp - the built-in functions "now", "inttotime", "md5" and
// "setlimit", their table and lookup, and the one paging state of the
// program that "setlimit" walks.
#include "builtins.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "kvlist.h"
#include "md5.h"

// A new heap block of size bytes holding the formatted text; null when the
// heap is exhausted. The caller frees it.
static char *FormatBlock(size_t size, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

static char *FormatBlock(size_t size, const char *format, ...) {
  char *block = static_cast<char *>(malloc(size));
  if (block == nullptr)
    return nullptr;
  va_list args;
  va_start(args, format);
  vsnprintf(block, size, format, args);
  va_end(args);
  return block;
}

// "now": the seconds since 1970 in decimal, in a 20-byte block.
static char *BuiltinNow(const char *, const char *) {
  return FormatBlock(20, "%d", static_cast<int32_t>(time(nullptr)));
}

// "inttotime": seconds as local "YYYY-MM-DD hh:mm:ss" in a 25-byte block;
// null for a null text or seconds that localtime cannot convert.
static char *BuiltinIntToTime(const char *seconds, const char *) {
  if (seconds == nullptr)
    return nullptr;
  int32_t value = atoi(seconds);
  // Times before 1970 give nothing, on every platform alike.
  if (value < 0)
    return nullptr;
  time_t when = value;
  struct tm local;
  if (localtime_r(&when, &local) == nullptr)
    return nullptr;
  char *block = static_cast<char *>(malloc(25));
  if (block != nullptr)
    strftime(block, 25, "%Y-%m-%d %H:%M:%S", &local);
  return block;
}

// "md5": the short digest of the text's bytes in a 17-byte block; null for
// a null text.
static char *BuiltinMd5(const char *text, const char *) {
  if (text == nullptr)
    return nullptr;
  char *block = static_cast<char *>(malloc(17));
  if (block != nullptr)
    md5_hex(reinterpret_cast<const unsigned char *>(text), block,
            static_cast<int32_t>(strlen(text)));
  return block;
}

PagingState pagingState = {1, 1, 0};

// What a paging step yields.
enum PagingResult { kClause, kPageText, kFirstPageClause };

// "M": a row count becomes the page count, rounded up; a page size of 0
// leaves it.
static void SetPageCountFromRows(int32_t rows) {
  PagingState &s = pagingState;
  if (s.pageSize == 0)
    return;
  // 64 bits: INT32_MIN / -1 would overflow.
  int64_t quotient = static_cast<int64_t>(rows) / s.pageSize;
  int64_t remainder = static_cast<int64_t>(rows) % s.pageSize;
  s.pageCount = static_cast<int32_t>(quotient + (remainder > 0 ? 1 : 0));
}

// Applies the step that the command's first character names to the paging
// state and says which text it yields.
static PagingResult ApplyPagingStep(char command, int32_t number) {
  PagingState &s = pagingState;
  switch (command) {
  case 'D':
    if (s.page < s.pageCount)
      s.page++;
    return kClause;
  case 'U':
    if (s.page > 1)
      s.page--;
    return kClause;
  case 'S':
    s.page = 1;
    return kClause;
  case 'E':
    // With no pages (after "M" of no rows) page 0 would give a negative
    // offset that the server rejects; stay on page 1.
    s.page = s.pageCount > 1 ? s.pageCount : 1;
    return kClause;
  case 'G':
    if (number >= 1 && number <= s.pageCount)
      s.page = number;
    return kClause;
  case 'L':
    s.pageSize = number;
    return kClause;
  case 'M':
    SetPageCountFromRows(number);
    return kClause;
  case 'N':
    return kPageText;
  case 'P':
    return kFirstPageClause;
  default:
    return kClause;
  }
}

// "setlimit": one paging step; the limit clause, the page text "page/count"
// or the first-page clause in a 200-byte block. Null for a null command; a
// missing number counts as 0.
static char *BuiltinSetLimit(const char *command, const char *number) {
  if (command == nullptr)
    return nullptr;
  int32_t value = number != nullptr ? atoi(number) : 0;
  const PagingState &s = pagingState;
  switch (ApplyPagingStep(command[0], value)) {
  case kPageText:
    return FormatBlock(200, "%d/%d", s.page, s.pageCount);
  case kFirstPageClause:
    return FormatBlock(200, " limit 0,%d", s.pageSize);
  case kClause:
    break;
  }
  // 64 bits: a large page times a large size must not overflow.
  long long offset = static_cast<long long>(s.page - 1) * s.pageSize;
  return FormatBlock(200, " limit %lld,%d ", offset, s.pageSize);
}

Builtin builtinTable[4] = {
    {"now", 0, 0, BuiltinNow},
    {"inttotime", 1, 0, BuiltinIntToTime},
    {"md5", 1, 0, BuiltinMd5},
    {"setlimit", 2, 0, BuiltinSetLimit},
};

void HashBuiltins() {
  for (Builtin &row : builtinTable)
    row.hash = elf_hash(row.name);
}

// The first row whose hash and exact name match, or null.
static const Builtin *FindBuiltin(const char *name) {
  uint32_t hash = elf_hash(name);
  for (const Builtin &row : builtinTable)
    if (row.hash == hash && strcmp(row.name, name) == 0)
      return &row;
  return nullptr;
}

char *CallBuiltin(const char *name, char **args) {
  if (name == nullptr)
    return nullptr;
  const Builtin *row = FindBuiltin(name);
  if (row == nullptr || row->fn == nullptr)
    return nullptr;
  if (row->argc > 0 && args == nullptr)
    return nullptr;
  switch (row->argc) {
  case 0:
    return row->fn(nullptr, nullptr);
  case 1:
    return row->fn(args[0], nullptr);
  case 2:
    return row->fn(args[0], args[1]);
  default:
    return nullptr;
  }
}
