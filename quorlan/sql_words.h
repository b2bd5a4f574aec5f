/* sql_words.h - what the library reads of a statement's words before it
   sends it: the kind of statement its first words make, the names that a
   statement on temporary tables or prepared statements gives, and the
   functions it names whose values only the session knows. Words are read
   wherever they stand in code, comments included, so that a word can be
   taken for one it is not but never missed; a string literal is skipped
   unless the statement runs it as code (PREPARE ... FROM '...', EXECUTE
   IMMEDIATE '...'), so that no typed value is read as a word. Used inside
   the library only. */
#ifndef KESTRUM_SQL_WORDS_H
#define KESTRUM_SQL_WORDS_H

#include <mysql.h>
#include <stddef.h>

/* What a statement is, by its first words. */
typedef enum {
  SQL_OTHER,            /* any other statement, the data statements among
                           them: it never ends a transaction of its own */
  SQL_COMMIT,           /* COMMIT */
  SQL_ROLLBACK,         /* ROLLBACK of the whole transaction */
  SQL_COMMITS,          /* commits an open transaction before it runs:
                           START, BEGIN, LOCK, data definition, ... */
  SQL_SET,              /* SET: may commit (autocommit = 1) when it succeeds */
  SQL_SET_STATEMENT,    /* SET STATEMENT ... FOR: its variables are set back
                           once the statement is over */
  SQL_RUNS_CODE,        /* CALL, EXECUTE: runs code that is not in its text */
  SQL_CREATE_TEMPORARY, /* CREATE TEMPORARY TABLE name */
  SQL_DROP_TEMPORARY,   /* DROP TEMPORARY TABLE name, ... */
  SQL_PREPARE,          /* PREPARE name */
  SQL_DEALLOCATE,       /* DEALLOCATE PREPARE name, DROP PREPARE name */
} SqlKind;

/* Words named anywhere in the text. */
enum {
  SQL_TAKES_LOCK = 1,      /* GET_LOCK */
  SQL_READS_INSERT_ID = 2, /* LAST_INSERT_ID(), @@identity, @@last_insert_id */
  SQL_SETS_INSERT_ID = 4,  /* LAST_INSERT_ID(expr) */
  SQL_READS_SEQUENCE = 8,  /* LASTVAL, PREVIOUS VALUE FOR */
  SQL_MAKES_SEQUENCE = 16, /* NEXTVAL, NEXT VALUE FOR */
  SQL_NAMES_CODE = 32,     /* CALL, EXECUTE, TEMPORARY, PREPARE, DEALLOCATE:
                              what SET STATEMENT ... FOR may hide */
};

typedef struct {
  SqlKind kind;
  unsigned words;    /* the SQL_... flags above */
  const char *names; /* for temporary tables and prepared statements: the
                        text where their names begin (within the statement) */
} SqlWords;

/* Reads the len bytes of a statement in charset (null: byte by byte), where
   a backslash escapes inside '...' and "..." unless no_backslash_escapes;
   words->names points into text. */
void sql_read_words(SqlWords *words, const MARIADB_CHARSET_INFO *charset,
                    int no_backslash_escapes, const char *text, size_t len);
/* Reads a name from *at, up to end, after blanks and comments; with listed
   non-zero it is a later name of a list, and a comma must come before it.
   Its parts, without their backquotes and joined by dots, go to out (room
   for end - *at bytes), and *at moves past it. Returns the name's length,
   or 0 when no name follows. */
size_t sql_read_name(const char **at, const char *end, char *out, int listed);

#endif
