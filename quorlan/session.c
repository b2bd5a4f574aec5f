/* session.c - the library's view of a server session. The server reports
   in every reply whether a transaction is open and whether autocommit is
   on, and, once asked to, that a statement changed session state and which
   variables and database it changed; from that, and from the statement's
   own words, the library knows whether a lost session can be replaced
   without losing anything, whether the server ended a transaction under the
   script, and which character set escaping must use. What escaping depends
   on is never taken from a report alone: after a statement that changed
   session state or failed, the session's real settings are read back, so
   that a script that switched the reports off is noticed too. */
#include "session.h"

#include <errmsg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "sql_split.h"

/* The library's own reports of changed state. */
static const char kTracking[] = "SET SESSION session_track_state_change = ON, "
                                "session_track_system_variables = '*'";

/* ---- queries ---- */

static int run(MYSQL *mysql, const char *statement) {
  return mysql_query(mysql, statement) == 0;
}

/* Runs a select and fetches its first row of at least count columns into
   *row. Returns the result, which the caller frees with mysql_free_result,
   or null when there is no such row. */
static MYSQL_RES *select_row(MYSQL *mysql, const char *statement,
                             unsigned int count, MYSQL_ROW *row) {
  if (mysql_query(mysql, statement) != 0)
    return NULL;
  MYSQL_RES *res = mysql_store_result(mysql);
  if (res == NULL)
    return NULL;
  *row = mysql_num_fields(res) >= count ? mysql_fetch_row(res) : NULL;
  if (*row == NULL) {
    mysql_free_result(res);
    return NULL;
  }
  return res;
}

static int same_text(const char *a, const char *b) {
  return a != NULL && b != NULL && strcmp(a, b) == 0;
}

/* ---- the sql_mode ---- */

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

/* "SET SESSION sql_mode = 'mode'", and with names not null the character
   set and collation of names too; a new heap text, null on no memory. The
   texts all come from the server's own replies. */
static char *mode_statement(const char *mode, const Names *names) {
  const char *charset = names != NULL ? names->charset->csname : "";
  const char *collation = names != NULL ? names->collation : "";
  size_t size = strlen(mode) + strlen(charset) + strlen(collation) + 80;
  char *statement = malloc(size);
  if (statement == NULL)
    return NULL;
  int at = snprintf(statement, size, "SET SESSION sql_mode = '%s'", mode);
  if (names != NULL)
    at += snprintf(statement + at, size - (size_t)at, ", NAMES '%s'", charset);
  if (collation[0] != '\0')
    snprintf(statement + at, size - (size_t)at, " COLLATE '%s'", collation);
  return statement;
}

/* Sets the session's sql_mode to its current one without the quoting
   modes. Returns 0 when a step fails. */
static int set_clean_mode(MYSQL *mysql) {
  MYSQL_ROW row;
  MYSQL_RES *res = select_row(mysql, "SELECT @@SESSION.sql_mode", 1, &row);
  if (res == NULL)
    return 0;
  int quoting = 0;
  char *mode =
      row[0] != NULL ? clean_mode(row[0], strlen(row[0]), &quoting) : NULL;
  mysql_free_result(res);
  char *statement = mode != NULL ? mode_statement(mode, NULL) : NULL;
  int ok = statement != NULL && run(mysql, statement);
  free(statement);
  free(mode);
  return ok;
}

/* ---- the character set ---- */

/* Whether the four values (character_set_client, _connection, _results and
   collation_connection) are those of names; an empty collation in names
   takes the session's. */
static int names_match(MYSQL_ROW values, Names *names) {
  const char *charset = names->charset->csname;
  if (!same_text(values[0], charset) || !same_text(values[1], charset) ||
      !same_text(values[2], charset) || values[3] == NULL ||
      strlen(values[3]) >= sizeof names->collation)
    return 0;
  if (names->collation[0] == '\0')
    strcpy(names->collation, values[3]);
  return strcmp(values[3], names->collation) == 0;
}

