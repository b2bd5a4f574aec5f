/* sql_escape.c - backslash escaping that knows the session's character set:
   a multibyte character is copied whole, and a byte that would swallow the
   backslash after it into one character is escaped itself. */
#include "sql_escape.h"

#include <string.h>

/* The letter that stands for c after a backslash, or 0 when c goes as it
   is. */
static char escape_letter(unsigned char c) {
  switch (c) {
  case '\0':
    return '0';
  case '\n':
    return 'n';
  case '\r':
    return 'r';
  case '\032':
    return 'Z';
  case '\\':
  case '\'':
  case '"':
    return (char)c;
  default:
    return 0;
  }
}

/* Whether c and a backslash after it read as one character: in GBK, Big5
   or Shift-JIS a lone lead byte would take the backslash that escapes the
   quote after it, and the quote would end the literal. */
static int takes_backslash(const MARIADB_CHARSET_INFO *charset,
                           unsigned char c) {
  const char pair[2] = {(char)c, '\\'};
  return charset->mb_valid(pair, pair + 2) == 2;
}

size_t sql_escape(const MARIADB_CHARSET_INFO *charset, char *out,
                  const char *in, size_t len) {
  int multibyte =
      charset != NULL && charset->char_maxlen > 1 && charset->mb_valid != NULL;
  const char *end = in + len;
  char *to = out;
  while (in < end) {
    unsigned int whole = multibyte ? charset->mb_valid(in, end) : 0;
    if (whole > 1) {
      memcpy(to, in, whole);
      to += whole;
      in += whole;
      continue;
    }
    unsigned char c = (unsigned char)*in++;
    char letter = escape_letter(c);
    if (letter == 0 && multibyte && takes_backslash(charset, c))
      letter = (char)c;
    if (letter != 0)
      *to++ = '\\';
    *to++ = letter != 0 ? letter : (char)c;
  }
  *to = '\0';
  return (size_t)(to - out);
}
