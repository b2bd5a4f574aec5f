/* quorlan.c - the database client library on MariaDB Connector/C. */
/* Placeholder until the library is written; every call fails. */
#include "quorlan.h"

#include <stddef.h>

int SQL_Init(SqlHandle *handle) {
  *handle = 0;
  return 0;
}
int SQL_Connect(SqlHandle *h, const char *a, const char *b, const char *c,
                const char *d, int p) {
  (void)h;
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  (void)p;
  return 0;
}
int SQL_CreatDB(SqlHandle *h, const char *a, const char *b, const char *c,
                const char *d, int p) {
  (void)h;
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  (void)p;
  return 0;
}
int SQL_Query(SqlHandle h, const char *s) {
  (void)h;
  (void)s;
  return 0;
}
int SQL_File_Query(SqlHandle h, const char *s) {
  (void)h;
  (void)s;
  return 0;
}
int SQL_Show(SqlHandle h, const char *s, char ***cells, int *rows, int *cols) {
  (void)h;
  (void)s;
  *cells = NULL;
  *rows = 0;
  *cols = 0;
  return 0;
}
int SQL_Free_Show(char ***cells, int rows, int cols) {
  (void)rows;
  (void)cols;
  *cells = NULL;
  return 0;
}
int SQL_Affected_Rows(SqlHandle h) {
  (void)h;
  return -1;
}
int SQL_Insert_Id(SqlHandle h) {
  (void)h;
  return 0;
}
int SQL_Real_String(SqlHandle h, char **out, const char *in) {
  (void)h;
  (void)in;
  *out = NULL;
  return 0;
}
