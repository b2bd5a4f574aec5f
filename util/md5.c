/* md5.c - MD5 message digest after RFC 1321 (init, update, final) and the
   short rendering of a digest's first 8 bytes as lowercase hex. */
#include "md5.h"

#include <string.h>

/* Per-step additive constants: floor(abs(sin(i + 1)) * 2^32). */
static const uint32_t step_constant[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a,
    0xa8304613, 0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be,
    0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340,
    0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8,
    0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c,
    0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92,
    0xffeff47d, 0x85845dd1, 0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
    0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

/* Left-rotation amounts, four per round, repeating within the round. */
static const unsigned rotation[4][4] = {
    {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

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

static uint32_t rotate_left(uint32_t x, unsigned n) {
  return x << n | x >> (32 - n);
}

/* The round function of step i on b, c, d, and the message word it uses. */
static uint32_t round_function(int i, uint32_t b, uint32_t c, uint32_t d,
                               int *word) {
  switch (i / 16) {
  case 0:
    *word = i;
    return (b & c) | (~b & d);
  case 1:
    *word = (5 * i + 1) % 16;
    return (b & d) | (c & ~d);
  case 2:
    *word = (3 * i + 5) % 16;
    return b ^ c ^ d;
  default:
    *word = (7 * i) % 16;
    return c ^ (b | ~d);
  }
}

void md5_init(md5_context *context) {
  context->count[0] = context->count[1] = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

void md5_transform(md5_context *context, const unsigned char block[64]) {
  uint32_t a = context->state[0], b = context->state[1];
  uint32_t c = context->state[2], d = context->state[3];
  for (int i = 0; i < 64; i++) {
    int word;
    uint32_t f = round_function(i, b, c, d, &word);
    uint32_t sum = a + f + step_constant[i] + read_word(block + 4 * word);
    a = d;
    d = c;
    c = b;
    b += rotate_left(sum, rotation[i / 16][i % 4]);
  }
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
