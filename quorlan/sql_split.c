/* sql_split.c - a one-pass scanner that finds the semicolons ending SQL
   statements: it follows '...', "..." and `...` quoting, backslash escapes
   and the comment forms the server knows, and treats executable comments
   (a block comment whose star is followed by "!" or "M!") as code. Comments
   stay in the statement text; the server skips them itself. */
#include "sql_split.h"

#include <stdlib.h>
#include <string.h>

enum {
  CODE,
  QUOTED,
  QUOTED_ESCAPE, /* after a backslash inside '...' or "..." */
  LINE_COMMENT,  /* "# " or "-- " to the line's end */
  BLOCK_COMMENT,
  DASH_DASH,    /* after "--": a comment only when a blank or control follows */
  SLASH_STAR,   /* after the opening slash and star of a comment */
  SLASH_STAR_M, /* after slash, star and M: "!" makes it executable */
};

void sql_split_init(SqlSplitter *splitter, size_t longest) {
  memset(splitter, 0, sizeof *splitter);
  splitter->state = CODE;
  splitter->longest = longest;
}

static int is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
         c == '\v';
}

/* Keeps one more byte of the statement while it stays within longest. */
static void append(SqlSplitter *s, unsigned char c) {
  s->len++;
  if (s->dropped)
    return;
  if (s->len > s->longest) {
    s->dropped = 1;
    return;
  }
  if (s->len + 1 > s->capacity) {
    size_t capacity = s->capacity ? s->capacity * 2 : 256;
    if (capacity > s->longest + 1)
      capacity = s->longest + 1;
    char *grown = realloc(s->text, capacity);
    if (grown == NULL) {
      s->dropped = 1;
      return;
    }
    s->text = grown;
    s->capacity = capacity;
  }
  s->text[s->len - 1] = (char)c;
}

/* Hands out the statement scanned so far when it holds code, and starts the
   next one. */
static void end_statement(SqlSplitter *s, SqlStatementFn fn, void *context) {
  if (s->state == CODE && (s->prev == '-' || s->prev == '/'))
    s->has_code = 1; /* no comment followed that byte */
  if (s->has_code) {
    if (s->dropped || s->text == NULL) {
      fn(context, NULL, 0);
    } else {
      s->text[s->len] = '\0';
      fn(context, s->text, s->len);
    }
  }
  s->state = CODE;
  s->prev = 0;
  s->in_exec = 0;
  s->has_code = 0;
  s->dropped = 0;
  s->len = 0;
}

static void open_literal(SqlSplitter *s, unsigned char quote) {
  s->state = QUOTED;
  s->quote = quote;
  s->has_code = 1;
}

/* One byte of code: a semicolon ends the statement; quotes and comment
   openers change the state. */
static void scan_code(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                      void *context) {
  if (c == ';' && !s->in_exec) {
    end_statement(s, fn, context);
    return;
  }
  if (s->len == 0 && is_blank(c))
    return; /* blanks between statements */
  append(s, c);
  unsigned char before = s->prev;
  s->prev = c;
  if (before == '-' && c == '-') {
    s->state = DASH_DASH;
    s->prev = 0;
    return;
  }
  if (before == '/' && c == '*') {
    s->state = SLASH_STAR;
    s->prev = 0;
    return;
  }
  if (before == '-' || before == '/')
    s->has_code = 1;
  if (s->in_exec && before == '*' && c == '/') {
    s->in_exec = 0;
    s->prev = 0;
  } else if (c == '#') {
    s->state = LINE_COMMENT;
    s->prev = 0;
  } else if (c == '\'' || c == '"' || c == '`') {
    open_literal(s, c);
    s->prev = 0;
  } else if (c != '-' && c != '/' && !is_blank(c)) {
    s->has_code = 1;
  }
}

/* The byte after a comment's opening slash and star, or after the "M"
   that followed them: "!" makes the comment executable code; anything else
   leaves it a comment. */
static void scan_comment_opener(SqlSplitter *s, unsigned char c) {
  append(s, c);
  if (c == '!') {
    s->state = CODE;
    s->in_exec = 1;
    s->has_code = 1;
  } else if (c == 'M' && s->state == SLASH_STAR) {
    s->state = SLASH_STAR_M;
  } else {
    s->state = BLOCK_COMMENT;
    s->prev = c; /* a star here may begin the closing star and slash */
  }
}

static void scan_byte(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                      void *context) {
  switch (s->state) {
  case DASH_DASH:
    if (c <= ' ' || c == 0x7f) {
      append(s, c);
      s->state = c == '\n' ? CODE : LINE_COMMENT;
      return;
    }
    /* Both dashes were code; the second may begin a comment with c. */
    s->state = CODE;
    s->has_code = 1;
    s->prev = '-';
    scan_code(s, c, fn, context);
    return;
  case SLASH_STAR:
  case SLASH_STAR_M:
    scan_comment_opener(s, c);
    return;
  case QUOTED:
    append(s, c);
    if (c == '\\' && s->quote != '`')
      s->state = QUOTED_ESCAPE;
    else if (c == s->quote)
      s->state = CODE;
    return;
  case QUOTED_ESCAPE:
    append(s, c);
    s->state = QUOTED;
    return;
  case LINE_COMMENT:
    append(s, c);
    if (c == '\n')
      s->state = CODE;
    return;
  case BLOCK_COMMENT:
    append(s, c);
    if (s->prev == '*' && c == '/') {
      s->state = CODE;
      s->prev = 0;
    } else {
      s->prev = c;
    }
    return;
  default:
    scan_code(s, c, fn, context);
  }
}

void sql_split_feed(SqlSplitter *splitter, const char *bytes, size_t len,
                    SqlStatementFn fn, void *context) {
  for (size_t i = 0; i < len; i++)
    scan_byte(splitter, (unsigned char)bytes[i], fn, context);
}

void sql_split_finish(SqlSplitter *splitter, SqlStatementFn fn, void *context) {
  if (splitter->state == DASH_DASH)
    splitter->state = LINE_COMMENT; /* "--" at the very end is a comment */
  end_statement(splitter, fn, context);
  free(splitter->text);
  splitter->text = NULL;
  splitter->capacity = 0;
}