static const char kNamesQuery[] =
    "SELECT @@SESSION.character_set_client, "
    "@@SESSION.character_set_connection, @@SESSION.character_set_results, "
    "@@SESSION.collation_connection";

/* Whether the session now has the names that were just set. */
static int names_hold(MYSQL *mysql, Names *names) {
  MYSQL_ROW row;
  MYSQL_RES *res = select_row(mysql, kNamesQuery, 4, &row);
  int same = res != NULL && names_match(row, names);
  if (res != NULL)
    mysql_free_result(res);
  return same;
}

/* ---- setting up ---- */

static const char kSetupQuery[] =
    "SELECT @@SESSION.character_set_client, "
    "@@SESSION.character_set_connection, @@SESSION.character_set_results, "
    "@@SESSION.collation_connection, @@SESSION.sql_mode, "
    "@@SESSION.max_allowed_packet";

int session_setup(Session *session, MYSQL *mysql, Names *names,
                  size_t *longest) {
  MYSQL_ROW row;
  MYSQL_RES *res = select_row(mysql, kSetupQuery, 6, &row);
  if (res == NULL)
    return 0;
  char *mode = NULL;
  int quoting = 0;
  if (row[4] != NULL && row[5] != NULL) {
    /* The server takes a packet shorter than its limit, and a statement's
       packet is one byte longer than the statement. */
    unsigned long long packet = strtoull(row[5], NULL, 10);
    *longest = packet >= 2 && packet - 2 <= SIZE_MAX ? (size_t)(packet - 2) : 0;
    mode = clean_mode(row[4], strlen(row[4]), &quoting);
  }
  /* The server may have ignored the character set asked for when
     connecting, or a statement it runs for each new session may have set
     another: whatever it did, the session gets the names of the slot. */
  int same = names_match(row, names);
  mysql_free_result(res);
  char *statement =
      mode != NULL ? mode_statement(mode, same ? NULL : names) : NULL;
  int ok = statement != NULL && run(mysql, statement) &&
           (same || names_hold(mysql, names));
  free(statement);
  if (!ok) {
    free(mode);
    return 0;
  }
  session->mode = mode;
  /* Without these reports nothing tells what the session holds, so it must
     count as holding something. */
  session->held = !run(mysql, kTracking);
  return 1;
}

/* ---- statements ---- */

SessionVerdict session_note_statement(Session *session,
                                      const MARIADB_CHARSET_INFO *charset,
                                      const char *text, size_t len, int own) {
  session->end = text + len;
  session->was_in_trans = session->in_trans;
  session->error = 0;
  if (own) {
    session->words = (SqlWords){SQL_OTHER, 0, session->end};
    return SESSION_SEND;
  }
  sql_read_words(&session->words, charset, session->no_backslash, text, len);
  SqlKind kind = session->words.kind;
  unsigned words = session->words.words;
  if (session->ended) {
    if (kind == SQL_ROLLBACK)
      return SESSION_SEND;
    if (kind != SQL_COMMIT)
      return SESSION_REFUSE;
    /* The work the COMMIT would keep is gone: it fails, and the session
       starts afresh. */
    session->ended = 0;
    session->words.kind = SQL_ROLLBACK;
    return SESSION_ROLL_BACK;
  }
  if (((words & SQL_READS_INSERT_ID) && session->lost_insert_id) ||
      ((words & SQL_READS_SEQUENCE) && session->lost_sequence))
    return SESSION_REFUSE;
  /* State the server does not report: a user variable set by SELECT ...
     INTO or := in a query, a named lock, and whatever code that is not in
     the text leaves (a procedure, a prepared or built statement). */
  if ((words & SQL_TAKES_LOCK) || kind == SQL_RUNS_CODE ||
      (kind == SQL_SET_STATEMENT && (words & SQL_NAMES_CODE)) ||
      (memchr(text, '@', len) != NULL &&
       sql_names_user_variable(charset, session->no_backslash, text, len)))
    session->held = 1;
  return SESSION_SEND;
}

