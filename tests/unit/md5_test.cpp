// md5_test.cpp - MD5 digests against RFC 1321's test suite and reference
// values, the short hex rendering, and feeding a message in pieces.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "md5.h"

namespace {

// Each byte becomes two lowercase digits, high four bits first: byte 0x90 gives digits[9] and
// digits[0], so "90"; count bytes make 2 * count characters.
std::string Hex(const unsigned char *bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < count; i++) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// The buffer holds 16 digits and the NUL that md5_hex writes after them, as
// ShortHexWritesSixteenLowercaseDigitsAndANulOnly checks; the string is built up to that NUL.
std::string ShortHex(const std::string &text) {
  char out[17];
  md5_hex(reinterpret_cast<const unsigned char *>(text.data()), out,
          static_cast<int32_t>(text.size()));
  return out;
}

// The full 32-digit digest of data fed in pieces of at most piece bytes.
std::string Digest(const unsigned char *data, size_t length, size_t piece) {
  md5_context context;
  md5_init(&context);
  // The last piece may be shorter: 1000 bytes in pieces of 7 make 142 calls of 7 and one of 6.
  // With length 0 the loop does not run, and md5_update is never called.
  for (size_t at = 0; at < length; at += piece) {
    size_t size = std::min(piece, length - at);
    md5_update(&context, data + at, static_cast<int32_t>(size));
  }
  unsigned char digest[16];
  md5_final(&context, digest);
  return Hex(digest, 16);
}

std::string Digest(const std::string &text) {
  // A piece one byte longer than the text makes the loop feed a non-empty text in a single
  // md5_update call; an empty text gets no call at all.
  return Digest(reinterpret_cast<const unsigned char *>(text.data()),
                text.size(), text.size() + 1);
}

// digest is the full 32-digit reference; the short-hex test compares only its first 16 digits.
struct Case {
  std::string text;
  const char *digest;
};

// RFC 1321, appendix A.5, then lengths around the fill boundary of 56 and the
// block boundary of 64 (reference values from an independent implementation).
const std::vector<Case> &Cases() {
  // Built on the first call and shared by every test that walks the cases.
  static const std::vector<Case> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890"
       "1234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(57, 'a'), "652b906d60af96844ebd21b674f35e93"},
      {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
      {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
      {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
      {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
      {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
  };
  return cases;
}

} // namespace

// The failure message shows only the first 20 characters, since the long cases repeat one letter.
TEST(Md5, FullDigestsMatchReferenceValues) {
  for (const Case &c : Cases())
    EXPECT_EQ(c.digest, Digest(c.text))
        << "length " << c.text.size() << " \"" << c.text.substr(0, 20) << "\"";
}

// Sixteen hex digits are the first 8 of the 16 digest bytes.
TEST(Md5, ShortHexIsTheFirstHalfOfTheDigest) {
  for (const Case &c : Cases())
    EXPECT_EQ(std::string(c.digest, 16), ShortHex(c.text))
        << "length " << c.text.size() << " \"" << c.text.substr(0, 20) << "\"";
}

TEST(Md5, ShortHexWritesSixteenLowercaseDigitsAndANulOnly) {
  // The digest of abc starts with byte 90 hex; every byte gives two digits.
  char out[24];
  // Every byte starts as 'Z', so any byte md5_hex writes past the NUL shows up; indices 17 to 23
  // are the guard bytes.
  memset(out, 'Z', sizeof out);
  md5_hex(reinterpret_cast<const unsigned char *>("abc"), out, 3);
  EXPECT_EQ('\0', out[16]);
  EXPECT_EQ(std::string("900150983cd24fb0"), std::string(out, 16));
  for (size_t i = 17; i < sizeof out; i++)
    EXPECT_EQ('Z', out[i]) << "byte " << i << " written";
}

TEST(Md5, ZeroOrNegativeLengthHashesTheEmptyMessage) {
  const unsigned char data[] = "ignored";
  // A negative length hashes like length 0, so the data's bytes make no difference to the result.
  for (int32_t length : {0, -1, -64}) {
    char out[17];
    md5_hex(data, out, length);
    EXPECT_STREQ("d41d8cd98f00b204", out) << "length " << length;
  }
}

TEST(Md5, BytesFromEightyHexUpAreHashedUnchanged) {
  std::string all;
  // Every byte value from 0 to 255 once; from 0x80 up they pass through char, which may be signed.
  for (int i = 0; i < 256; i++)
    all += static_cast<char>(i);
  EXPECT_EQ("e2c865db4162bed963bfaa9ef6ac18f0", Digest(all));
}

TEST(Md5, PiecesOfAnySizeGiveTheSameDigest) {
  // One spare byte in front lets the same message start at an odd address.
  std::vector<unsigned char> storage(1001);
  // Index 0 stays unused; each stored byte is i * 131 + 7 cut to 8 bits, so i = 2 gives 269,
  // stored as 13.
  for (size_t i = 0; i < 1000; i++)
    storage[i + 1] = static_cast<unsigned char>(i * 131 + 7);
  const char *expected = "0b8ae90ded6089334e353eb2669ab5e6";
  const size_t pieces[] = {1,  2,  3,  4,   7,   13,  55,  56,  57,
                           63, 64, 65, 100, 127, 128, 129, 999, 1000};
  for (size_t offset : {size_t{0}, size_t{1}}) {
    // The copy starts at the beginning of its own allocation, while storage.data() + 1 is the same
    // message one byte further along.
    std::vector<unsigned char> copy(storage.begin() + 1, storage.end());
    const unsigned char *data = offset ? storage.data() + 1 : copy.data();
    // Piece 1000 feeds the message in one call and 999 leaves a last piece of 1 byte, around the
    // 56 and 64 boundaries listed in Cases.
    for (size_t piece : pieces)
      EXPECT_EQ(expected, Digest(data, 1000, piece))
          << "pieces of " << piece << ", offset " << offset;
  }
}

TEST(Md5, MixedPieceSizesCrossingBlockEnds) {
  // Sizes chosen so that pieces end inside a block, exactly at its end, and
  // span several blocks at once after a partial one.
  std::string text(1000, '\0');
  for (size_t i = 0; i < text.size(); i++)
    text[i] = static_cast<char>(i * 131 + 7);
  // Running totals: 10, 64 (block end), 128 (block end), 129, 329, 392, 392 (a zero-length
  // update), 520, 523, 1000.
  const size_t sizes[] = {10, 54, 64, 1, 200, 63, 0, 128, 3, 477};
  md5_context context;
  md5_init(&context);
  size_t at = 0;
  for (size_t size : sizes) {
    md5_update(&context,
               reinterpret_cast<const unsigned char *>(text.data()) + at,
               static_cast<int32_t>(size));
    at += size;
  }
  // Checks that the sizes add up to the whole text before the digest is compared.
  ASSERT_EQ(text.size(), at);
  unsigned char digest[16];
  md5_final(&context, digest);
  EXPECT_EQ("0b8ae90ded6089334e353eb2669ab5e6", Hex(digest, 16));
}

TEST(Md5, MillionCharactersInPieces) {
  std::string block(1000, 'a');
  md5_context context;
  md5_init(&context);
  // One million 'a' characters reach the context as 1000 updates of 1000 bytes each.
  for (int i = 0; i < 1000; i++)
    md5_update(&context, reinterpret_cast<const unsigned char *>(block.data()),
               1000);
  unsigned char digest[16];
  md5_final(&context, digest);
  EXPECT_EQ("7707d6ae4e027c70eea2a935c2296f21", Hex(digest, 16));
}
