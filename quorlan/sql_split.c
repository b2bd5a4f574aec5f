/* sql_split.c - a one-pass scanner that finds the semicolons ending SQL
   statements: it follows '...', "..." and `...` quoting, backslash escapes
   and the comment forms the server knows, and treats executable comments
   (a block comment whose star is followed by "!" or "M!") as code. As the
   command-line client does, it leaves plain comments and the blanks before
   a statement out of the text it hands on, so that they neither count
   against the server's packet limit nor travel with every statement. */
#include "sql_split.h"

#include <stdlib.h>
#include <string.h>

enum {
  CODE,
  QUOTED,
  QUOTED_ESCAPE, /* after a backslash inside '...' or "..." */
  LINE_COMMENT,  /* "#", "-- " or a leading "--" to the line's end */
  BLOCK_COMMENT,
  DASH,         /* after a "-" of code, held back: "--" may open a comment */
  DASH_DASH,    /* after "--": a comment only when a blank or control follows */
  SLASH,        /* after a "/" of code, held back: a star opens a comment */
  SLASH_STAR,   /* after the opening slash and star of a comment */
  SLASH_STAR_M, /* after slash, star and M: "!" makes it executable */
};

void sql_split_init(SqlSplitter *splitter, size_t longest) {
  memset(splitter, 0, sizeof *splitter);
  splitter->state = CODE;
  splitter->longest = longest;
  splitter->line = 1;
}

static int is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
         c == '\v';
}

/* Keeps one more byte of the statement while it stays within longest. */
static void append(SqlSplitter *s, unsigned char c) {
  if (s->len++ == 0)
    s->start = s->line;
  s->last = c;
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

/* Keeps one byte of code. Where a comment was left out, a blank goes first
   unless one is there already: the tokens on either side must not join. */
static void keep_code(SqlSplitter *s, unsigned char c) {
  if (s->need_blank && !is_blank(c) && !is_blank(s->last))
    append(s, ' ');
  s->need_blank = 0;
  append(s, c);
}

static void keep_all(SqlSplitter *s, const char *bytes) {
  for (; *bytes != '\0'; bytes++)
    keep_code(s, (unsigned char)*bytes);
}

/* Starts a comment whose opener has been read. Inside an executable comment
   it is part of the code and stays; elsewhere it is left out. */
static void open_comment(SqlSplitter *s, int state, const char *opener) {
  s->state = state;
  s->prev = 0;
  s->keep_comment = s->in_exec;
  if (s->keep_comment)
    keep_all(s, opener);
  else if (s->len > 0)
    s->need_blank = 1;
}

static void comment_byte(SqlSplitter *s, unsigned char c) {
  if (s->keep_comment)
    append(s, c);
}

static void block_comment_byte(SqlSplitter *s, unsigned char c) {
  int closes = s->prev == '*' && c == '/';
  comment_byte(s, c);
  if (closes)
    s->state = CODE;
  s->prev = closes ? 0 : c; /* the closing slash begins no new "*" + "/" */
}

static int is_name_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '$' || c >= 0x80;
}

/* A lone "@" names a user variable; "@@" names a system variable, and an
   "@" right after a name or a quote joins an account's user and host
   ('u'@'h' in DEFINER or GRANT). */
static void count_at(SqlSplitter *s, unsigned char c) {
  if (c == '@') {
    if (s->at_run++ == 0)
      s->at_joins = is_name_byte(s->last) || s->last == '\'' ||
                    s->last == '"' || s->last == '`';
    return;
  }
  if (s->at_run == 1 && !s->at_joins)
    s->user_variables = 1;
  s->at_run = 0;
}

/* Hands out the statement scanned so far when it holds code, and starts the
   next one. */
static void end_statement(SqlSplitter *s, SqlStatementFn fn, void *context) {
  count_at(s, ';'); /* a run of "@" at the very end */
  if (s->len > 0) {
    if (s->dropped || s->text == NULL) {
      fn(context, NULL, 0);
    } else {
      s->text[s->len] = '\0';
      fn(context, s->text, s->len);
    }
  }
  s->state = CODE;
  s->last = 0;
  s->in_exec = 0;
  s->keep_comment = 0;
  s->need_blank = 0;
  s->at_run = 0;
  s->dropped = 0;
  s->len = 0;
}

/* One byte of code: a semicolon ends the statement; quotes and comment
   openers change the state. */
