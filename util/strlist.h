/* strlist.h - string list that joins appended pieces, and the splitter that
   cuts a text at a separator into such a list. */
#ifndef KESTRUM_STRLIST_H
#define KESTRUM_STRLIST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Types. Nodes exist only while dirty is 1; the list owns nodes and texts. */
typedef struct strlist_node {
  struct strlist_node *next;
  char *text;     /* own copy */
  int32_t length; /* strlen(text) */
} strlist_node;

typedef struct strlist {
  strlist_node *head;
  strlist_node *tail;
  int32_t total; /* sum of all lengths ever appended; a join keeps it */
  int32_t count; /* nodes now in the list */
  char *joined;  /* text of the last join, owned by the list */
  int32_t dirty; /* 1 after an append, 0 when new and after a join */
} strlist;

/* Making and freeing. */

/* Makes an empty list, stores it through `list` and returns it. */
strlist *strlist_new(strlist **list);
/* A new node with a copy of text (null text: null copy, length 0). */
strlist_node *strlist_node_new(const char *text);
/* Frees the nodes, the joined text and the record, and stores null. Every
   text and token of the list ends here. Null, or null stored: nothing. */
void strlist_free(strlist **list);

/* Building and joining. */

/* Appends a copy. Null list or text: nothing. */
void strlist_append(strlist *list, const char *text);
/* total; 0 for null. */
int32_t strlist_length(const strlist *list);
/* A new array (the caller frees it) of pointers to the node texts, which stay
   the list's own; *count gets the number. Null list: null, count 0. */
char **strlist_to_array(strlist *list, int32_t *count);
/* Joins the pieces appended since the last join into one text held by the
   list, which callers copy at once. Null for a null list or when nothing was
   ever appended. */
const char *strlist_join(strlist *list);

/* Splitting. */

/* Makes a new list of the tokens of text, stores it through `list` and returns
   its token array (the caller frees the array with free() and the list with
   strlist_free()). A null text: null, count 0 and no list made. */
char **strlist_split(strlist **list, const char *text, char separator,
                     char trim, int32_t *count);

#ifdef __cplusplus
}
#endif

#endif
