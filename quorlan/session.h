/* session.h - what the library knows of one server session: the setup that
   makes escaping hold and has the server report changes of session state,
   and the reading of every reply for state that a new session would lack.
   Used inside the library only. */
#ifndef KESTRUM_SESSION_H
#define KESTRUM_SESSION_H

#include <mysql.h>
#include <stddef.h>

typedef struct {
  char *mode;          /* the sql_mode the library set up, malloc'd */
  int held;            /* the session holds state of its own, for good */
  int open;            /* after the last reply: a transaction is open or
                          autocommit is off */
  int fix_mode;        /* the last statement left a mode that breaks escaping */
  int check_collation; /* the last statement changed the character set */
} Session;

/* Sets up a new connection: an sql_mode under which escaping holds for
   '...' and "..." alike, and the server's reports of changed state; reads
   the server's packet limit into *longest. Returns 0 when the mode or the
   limit cannot be had; a server that will not report changes leaves the
   session counted as holding state. */
int session_setup(Session *session, MYSQL *mysql, size_t *longest);
/* Notes a statement before it is sent, read in charset (the session's):
   one that names a user variable may set one without the server reporting
   it. */
void session_note_statement(Session *session,
                            const MARIADB_CHARSET_INFO *charset,
                            const char *text, size_t len);
/* Reads the reply the connection just received, after a success. */
void session_note_reply(Session *session, MYSQL *mysql);
/* After the last reply of a statement: sets back a mode that breaks
   escaping and checks a changed character set's collation. Returns 0 when
   escaping could not be made to hold again: the connection must go. */
int session_settle(Session *session, MYSQL *mysql);
/* Whether the session holds anything that a new one, set up again with the
   same login, database and character set, would lack. */
int session_holds_state(const Session *session);
/* Forgets the session; the struct may be set up again. */
void session_clear(Session *session);

#endif