/* ---- replies ---- */

static void note_status(Session *session, unsigned int status) {
  session->in_trans = (status & SERVER_STATUS_IN_TRANS) != 0;
  session->open = session->in_trans || (status & SERVER_STATUS_AUTOCOMMIT) == 0;
  session->no_backslash = (status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) != 0;
  if (status & (SERVER_STATUS_NO_BACKSLASH_ESCAPES | SERVER_STATUS_ANSI_QUOTES))
    session->fix_mode = 1;
}

static unsigned int server_status(MYSQL *mysql) {
  unsigned int status = 0;
  mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_STATUS, &status);
  return status;
}

static int name_is(const char *name, size_t len, const char *expected) {
  return strlen(expected) == len && memcmp(name, expected, len) == 0;
}

static int starts_with(const char *name, size_t len, const char *prefix) {
  size_t n = strlen(prefix);
  return len >= n && memcmp(name, prefix, n) == 0;
}

/* Variables whose real values are read back after every change (the
   character set, the mode, the reports) or that the status tells. */
static int library_variable(const char *name, size_t len) {
  return name_is(name, len, "character_set_client") ||
         name_is(name, len, "character_set_connection") ||
         name_is(name, len, "character_set_results") ||
         name_is(name, len, "collation_connection") ||
         name_is(name, len, "sql_mode") || name_is(name, len, "autocommit") ||
         starts_with(name, len, "session_track_");
}

/* Adds "@@SESSION.name <=> @@GLOBAL.name" to the select that checks the
   reported variables; a name that is not a plain variable name, or no
   memory, counts as state. */
static void add_compare(Session *session, const char *name, size_t len) {
  for (size_t i = 0; i < len; i++)
    if (!((name[i] >= 'a' && name[i] <= 'z') || name[i] == '_' ||
          (name[i] >= '0' && name[i] <= '9'))) {
      session->held = 1;
      return;
    }
  size_t need = session->compare_len + 2 * len + 40;
  if (need > session->compare_size) {
    size_t size =
        need > 2 * session->compare_size ? need : 2 * session->compare_size;
    char *grown = realloc(session->compare, size);
    if (grown == NULL) {
      session->held = 1;
      return;
    }
    session->compare = grown;
    session->compare_size = size;
  }
  session->compare_len +=
      (size_t)snprintf(session->compare + session->compare_len,
                       session->compare_size - session->compare_len,
                       "%s @@SESSION.%.*s <=> @@GLOBAL.%.*s",
                       session->compare_len == 0 ? "SELECT" : " AND", (int)len,
                       name, (int)len, name);
}

/* What a statement on temporary tables or prepared statements made or
   dropped; a name that cannot be read counts as state. */
static void note_names(Session *session) {
  SqlKind kind = session->words.kind;
  const char *at = session->words.names;
  char *name = malloc((size_t)(session->end - at) + 1);
  size_t len;
  if (name == NULL) {
    session->held = 1;
    return;
  }
  if (kind == SQL_CREATE_TEMPORARY || kind == SQL_PREPARE) {
    NameList *list =
        kind == SQL_PREPARE ? &session->prepared : &session->temporary;
    len = sql_read_name(&at, session->end, name, 0);
    /* Prepared statements' names are the same in any case. */
    if (len == 0 || !name_list_add(list, name, len, kind == SQL_PREPARE))
      session->held = 1;
  } else if (kind == SQL_DEALLOCATE) {
    if ((len = sql_read_name(&at, session->end, name, 0)) > 0)
      name_list_remove(&session->prepared, name, len, 1);
  } else {
    for (int listed = 0;
         (len = sql_read_name(&at, session->end, name, listed)) > 0; listed = 1)
      name_list_remove(&session->temporary, name, len, 0);
  }
  free(name);
}

