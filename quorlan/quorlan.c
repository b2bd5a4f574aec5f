/* quorlan.c - the database client library on MariaDB Connector/C: a growable
   table of connection slots named by small integers, statements, result
   tables and string escaping. A slot keeps its connection: when the server
   has ended a session that held nothing of its own, it connects again with
   the same login; a session that held state (a transaction, variables) is
   not replaced, and the slot fails every call from then on. It never sends
   a statement twice. Used from one thread only. */
#define _GNU_SOURCE /* POLLRDHUP */
#include "quorlan.h"

#include <errmsg.h>
#include <limits.h>
#include <mysql.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fileio.h"
#include "session.h"
#include "sql_escape.h"
#include "sql_split.h"

/* A dead host must not hang the program for minutes. */
#define CONNECT_TIMEOUT_SECONDS 10u

/* What a slot connects with; kept so that it can connect again. */
typedef struct {
  char *host;
  char *user;
  char *passwd;
  char *db; /* the one given, or the one in use when it was lost */
  int port;
} Login;

typedef struct {
  MYSQL *mysql;  /* null while the slot holds no open connection */
  int logged_in; /* login holds a login that connected, and may again */
  Login login;
  /* The session's character set: utf8mb4 until a script sets another. It
     outlives the connection, for connecting again and for escaping. */
  const MARIADB_CHARSET_INFO *charset;
  Session session;
  size_t longest; /* the longest statement the server accepts */
  long long affected;
  unsigned long long insert_id;
} Slot;

/* Slots are never released (there is no close call); handle n names
   slots[n - 1]. */
static Slot *slots;
static int32_t slot_count;
static int32_t slot_capacity;

/* ---- the client library ---- */

static pthread_once_t library_once = PTHREAD_ONCE_INIT;

static void library_start_once(void) { mysql_library_init(0, NULL, NULL); }

/* The connector's own state must exist before any of its calls, escaping
   included. */
static void library_start(void) {
  pthread_once(&library_once, library_start_once);
}

/* The character set of a new session, and of escaping for a handle that
   never connected. */
static const MARIADB_CHARSET_INFO *first_charset(void) {
  library_start();
  return mariadb_get_charset_by_name("utf8mb4");
}

/* ---- texts ---- */

/* Returns a new heap copy of len bytes with a NUL after them, or null. */
static char *copy_bytes(const char *bytes, size_t len) {
  char *copy = malloc(len + 1);
  if (copy == NULL)
    return NULL;
  memcpy(copy, bytes, len);
  copy[len] = '\0';
  return copy;
}

/* Stores a copy of text (null stays null) in *field, freeing the old one.
   Returns 0, changing nothing, when memory runs out. */
static int replace_text(char **field, const char *text) {
  char *copy = NULL;
  if (text != NULL && (copy = copy_bytes(text, strlen(text))) == NULL)
    return 0;
  free(*field);
  *field = copy;
  return 1;
}

/* Returns prefix, name as an identifier in backticks (each backtick of the
   name doubled so that no name can end the identifier early) and suffix; a
   new heap text, null on no memory. */
static char *with_identifier(const char *prefix, const char *name,
                             const char *suffix) {
  size_t plen = strlen(prefix), slen = strlen(suffix);
  char *text = malloc(plen + 2 * strlen(name) + slen + 3);
  if (text == NULL)
    return NULL;
  memcpy(text, prefix, plen);
  char *out = text + plen;
  *out++ = '`';
  for (const char *in = name; *in != '\0'; in++) {
    if (*in == '`')
      *out++ = '`';
    *out++ = *in;
  }
  *out++ = '`';
  memcpy(out, suffix, slen + 1);
  return text;
}

/* ---- connecting ---- */

static void login_clear(Login *login) {
  free(login->host);
  free(login->user);
  free(login->passwd);
  free(login->db);
  *login = (Login){NULL, NULL, NULL, NULL, 0};
}

/* Fills login with copies of the values; 0 when memory runs out. */
static int login_set(Login *login, const char *host, const char *user,
                     const char *passwd, const char *db, int port) {
  login_clear(login);
  login->port = port;
  return replace_text(&login->host, host) && replace_text(&login->user, user) &&
         replace_text(&login->passwd, passwd) && replace_text(&login->db, db);
}

