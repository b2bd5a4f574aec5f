/* md5.c - MD5 message digest after RFC 1321 (init, update, final) and the
   short rendering of a digest's first 8 bytes as lowercase hex. */
#include "md5.h"

#include <string.h>

/* The fill that ends every message: 0x80, then zero bytes. */
static const unsigned char fill_block[64] = {0x80};

/* Words are assembled from bytes, so a block of the caller's data is read in
   place whatever its address, without a copy and on any byte order. */
static uint32_t read_word(const unsigned char *bytes) {
  return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 |
         (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

static void write_word(unsigned char *bytes, uint32_t word) {
  bytes[0] = (unsigned char)word;
  bytes[1] = (unsigned char)(word >> 8);
  bytes[2] = (unsigned char)(word >> 16);
  bytes[3] = (unsigned char)(word >> 24);
}

/* The four round functions of RFC 1321 on b, c, d, in forms that give the
   same bits with as few operations as possible waiting for b, the word the
   step before has just made. G's two terms share no bit, so adding them is
   their or. */
#define ROUND_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define ROUND_G(x, y, z) (((x) & (z)) + ((y) & ~(z)))
#define ROUND_H(x, y, z) ((x) ^ ((y) ^ (z)))
#define ROUND_I(x, y, z) ((y) ^ ((x) | ~(z)))

/* One step: a = b + ((a + f(b, c, d) + word + constant) <<< shift). The 64
   steps are written out so that word, constant and shift are fixed in each:
   a loop that works them out at run time takes half as long again. */
#define STEP(f, a, b, c, d, word, constant, shift)                             \
  do {                                                                         \
    (a) += f((b), (c), (d)) + (word) + (uint32_t)(constant);                   \
    (a) = ((a) << (shift) | (a) >> (32 - (shift))) + (b);                      \
  } while (0)

void md5_init(md5_context *context) {
  context->count[0] = context->count[1] = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

void md5_transform(md5_context *context, const unsigned char block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; i++)
    x[i] = read_word(block + 4 * i);
  uint32_t a = context->state[0], b = context->state[1];
  uint32_t c = context->state[2], d = context->state[3];

  STEP(ROUND_F, a, b, c, d, x[0], 0xd76aa478, 7);
  STEP(ROUND_F, d, a, b, c, x[1], 0xe8c7b756, 12);
  STEP(ROUND_F, c, d, a, b, x[2], 0x242070db, 17);
  STEP(ROUND_F, b, c, d, a, x[3], 0xc1bdceee, 22);
  STEP(ROUND_F, a, b, c, d, x[4], 0xf57c0faf, 7);
  STEP(ROUND_F, d, a, b, c, x[5], 0x4787c62a, 12);
  STEP(ROUND_F, c, d, a, b, x[6], 0xa8304613, 17);
  STEP(ROUND_F, b, c, d, a, x[7], 0xfd469501, 22);
  STEP(ROUND_F, a, b, c, d, x[8], 0x698098d8, 7);
  STEP(ROUND_F, d, a, b, c, x[9], 0x8b44f7af, 12);
  STEP(ROUND_F, c, d, a, b, x[10], 0xffff5bb1, 17);
  STEP(ROUND_F, b, c, d, a, x[11], 0x895cd7be, 22);
  STEP(ROUND_F, a, b, c, d, x[12], 0x6b901122, 7);
  STEP(ROUND_F, d, a, b, c, x[13], 0xfd987193, 12);
  STEP(ROUND_F, c, d, a, b, x[14], 0xa679438e, 17);
  STEP(ROUND_F, b, c, d, a, x[15], 0x49b40821, 22);

  STEP(ROUND_G, a, b, c, d, x[1], 0xf61e2562, 5);
  STEP(ROUND_G, d, a, b, c, x[6], 0xc040b340, 9);
  STEP(ROUND_G, c, d, a, b, x[11], 0x265e5a51, 14);
  STEP(ROUND_G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
  STEP(ROUND_G, a, b, c, d, x[5], 0xd62f105d, 5);
  STEP(ROUND_G, d, a, b, c, x[10], 0x02441453, 9);
  STEP(ROUND_G, c, d, a, b, x[15], 0xd8a1e681, 14);
  STEP(ROUND_G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
  STEP(ROUND_G, a, b, c, d, x[9], 0x21e1cde6, 5);
  STEP(ROUND_G, d, a, b, c, x[14], 0xc33707d6, 9);
  STEP(ROUND_G, c, d, a, b, x[3], 0xf4d50d87, 14);
  STEP(ROUND_G, b, c, d, a, x[8], 0x455a14ed, 20);
  STEP(ROUND_G, a, b, c, d, x[13], 0xa9e3e905, 5);
  STEP(ROUND_G, d, a, b, c, x[2], 0xfcefa3f8, 9);
  STEP(ROUND_G, c, d, a, b, x[7], 0x676f02d9, 14);
  STEP(ROUND_G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

  STEP(ROUND_H, a, b, c, d, x[5], 0xfffa3942, 4);
  STEP(ROUND_H, d, a, b, c, x[8], 0x8771f681, 11);
  STEP(ROUND_H, c, d, a, b, x[11], 0x6d9d6122, 16);
  STEP(ROUND_H, b, c, d, a, x[14], 0xfde5380c, 23);
  STEP(ROUND_H, a, b, c, d, x[1], 0xa4beea44, 4);
  STEP(ROUND_H, d, a, b, c, x[4], 0x4bdecfa9, 11);
  STEP(ROUND_H, c, d, a, b, x[7], 0xf6bb4b60, 16);
  STEP(ROUND_H, b, c, d, a, x[10], 0xbebfbc70, 23);
  STEP(ROUND_H, a, b, c, d, x[13], 0x289b7ec6, 4);
  STEP(ROUND_H, d, a, b, c, x[0], 0xeaa127fa, 11);
  STEP(ROUND_H, c, d, a, b, x[3], 0xd4ef3085, 16);
  STEP(ROUND_H, b, c, d, a, x[6], 0x04881d05, 23);
  STEP(ROUND_H, a, b, c, d, x[9], 0xd9d4d039, 4);
  STEP(ROUND_H, d, a, b, c, x[12], 0xe6db99e5, 11);
  STEP(ROUND_H, c, d, a, b, x[15], 0x1fa27cf8, 16);
  STEP(ROUND_H, b, c, d, a, x[2], 0xc4ac5665, 23);

  STEP(ROUND_I, a, b, c, d, x[0], 0xf4292244, 6);
  STEP(ROUND_I, d, a, b, c, x[7], 0x432aff97, 10);
  STEP(ROUND_I, c, d, a, b, x[14], 0xab9423a7, 15);
  STEP(ROUND_I, b, c, d, a, x[5], 0xfc93a039, 21);
  STEP(ROUND_I, a, b, c, d, x[12], 0x655b59c3, 6);
  STEP(ROUND_I, d, a, b, c, x[3], 0x8f0ccc92, 10);
  STEP(ROUND_I, c, d, a, b, x[10], 0xffeff47d, 15);
  STEP(ROUND_I, b, c, d, a, x[1], 0x85845dd1, 21);
  STEP(ROUND_I, a, b, c, d, x[8], 0x6fa87e4f, 6);
  STEP(ROUND_I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
  STEP(ROUND_I, c, d, a, b, x[6], 0xa3014314, 15);
  STEP(ROUND_I, b, c, d, a, x[13], 0x4e0811a1, 21);
  STEP(ROUND_I, a, b, c, d, x[4], 0xf7537e82, 6);
  STEP(ROUND_I, d, a, b, c, x[11], 0xbd3af235, 10);
  STEP(ROUND_I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
  STEP(ROUND_I, b, c, d, a, x[9], 0xeb86d391, 21);

  context->state[0] += a;
  context->state[1] += b;
  context->state[2] += c;
  context->state[3] += d;
}

void md5_update(md5_context *context, const unsigned char *data,
                int32_t length) {
  if (length <= 0)
    return;
  size_t held = (context->count[0] >> 3) & 63;
  size_t left = (size_t)length;
  uint32_t low_bits = (uint32_t)length << 3;
  context->count[0] += low_bits;
  if (context->count[0] < low_bits)
    context->count[1]++;
  context->count[1] += (uint32_t)length >> 29;

  if (held > 0) {
    size_t room = 64 - held;
    if (left < room) {
      memcpy(context->buffer + held, data, left);
      return;
    }
    memcpy(context->buffer + held, data, room);
    md5_transform(context, context->buffer);
    data += room;
    left -= room;
  }
  for (; left >= 64; data += 64, left -= 64)
    md5_transform(context, data);
  memcpy(context->buffer, data, left);
}

void md5_final(md5_context *context, unsigned char digest[16]) {
  unsigned char bits[8];
  write_word(bits, context->count[0]);
  write_word(bits + 4, context->count[1]);
  /* Fill up to 56 mod 64, leaving room for the bit count. */
  size_t held = (context->count[0] >> 3) & 63;
  size_t fill = held < 56 ? 56 - held : 120 - held;
  md5_update(context, fill_block, (int32_t)fill);
  md5_update(context, bits, 8);
  for (int i = 0; i < 4; i++)
    write_word(digest + 4 * i, context->state[i]);
}

void md5_hex(const unsigned char *data, char *out, int32_t length) {
  md5_context context;
  unsigned char digest[16];
  md5_init(&context);
  md5_update(&context, data, length);
  md5_final(&context, digest);
  static const char hex_digits[] = "0123456789abcdef";
  for (int i = 0; i < 8; i++) {
    out[2 * i] = hex_digits[digest[i] >> 4];
    out[2 * i + 1] = hex_digits[digest[i] & 15];
  }
  out[16] = '\0';
}
