/* session.c - the library's view of a server session. The server reports
   in every reply whether a transaction is open and whether autocommit is
   on, and, once asked to, which session variables, database and other
   state a statement changed; from that the library knows whether a lost
   session can be replaced without losing anything, and whether a script
   has set a mode under which escaping no longer holds. */
#include "session.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "sql_split.h"

/* sql_mode names under which a backslash does not escape, or a double quote
   does not open a string literal: the two flags and the combined modes that
   imply the second one. */
static const char *const kQuotingModes[] = {
    "NO_BACKSLASH_ESCAPES",
    "ANSI_QUOTES",
    "ANSI",
    "ORACLE",
    "MSSQL",
    "DB2",
    "MAXDB",
    "POSTGRESQL",
};

static int is_quoting_mode(const char *name, size_t len) {
  for (size_t i = 0; i < sizeof kQuotingModes / sizeof *kQuotingModes; i++)
    if (strlen(kQuotingModes[i]) == len &&
        memcmp(kQuotingModes[i], name, len) == 0)
      return 1;
  return 0;
}

/* Returns len bytes of an sql_mode without the quoting modes, every other
   flag kept in its order, as a new heap text; null on no memory. Sets
   *quoting when a quoting mode was there. */
static char *clean_mode(const char *mode, size_t len, int *quoting) {
  char *clean = malloc(len + 1);
  if (clean == NULL)
    return NULL;
  char *out = clean;
  *quoting = 0;
  for (size_t at = 0; at < len;) {
    const char *comma = memchr(mode + at, ',', len - at);
    size_t flag = comma != NULL ? (size_t)(comma - mode) - at : len - at;
    if (is_quoting_mode(mode + at, flag)) {
      *quoting = 1;
    } else if (flag > 0) {
      if (out != clean)
        *out++ = ',';
      memcpy(out, mode + at, flag);
      out += flag;
    }
    at += flag + 1;
  }
  *out = '\0';
  return clean;
}

/* Sets the session's sql_mode to its current one without the quoting modes
   and reads the packet limit into *longest (when not null). Returns the
   mode set, a new heap text, or null when a step fails. */
static char *set_clean_mode(MYSQL *mysql, size_t *longest) {
  if (mysql_query(mysql, "SELECT @@SESSION.sql_mode, "
                         "@@SESSION.max_allowed_packet") != 0)
    return NULL;
  MYSQL_RES *res = mysql_store_result(mysql);
  MYSQL_ROW row = res != NULL ? mysql_fetch_row(res) : NULL;
  char *mode = NULL;
  int quoting = 0;
  if (row != NULL && row[0] != NULL && row[1] != NULL) {
    /* The server takes a packet shorter than its limit, and a statement's
       packet is one byte longer than the statement. */
    unsigned long long packet = strtoull(row[1], NULL, 10);
    if (longest != NULL)
      *longest =
          packet >= 2 && packet - 2 <= SIZE_MAX ? (size_t)(packet - 2) : 0;
    mode = clean_mode(row[0], strlen(row[0]), &quoting);
  }
  if (res != NULL)
    mysql_free_result(res);
  static const char prefix[] = "SET SESSION sql_mode = '";
  size_t size = mode != NULL ? sizeof prefix + strlen(mode) + 1 : 0;
  char *statement = mode != NULL ? malloc(size) : NULL;
  if (statement != NULL)
    snprintf(statement, size, "%s%s'", prefix, mode);
  if (statement == NULL || mysql_query(mysql, statement) != 0) {
    free(mode);
    mode = NULL;
  }
  free(statement);
  return mode;
}

int session_setup(Session *session, MYSQL *mysql, size_t *longest) {
  session_clear(session);
  session->mode = set_clean_mode(mysql, longest);
  if (session->mode == NULL)
    return 0;
  /* Without these reports nothing tells what the session holds, so it must
     count as holding something. */
  session->held = mysql_query(mysql, "SET SESSION session_track_state_change "
                                     "= ON, session_track_system_variables "
                                     "= '*'") != 0;
  return 1;
}

void session_note_statement(Session *session,
                            const MARIADB_CHARSET_INFO *charset,
                            const char *text, size_t len) {
  /* The server reports a user variable set by SET, but not one set by
     SELECT ... INTO or := in a query. */
  if (!session->held && memchr(text, '@', len) != NULL &&
      sql_names_user_variable(charset, text, len))
    session->held = 1;
}

static int name_is(const char *name, size_t len, const char *expected) {
  return strlen(expected) == len && memcmp(name, expected, len) == 0;
}

/* A script's sql_mode: the library sets back one that breaks escaping; any
   flags beyond the library's own are state a new session would lack. */
