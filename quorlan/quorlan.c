/* quorlan.c - the database client library on MariaDB Connector/C: a growable
   table of connection slots named by small integers, statements, result
   tables and string escaping. Used from one thread only. */
#include "quorlan.h"

#include <limits.h>
#include <mysql.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* A dead host must not hang the program for minutes. */
#define CONNECT_TIMEOUT_SECONDS 10u

typedef struct {
  MYSQL *mysql; /* null while the slot holds no open connection */
  long long affected;
  unsigned long long insert_id;
} Slot;

/* Slots are never released (there is no close call); handle n names
   slots[n - 1]. */
static Slot *slots;
static int32_t slot_count;
static int32_t slot_capacity;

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
  slots[slot_count] = (Slot){NULL, -1, 0};
  return ++slot_count;
}

/* The slot a handle names, or null. */
static Slot *slot_get(SqlHandle handle) {
  if (handle < 1 || handle > slot_count)
    return NULL;
  return &slots[handle - 1];
}

/* The slot a handle names when it holds an open connection, or null. */
static Slot *slot_open(SqlHandle handle) {
  Slot *slot = slot_get(handle);
  return slot != NULL && slot->mysql != NULL ? slot : NULL;
}

/* ---- connecting ---- */

/* Returns a new connection, or null when the server refuses it. */
static MYSQL *connect_server(const char *host, const char *user,
                             const char *passwd, const char *db, int port) {
  unsigned int timeout = CONNECT_TIMEOUT_SECONDS;
  if (port < 0 || port > 65535)
    return NULL;
  MYSQL *mysql = mysql_init(NULL);
  if (mysql == NULL)
    return NULL;
  mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  if (mysql_real_connect(mysql, host, user, passwd, db, (unsigned int)port,
                         NULL, CLIENT_MULTI_RESULTS) == NULL) {
    mysql_close(mysql);
    return NULL;
  }
  return mysql;
}

/* Puts a new connection into the slot *handle names, making a slot when it
   names none; an older connection of that slot is closed first. Returns the
   slot when connected, else null. */
static Slot *slot_connect(SqlHandle *handle, const char *host, const char *user,
                          const char *passwd, const char *db, int port) {
  if (handle == NULL)
    return NULL;
  if (slot_get(*handle) == NULL) {
    SqlHandle made = slot_new();
    if (made == 0)
      return NULL;
    *handle = made;
  }
  Slot *slot = slot_get(*handle);
  mysql_close(slot->mysql);
  *slot = (Slot){connect_server(host, user, passwd, db, port), -1, 0};
  return slot->mysql != NULL ? slot : NULL;
}

/* Drops the connection of a slot, leaving the slot itself. */
static void slot_disconnect(Slot *slot) {
  mysql_close(slot->mysql);
  slot->mysql = NULL;
}

/* ---- statements ---- */

/* Reads and frees every further result of the last statement, so that the
   connection accepts the next one. Returns 0 when one of them failed. */
