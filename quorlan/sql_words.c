/* sql_words.c - the words of a statement that tell the library what it may
   leave behind in the session: its first words (the kind of statement) and
   a few function names anywhere in it. One pass over the text, no copies. */
#include "sql_words.h"

#include <string.h>

/* Bytes of a bare word or name; bytes from 0x80 up belong to names. */
static int is_word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '$' || c >= 0x80;
}

static int is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
         c == '\v';
}

static size_t word_length(const char *p, const char *end) {
  const char *start = p;
  while (p < end && is_word_byte((unsigned char)*p))
    p++;
  return (size_t)(p - start);
}

/* Whether the n bytes at p are word, upper case, in any case. */
static int same_word(const char *p, size_t n, const char *word) {
  if (strlen(word) != n)
    return 0;
  for (size_t i = 0; i < n; i++) {
    unsigned char c = (unsigned char)p[i];
    if ((c >= 'a' && c <= 'z' ? c - 32 : c) != (unsigned char)word[i])
      return 0;
  }
  return 1;
}

/* Skips a comment that starts at p, when one does; returns where the text
   goes on. An executable comment's markers are skipped and its content
   read as code. */
static const char *skip_comment(const char *p, const char *end) {
  size_t left = (size_t)(end - p);
  if (left >= 3 && p[0] == '/' && p[1] == '*' && (p[2] == '!' || p[2] == 'M')) {
    p += p[2] == 'M' && left >= 4 && p[3] == '!' ? 4 : 3;
    while (p < end && *p >= '0' && *p <= '9')
      p++;
    return p;
  }
  if (left >= 2 && p[0] == '/' && p[1] == '*') {
    for (p += 2; p < end; p++)
      if (*p == '*' && p + 1 < end && p[1] == '/')
        return p + 2;
    return end;
  }
  if (left >= 2 && p[0] == '*' && p[1] == '/')
    return p + 2; /* the end of an executable comment */
  if (*p == '#' || (left >= 2 && p[0] == '-' && p[1] == '-' &&
                    (left == 2 || (unsigned char)p[2] <= ' '))) {
    const char *line_end = memchr(p, '\n', left);
    return line_end != NULL ? line_end + 1 : end;
  }
  return p;
}

/* Skips blanks and comments. */
static const char *skip_space(const char *p, const char *end) {
  for (;;) {
    while (p < end && is_blank((unsigned char)*p))
      p++;
    const char *after = p < end ? skip_comment(p, end) : p;
    if (after == p)
      return p;
    p = after;
  }
}

/* When the next word is word, moves *at past it and returns 1. */
static int take_word(const char **at, const char *end, const char *word) {
  const char *p = skip_space(*at, end);
  size_t n = word_length(p, end);
  if (!same_word(p, n, word))
    return 0;
  *at = p + n;
  return 1;
}

/* ---- the first words ---- */

static const struct {
  const char *word;
  SqlKind kind;
} kHeads[] = {
    {"COMMIT", SQL_COMMIT},     {"ROLLBACK", SQL_ROLLBACK},
    {"SET", SQL_SET},           {"CALL", SQL_RUNS_CODE},
    {"EXECUTE", SQL_RUNS_CODE}, {"PREPARE", SQL_PREPARE},
    {"DEALLOCATE", SQL_OTHER},  {"CREATE", SQL_COMMITS},
    {"DROP", SQL_COMMITS},      {"ALTER", SQL_COMMITS},
    {"RENAME", SQL_COMMITS},    {"TRUNCATE", SQL_COMMITS},
    {"START", SQL_COMMITS},     {"BEGIN", SQL_COMMITS},
    {"LOCK", SQL_COMMITS},      {"UNLOCK", SQL_COMMITS},
    {"GRANT", SQL_COMMITS},     {"REVOKE", SQL_COMMITS},
    {"FLUSH", SQL_COMMITS},     {"ANALYZE", SQL_COMMITS},
    {"OPTIMIZE", SQL_COMMITS},  {"REPAIR", SQL_COMMITS},
    {"CHECK", SQL_COMMITS},     {"INSTALL", SQL_COMMITS},
    {"UNINSTALL", SQL_COMMITS}, {"RESET", SQL_COMMITS},
    {"PURGE", SQL_COMMITS},     {"CACHE", SQL_COMMITS},
    {"XA", SQL_COMMITS},        {"CHANGE", SQL_COMMITS},
    {"BACKUP", SQL_COMMITS},
};

