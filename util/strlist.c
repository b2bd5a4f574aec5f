/* strlist.c - string list and splitter. */
/* Placeholder until the list is written; it does nothing yet. */
#include "strlist.h"

#include <stddef.h>

strlist *strlist_new(strlist **list) {
  (void)list;
  return NULL;
}
strlist_node *strlist_node_new(const char *text) {
  (void)text;
  return NULL;
}
void strlist_free(strlist **list) { (void)list; }
void strlist_append(strlist *list, const char *text) {
  (void)list;
  (void)text;
}
int32_t strlist_length(const strlist *list) {
  (void)list;
  return 0;
}
char **strlist_to_array(strlist *list, int32_t *count) {
  (void)list;
  *count = 0;
  return NULL;
}
const char *strlist_join(strlist *list) {
  (void)list;
  return NULL;
}
char **strlist_split(strlist **list, const char *text, char separator,
                     char trim, int32_t *count) {
  (void)list;
  (void)text;
  (void)separator;
  (void)trim;
  *count = 0;
  return NULL;
}
