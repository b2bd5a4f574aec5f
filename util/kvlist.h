/* kvlist.h - ordered name/value list with ELF-hash lookup, the line parser
   of the settings text, and a null-safe string copy. */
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

typedef struct kvlist {
  kvlist_entry *head; /* head and tail are both null or both set */
  kvlist_entry *tail;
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
/* Frees every entry with its texts; the list record stays. Null: nothing. */
void kvlist_clear(kvlist *list);

/* Adding and lookup. A name matches by hash first, then byte for byte;
   the first match wins. */

/* Appends at the tail, also when the name exists. Null list: nothing. */
void kvlist_append(kvlist *list, const char *name, const char *value);
/* Replaces the value of the first match (copy made before the old value is
   freed), or appends. Null list or null name: nothing. */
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