/* Connects the slot with its login and character set, in a new session set
   up for escaping, with the server's packet limit in slot->longest. Returns
   non-zero on success; on failure the slot holds no connection. */
static int connect_server(Slot *slot) {
  const Login *login = &slot->login;
  unsigned int timeout = CONNECT_TIMEOUT_SECONDS;
  my_bool reconnect = 0; /* reconnecting is ours: it must not resend */
  if (login->port < 0 || login->port > 65535)
    return 0;
  library_start();
  MYSQL *mysql = mysql_init(NULL);
  if (mysql == NULL)
    return 0;
  mysql_options(mysql, MYSQL_SET_CHARSET_NAME, slot->charset->csname);
  mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_options(mysql, MYSQL_OPT_RECONNECT, &reconnect);
  if (mysql_real_connect(mysql, login->host, login->user, login->passwd,
                         login->db, (unsigned int)login->port, NULL,
                         CLIENT_MULTI_RESULTS) == NULL ||
      !session_setup(&slot->session, mysql, &slot->longest)) {
    mysql_close(mysql);
    session_clear(&slot->session);
    return 0;
  }
  slot->mysql = mysql;
  return 1;
}

/* Drops the connection of a slot and forgets its login. */
static void slot_disconnect(Slot *slot) {
  mysql_close(slot->mysql);
  slot->mysql = NULL;
  slot->logged_in = 0;
  login_clear(&slot->login);
  session_clear(&slot->session);
}

/* Connects the slot anew with these values, closing an older connection
   first; on failure the slot holds no connection and no login. */
static int slot_connect(Slot *slot, const char *host, const char *user,
                        const char *passwd, const char *db, int port) {
  slot_disconnect(slot);
  slot->affected = -1;
  slot->insert_id = 0;
  slot->charset = first_charset();
  if (login_set(&slot->login, host, user, passwd, db, port) &&
      connect_server(slot))
    slot->logged_in = 1;
  else
    slot_disconnect(slot);
  return slot->mysql != NULL;
}

/* Closes a connection that the server has ended (or that cannot be trusted
   any more). When the session held nothing of its own, the login stays,
   with the database that was in use, for the next call to connect again.
   When it held state, a new session would carry on without it: the slot
   forgets its login, and every later call fails. */
static void slot_lose(Slot *slot) {
  if (session_holds_state(&slot->session)) {
    slot_disconnect(slot);
    return;
  }
  const char *db = NULL;
  if (mariadb_get_infov(slot->mysql, MARIADB_CONNECTION_SCHEMA, &db) == 0)
    replace_text(&slot->login.db, db);
  mysql_close(slot->mysql);
  slot->mysql = NULL;
  session_clear(&slot->session);
}

/* Whether the server has closed the connection. Between calls nothing is
   owed to the server, so a hang-up or error on the socket can only mean it
   ended the session (a restart, its idle timeout, a kill). No round trip. */