static int drain_results(MYSQL *mysql) {
  int ok = 1;
  int status;
  while ((status = mysql_next_result(mysql)) == 0) {
    MYSQL_RES *res = mysql_store_result(mysql);
    if (res != NULL)
      mysql_free_result(res);
    else if (mysql_field_count(mysql) != 0)
      ok = 0;
  }
  return ok && status < 0;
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
  int ok = mysql_real_query(mysql, text, len) == 0;
  if (ok) {
    res = mysql_store_result(mysql);
    ok = res != NULL || mysql_field_count(mysql) == 0;
  }
  if (ok) {
    slot->affected = (long long)mysql_affected_rows(mysql);
    slot->insert_id = mysql_insert_id(mysql);
    ok = drain_results(mysql);
  }
  if (!ok)
    slot->affected = -1;
  if (first != NULL && ok)
    *first = res;
  else if (res != NULL)
    mysql_free_result(res);
  return ok;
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

/* Returns prefix followed by name as an identifier in backticks, each
   backtick of the name doubled so that no name can end the identifier early;
   a new heap text, null on no memory. */
static char *with_identifier(const char *prefix, const char *name) {
  size_t plen = strlen(prefix);
  char *text = malloc(plen + 2 * strlen(name) + 3);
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
  *out = '\0';
  return text;
}

/* Returns the whole file as a new heap block and its size in *len; null when
   it cannot be read. */
static char *read_file(const char *path, size_t *len) {
  FILE *file = fopen(path, "rb");
  if (file == NULL)
    return NULL;
  size_t size = 0, capacity = 4096;
  char *data = malloc(capacity);
  while (data != NULL) {
    size += fread(data + size, 1, capacity - size, file);
    if (size < capacity)
      break;
    char *grown = capacity <= SIZE_MAX / 2 ? realloc(data, capacity * 2) : NULL;
    if (grown == NULL) {
      free(data);
      data = NULL;
    } else {
      data = grown;
      capacity *= 2;
    }
  }
  if (data != NULL && ferror(file)) {
    free(data);
    data = NULL;
  }
  fclose(file);
  *len = size;
  return data;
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
  return slot_connect(handle, host, user, passwd, db, port) != NULL;
}

/* Connects without a database, creates db when it is missing and selects
   it. Non-zero when connected with db selected (or connected at all for a
   null db); on failure the slot holds no connection. */
int SQL_CreatDB(SqlHandle *handle, const char *host, const char *user,
                const char *passwd, const char *db, int port) {
  Slot *slot = slot_connect(handle, host, user, passwd, NULL, port);
  if (slot == NULL || db == NULL)
    return slot != NULL;
  char *statement = with_identifier("CREATE DATABASE IF NOT EXISTS ", db);
  int ok = statement != NULL;
  if (ok) {
    /* The database may exist already where creating is not allowed, so
       selecting it decides. */
    run_statement(slot, statement, (unsigned long)strlen(statement), NULL);
    ok = mysql_select_db(slot->mysql, db) == 0;
  }
  free(statement);
  if (!ok)
    slot_disconnect(slot);
  return ok;
}

/* Runs one statement and drains what it returns; non-zero on success. */
int SQL_Query(SqlHandle handle, const char *statement) {
  Slot *slot = slot_open(handle);
  if (slot == NULL || statement == NULL) {
    if (slot != NULL)
      slot->affected = -1;
    return 0;
  }
  return run_statement(slot, statement, (unsigned long)strlen(statement), NULL);
}

/* Runs every statement of the file in one call with multi-statements on for
   that call only. The server stops at the first failing statement; its
   results are drained so that the connection stays usable. Non-zero when
   every statement succeeded; a missing or unreadable file does nothing and
   gives 0, an empty one gives non-zero. */
int SQL_File_Query(SqlHandle handle, const char *path) {
  Slot *slot = slot_open(handle);
  if (slot == NULL || path == NULL)
    return 0;
  size_t len = 0;
  char *text = read_file(path, &len);
  if (text == NULL)
    return 0;
  int ok = 1;
  if (len > 0 && mysql_set_server_option(
                     slot->mysql, MYSQL_OPTION_MULTI_STATEMENTS_ON) == 0) {
    ok = run_statement(slot, text, (unsigned long)len, NULL);
    mysql_set_server_option(slot->mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
  } else if (len > 0) {
    ok = 0;
  }
  free(text);
  return ok;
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
  Slot *slot = slot_open(handle);
  if (slot == NULL || statement == NULL) {
    if (slot != NULL)
      slot->affected = -1;
    return 0;
  }
  MYSQL_RES *res = NULL;
  if (!run_statement(slot, statement, (unsigned long)strlen(statement), &res))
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

/* The id made by the last insert on the handle; 0 when there was none and
   for a handle without a connection. */
int SQL_Insert_Id(SqlHandle handle) {
  Slot *slot = slot_open(handle);
  if (slot == NULL)
    return 0;
  return slot->insert_id > INT_MAX ? INT_MAX : (int)slot->insert_id;
}

/* Stores through output a new malloc'd copy of input escaped for use inside
   an SQL string literal (an empty text for null input); the caller frees it.
   Escapes with the connection's character set, or byte by byte when the
   handle has no connection. Returns non-zero, or 0 with *output null when
   memory runs out. */
int SQL_Real_String(SqlHandle handle, char **output, const char *input) {
  if (output == NULL)
    return 0;
  size_t len = input != NULL ? strlen(input) : 0;
  *output = len <= (SIZE_MAX - 1) / 2 ? malloc(2 * len + 1) : NULL;
  if (*output == NULL)
    return 0;
  Slot *slot = slot_open(handle);
  unsigned long written = 0;
  if (len == 0)
    written = 0;
  else if (slot != NULL)
    written = mysql_real_escape_string(slot->mysql, *output, input,
                                       (unsigned long)len);
  else
    written = mysql_escape_string(*output, input, (unsigned long)len);
  if (written == (unsigned long)-1)
    written = 0; /* the connector refused the text: give nothing rather than
                    an unescaped copy */
  (*output)[written] = '\0';
  return 1;
}
