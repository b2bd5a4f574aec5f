/* name_list.c - a short list of names kept as heap copies. */
#include "name_list.h"

#include <stdlib.h>
#include <string.h>

static int lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

static int same_name(const char *held, const char *name, size_t len,
                     int any_case) {
  /* Lengths are compared first because held ends in a NUL and name does not, so "ab" with len 2
     cannot match "abc". */
  if (strlen(held) != len)
    return 0;
  if (!any_case)
    return memcmp(held, name, len) == 0;
  for (size_t i = 0; i < len; i++)
    if (lower((unsigned char)held[i]) != lower((unsigned char)name[i]))
      return 0;
  return 1;
}

/* The index of the name in the list, or list->count when it is not there. */
static size_t find(const NameList *list, const char *name, size_t len,
                   int any_case) {
  size_t i = 0;
  /* The list is walked in full when the name is absent, so each lookup costs time in proportion to
     count. */
  while (i < list->count && !same_name(list->names[i], name, len, any_case))
    i++;
  return i;
}

int name_list_add(NameList *list, const char *name, size_t len, int any_case) {
  /* A name already held counts as added: nothing is copied and 1 is returned. */
  if (find(list, name, len, any_case) < list->count)
    return 1;
  if (list->count == list->capacity) {
    /* Capacity doubles from 4: 4, 8, 16, and so on. */
    size_t capacity = list->capacity ? 2 * list->capacity : 4;
    char **grown = realloc(list->names, capacity * sizeof *grown);
    /* On failure the old array and count stay as they were. */
    if (grown == NULL)
      return 0;
    list->names = grown;
    list->capacity = capacity;
  }
  char *copy = malloc(len + 1);
  if (copy == NULL)
    return 0;
  memcpy(copy, name, len);
  copy[len] = '\0';
  list->names[list->count++] = copy;
  return 1;
}

void name_list_remove(NameList *list, const char *name, size_t len,
                      int any_case) {
  size_t i = find(list, name, len, any_case);
  if (i == list->count)
    return;
  free(list->names[i]);
  /* The last name moves into the freed place, so order is not kept; removing the last name copies
     it onto itself. */
  list->names[i] = list->names[--list->count];
}

void name_list_clear(NameList *list) {
  for (size_t i = 0; i < list->count; i++)
    free(list->names[i]);
  free(list->names);
  *list = (NameList){NULL, 0, 0};
}
