/* quorlan.h - the database client library: ten calls that connect, run
   statements, return result tables and escape strings. A connected handle
   stays usable when the server ends a session that held nothing of its own
   (a restart, a timeout, a kill): the next call connects again with the same
   login, database, character set and collation. When the session held
   state (an open transaction, autocommit off, user variables, temporary
   tables, prepared statements, session variables set by scripts, named
   locks, whatever a procedure or a statement built at run time left), every
   later call fails instead; on a new session, a statement that reads the
   lost session's last insert id or sequence value fails until the new one
   has made its own. When the server ends an open transaction itself (a
   deadlock), every statement fails until a ROLLBACK, or a COMMIT that fails
   in its place. A statement that may have changed anything is never sent
   twice. */
#ifndef KESTRUM_QUORLAN_H
#define KESTRUM_QUORLAN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A connection slot; 0 names none. */
typedef int32_t SqlHandle;

/* Prepares a slot for a connection and stores it through handle. */
int SQL_Init(SqlHandle *handle);
/* Connects the slot (preparing one when *handle names none); host, user,
   passwd and db may be null. Non-zero when connected. */
int SQL_Connect(SqlHandle *handle, const char *host, const char *user,
                const char *passwd, const char *db, int port);
/* Connects without a database, creates db when missing and selects it.
   Non-zero when connected. */
int SQL_CreatDB(SqlHandle *handle, const char *host, const char *user,
                const char *passwd, const char *db, int port);
/* Runs one statement; non-zero on success. A statement longer than the
   server accepts fails without being sent. */
int SQL_Query(SqlHandle handle, const char *statement);
/* Runs the statements of the file one by one, in order; a failing one does
   not stop the rest. Non-zero when every statement succeeded. Anything but
   a regular file (missing, a FIFO) runs nothing. */
int SQL_File_Query(SqlHandle handle, const char *path);
/* Runs a select. On success *cells holds (rows + 1) * cols malloc'd texts,
   row 0 the column names, an SQL NULL a null pointer. On failure *cells is
   null and both counts 0. Non-zero on success. */
int SQL_Show(SqlHandle handle, const char *statement, char ***cells, int *rows,
             int *cols);
/* Frees a table that SQL_Show made and stores null. */
int SQL_Free_Show(char ***cells, int rows, int cols);
/* Rows changed by the last statement; -1 after a failed one. */
int SQL_Affected_Rows(SqlHandle handle);
/* The id made by the last insert, as the server gave it (up to 2^64 - 1). */
uint64_t SQL_Insert_Id(SqlHandle handle);
/* Stores a new malloc'd copy of input escaped for a string literal in
   single or double quotes (empty for null input), in the character set of
   the handle's session; the caller frees it. */
int SQL_Real_String(SqlHandle handle, char **output, const char *input);

#ifdef __cplusplus
}
#endif

#endif
