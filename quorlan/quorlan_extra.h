/* quorlan_extra.h - calls of the database client library beyond the ten of
   quorlan.h, for the program's own use. */
#ifndef KESTRUM_QUORLAN_EXTRA_H
#define KESTRUM_QUORLAN_EXTRA_H

#include "quorlan.h"

#ifdef __cplusplus
extern "C" {
#endif

/* SQL_Show for the program's own selects, such as the lookup of a script
   row: it runs also while a transaction that the server ended makes every
   statement of the scripts fail until they roll it back, so that the script
   that does so can be found. Same results and ownership as SQL_Show. */
int SQL_Show_Own(SqlHandle handle, const char *statement, char ***cells,
                 int *rows, int *cols);

#ifdef __cplusplus
}
#endif

#endif
