/* session.h - what the library knows of one server session: the setup that
   makes escaping hold and has the server report changes of session state,
   the session's real character set, the reading of every statement and
   reply for state that a new session would lack, and a transaction that
   the server ended. Used inside the library only. */
#ifndef KESTRUM_SESSION_H
#define KESTRUM_SESSION_H

#include <mysql.h>
#include <stddef.h>

#include "name_list.h"
#include "sql_words.h"

/* The session's character set and collation, as SET NAMES gives them: the
   character set that escaping uses, and what a new session is given back.
   They outlive the connection. */
typedef struct {
  const MARIADB_CHARSET_INFO *charset; /* character_set_client */
  char collation[64]; /* collation_connection; empty until a session had it */
} Names;

typedef struct {
  char *mode;         /* the sql_mode the library set up, malloc'd */
  int held;           /* the session holds state of its own, for good */
  int open;           /* after the last reply: a transaction is open or
                         autocommit is off */
  int in_trans;       /* after the last reply: a transaction is open */
  int no_backslash;   /* after the last reply: a backslash escapes nothing
                         (NO_BACKSLASH_ESCAPES, which only a file keeps) */
  NameList temporary; /* temporary tables the session made */
  NameList prepared;  /* prepared statements the session made */
  /* Kept for a session that replaces this one. */
  int ended;          /* the server ended the open transaction: statements
                         fail until the script's ROLLBACK or COMMIT */
  int lost_insert_id; /* a lost session made the insert id LAST_INSERT_ID()
                         reads, and this one has made none of its own */
  int lost_sequence;  /* this session replaced one, and has taken no
                         sequence value of its own */
  /* This session's own. */
  int made_insert_id; /* a statement made an insert id */
  int in_file;        /* an SQL file runs: its sql_mode stands until it ends */
  /* The statement in flight, and what its replies said. */
  SqlWords words;
  const char *end;    /* the end of the statement's text */
  int was_in_trans;   /* a transaction was open before it */
  unsigned int error; /* the server's error number when it failed, else 0 */
  int fix_mode;       /* it left a mode that breaks escaping */
  int recheck;        /* it changed session state: read the session's real
                         settings, as reports may have been switched off */
  char *compare;      /* a select that compares the variables it reported
                         with their global values, or null */
  size_t compare_len;
  size_t compare_size;
} Session;

/* What to do with a statement. */
typedef enum {
  SESSION_SEND,      /* send it */
  SESSION_REFUSE,    /* fail without sending it */
  SESSION_ROLL_BACK, /* fail, and send ROLLBACK in its place */
} SessionVerdict;

/* Sets up a new connection: the character set and collation of names (and
   records the collation a first session gets), an sql_mode under which
   escaping holds for '...' and "..." alike, and the server's reports of
   changed state; reads the server's packet limit into *longest. Returns 0
   when the names, the mode or the limit cannot be had; a server that will
   not report changes leaves the session counted as holding state. */
int session_setup(Session *session, MYSQL *mysql, Names *names,
                  size_t *longest);
/* Reads a statement of len bytes before it is sent, in the session's
   character set; own is non-zero for the library's own lookups, which are
   never refused. Marks the session for state that the statement makes
   without the server reporting it. Refuses it while a transaction that the
   server ended waits for the script's ROLLBACK (a COMMIT then fails, and
   ROLLBACK goes in its place), and on a session that replaced a lost one
   when it reads a value that only the lost session knew. */
SessionVerdict session_note_statement(Session *session,
                                      const MARIADB_CHARSET_INFO *charset,
                                      const char *text, size_t len, int own);
/* Reads the reply the connection just received, after a success. */
void session_note_reply(Session *session, MYSQL *mysql);
/* Notes that the statement failed while the connection stayed. */
void session_note_failure(Session *session, MYSQL *mysql);
/* After the last reply of a statement: reads the session's real settings
   where reports may not tell them (names goes with the real character set),
   sets back the library's reports and a mode that breaks escaping, and
   finds out whether the server ended the open transaction. Returns 0 when
   escaping could not be made to hold again: the connection must go. */
int session_settle(Session *session, MYSQL *mysql, Names *names);
/* While an SQL file runs, the sql_mode it sets stands; its end makes the
   next session_settle set back a mode that breaks escaping. */
void session_run_file(Session *session, int running);
/* Whether the session holds anything that a new one, set up again with the
   same login, database and names, would lack. */
int session_holds_state(const Session *session);
/* Forgets a lost session that held no state of its own, keeping what the
   session that replaces it must know. */
void session_lose(Session *session);
/* Forgets the session whole; the struct may be set up again. */
void session_clear(Session *session);

#endif
