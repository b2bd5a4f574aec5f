/* kvlist.c - ordered name/value list with ELF-hash lookup, the index that
   finds the first entry of a name at any length, the settings-line parser,
   and a null-safe string copy. */
#include "kvlist.h"

#include <malloc.h>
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

/* A new heap copy of length bytes from start, with a NUL after them. */
static char *copy_span(const char *start, size_t length) {
  char *copy = malloc(length + 1);
  memcpy(copy, start, length);
  copy[length] = '\0';
  return copy;
}

char *safe_strdup(const char *text) {
  return text != NULL ? copy_span(text, strlen(text)) : NULL;
}

kvlist *kvlist_new(kvlist **list) {
  kvlist *made = calloc(1, sizeof *made);
  *list = made;
  return made;
}

/* A new unlinked entry that owns the texts it is given (either may be
   null). */
static kvlist_entry *entry_owning(char *name, char *value) {
  kvlist_entry *entry = malloc(sizeof *entry);
  entry->next = NULL;
  entry->hash = elf_hash(name);
  entry->name = name;
  entry->value = value;
  return entry;
}

kvlist_entry *kvlist_entry_new(const char *name, const char *value) {
  return entry_owning(safe_strdup(name), safe_strdup(value));
}

/* --- The index ---
   Open addressing over the entries' own hashes, one slot per name: the
   list's first entry of that name, as a walk from the head would find it.
   Entries are never removed one by one, so slots only fill up. Lists
   shorter than kIndexFrom are walked instead, and hold no index. */

enum { kIndexFrom = 8, kFirstSlots = 32 };

/* The ELF hashes of similar names differ mostly in their low bits: mix
   them over all bits before the table size cuts them. */
static uint32_t spread(uint32_t hash) {
  hash ^= hash >> 16;
  hash *= 0x85ebca6bu;
  hash ^= hash >> 13;
  hash *= 0xc2b2ae35u;
  hash ^= hash >> 16;
  return hash;
}

/* The slot that holds name, or the empty slot where it would go. The table
   is at most half full, so the probe ends. */
static kvlist_slot *probe(const kvlist *list, uint32_t hash, const char *name) {
  uint32_t mask = list->slots - 1;
  for (uint32_t i = spread(hash) & mask;; i = (i + 1) & mask) {
    kvlist_slot *slot = &list->index[i];
    if (slot->entry == NULL ||
        (slot->hash == hash && strcmp(slot->entry->name, name) == 0))
      return slot;
  }
}

static void drop_index(kvlist *list) {
  free(list->index);
  list->index = NULL;
  list->slots = 0;
  list->indexed = 0;
}

/* Moves the index into one of twice the size (or makes the first one);
   doubling keeps the total cost of all moves linear. Returns 0 when memory
   ran out: the index is then dropped and lookups walk the list. */
static int grow_index(kvlist *list) {
  uint32_t slots = list->slots != 0 ? list->slots * 2 : kFirstSlots;
  kvlist_slot *index = calloc(slots, sizeof *index);
  if (index == NULL) {
    drop_index(list);
    return 0;
  }
  kvlist_slot *old = list->index;
  uint32_t old_slots = list->slots;
  list->index = index;
  list->slots = slots;
  for (uint32_t i = 0; i < old_slots; i++)
    if (old[i].entry != NULL)
      *probe(list, old[i].hash, old[i].entry->name) = old[i];
  free(old);
  return 1;
}

/* Enters a named entry that is the list's last, unless an earlier entry
   holds its name already: that one stays the first match. An entry without
   a name matches nothing and stays out. */
static void index_entry(kvlist *list, kvlist_entry *entry) {
  if (entry->name == NULL)
    return;
  if ((list->indexed + 1) * 2 > list->slots && !grow_index(list))
    return;
  kvlist_slot *slot = probe(list, entry->hash, entry->name);
  if (slot->entry != NULL)
    return;
  slot->hash = entry->hash;
  slot->entry = entry;
  list->indexed++;
}

