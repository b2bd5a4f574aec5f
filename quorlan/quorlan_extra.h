/* quorlan_extra.h - calls of the database client library beyond the ten of
   quorlan.h, for the program's own use: why a call failed, an SQL file
   run that names each statement that fails, and the program's own
   selects. */
#ifndef KESTRUM_QUORLAN_EXTRA_H
#define KESTRUM_QUORLAN_EXTRA_H

#include "quorlan.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The text of the handle's last failure, and its number through code (when
   code is not null): the server's or the connector's error, or 0 for a cause
   of the library's own. A failure stays until another one replaces it, so
   it still tells why calls fail after the connection was lost and dropped.
   An empty text and 0 when the handle never failed or names no slot. The
   text belongs to the library and holds until the next call on the
   handle. */
const char *SQL_Error(SqlHandle handle, unsigned int *code);

/* Told about one statement of an SQL file that failed: its number in the
   file (from 1), the line it begins on (from 1), and the failure as
   SQL_Error gives it. */
typedef void (*SqlFileFailure)(void *context, unsigned long ordinal,
                               unsigned long line, unsigned int code,
                               const char *text);

/* SQL_File_Query that calls failed (when not null) with context for each
   statement that fails, right after it failed. */
int SQL_File_Query_Reporting(SqlHandle handle, const char *path,
                             SqlFileFailure failed, void *context);

/* SQL_Show for the program's own selects, such as the lookup of a script
   row: it runs also while a transaction that the server ended makes every
   statement of the scripts fail until they roll it back, so that the script
   that does so can be found. When the server ends that transaction on this
   very select (a deadlock), the select, which changes nothing, runs once
   more on its own. Same results and ownership as SQL_Show. */
int SQL_Show_Own(SqlHandle handle, const char *statement, char ***cells,
                 int *rows, int *cols);

#ifdef __cplusplus
}
#endif

#endif