static int names_tables_or_statements(SqlKind kind) {
  return kind == SQL_CREATE_TEMPORARY || kind == SQL_DROP_TEMPORARY ||
         kind == SQL_PREPARE || kind == SQL_DEALLOCATE;
}

/* What a reply that changed session state says it changed. The database in
   use comes back with a new session; the library's own variables are read
   back; any other variable counts when its value is not the one a new
   session gets. A change it does not name (a user variable, a temporary
   table, a prepared statement) stays behind, unless the statement is one
   whose tables or statements are followed by name. */
static void note_changes(Session *session, MYSQL *mysql) {
  const char *name, *value;
  size_t nlen, vlen;
  int named = mysql_session_track_get_first(mysql, SESSION_TRACK_SCHEMA, &name,
                                            &nlen) == 0;
  int more = mysql_session_track_get_first(
      mysql, SESSION_TRACK_SYSTEM_VARIABLES, &name, &nlen);
  /* The entries come in pairs: a name, then its new value. */
  while (more == 0 &&
         mysql_session_track_get_next(mysql, SESSION_TRACK_SYSTEM_VARIABLES,
                                      &value, &vlen) == 0) {
    named = 1;
    if (!library_variable(name, nlen) && !session->held)
      add_compare(session, name, nlen);
    more = mysql_session_track_get_next(mysql, SESSION_TRACK_SYSTEM_VARIABLES,
                                        &name, &nlen);
  }
  if (names_tables_or_statements(session->words.kind))
    note_names(session);
  else if (!named)
    session->held = 1;
}

void session_note_reply(Session *session, MYSQL *mysql) {
  unsigned int status = server_status(mysql);
  note_status(session, status);
  if (mysql_insert_id(mysql) != 0)
    session->made_insert_id = 1;
  if ((status & SERVER_SESSION_STATE_CHANGED) == 0)
    return;
  /* Reports may have been switched off by this very statement. */
  session->recheck = 1;
  if (mysql_field_count(mysql) == 0)
    note_changes(session, mysql);
  else if (session->words.kind != SQL_SET_STATEMENT)
    session->held = 1; /* the end of a result set names no change */
}

void session_note_failure(Session *session, MYSQL *mysql) {
  unsigned int error = mysql_errno(mysql);
  session->error = error != 0 ? error : CR_UNKNOWN_ERROR;
  /* An error reply carries no state: what the statement did before it
     failed is read back. */
  session->recheck = 1;
}

/* ---- after the statement ---- */

static const char kRecheckQuery[] =
    "SELECT @@SESSION.character_set_client, "
    "@@SESSION.character_set_connection, @@SESSION.character_set_results, "
    "@@SESSION.collation_connection, @@SESSION.sql_mode, "
    "@@SESSION.session_track_state_change, "
    "@@SESSION.session_track_system_variables";

/* Reads the session's real character set, mode and reports. names takes
   the character set; one the library does not know, or reports that cannot
   be switched on again, make the connection go (0). Names that SET NAMES
   cannot give a new session, a mode of the script's own and reports that
   were off count as state. */
static int recheck(Session *session, MYSQL *mysql, Names *names) {
  MYSQL_ROW row;
  MYSQL_RES *res = select_row(mysql, kRecheckQuery, 7, &row);
  if (res == NULL)
    return 0;
  note_status(session, server_status(mysql));
  const MARIADB_CHARSET_INFO *charset =
      row[0] != NULL ? mariadb_get_charset_by_name(row[0]) : NULL;
  Names seen = {charset, ""};
  if (charset != NULL)
    names->charset = charset;
  if (charset != NULL && names_match(row, &seen))
    memcpy(names->collation, seen.collation, sizeof seen.collation);
  else
    session->held = 1;
  int quoting = 0;
  char *clean =
      row[4] != NULL ? clean_mode(row[4], strlen(row[4]), &quoting) : NULL;
  if (clean == NULL || strcmp(clean, session->mode) != 0)
    session->held = 1;
  if (quoting)
    session->fix_mode = 1;
  free(clean);
  int reporting = same_text(row[5], "1") && same_text(row[6], "*");
  mysql_free_result(res);
  if (!reporting)
    session->held = 1; /* changes made meanwhile went unseen */
  return charset != NULL && (reporting || run(mysql, kTracking));
}

