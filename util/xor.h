/* xor.h - repeating-key XOR, which scrambles and unscrambles alike. */
#ifndef KESTRUM_XOR_H
#define KESTRUM_XOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A new buffer of length + 1 bytes, byte i = data[i] ^ key[i mod strlen(key)],
   NUL after the last byte; the caller frees it. Null for null data or key,
   a length of 0 or less, or an empty key. */
char *xor_unscramble(int32_t length, const char *data, const char *key);

#ifdef __cplusplus
}
#endif

#endif
