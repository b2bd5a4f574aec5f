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

strlist_node *strlist_node_new(const char *text) {
  strlist_node *node = malloc(sizeof *node);
  node->next = NULL;
  node->text = NULL;
  node->length = 0;
  if (text != NULL) {
    size_t size = strlen(text) + 1;
    node->text = malloc(size);
    memcpy(node->text, text, size);
    node->length = (int32_t)(size - 1);
  }
  return node;
}

void strlist_free(strlist **list) {
  if (list == NULL || *list == NULL)
    return;
  strlist *owned = *list;
  if (owned->dirty)
    strlist_join(owned); /* frees the nodes */
  free(owned->joined);
  free(owned);
  *list = NULL;
}

void strlist_append(strlist *list, const char *text) {
  if (list == NULL || text == NULL)
    return;
  strlist_node *node = strlist_node_new(text);
  if (list->tail == NULL)
    list->head = node;
  else
    list->tail->next = node;
  list->tail = node;
  list->count++;
  list->total += node->length;
  list->dirty = 1;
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

/* Ends the token that starts at start before the separator at sep, dropping
   one trim character right before the separator, and appends it. */
static void append_token(strlist *list, char *start, char *sep, char trim) {
  char *end = sep;
  if (end > start && end[-1] == trim)
    end--;
  *end = '\0';
  strlist_append(list, start);
}

/* Cuts the working buffer of length bytes into the list's tokens. */
static void split_buffer(strlist *list, char *buffer, size_t length,
                         char separator, char trim) {
  char *end = buffer + length;
  char *start = buffer;
  char *test = buffer;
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
    strlist_append(list, start);
}

char **strlist_split(strlist **list, const char *text, char separator,
                     char trim, int32_t *count) {
  if (text == NULL) {
    *count = 0;
    return NULL;
  }
  strlist *made = strlist_new(list);
  size_t length = strlen(text);
  char *buffer = malloc(length + 1);
  memcpy(buffer, text, length + 1);
  split_buffer(made, buffer, length, separator, trim);
  free(buffer);
  return strlist_to_array(made, count);
}