static void note_mode(Session *session, const char *value, size_t len) {
  int quoting = 0;
  char *clean = clean_mode(value, len, &quoting);
  if (clean == NULL || strcmp(clean, session->mode) != 0)
    session->held = 1;
  if (quoting)
    session->fix_mode = 1;
  free(clean);
}

/* The three variables that SET NAMES sets. A new session gets them back
   when all three name the client's character set (the one it connects
   with again); the collation is checked once the statement is over. */
static const char *const kCharsetVariables[] = {
    "character_set_client",
    "character_set_connection",
    "character_set_results",
};

static int charset_variable(const char *name, size_t len) {
  for (size_t i = 0; i < sizeof kCharsetVariables / sizeof *kCharsetVariables;
       i++)
    if (name_is(name, len, kCharsetVariables[i]))
      return 1;
  return 0;
}

/* One session variable that a statement set, with its new value. Returns
   1 when it was one of the character set variables. */
static int note_variable(Session *session, MYSQL *mysql, const char *name,
                         size_t nlen, const char *value, size_t vlen) {
  if (charset_variable(name, nlen)) {
    const char *client = mysql_character_set_name(mysql);
    if (!name_is(value, vlen, client))
      session->held = 1;
    return 1;
  }
  if (name_is(name, nlen, "sql_mode"))
    note_mode(session, value, vlen);
  else if (!name_is(name, nlen, "autocommit")) /* the status tells that */
    session->held = 1;
  return 0;
}

/* What a reply that changed session state says it changed. The database in
   use, the character set and the library's own mode come back with a new
   session; anything else, or a change it does not name (a user variable, a
   temporary table, a prepared statement), stays behind. */
static void note_changes(Session *session, MYSQL *mysql) {
  const char *name, *value;
  size_t nlen, vlen;
  int named = mysql_session_track_get_first(mysql, SESSION_TRACK_SCHEMA, &name,
                                            &nlen) == 0;
  int charset = 0;
  int more = mysql_session_track_get_first(
      mysql, SESSION_TRACK_SYSTEM_VARIABLES, &name, &nlen);
  /* The entries come in pairs: a name, then its new value. */
  while (more == 0 &&
         mysql_session_track_get_next(mysql, SESSION_TRACK_SYSTEM_VARIABLES,
                                      &value, &vlen) == 0) {
    named = 1;
    charset += note_variable(session, mysql, name, nlen, value, vlen);
    more = mysql_session_track_get_next(mysql, SESSION_TRACK_SYSTEM_VARIABLES,
                                        &name, &nlen);
  }
  if (!named || (charset != 0 && charset != 3))
    session->held = 1;
  if (charset != 0)
    session->check_collation = 1;
}

void session_note_reply(Session *session, MYSQL *mysql) {
  unsigned int status = 0;
  mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_STATUS, &status);
  session->open = (status & SERVER_STATUS_IN_TRANS) != 0 ||
                  (status & SERVER_STATUS_AUTOCOMMIT) == 0;
  if (status & (SERVER_STATUS_NO_BACKSLASH_ESCAPES | SERVER_STATUS_ANSI_QUOTES))
    session->fix_mode = 1;
  if ((status & SERVER_SESSION_STATE_CHANGED) == 0)
    return;
  if (mysql_field_count(mysql) != 0)
    session->held = 1; /* the end of a result set names no change */
  else
    note_changes(session, mysql);
}

/* Whether the session's collation is the one that connecting again with
   its character set gives. */
static int collation_comes_back(MYSQL *mysql) {
  MY_CHARSET_INFO charset;
  mysql_get_character_set_info(mysql, &charset);
  if (mysql_query(mysql, "SELECT @@SESSION.collation_connection") != 0)
    return 0;
  MYSQL_RES *res = mysql_store_result(mysql);
  MYSQL_ROW row = res != NULL ? mysql_fetch_row(res) : NULL;
  int same = row != NULL && row[0] != NULL && charset.name != NULL &&
             strcmp(row[0], charset.name) == 0;
  if (res != NULL)
    mysql_free_result(res);
  return same;
}

int session_settle(Session *session, MYSQL *mysql) {
  int ok = 1;
  if (session->fix_mode) {
    char *mode = set_clean_mode(mysql, NULL);
    ok = mode != NULL;
    free(mode);
  }
  if (ok && session->check_collation && !session->held &&
      !collation_comes_back(mysql))
    session->held = 1;
  session->fix_mode = 0;
  session->check_collation = 0;
  return ok;
}

int session_holds_state(const Session *session) {
  return session->held || session->open;
}

void session_clear(Session *session) {
  free(session->mode);
  memset(session, 0, sizeof *session);
}