static int server_hung_up(MYSQL *mysql) {
  my_socket fd = mysql_get_socket(mysql);
  if (fd < 0)
    return 1;
  struct pollfd watch = {fd, POLLRDHUP, 0};
  return poll(&watch, 1, 0) > 0 &&
         (watch.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

/* ---- slots ---- */

/* Returns the handle of a new empty slot, or 0 when memory runs out. */
static SqlHandle slot_new(void) {
  if (slot_count == slot_capacity) {
    if (slot_capacity > INT32_MAX / 2)
      return 0;
    int32_t capacity = slot_capacity ? slot_capacity * 2 : 4;
    Slot *grown = realloc(slots, (size_t)capacity * sizeof *grown);
    if (grown == NULL)
      return 0;
    slots = grown;
    slot_capacity = capacity;
  }
  slots[slot_count] = (Slot){0};
  slots[slot_count].affected = -1;
  slots[slot_count].charset = first_charset();
  return ++slot_count;
}

/* The slot a handle names, or null. */
static Slot *slot_get(SqlHandle handle) {
  if (handle < 1 || handle > slot_count)
    return NULL;
  return &slots[handle - 1];
}

/* The slot *handle names, made (and stored through handle) when it names
   none; null when handle is null or memory runs out. */
static Slot *slot_for(SqlHandle *handle) {
  if (handle == NULL)
    return NULL;
  if (slot_get(*handle) == NULL) {
    SqlHandle made = slot_new();
    if (made == 0)
      return NULL;
    *handle = made;
  }
  return slot_get(*handle);
}

/* The slot a handle names when it holds an open connection, or null. */
static Slot *slot_open(SqlHandle handle) {
  Slot *slot = slot_get(handle);
  return slot != NULL && slot->mysql != NULL ? slot : NULL;
}

/* The slot a handle names, ready to send: a connection the server has
   closed is first replaced by a new one with the same login, unless its
   session held state. Null when the slot never connected, lost a session
   that held state, or connecting again fails. */
static Slot *slot_ready(SqlHandle handle) {
  Slot *slot = slot_get(handle);
  if (slot == NULL || !slot->logged_in)
    return NULL;
  if (slot->mysql != NULL && server_hung_up(slot->mysql))
    slot_lose(slot);
  if (slot->logged_in && slot->mysql == NULL)
    connect_server(slot);
  return slot->mysql != NULL ? slot : NULL;
}

/* ---- statements ---- */

/* Reads and frees every further result of the last statement, so that the
   connection accepts the next one, noting what each reply says of the
   session. Returns 0 when one of them failed. */
static int drain_results(Slot *slot) {
  MYSQL *mysql = slot->mysql;
  int ok = 1;
  int status;
  while ((status = mysql_next_result(mysql)) == 0) {
    MYSQL_RES *res = mysql_store_result(mysql);
    if (res != NULL || mysql_field_count(mysql) == 0)
      session_note_reply(&slot->session, mysql);
    if (res != NULL)
      mysql_free_result(res);
    else if (mysql_field_count(mysql) != 0)
      ok = 0;
  }
  return ok && status < 0;
}

/* The character set that the connector follows as the server reports it.
   It is looked up by name (a walk through the connector's table) only when
   its name has changed: this runs after every statement. */
static void note_charset(Slot *slot) {
  const char *name = mysql_character_set_name(slot->mysql);
  if (name == NULL || (slot->charset != NULL && slot->charset->csname != NULL &&
                       strcmp(slot->charset->csname, name) == 0))
    return;
  const MARIADB_CHARSET_INFO *charset = mariadb_get_charset_by_name(name);
  if (charset != NULL)
    slot->charset = charset;
}

/* Sends len bytes of text, records the counts of its first result in the
   slot and drains the rest. Returns non-zero when every statement of the
   text succeeded. The first result set goes to *first (the caller frees it
   with mysql_free_result; null when there is none) or, with first null, is
   freed here. */
static int run_statement(Slot *slot, const char *text, unsigned long len,
                         MYSQL_RES **first) {
  MYSQL *mysql = slot->mysql;
  MYSQL_RES *res = NULL;
  session_note_statement(&slot->session, text, len);
  int ok = mysql_real_query(mysql, text, len) == 0;
  if (ok) {
    res = mysql_store_result(mysql);
    ok = res != NULL || mysql_field_count(mysql) == 0;
  }
  if (ok) {
    session_note_reply(&slot->session, mysql);
    slot->affected = (long long)mysql_affected_rows(mysql);
    slot->insert_id = mysql_insert_id(mysql);
    ok = drain_results(slot);
  }
  note_charset(slot);
  if (!ok)
    slot->affected = -1;
  if (first != NULL && ok)
    *first = res;
  else if (res != NULL)
    mysql_free_result(res);
  return ok;
}

/* Whether the last call found the server gone: the connection is of no
   further use. */
static int connection_lost(MYSQL *mysql) {
  unsigned int error = mysql_errno(mysql);
  return error == CR_SERVER_GONE_ERROR || error == CR_SERVER_LOST;
}

/* Sends one statement of len bytes on the handle's connection (see
   run_statement), connecting again first when the server has closed a
   session that held nothing of its own. A null text, or one longer than the
   server accepts, fails without being sent, and the connection stays. A
   statement that fails because the server went away is not sent again: the
   call fails, and the next call connects anew or, when the session held
   state, fails too. A session in which escaping could not be made to hold
   again after the statement is closed the same way. */
static int send_statement(SqlHandle handle, const char *text, size_t len,
                          MYSQL_RES **first) {
  Slot *slot = slot_get(handle);
  if (slot != NULL)
    slot->affected = -1;
  if (text == NULL || (slot = slot_ready(handle)) == NULL)
    return 0;
  if (len > slot->longest)
    return 0;
  int ok = run_statement(slot, text, (unsigned long)len, first);
  if ((!ok && connection_lost(slot->mysql)) ||
      !session_settle(&slot->session, slot->mysql))
    slot_lose(slot);
  return ok;
}

/* ---- result tables ---- */

/* Frees count cells and the array that holds them; a null array is none. */
static void free_cells(char **cells, size_t count) {
  if (cells == NULL)
    return;
  for (size_t i = 0; i < count; i++)
    free(cells[i]);
  free(cells);
}

/* Copies the column names and rows of res into a new malloc'd table.
   Returns non-zero on success; on failure nothing is left allocated. */
static int fill_table(MYSQL_RES *res, char ***cells, int *rows, int *cols) {
  unsigned int ncols = mysql_num_fields(res);
  unsigned long long nrows = mysql_num_rows(res);
  if (ncols == 0 || ncols > INT_MAX || nrows >= INT_MAX ||
      (size_t)(nrows + 1) > SIZE_MAX / sizeof(char *) / ncols)
    return 0;
  size_t count = (size_t)(nrows + 1) * ncols;
  char **table = calloc(count, sizeof *table);
  if (table == NULL)
    return 0;
  MYSQL_FIELD *fields = mysql_fetch_fields(res);
  int ok = 1;
  for (unsigned int c = 0; c < ncols && ok; c++)
    ok = (table[c] = copy_bytes(fields[c].name, fields[c].name_length)) != NULL;
  size_t at = ncols;
  MYSQL_ROW row;
  while (ok && (row = mysql_fetch_row(res)) != NULL) {
    unsigned long *lengths = mysql_fetch_lengths(res);
    for (unsigned int c = 0; c < ncols && ok; c++, at++)
      if (row[c] != NULL)
        ok = (table[at] = copy_bytes(row[c], lengths[c])) != NULL;
  }
  if (!ok) {
    free_cells(table, count);
    return 0;
  }
  *cells = table;
  *rows = (int)nrows;
  *cols = (int)ncols;
  return 1;
}

/* ---- SQL files ---- */

typedef struct {
  SqlHandle handle;
  int ok; /* every statement so far succeeded */
} FileRun;

static void run_file_statement(void *context, const char *text, size_t len) {
  FileRun *run = context;
  if (!send_statement(run->handle, text, len, NULL))
    run->ok = 0;
}

/* ---- the ten calls ---- */

/* Makes a new slot without a connection and stores its handle; returns
   non-zero, or 0 (handle 0 stored) when memory runs out. */
int SQL_Init(SqlHandle *handle) {
  if (handle == NULL)
    return 0;
  *handle = slot_new();
  return *handle != 0;
}

/* Connects the slot *handle names (making one when it names none) with
   utf8mb4 as the client character set. Non-zero when connected; on failure
   the slot holds no connection. */
int SQL_Connect(SqlHandle *handle, const char *host, const char *user,
                const char *passwd, const char *db, int port) {
  Slot *slot = slot_for(handle);
  return slot != NULL && slot_connect(slot, host, user, passwd, db, port);
}

/* Connects without a database, creates db (in utf8mb4, so that tables made
   in it keep every character) when it is missing and selects it. Non-zero
   when connected with db selected (or connected at all for a null db); on
   failure the slot holds no connection. */
int SQL_CreatDB(SqlHandle *handle, const char *host, const char *user,
                const char *passwd, const char *db, int port) {
  Slot *slot = slot_for(handle);
  if (slot == NULL || !slot_connect(slot, host, user, passwd, NULL, port))
    return 0;
  if (db == NULL)
    return 1;
  char *statement = with_identifier("CREATE DATABASE IF NOT EXISTS ", db,
                                    " CHARACTER SET utf8mb4");
  int ok = statement != NULL;
  if (ok) {
    /* The database may exist already where creating is not allowed, so
       selecting it decides. */
    run_statement(slot, statement, (unsigned long)strlen(statement), NULL);
    ok = mysql_select_db(slot->mysql, db) == 0 &&
         replace_text(&slot->login.db, db);
  }
  free(statement);
  if (!ok)
    slot_disconnect(slot);
  return ok;
}

/* Runs one statement and drains what it returns; non-zero on success. */
int SQL_Query(SqlHandle handle, const char *statement) {
  size_t len = statement != NULL ? strlen(statement) : 0;
  return send_statement(handle, statement, len, NULL);
}

/* Runs the statements of the file one by one, in order, reading it as it
   goes; a failing statement does not stop the ones after it. Non-zero when
   every statement succeeded; a file that cannot be opened as a regular file
   (missing, a folder, a FIFO) runs nothing and gives 0, an empty one gives
   non-zero. */
int SQL_File_Query(SqlHandle handle, const char *path) {
  Slot *slot = slot_ready(handle);
  FILE *file = slot != NULL ? file_open_regular(path) : NULL;
  if (file == NULL)
    return 0;
  FileRun run = {handle, 1};
  SqlSplitter splitter;
  sql_split_init(&splitter, slot->longest);
  char chunk[16384];
  size_t got;
  for (int first = 1; (got = fread(chunk, 1, sizeof chunk, file)) > 0;
       first = 0) {
    /* A UTF-8 byte-order mark is no part of the first statement. A first
       piece shorter than three bytes is the whole file. */
    size_t skip =
        first && got >= 3 && memcmp(chunk, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    sql_split_feed(&splitter, chunk + skip, got - skip, run_file_statement,
                   &run);
  }
  if (ferror(file))
    run.ok = 0; /* the statement cut off by the error is not sent */
  sql_split_finish(&splitter, ferror(file) ? NULL : run_file_statement, &run);
  fclose(file);
  return run.ok;
}

/* Runs a statement that gives a result set. On success *cells holds
   (*rows + 1) * *cols texts from malloc, row 0 the column names, an SQL
   NULL a null pointer; the caller frees the table with SQL_Free_Show or
   with free on each text and then the array. On any failure, a statement
   without a result set included, *cells is null and both counts 0.
   Non-zero on success. */
int SQL_Show(SqlHandle handle, const char *statement, char ***cells, int *rows,
             int *cols) {
  if (cells == NULL || rows == NULL || cols == NULL)
    return 0;
  *cells = NULL;
  *rows = 0;
  *cols = 0;
  size_t len = statement != NULL ? strlen(statement) : 0;
  MYSQL_RES *res = NULL;
  if (!send_statement(handle, statement, len, &res))
    return 0;
  int ok = res != NULL && fill_table(res, cells, rows, cols);
  if (res != NULL)
    mysql_free_result(res);
  return ok;
}

/* Frees a table that SQL_Show made, every text and then the array, and
   stores null; a null table does nothing. Returns non-zero when it freed
   one. */
int SQL_Free_Show(char ***cells, int rows, int cols) {
  if (cells == NULL || *cells == NULL)
    return 0;
  size_t nrows = rows > 0 ? (size_t)rows : 0;
  size_t ncols = cols > 0 ? (size_t)cols : 0;
  free_cells(*cells, (nrows + 1) * ncols);
  *cells = NULL;
  return 1;
}

/* Rows changed (or, after a select, found) by the last statement of the
   handle; -1 after a failed one and for a handle without a connection. */
int SQL_Affected_Rows(SqlHandle handle) {
  Slot *slot = slot_open(handle);
  if (slot == NULL)
    return -1;
  return slot->affected > INT_MAX ? INT_MAX : (int)slot->affected;
}

/* The id made by the last insert on the handle, as the server gave it; 0
   when there was none and for a handle without a connection. */
uint64_t SQL_Insert_Id(SqlHandle handle) {
  Slot *slot = slot_open(handle);
  return slot != NULL ? slot->insert_id : 0;
}

/* Stores through output a new malloc'd copy of input escaped for use inside
   an SQL string literal (an empty text for null input); the caller frees it.
   Escapes in the character set of the handle's session, also between a
   lost connection and the next (utf8mb4 for a handle that never connected);
   the session is one in which backslash escapes hold inside '...' and "..."
   alike. Returns non-zero, or 0 with *output null when memory runs out. */
int SQL_Real_String(SqlHandle handle, char **output, const char *input) {
  if (output == NULL)
    return 0;
  size_t len = input != NULL ? strlen(input) : 0;
  *output = len <= (SIZE_MAX - 1) / 2 ? malloc(2 * len + 1) : NULL;
  if (*output == NULL)
    return 0;
  Slot *slot = slot_get(handle);
  sql_escape(slot != NULL ? slot->charset : first_charset(), *output,
             len > 0 ? input : "", len);
  return 1;
}