/* Makes the index of a list that has grown long enough, in list order. It
   is made before any entry goes in, so that a list whose entries have no
   names, or whose first ones have none, has one all the same. */
static void index_all(kvlist *list) {
  if (!grow_index(list))
    return;
  for (kvlist_entry *e = list->head; e != NULL; e = e->next) {
    index_entry(list, e);
    if (list->index == NULL)
      return;
  }
}

/* Links entry at the tail and keeps the index. */
static void link_entry(kvlist *list, kvlist_entry *entry) {
  if (list->tail == NULL)
    list->head = entry;
  else
    list->tail->next = entry;
  list->tail = entry;
  list->length++;
  if (list->index != NULL)
    index_entry(list, entry);
  else if (list->length >= kIndexFrom)
    index_all(list);
}

static kvlist_entry *find_entry(const kvlist *list, const char *name) {
  uint32_t hash = elf_hash(name);
  if (list->index != NULL)
    return probe(list, hash, name)->entry;
  for (kvlist_entry *e = list->head; e != NULL; e = e->next)
    if (e->hash == hash && e->name != NULL && strcmp(e->name, name) == 0)
      return e;
  return NULL;
}

/* --- The list --- */

void kvlist_clear(kvlist *list) {
  if (list == NULL)
    return;
  /* The index, a large block, goes while the entries around it are still
     held: given back after them, it would gather them all into one free
     block that the heap returns to the system, to be faulted in again. */
  drop_index(list);
  kvlist_entry *entry = list->head;
  while (entry != NULL) {
    kvlist_entry *next = entry->next;
    free(entry->name);
    free(entry->value);
    free(entry);
    entry = next;
  }
  list->head = list->tail = NULL;
  list->length = 0;
}

void kvlist_append(kvlist *list, const char *name, const char *value) {
  if (list == NULL)
    return;
  link_entry(list, kvlist_entry_new(name, value));
}

/* Whether size bytes fit in block and fill at least half of it: a short
   text set over a long one takes a block of its own, so that the long one
   goes back to the heap instead of being held for a few bytes. Blocks of
   up to kSmallBlock bytes take any text that fits. */
enum { kSmallBlock = 64 };

static int fills_block(char *block, size_t size) {
  size_t room = malloc_usable_size(block);
  return size <= room && (room <= kSmallBlock || size >= room / 2);
}

void kvlist_set(kvlist *list, const char *name, const char *value) {
  if (list == NULL || name == NULL)
    return;
  kvlist_entry *entry = find_entry(list, name);
  if (entry == NULL) {
    kvlist_append(list, name, value);
    return;
  }
  /* Scripts set the same variables over and over: a text that fits in the
     old one's block goes there (moved, since it may be that very text or
     a part of it) instead of costing a block taken and one given back. */
  size_t size = value != NULL ? strlen(value) + 1 : 0;
  if (value != NULL && entry->value != NULL &&
      fills_block(entry->value, size)) {
    memmove(entry->value, value, size);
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

/* Appends the pair of the line from start to end (its line end dropped),
   when it has a '='. */
static void parse_line(kvlist *list, const char *start, const char *end) {
  const char *equals = memchr(start, '=', (size_t)(end - start));
  if (equals == NULL)
    return;
  char *name = copy_span(start, (size_t)(equals - start));
  char *value = copy_span(equals + 1, (size_t)(end - equals - 1));
  link_entry(list, entry_owning(name, value));
}

/* The pieces are copied straight from the text: a working copy of a long
   text would be a large block taken and given back on every call, which
   makes the heap return its memory and fault it in again. */
void kvlist_parse(kvlist *list, const char *text) {
  if (list == NULL || text == NULL)
    return;
  const char *line = text;
  const char *lf;
  while ((lf = strchr(line, '\n')) != NULL) {
    if (lf != line)
      parse_line(list, line, lf[-1] == '\r' ? lf - 1 : lf); /* one CR only */
    line = lf + 1;
  }
}
