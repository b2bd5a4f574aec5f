/* strlist.c - string list that collects copies of appended texts and joins
   them into one text it keeps, and the splitter that cuts a text at a
   separator into such a list. */
#include "strlist.h"

#include <stdlib.h>
#include <string.h>

strlist *strlist_new(strlist **list) {
  strlist *made = calloc(1, sizeof *made);
  *list = made;
  return made;
}

/* A new node with a copy of length bytes from text (null text: null copy). */
static strlist_node *node_of_span(const char *text, size_t length) {
  strlist_node *node = malloc(sizeof *node);
  node->next = NULL;
  node->text = NULL;
  node->length = 0;
  if (text != NULL) {
    node->text = malloc(length + 1);
    memcpy(node->text, text, length);
    node->text[length] = '\0';
    node->length = (int32_t)length;
  }
  return node;
}

strlist_node *strlist_node_new(const char *text) {
  return node_of_span(text, text != NULL ? strlen(text) : 0);
}

/* Frees the nodes and their texts; the counts stay as they are. */
static void free_nodes(strlist *list) {
  strlist_node *node = list->head;
  while (node != NULL) {
    strlist_node *next = node->next;
    free(node->text);
    free(node);
    node = next;
  }
  list->head = list->tail = NULL;
}

void strlist_free(strlist **list) {
  if (list == NULL || *list == NULL)
    return;
  strlist *owned = *list;
  /* Joining the pieces only to free the joined text would take and give
     back one more block as long as all of them. */
  free_nodes(owned);
  free(owned->joined);
  free(owned);
  *list = NULL;
}

/* Links node at the tail and counts it. */
static void append_node(strlist *list, strlist_node *node) {
  if (list->tail == NULL)
    list->head = node;
  else
    list->tail->next = node;
  list->tail = node;
  list->count++;
  list->total += node->length;
  list->dirty = 1;
}

void strlist_append(strlist *list, const char *text) {
  if (list == NULL || text == NULL)
    return;
  append_node(list, strlist_node_new(text));
}

int32_t strlist_length(const strlist *list) {
  return list != NULL ? list->total : 0;
}

char **strlist_to_array(strlist *list, int32_t *count) {
  if (list == NULL) {
    *count = 0;
    return NULL;
  }
  /* At least one slot, so that an empty list still gives a block to free. */
  size_t slots = list->count > 0 ? (size_t)list->count : 1;
  char **array = malloc(slots * sizeof *array);
  int32_t i = 0;
  for (strlist_node *node = list->head; node != NULL; node = node->next)
    array[i++] = node->text;
  *count = i;
  return array;
}

const char *strlist_join(strlist *list) {
  if (list == NULL)
    return NULL;
  if (!list->dirty)
    return list->joined;
  /* total counts every piece ever appended, so one block always suffices. */
  char *buffer = malloc((size_t)list->total + 1);
  size_t used = 0;
  strlist_node *node = list->head;
  while (node != NULL) {
    strlist_node *next = node->next;
    if (node->text != NULL)
      memcpy(buffer + used, node->text, (size_t)node->length);
    used += (size_t)node->length;
    free(node->text);
    free(node);
    node = next;
  }
  buffer[used] = '\0';
  free(list->joined);
  list->joined = buffer;
  list->head = list->tail = NULL;
  list->count = 0;
  list->dirty = 0;
  return buffer;
}

/* Appends the token from start to the separator at sep, dropping one trim
   character right before the separator. */
static void append_token(strlist *list, const char *start, const char *sep,
                         char trim) {
  const char *end = sep;
  if (end > start && end[-1] == trim)
    end--;
  append_node(list, node_of_span(start, (size_t)(end - start)));
}

/* Cuts the length bytes of text into the list's tokens, each copied
   straight into its node: a working copy of a long text would be a large
   block taken and given back on every call, which makes the heap return its
   memory and fault it in again. */
static void split_text(strlist *list, const char *text, size_t length,
                       char separator, char trim) {
  const char *end = text + length;
  const char *start = text;
  const char *test = text;
  while (test < end) {
    if (*test != separator) {
      test++;
    } else if (test == start) {
      /* nothing collected yet: skip a leading separator */
      start++;
      test++;
    } else {
      append_token(list, start, test, trim);
      /* The token's first character is never tested as a separator. After a
         separator at the very end, test lands one past the NUL and the scan
         ends with nothing left. */
      start = test + 1;
      test = start + 1;
    }
  }
  if (start < end)
    append_node(list, node_of_span(start, (size_t)(end - start)));
}

char **strlist_split(strlist **list, const char *text, char separator,
                     char trim, int32_t *count) {
  if (text == NULL) {
    *count = 0;
    return NULL;
  }
  strlist *made = strlist_new(list);
  split_text(made, text, strlen(text), separator, trim);
  return strlist_to_array(made, count);
}