static SqlKind head_kind(const char *p, size_t n) {
  for (size_t i = 0; i < sizeof kHeads / sizeof *kHeads; i++)
    if (same_word(p, n, kHeads[i].word))
      return kHeads[i].kind;
  return SQL_OTHER;
}

/* The kind of a statement whose first word, the n bytes at first of kind
   kind, ends at *at; moves *at to where the names of a temporary table or
   prepared statement begin. */
static SqlKind refine(SqlKind kind, const char *first, size_t n,
                      const char **at, const char *end) {
  if (kind == SQL_ROLLBACK) {
    take_word(at, end, "WORK");
    return take_word(at, end, "TO") ? SQL_OTHER : SQL_ROLLBACK;
  }
  if (kind == SQL_SET)
    return take_word(at, end, "STATEMENT") ? SQL_SET_STATEMENT : SQL_SET;
  if (same_word(first, n, "DEALLOCATE"))
    return take_word(at, end, "PREPARE") ? SQL_DEALLOCATE : SQL_OTHER;
  if (same_word(first, n, "CREATE")) {
    if (take_word(at, end, "OR"))
      take_word(at, end, "REPLACE");
    if (!take_word(at, end, "TEMPORARY") || !take_word(at, end, "TABLE"))
      return SQL_COMMITS;
    if (take_word(at, end, "IF") && take_word(at, end, "NOT"))
      take_word(at, end, "EXISTS");
    return SQL_CREATE_TEMPORARY;
  }
  if (same_word(first, n, "DROP")) {
    if (take_word(at, end, "PREPARE"))
      return SQL_DEALLOCATE;
    if (!take_word(at, end, "TEMPORARY") || !take_word(at, end, "TABLE"))
      return SQL_COMMITS;
    if (take_word(at, end, "IF"))
      take_word(at, end, "EXISTS");
    return SQL_DROP_TEMPORARY;
  }
  return kind;
}

/* ---- words anywhere ---- */

/* The flags of the n-byte word at p; text is where the statement starts. */
static unsigned word_flags(const char *text, const char *p, size_t n,
                           const char *end) {
  const char *after = p + n;
  switch (n) {
  case 4:
    if (same_word(p, n, "NEXT"))
      return take_word(&after, end, "VALUE") ? SQL_MAKES_SEQUENCE : 0;
    return same_word(p, n, "CALL") ? SQL_NAMES_CODE : 0;
  case 7:
    if (same_word(p, n, "LASTVAL"))
      return SQL_READS_SEQUENCE;
    if (same_word(p, n, "NEXTVAL"))
      return SQL_MAKES_SEQUENCE;
    return same_word(p, n, "EXECUTE") || same_word(p, n, "PREPARE")
               ? SQL_NAMES_CODE
               : 0;
  case 8:
    if (same_word(p, n, "GET_LOCK"))
      return SQL_TAKES_LOCK;
    if (same_word(p, n, "PREVIOUS"))
      return take_word(&after, end, "VALUE") ? SQL_READS_SEQUENCE : 0;
    /* @@identity, @@SESSION.identity: the word alone is common text */
    return same_word(p, n, "IDENTITY") && p > text &&
                   (p[-1] == '@' || p[-1] == '.')
               ? SQL_READS_INSERT_ID
               : 0;
  case 9:
  case 10:
    return same_word(p, n, "TEMPORARY") || same_word(p, n, "DEALLOCATE")
               ? SQL_NAMES_CODE
               : 0;
  case 14:
    if (!same_word(p, n, "LAST_INSERT_ID"))
      return 0;
    /* LAST_INSERT_ID(expr) sets the value; without an argument, or as the
       variable @@last_insert_id, it reads it. */
    after = skip_space(after, end);
    if (after == end || *after != '(')
      return SQL_READS_INSERT_ID;
    after = skip_space(after + 1, end);
    return after < end && *after == ')' ? SQL_READS_INSERT_ID
                                        : SQL_SETS_INSERT_ID;
  default:
    return 0;
  }
}

/* How a statement's string literals are read. */
typedef struct {
  const MARIADB_CHARSET_INFO *charset; /* null: byte by byte */
  int backslash;                       /* a backslash escapes the next byte */
} Literals;

/* The length of the character at p in the literal's character set: a
   multibyte character is taken whole, so that none of its bytes is read as
   a quote or a backslash. */
static size_t character_at(const Literals *literals, const char *p,
                           const char *end) {
  const MARIADB_CHARSET_INFO *charset = literals->charset;
  if ((unsigned char)*p < 0x80 || charset == NULL || charset->char_maxlen < 2 ||
      charset->mb_valid == NULL)
    return 1;
  unsigned int whole = charset->mb_valid(p, end);
  return whole > 1 ? whole : 1;
}

