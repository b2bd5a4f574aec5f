/* md5.c - MD5 message digest (RFC 1321) and its short hex rendering. */
/* Placeholder until the digest is written; it does nothing yet. */
#include "md5.h"

void md5_init(md5_context *context) { (void)context; }
void md5_update(md5_context *context, const unsigned char *data,
                int32_t length) {
  (void)context;
  (void)data;
  (void)length;
}
void md5_final(md5_context *context, unsigned char digest[16]) {
  (void)context;
  (void)digest;
}
void md5_transform(md5_context *context, const unsigned char block[64]) {
  (void)context;
  (void)block;
}
void md5_hex(const unsigned char *data, char *out, int32_t length) {
  (void)data;
  (void)length;
  out[0] = 0;
}
