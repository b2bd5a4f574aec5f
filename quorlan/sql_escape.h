/* sql_escape.h - escapes a text for an SQL string literal, in '...' or
   "...", for a session in a given character set in which backslash escapes
   hold. Used inside the library only. */
#ifndef KESTRUM_SQL_ESCAPE_H
#define KESTRUM_SQL_ESCAPE_H

#include <mysql.h>
#include <stddef.h>

/* Writes len bytes of in, escaped, to out (room for 2 * len + 1 bytes) with
   a NUL after them; returns the escaped length. Characters of charset are
   kept whole, so that no backslash becomes part of one. */
size_t sql_escape(const MARIADB_CHARSET_INFO *charset, char *out,
                  const char *in, size_t len);

#endif
