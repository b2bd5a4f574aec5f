/* kvlist.c - ordered name/value list with ELF-hash lookup, the settings-line
   parser, and a null-safe string copy. */
#include "kvlist.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

uint32_t elf_hash(const char *text) {
  uint32_t h = 0;
  if (text == NULL)
    return 0;
  for (const signed char *p = (const signed char *)text; *p; p++) {
    /* Bytes count as signed: UTF-8 bytes add as negative numbers. */
    h = (h << 4) + (uint32_t)(int32_t)*p;
    uint32_t g = h & 0xF0000000u;
    if (g != 0) {
      h &= ~g;
      h ^= g >> 24;
    }
  }
  return h;
}

char *safe_strdup(const char *text) {
  if (text == NULL)
    return NULL;
  size_t size = strlen(text) + 1;
  char *copy = malloc(size);
  memcpy(copy, text, size);
  return copy;
}

kvlist *kvlist_new(kvlist **list) {
  kvlist *made = calloc(1, sizeof *made);
  *list = made;
  return made;
}

kvlist_entry *kvlist_entry_new(const char *name, const char *value) {
  kvlist_entry *entry = malloc(sizeof *entry);
  entry->next = NULL;
  entry->hash = elf_hash(name);
  entry->name = safe_strdup(name);
  entry->value = safe_strdup(value);
  return entry;
}

void kvlist_clear(kvlist *list) {
  if (list == NULL)
    return;
  kvlist_entry *entry = list->head;
  while (entry != NULL) {
    kvlist_entry *next = entry->next;
    free(entry->name);
    free(entry->value);
    free(entry);
    entry = next;
  }
  list->head = list->tail = NULL;
}

void kvlist_append(kvlist *list, const char *name, const char *value) {
  if (list == NULL)
    return;
  kvlist_entry *entry = kvlist_entry_new(name, value);
  if (list->tail == NULL)
    list->head = entry;
  else
    list->tail->next = entry;
  list->tail = entry;
}

static kvlist_entry *find_entry(const kvlist *list, const char *name) {
  uint32_t hash = elf_hash(name);
  for (kvlist_entry *e = list->head; e != NULL; e = e->next)
    if (e->hash == hash && e->name != NULL && strcmp(e->name, name) == 0)
      return e;
  return NULL;
}

void kvlist_set(kvlist *list, const char *name, const char *value) {
  if (list == NULL || name == NULL)
    return;
  kvlist_entry *entry = find_entry(list, name);
  if (entry == NULL) {
    kvlist_append(list, name, value);
    return;
  }
  /* Copy first: value may be the entry's own text. */
  char *copy = safe_strdup(value);
  free(entry->value);
  entry->value = copy;
}

const char *kvlist_get(const kvlist *list, const char *name) {
  if (list == NULL || name == NULL)
    return NULL;
  kvlist_entry *entry = find_entry(list, name);
  return entry != NULL ? entry->value : NULL;
}

void kvlist_print(const kvlist *list) {
  if (list == NULL)
    return;
  for (kvlist_entry *e = list->head; e != NULL; e = e->next)
    if (e->name != NULL && e->value != NULL)
      printf("name=%s value=%s\n", e->name, e->value);
}

/* Adds the pair of one line (without its line end), when it has a '='. */
static void parse_line(kvlist *list, char *line) {
  char *equals = strchr(line, '=');
  if (equals == NULL)
    return;
  *equals = '\0';
  kvlist_append(list, line, equals + 1);
}

void kvlist_parse(kvlist *list, const char *text) {
  if (list == NULL || text == NULL)
    return;
  char *buffer = safe_strdup(text);
  char *line = buffer;
  char *lf;
  while ((lf = strchr(line, '\n')) != NULL) {
    if (lf != line) {
      char *end = (lf[-1] == '\r') ? lf - 1 : lf; /* one CR only */
      *end = '\0';
      parse_line(list, line);
    }
    line = lf + 1;
  }
  free(buffer);
}
