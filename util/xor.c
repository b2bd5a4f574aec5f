/* xor.c - repeating-key XOR, which scrambles and unscrambles alike. */
#include "xor.h"

#include <stdlib.h>
#include <string.h>

char *xor_unscramble(int32_t length, const char *data, const char *key) {
  if (data == NULL || key == NULL || length <= 0 || key[0] == '\0')
    return NULL;
  size_t key_length = strlen(key);
  char *out = malloc((size_t)length + 1);
  /* With an 8-byte key, byte 9 is XORed with key[1], since 9 mod 8 is 1; running it again with the
     same key restores the input. */
  for (int32_t i = 0; i < length; i++)
    out[i] = (char)(data[i] ^ key[(size_t)i % key_length]);
  /* A byte that equals its key byte becomes 0, so string functions may stop before length. */
  out[length] = '\0';
  return out;
}