/* Skips the string literal whose quote is at p; returns where the text goes
   on (its end when the literal is not closed). */
static const char *skip_literal(const Literals *literals, const char *p,
                                const char *end) {
  char quote = *p++;
  while (p < end) {
    if (*p == quote && (p + 1 == end || p[1] != quote))
      return p + 1;
    if (*p == quote || (*p == '\\' && literals->backslash))
      p += p + 1 < end ? 2 : 1; /* a doubled quote, an escaped byte */
    else
      p += character_at(literals, p, end);
  }
  return end;
}

static unsigned scan_words(const Literals *literals, const char *text,
                           const char *end);

/* Reads the code at p that is no word, when literals is not null: skips a
   plain comment or string literal, reads a name in backquotes for its
   words and takes a multibyte character whole. Returns where the text goes
   on, or p when none of these is there. */
static const char *pass_code(const Literals *literals, const char *p,
                             const char *end, unsigned *flags) {
  if (literals == NULL)
    return p;
  const char *after = skip_comment(p, end);
  if (after != p)
    return after;
  if (*p == '\'' || *p == '"')
    return skip_literal(literals, p, end);
  if (*p == '`') {
    const char *close = memchr(p + 1, '`', (size_t)(end - p - 1));
    *flags |= scan_words(NULL, p + 1, close != NULL ? close : end);
    return close != NULL ? close + 1 : end;
  }
  return p;
}

/* The length of the word at p, a multibyte character in it taken whole
   when literals is not null. */
static size_t word_at(const Literals *literals, const char *p,
                      const char *end) {
  if (literals == NULL)
    return word_length(p, end);
  const char *at = p;
  while (at < end && is_word_byte((unsigned char)*at))
    at += character_at(literals, at, end);
  return (size_t)((at < end ? at : end) - p);
}

/* The flags of the words from text to end; with literals null, every byte
   is read as code. */
static unsigned scan_words(const Literals *literals, const char *text,
                           const char *end) {
  unsigned flags = 0;
  for (const char *p = text; p < end;) {
    const char *after = pass_code(literals, p, end, &flags);
    if (after != p) {
      p = after;
      continue;
    }
    size_t n = word_at(literals, p, end);
    if (n == 0) {
      p++;
      continue;
    }
    flags |= word_flags(text, p, n, end);
    p += n;
  }
  return flags;
}

/* Whether a string literal of a statement of this kind may be code that it
   runs. */
static int literals_may_run(SqlKind kind) {
  return kind == SQL_PREPARE || kind == SQL_RUNS_CODE ||
         kind == SQL_SET_STATEMENT;
}

void sql_read_words(SqlWords *words, const MARIADB_CHARSET_INFO *charset,
                    int no_backslash_escapes, const char *text, size_t len) {
  const char *end = text + len;
  const char *at = skip_space(text, end);
  size_t n = word_length(at, end);
  const char *first = at;
  at += n;
  words->kind = refine(head_kind(first, n), first, n, &at, end);
  words->names = at;
  Literals literals = {charset, !no_backslash_escapes};
  words->words =
      scan_words(literals_may_run(words->kind) ? NULL : &literals, text, end);
}

/* Reads one part of a name (a bare word or a name in backquotes, whose
   doubled backquotes stand for one) into out; returns its length, 0 when
   none is there. */
static size_t read_part(const char **at, const char *end, char *out) {
  const char *p = *at;
  size_t n = 0;
  if (p < end && *p == '`') {
    for (p++; p < end; p++) {
      if (*p == '`' && (p + 1 == end || p[1] != '`'))
        break;
      if (*p == '`')
        p++;
      out[n++] = *p;
    }
    if (p == end)
      return 0; /* no closing backquote: no name */
    *at = p + 1;
    return n;
  }
  n = word_length(p, end);
  memcpy(out, p, n);
  *at = p + n;
  return n;
}

size_t sql_read_name(const char **at, const char *end, char *out, int listed) {
  const char *p = skip_space(*at, end);
  if (listed) {
    if (p == end || *p != ',')
      return 0;
    p = skip_space(p + 1, end);
  }
  size_t n = read_part(&p, end, out);
  if (n == 0)
    return 0;
  const char *dot = skip_space(p, end);
  if (dot < end && *dot == '.') {
    const char *next = skip_space(dot + 1, end);
    out[n] = '.';
    size_t part = read_part(&next, end, out + n + 1);
    if (part == 0)
      return 0;
    n += 1 + part;
    p = next;
  }
  *at = p;
  return n;
}