/* Whether the select built by add_compare finds every variable at the value
   a new session gets. */
static int variables_come_back(MYSQL *mysql, const char *compare) {
  MYSQL_ROW row;
  MYSQL_RES *res = select_row(mysql, compare, 1, &row);
  int same = res != NULL && same_text(row[0], "1");
  if (res != NULL)
    mysql_free_result(res);
  return same;
}

/* Errors with which the server rolls back the whole transaction. */
static int rolls_back(unsigned int error) {
  return error == 1213 /* a deadlock, or a conflict in a cluster */ ||
         error == 1205 /* a lock wait timeout */;
}

/* Whether the transaction that was open before the statement is gone
   without the statement having ended it. */
static int transaction_ended(const Session *session) {
  SqlKind kind = session->words.kind;
  if (!session->was_in_trans || session->in_trans || kind == SQL_COMMIT ||
      kind == SQL_ROLLBACK)
    return 0;
  if (session->error == 0)
    return kind != SQL_COMMITS && kind != SQL_SET &&
           kind != SQL_SET_STATEMENT && kind != SQL_RUNS_CODE;
  /* A statement that commits does so before it runs, also when it then
     fails for a reason of its own. */
  return rolls_back(session->error) || kind != SQL_COMMITS;
}

/* Notes how the statement left the transaction and the values that only
   the session knows. */
static void note_outcome(Session *session) {
  if (transaction_ended(session))
    session->ended = 1;
  if (session->error != 0)
    return;
  if (session->words.kind == SQL_ROLLBACK)
    session->ended = 0;
  if (session->words.words & SQL_SETS_INSERT_ID)
    session->made_insert_id = 1;
  if (session->made_insert_id)
    session->lost_insert_id = 0;
  if (session->words.words & SQL_MAKES_SEQUENCE)
    session->lost_sequence = 0;
}

int session_settle(Session *session, MYSQL *mysql, Names *names) {
  int ok = !session->recheck || recheck(session, mysql, names);
  if (ok && session->fix_mode && !session->in_file) {
    ok = set_clean_mode(mysql);
    session->fix_mode = !ok;
    if (ok)
      session->no_backslash = 0;
  }
  if (ok && session->compare_len > 0 && !session->held &&
      !variables_come_back(mysql, session->compare))
    session->held = 1;
  if (ok)
    note_outcome(session);
  /* Nothing is left in flight: settling again does nothing more. */
  session->words = (SqlWords){SQL_OTHER, 0, session->end};
  session->was_in_trans = session->in_trans;
  session->error = 0;
  session->recheck = 0;
  session->compare_len = 0;
  return ok;
}

void session_run_file(Session *session, int running) {
  session->in_file = running;
}

int session_holds_state(const Session *session) {
  return session->held || session->open || session->temporary.count > 0 ||
         session->prepared.count > 0;
}

/* Frees what the session owns and zeroes it. */
static void forget(Session *session) {
  free(session->mode);
  free(session->compare);
  name_list_clear(&session->temporary);
  name_list_clear(&session->prepared);
  memset(session, 0, sizeof *session);
}

void session_lose(Session *session) {
  int ended = session->ended;
  int lost_insert_id = session->lost_insert_id || session->made_insert_id;
  forget(session);
  session->ended = ended;
  session->lost_insert_id = lost_insert_id;
  /* A sequence value may have come from a column's default, unseen. */
  session->lost_sequence = 1;
}

void session_clear(Session *session) { forget(session); }