static void scan_code(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                      void *context) {
  count_at(s, c);
  if (c == ';' && !s->in_exec) {
    end_statement(s, fn, context);
  } else if (is_blank(c)) {
    if (s->len > 0)
      keep_code(s, c); /* blanks before a statement are left out */
  } else if (s->in_exec && c == '/' && s->last == '*') {
    keep_code(s, c);
    s->in_exec = 0;
  } else if (c == '-') {
    s->state = DASH;
  } else if (c == '/') {
    s->state = SLASH;
  } else if (c == '#') {
    open_comment(s, LINE_COMMENT, "#");
  } else {
    keep_code(s, c);
    if (c == '\'' || c == '"' || c == '`') {
      s->state = QUOTED;
      s->quote = c;
    }
  }
}

/* The byte after a held "-", or after a held "--" that c does not make a
   comment. No statement begins with "--", so there it always is one. */
static void scan_dash(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                      void *context) {
  if (c == '-' && s->len == 0) {
    open_comment(s, LINE_COMMENT, "--");
  } else if (c == '-') {
    s->state = DASH_DASH;
  } else {
    s->state = CODE;
    keep_code(s, '-');
    scan_code(s, c, fn, context);
  }
}

/* The byte after "--" inside a statement: a blank or control makes the two
   dashes a comment; anything else makes the first one code, and the second
   may still begin a comment with c. */
static void scan_dash_dash(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                           void *context) {
  if (c > ' ' && c != 0x7f) {
    keep_code(s, '-');
    scan_dash(s, c, fn, context);
    return;
  }
  open_comment(s, LINE_COMMENT, "--");
  comment_byte(s, c);
  if (c == '\n')
    s->state = CODE;
}

/* The byte after a held slash, after slash and star, or after slash, star
   and M: "!" makes the comment executable code. */
static void scan_slash(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                       void *context) {
  if (s->state == SLASH && c != '*') {
    s->state = CODE;
    keep_code(s, '/');
    scan_code(s, c, fn, context);
  } else if (s->state == SLASH) {
    s->state = SLASH_STAR;
  } else if (c == '!') {
    keep_all(s, s->state == SLASH_STAR ? "/*!" : "/*M!");
    s->state = CODE;
    s->in_exec = 1;
  } else if (c == 'M' && s->state == SLASH_STAR) {
    s->state = SLASH_STAR_M;
  } else {
    open_comment(s, BLOCK_COMMENT, s->state == SLASH_STAR ? "/*" : "/*M");
    block_comment_byte(s, c);
  }
}

static void scan_byte(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                      void *context) {
  switch (s->state) {
  case DASH:
    scan_dash(s, c, fn, context);
    return;
  case DASH_DASH:
    scan_dash_dash(s, c, fn, context);
    return;
  case SLASH:
  case SLASH_STAR:
  case SLASH_STAR_M:
    scan_slash(s, c, fn, context);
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
    comment_byte(s, c);
    if (c == '\n')
      s->state = CODE;
    return;
  case BLOCK_COMMENT:
    block_comment_byte(s, c);
    return;
  default:
    scan_code(s, c, fn, context);
  }
}

void sql_split_feed(SqlSplitter *splitter, const char *bytes, size_t len,
                    SqlStatementFn fn, void *context) {
  for (size_t i = 0; i < len; i++) {
    scan_byte(splitter, (unsigned char)bytes[i], fn, context);
    if (bytes[i] == '\n')
      splitter->line++;
  }
}

/* Settles what the end of the text leaves open: a held "-" or "/" is code,
   "--" at the very end a comment. A statement whose comment is still open
   is refused: what the comment hid must not run. */
static void close_text(SqlSplitter *s) {
  if (s->state == DASH || s->state == SLASH)
    keep_code(s, s->state == DASH ? '-' : '/');
  else if (s->state == SLASH_STAR || s->state == SLASH_STAR_M ||
           (s->state == BLOCK_COMMENT && !s->keep_comment))
    s->dropped = 1;
}

void sql_split_finish(SqlSplitter *splitter, SqlStatementFn fn, void *context) {
  if (fn != NULL) {
    close_text(splitter);
    end_statement(splitter, fn, context);
  }
  free(splitter->text);
  splitter->text = NULL;
  splitter->capacity = 0;
  splitter->len = 0;
}

static void ignore_statement(void *context, const char *text, size_t len) {
  (void)context;
  (void)text;
  (void)len;
}

int sql_names_user_variable(const char *text, size_t len) {
  SqlSplitter splitter;
  sql_split_init(&splitter, 0); /* keeps nothing, so allocates nothing */
  sql_split_feed(&splitter, text, len, ignore_statement, NULL);
  sql_split_finish(&splitter, ignore_statement, NULL);
  return splitter.user_variables;
}
