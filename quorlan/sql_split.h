/* sql_split.h - cuts SQL text into its statements at the text that ends
   them, as the command-line client reads a file (DELIMITER lines included),
   fed piece by piece so that a file of any size streams through; and tells
   whether a text names a user variable. Both read the text in its character
   set. Used inside the library only. */
#ifndef KESTRUM_SQL_SPLIT_H
#define KESTRUM_SQL_SPLIT_H

#include <mysql.h>
#include <stddef.h>

/* The longest end-of-statement text a DELIMITER line sets, as the client
   keeps it: the bytes after these are left out. */
#define SQL_SPLIT_DELIMITER_MAX 15

/* Receives one statement without the text that ended it: len bytes with a
   NUL after them, or null text when the statement cannot be sent as it
   stands (longer than the splitter keeps, memory ran out, a comment left
   open at the end, or a DELIMITER line that sets nothing), so that it is
   known to fail without being sent. */
typedef void (*SqlStatementFn)(void *context, const char *text, size_t len);

typedef struct {
  /* The character set the text is read in; null reads it byte by byte. The
     statement function may change it: the text after its statement is then
     read in the new one. */
  const MARIADB_CHARSET_INFO *charset;
  /* A backslash is a plain byte inside '...' and "..." (the session's
     NO_BACKSLASH_ESCAPES); the statement function may change it too. */
  int no_backslash_escapes;
  int commands; /* DELIMITER lines are the client's, not SQL */
  char delimiter[SQL_SPLIT_DELIMITER_MAX + 1]; /* ends a statement */
  size_t delimiter_len;
  size_t matched; /* bytes of code held back that begin the delimiter */
  int whole;      /* the byte scanned begins a multibyte character */
  unsigned char character[4]; /* a multibyte character read in part */
  unsigned int character_len;
  unsigned int character_need; /* its length; 0 when none is held */
  int line_start;              /* only blanks so far on the current line */
  int command;                 /* where a DELIMITER line stands */
  unsigned char command_quote; /* the quote around its delimiter */
  int command_bad;             /* its delimiter cannot be used */
  size_t command_len;          /* bytes in command_text */
  char command_text[SQL_SPLIT_DELIMITER_MAX + 1]; /* its word or delimiter */
  char word[32];       /* the name just before in code, upper case */
  size_t word_len;     /* its length, also past what is kept */
  int state;           /* where the scan stands: code, a literal, a comment */
  unsigned char quote; /* the quote that opened the current literal */
  unsigned char prev;  /* inside a block comment, the byte before */
  unsigned char last;  /* the last byte of the statement text; for a
                          multibyte character, its first */
  int in_exec;         /* inside an executable comment, which is code */
  int keep_comment;    /* the current comment stays in the text */
  int need_blank;      /* a comment was left out after the last byte */
  int at_run;          /* "@" bytes of code in a row just before */
  int at_joins;        /* and the first joined an account's user and host */
  int user_variables;  /* some statement so far named a user variable */
  int dropped;         /* the statement outgrew longest or memory */
  char *text;          /* the statement so far */
  size_t len;          /* its length, also past what is kept */
  size_t capacity;
  size_t longest; /* longer statements are not kept */
  size_t line;    /* the line being scanned, from 1 */
  size_t start;   /* the line the statement in progress begins on; the
                     callback reads it for the statement it is handed */
} SqlSplitter;

/* Starts a splitter that reads text in charset (null: byte by byte), ends
   statements at ";" until a DELIMITER line sets another text, and keeps
   statements of up to longest bytes. */
void sql_split_init(SqlSplitter *splitter, size_t longest,
                    const MARIADB_CHARSET_INFO *charset);
/* Scans len more bytes and hands each statement they complete to fn, in
   order. Plain comments, and blanks before a statement's code, are left out
   of its text (a comment between two tokens leaves one blank); executable
   comments stay whole, and nothing ends a statement inside one. A statement
   of nothing but blanks and comments is skipped, and "--" opens a comment
   wherever a statement would begin. A line that starts with DELIMITER where
   a statement would begin sets the text that ends statements from the next
   line on: its first word, or a quoted text; one that sets nothing (no
   text, or a backslash in it) goes to fn as a statement that fails, and
   the text before stays. */
void sql_split_feed(SqlSplitter *splitter, const char *bytes, size_t len,
                    SqlStatementFn fn, void *context);
/* Hands the statement after the last end of statement to fn, when there is
   one, and frees what the splitter holds. With fn null the statement in
   progress is dropped unsent (the text ended early, as on a read error). */
void sql_split_finish(SqlSplitter *splitter, SqlStatementFn fn, void *context);

/* Whether the code of len bytes of SQL in charset (null: read byte by byte)
   names a user variable, a backslash escaping inside '...' and "..." unless
   no_backslash_escapes: a lone "@" outside literals, quoted names and
   comments, unless it joins an account's user and host ('u'@'h', u@h): it
   follows a quote, or a name other than a number or a keyword such as INTO
   that no account's user can be without quotes. */
int sql_names_user_variable(const MARIADB_CHARSET_INFO *charset,
                            int no_backslash_escapes, const char *text,
                            size_t len);

#endif
