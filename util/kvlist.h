/* kvlist.h - ordered name/value list with ELF-hash lookup through an index
   of first entries, the line parser of the settings text, and a null-safe
   string copy. */
#ifndef KESTRUM_KVLIST_H
#define KESTRUM_KVLIST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Types. Every block is malloc'd; the list owns its entries and their texts. */
typedef struct kvlist_entry {
  struct kvlist_entry *next;
  uint32_t hash; /* elf_hash of name, computed once */
  char *name;    /* own copy, null when made with a null name */
  char *value;   /* own copy, may be null */
} kvlist_entry;

/* One slot of the index: an entry and its hash, or a null entry. */
typedef struct kvlist_slot {
  uint32_t hash;
  kvlist_entry *entry;
} kvlist_slot;

typedef struct kvlist {
  kvlist_entry *head; /* head and tail are both null or both set */
  kvlist_entry *tail;
  /* Kept by the functions below and read by nobody else: the first entry
     of each name, once the list is long enough to need it (else null). */
  kvlist_slot *index;
  uint32_t slots;   /* size of index, a power of two; 0 without one */
  uint32_t indexed; /* names in index */
  uint32_t length;  /* entries in the list */
} kvlist;

/* Hashing and copying. */

/* ELF hash with the bytes taken as signed; 0 for null. Always below 2^28. */
uint32_t elf_hash(const char *text);
/* A new heap copy the caller frees; null for null. */
char *safe_strdup(const char *text);

/* Making and freeing. */

/* Makes an empty list, stores it through `list` and returns it. The owner
   frees the record with free() after kvlist_clear(). */
kvlist *kvlist_new(kvlist **list);
/* A new unlinked entry holding copies of name and value. */
kvlist_entry *kvlist_entry_new(const char *name, const char *value);
/* Frees every entry with its texts and the index; the list record stays.
   Null: nothing. */
void kvlist_clear(kvlist *list);

/* Adding and lookup. A name matches by hash first, then byte for byte;
   the first match wins. Lookup costs the same at any length of the list. */

/* Appends at the tail, also when the name exists. Null list: nothing. */
void kvlist_append(kvlist *list, const char *name, const char *value);
/* Replaces the value of the first match with a copy of value (copied over
   the old text when it fits its block and fills at least half of it, else
   made before the old value is freed), or appends. Null list or null name:
   nothing. */
void kvlist_set(kvlist *list, const char *name, const char *value);
/* The first match's value, borrowed from the list; null when none matches
   or for a null list or name. */
const char *kvlist_get(const kvlist *list, const char *name);

/* Printing and parsing. */

/* printf "name=%s value=%s\n" for entries with both texts set. */
void kvlist_print(const kvlist *list);
/* Appends one entry per name=value line ended by LF (a CR before the LF is
   dropped); text after the last LF is not read. The text is not changed. */
void kvlist_parse(kvlist *list, const char *text);

#ifdef __cplusplus
}
#endif

#endif
