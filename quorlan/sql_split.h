/* sql_split.h - cuts SQL text into its statements at the semicolons that end
   them, fed piece by piece so that a file of any size streams through. Used
   inside the library only. */
#ifndef KESTRUM_SQL_SPLIT_H
#define KESTRUM_SQL_SPLIT_H

#include <stddef.h>

/* Receives one statement without its semicolon: len bytes with a NUL after
   them, or null text when the statement is longer than the splitter keeps
   (or memory ran out), so that it is known to fail without being sent. */
typedef void (*SqlStatementFn)(void *context, const char *text, size_t len);

typedef struct {
  int state;           /* where the scan stands: code, a literal, a comment */
  unsigned char quote; /* the quote that opened the current literal */
  unsigned char prev;  /* the code byte before, while it may open a comment */
  int in_exec;         /* inside an executable comment, which is code */
  int has_code;        /* the statement holds more than blanks and comments */
  int dropped;         /* the statement outgrew longest or memory */
  char *text;          /* the statement so far */
  size_t len;          /* its length, also past what is kept */
  size_t capacity;
  size_t longest; /* longer statements are not kept */
} SqlSplitter;

/* Starts a splitter that keeps statements of up to longest bytes. */
void sql_split_init(SqlSplitter *splitter, size_t longest);
/* Scans len more bytes and hands each statement they complete to fn, in
   order. Statements of nothing but blanks and comments are skipped. */
void sql_split_feed(SqlSplitter *splitter, const char *bytes, size_t len,
                    SqlStatementFn fn, void *context);
/* Hands the statement after the last semicolon to fn, when there is one,
   and frees what the splitter holds. */
void sql_split_finish(SqlSplitter *splitter, SqlStatementFn fn, void *context);

#endif
