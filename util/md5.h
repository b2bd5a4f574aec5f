/* md5.h - MD5 message digest (RFC 1321) and a short lowercase-hex rendering
   of its first 8 bytes. */
#ifndef KESTRUM_MD5_H
#define KESTRUM_MD5_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct md5_context {
  uint32_t count[2]; /* message bits mod 2^64, low word first */
  uint32_t state[4]; /* A, B, C, D */
  unsigned char buffer[64];
} md5_context;

void md5_init(md5_context *context);
/* Feeds length bytes; 0 or less feeds nothing. */
void md5_update(md5_context *context, const unsigned char *data,
                int32_t length);
/* Pads, appends the bit count and writes the 16 digest bytes. */
void md5_final(md5_context *context, unsigned char digest[16]);
/* The compression function on one 64-byte block. */
void md5_transform(md5_context *context, const unsigned char block[64]);
/* Digest of length bytes rendered as 16 lowercase hex digits (its first 8
   bytes) and a NUL; out must hold 17 bytes. */
void md5_hex(const unsigned char *data, char *out, int32_t length);

#ifdef __cplusplus
}
#endif

#endif
