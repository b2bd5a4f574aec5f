/* sql_split.c - a one-pass scanner that finds the text ending SQL
   statements (";" until a DELIMITER line sets another, as in the
   command-line client): it follows '...', "..." and `...` quoting,
   backslash escapes and the comment forms the server knows, and treats
   executable comments (a block comment whose star is followed by "!" or
   "M!") as code. It reads the text in its character set, as the server
   does, so that no byte inside a multibyte character is taken for a quote,
   a backslash or an "@". As the command-line client does, it leaves plain
   comments and the blanks before a statement out of the text it hands on,
   so that they neither count against the server's packet limit nor travel
   with every statement. */
#include "sql_split.h"

#include <stdlib.h>
#include <string.h>

enum {
  CODE,
  QUOTED,
  QUOTED_ESCAPE, /* after a backslash inside '...' or "..." */
  LINE_COMMENT,  /* "#", "-- " or a leading "--" to the line's end */
  BLOCK_COMMENT,
  DASH,         /* after a "-" of code, held back: "--" may open a comment */
  DASH_DASH,    /* after "--": a comment only when a blank or control follows */
  SLASH,        /* after a "/" of code, held back: a star opens a comment */
  SLASH_STAR,   /* after the opening slash and star of a comment */
  SLASH_STAR_M, /* after slash, star and M: "!" makes it executable */
};

/* A DELIMITER line, read to its end before anything else. */
enum {
  NO_COMMAND,
  COMMAND_WORD,   /* some letters of the word, held back */
  COMMAND_BLANKS, /* the blanks after the word */
  COMMAND_TEXT,   /* the delimiter */
  COMMAND_QUOTE,  /* a quote inside a quoted delimiter: doubled, or the end */
  COMMAND_REST,   /* what follows the delimiter, left out */
};

static const char kCommandWord[] = "DELIMITER";
#define COMMAND_WORD_LEN (sizeof kCommandWord - 1)

void sql_split_init(SqlSplitter *splitter, size_t longest,
                    const MARIADB_CHARSET_INFO *charset) {
  memset(splitter, 0, sizeof *splitter);
  splitter->charset = charset;
  splitter->commands = 1;
  splitter->delimiter[0] = ';';
  splitter->delimiter_len = 1;
  splitter->line_start = 1;
  splitter->command = NO_COMMAND;
  splitter->state = CODE;
  splitter->longest = longest;
  splitter->line = 1;
}

static int is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
         c == '\v';
}

static int is_name_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '$' || c >= 0x80;
}

static unsigned char upper(unsigned char c) {
  return c >= 'a' && c <= 'z' ? (unsigned char)(c - 'a' + 'A') : c;
}

/* ---- the statement's text ---- */

/* Keeps one more byte of the statement while it stays within longest. */
static void append(SqlSplitter *s, unsigned char c) {
  if (s->len++ == 0)
    s->start = s->line;
  s->last = c;
  if (s->dropped)
    return;
  if (s->len > s->longest) {
    s->dropped = 1;
    return;
  }
  if (s->len + 1 > s->capacity) {
    size_t capacity = s->capacity ? s->capacity * 2 : 256;
    if (capacity > s->longest + 1)
      capacity = s->longest + 1;
    char *grown = realloc(s->text, capacity);
    if (grown == NULL) {
      s->dropped = 1;
      return;
    }
    s->text = grown;
    s->capacity = capacity;
  }
  s->text[s->len - 1] = (char)c;
}

/* Follows the name that the code ends with: a byte of code other than a
   name byte ends it. */
static void note_word(SqlSplitter *s, unsigned char c) {
  if (!is_name_byte(c)) {
    s->word_len = 0;
    return;
  }
  if (s->word_len < sizeof s->word)
    s->word[s->word_len] = (char)upper(c);
  s->word_len++;
}

/* Keeps one byte of code. Where a comment was left out, a blank goes first
   unless one is there already: the tokens on either side must not join. */
static void keep_code(SqlSplitter *s, unsigned char c) {
  if (s->need_blank) {
    s->word_len = 0;
    if (!is_blank(c) && !is_blank(s->last))
      append(s, ' ');
  }
  s->need_blank = 0;
  note_word(s, c);
  append(s, c);
}

static void keep_all(SqlSplitter *s, const char *bytes) {
  for (; *bytes != '\0'; bytes++)
    keep_code(s, (unsigned char)*bytes);
}

/* Starts a comment whose opener has been read. Inside an executable comment
   it is part of the code and stays; elsewhere it is left out. */
static void open_comment(SqlSplitter *s, int state, const char *opener) {
  s->state = state;
  s->prev = 0;
  s->keep_comment = s->in_exec;
  if (s->keep_comment)
    keep_all(s, opener);
  else if (s->len > 0)
    s->need_blank = 1;
}

static void comment_byte(SqlSplitter *s, unsigned char c) {
  if (s->keep_comment)
    append(s, c);
}

static void block_comment_byte(SqlSplitter *s, unsigned char c) {
  int closes = s->prev == '*' && c == '/';
  comment_byte(s, c);
  if (closes)
    s->state = CODE;
  s->prev = closes ? 0 : c; /* the closing slash begins no new "*" + "/" */
}

/* ---- user variables ---- */

/* Words after which an "@" begins a user variable, in upper case and in
   strcmp order: the words that no account's user can be without quotes,
   and the few others after which a variable may stand (DO @a := 1, GET
   DIAGNOSTICS @n = NUMBER, EXECUTE IMMEDIATE @q, ESCAPE @e, UNTIL @a).
   After any other name an "@" is taken to join an account's user and
   host. */
/* clang-format off */
static const char *const kKeywords[] = {
    "ACCESSIBLE", "ADD", "ALL", "ALTER", "ANALYZE", "AND", "AS", "ASC",
    "ASENSITIVE", "BEFORE", "BETWEEN", "BIGINT", "BINARY", "BLOB", "BOTH",
    "BY", "CALL", "CASCADE", "CASE", "CHANGE", "CHAR", "CHARACTER", "CHECK",
    "COLLATE", "COLUMN", "CONDITION", "CONSTRAINT", "CONTINUE", "CONVERT",
    "CREATE", "CROSS", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME",
    "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASES", "DAY_HOUR",
    "DAY_MICROSECOND", "DAY_MINUTE", "DAY_SECOND", "DEC", "DECIMAL", "DECLARE",
    "DEFAULT", "DELAYED", "DELETE", "DELETE_DOMAIN_ID", "DESC", "DESCRIBE",
    "DETERMINISTIC", "DIAGNOSTICS", "DISTINCT", "DISTINCTROW", "DIV", "DO",
    "DOUBLE", "DO_DOMAIN_IDS", "DROP", "DUAL", "EACH", "ELSE", "ELSEIF",
    "ENCLOSED", "ESCAPE", "ESCAPED", "EXCEPT", "EXISTS", "EXIT", "EXPLAIN",
    "FALSE", "FETCH", "FLOAT", "FLOAT4", "FLOAT8", "FOR", "FORCE", "FOREIGN",
    "FROM", "FULLTEXT", "GRANT", "GROUP", "HAVING", "HIGH_PRIORITY",
    "HOUR_MICROSECOND", "HOUR_MINUTE", "HOUR_SECOND", "IF", "IGNORE",
    "IGNORE_DOMAIN_IDS", "IMMEDIATE", "IN", "INDEX", "INFILE", "INNER",
    "INOUT", "INSENSITIVE", "INSERT", "INT", "INT1", "INT2", "INT3", "INT4",
    "INT8", "INTEGER", "INTERSECT", "INTERVAL", "INTO", "IS", "ITERATE",
    "JOIN", "KEY", "KEYS", "KILL", "LEADING", "LEAVE", "LEFT", "LIKE", "LIMIT",
    "LINEAR", "LINES", "LOAD", "LOCALTIME", "LOCALTIMESTAMP", "LOCK", "LONG",
    "LONGBLOB", "LONGTEXT", "LOOP", "LOW_PRIORITY", "MASTER_DEMOTE_TO_REPLICA",
    "MASTER_DEMOTE_TO_SLAVE", "MASTER_SSL_VERIFY_SERVER_CERT", "MATCH",
    "MAXVALUE", "MEDIUMBLOB", "MEDIUMINT", "MEDIUMTEXT", "MIDDLEINT",
    "MINUTE_MICROSECOND", "MINUTE_SECOND", "MOD", "MODIFIES", "NATURAL", "NOT",
    "NO_WRITE_TO_BINLOG", "NULL", "NUMERIC", "OFFSET", "ON", "OPTIMIZE",
    "OPTIONALLY", "OR", "ORDER", "OUT", "OUTER", "OUTFILE", "OVER",
    "PAGE_CHECKSUM", "PARSE_VCOL_EXPR", "PARTITION", "PORTION", "PRECISION",
    "PRIMARY", "PROCEDURE", "PURGE", "RANGE", "READ", "READS", "READ_WRITE",
    "REAL", "RECURSIVE", "REFERENCES", "REF_SYSTEM_ID", "REGEXP", "RELEASE",
    "RENAME", "REPEAT", "REPLACE", "REQUIRE", "RESIGNAL", "RESTRICT", "RETURN",
    "RETURNING", "REVOKE", "RIGHT", "RLIKE", "ROWS", "ROW_NUMBER", "SCHEMAS",
    "SECOND_MICROSECOND", "SELECT", "SENSITIVE", "SEPARATOR", "SET", "SHOW",
    "SIGNAL", "SMALLINT", "SPATIAL", "SPECIFIC", "SQL", "SQLEXCEPTION",
    "SQLSTATE", "SQLWARNING", "SQL_BIG_RESULT", "SQL_CALC_FOUND_ROWS",
    "SQL_SMALL_RESULT", "SSL", "STARTING", "STATS_AUTO_RECALC",
    "STATS_PERSISTENT", "STATS_SAMPLE_PAGES", "STRAIGHT_JOIN", "TABLE",
    "TERMINATED", "THEN", "TINYBLOB", "TINYINT", "TINYTEXT", "TO", "TRAILING",
    "TRIGGER", "TRUE", "UNDO", "UNION", "UNIQUE", "UNLOCK", "UNSIGNED",
    "UNTIL", "UPDATE", "USAGE", "USE", "USING", "UTC_DATE", "UTC_TIME",
    "UTC_TIMESTAMP", "VALUES", "VARBINARY", "VARCHAR", "VARCHARACTER",
    "VARYING", "WHEN", "WHERE", "WHILE", "WITH", "WRITE", "XOR", "YEAR_MONTH",
    "ZEROFILL",
};
/* clang-format on */

static int compare_word(const void *word, const void *entry) {
  return strcmp(word, *(const char *const *)entry);
}

/* Whether the name just before names no account's user: a number, or one
   of the keywords. */
static int word_names_no_user(const SqlSplitter *s) {
  if (s->word_len == 0 || s->word_len >= sizeof s->word)
    return 0;
  char word[sizeof s->word];
  memcpy(word, s->word, s->word_len);
  word[s->word_len] = '\0';
  if (strspn(word, "0123456789") == s->word_len)
    return 1;
  return bsearch(word, kKeywords, sizeof kKeywords / sizeof *kKeywords,
                 sizeof *kKeywords, compare_word) != NULL;
}

/* Whether an "@" right after the code so far joins an account's user and
   host ('u'@'h', `u`@`h`, u@h in DEFINER or GRANT): it follows a quote or
   a name that can be a user's, with no comment between. */
static int at_joins_account(const SqlSplitter *s) {
  if (s->need_blank)
    return 0;
  if (s->last == '\'' || s->last == '"' || s->last == '`')
    return 1;
  return is_name_byte(s->last) && !word_names_no_user(s);
}

/* A lone "@" names a user variable; "@@" names a system variable, and an
   "@" that joins an account's user and host names none. */
static void count_at(SqlSplitter *s, unsigned char c) {
  if (c == '@') {
    if (s->at_run++ == 0)
      s->at_joins = at_joins_account(s);
    return;
  }
  if (s->at_run == 1 && !s->at_joins)
    s->user_variables = 1;
  s->at_run = 0;
}

/* ---- statements ---- */

/* Hands out the statement scanned so far when it holds code, and starts the
   next one. */
static void end_statement(SqlSplitter *s, SqlStatementFn fn, void *context) {
  count_at(s, ';'); /* a run of "@" at the very end */
  if (s->len > 0) {
    if (s->dropped || s->text == NULL) {
      fn(context, NULL, 0);
    } else {
      s->text[s->len] = '\0';
      fn(context, s->text, s->len);
    }
  }
  s->state = CODE;
  s->last = 0;
  s->in_exec = 0;
  s->keep_comment = 0;
  s->need_blank = 0;
  s->at_run = 0;
  s->word_len = 0;
  s->dropped = 0;
  s->len = 0;
}

static void scan_byte(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                      void *context);

/* One byte of code that is not the start of the delimiter: quotes and
   comment openers change the state. */
static void scan_plain_code(SqlSplitter *s, unsigned char c) {
  count_at(s, c);
  if (is_blank(c)) {
    if (s->len > 0)
      keep_code(s, c); /* blanks before a statement are left out */
  } else if (s->in_exec && c == '/' && s->last == '*') {
    keep_code(s, c);
    s->in_exec = 0;
  } else if (c == '-') {
    s->state = DASH;
  } else if (c == '/') {
    s->state = SLASH;
  } else if (c == '#') {
    open_comment(s, LINE_COMMENT, "#");
  } else {
    keep_code(s, c);
    if (c == '\'' || c == '"' || c == '`') {
      s->state = QUOTED;
      s->quote = c;
    }
  }
}

/* Takes the bytes held back as the start of the delimiter as code after
   all: the first begins no delimiter, the others still may. */
static void release_match(SqlSplitter *s, SqlStatementFn fn, void *context) {
  size_t held = s->matched;
  int whole = s->whole;
  s->matched = 0;
  s->whole = 0;
  scan_plain_code(s, (unsigned char)s->delimiter[0]);
  for (size_t i = 1; i < held; i++)
    scan_byte(s, (unsigned char)s->delimiter[i], fn, context);
  s->whole = whole;
}

/* One byte of code. The delimiter ends the statement, outside executable
   comments; its bytes are held back until it is whole. A multibyte
   character is never part of it. */
static void scan_code(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                      void *context) {
  if (!s->in_exec && !s->whole &&
      c == (unsigned char)s->delimiter[s->matched]) {
    if (++s->matched == s->delimiter_len) {
      s->matched = 0;
      end_statement(s, fn, context);
    }
  } else if (s->matched > 0) {
    release_match(s, fn, context);
    scan_byte(s, c, fn, context); /* in the state the held bytes left */
  } else {
    scan_plain_code(s, c);
  }
}

/* The byte after a held "-", or after a held "--" that c does not make a
   comment. No statement begins with "--", so there it always is one. */
static void scan_dash(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                      void *context) {
  if (c == '-' && s->len == 0) {
    open_comment(s, LINE_COMMENT, "--");
  } else if (c == '-') {
    s->state = DASH_DASH;
  } else {
    s->state = CODE;
    keep_code(s, '-');
    scan_code(s, c, fn, context);
  }
}

/* The byte after "--" inside a statement: a blank or control makes the two
   dashes a comment; anything else makes the first one code, and the second
   may still begin a comment with c. */
static void scan_dash_dash(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                           void *context) {
  if (c > ' ' && c != 0x7f) {
    keep_code(s, '-');
    scan_dash(s, c, fn, context);
    return;
  }
  open_comment(s, LINE_COMMENT, "--");
  comment_byte(s, c);
  if (c == '\n')
    s->state = CODE;
}

/* The byte after a held slash, after slash and star, or after slash, star
   and M: "!" makes the comment executable code. */
static void scan_slash(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                       void *context) {
  if (s->state == SLASH && c != '*') {
    s->state = CODE;
    keep_code(s, '/');
    scan_code(s, c, fn, context);
  } else if (s->state == SLASH) {
    s->state = SLASH_STAR;
  } else if (c == '!') {
    keep_all(s, s->state == SLASH_STAR ? "/*!" : "/*M!");
    s->state = CODE;
    s->in_exec = 1;
  } else if (c == 'M' && s->state == SLASH_STAR) {
    s->state = SLASH_STAR_M;
  } else {
    open_comment(s, BLOCK_COMMENT, s->state == SLASH_STAR ? "/*" : "/*M");
    block_comment_byte(s, c);
  }
}

static void scan_byte(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                      void *context) {
  switch (s->state) {
  case DASH:
    scan_dash(s, c, fn, context);
    return;
  case DASH_DASH:
    scan_dash_dash(s, c, fn, context);
    return;
  case SLASH:
  case SLASH_STAR:
  case SLASH_STAR_M:
    scan_slash(s, c, fn, context);
    return;
  case QUOTED:
    append(s, c);
    if (c == '\\' && s->quote != '`' && !s->no_backslash_escapes)
      s->state = QUOTED_ESCAPE;
    else if (c == s->quote)
      s->state = CODE;
    return;
  case QUOTED_ESCAPE:
    append(s, c);
    s->state = QUOTED;
    return;
  case LINE_COMMENT:
    comment_byte(s, c);
    if (c == '\n')
      s->state = CODE;
    return;
  case BLOCK_COMMENT:
    block_comment_byte(s, c);
    return;
  default:
    scan_code(s, c, fn, context);
  }
}

/* ---- characters ---- */

/* The length of the multibyte character that c begins, or 1. The lead
   bytes of the character sets a client may use are never ASCII. */
static unsigned int character_length(const SqlSplitter *s, unsigned char c) {
  const MARIADB_CHARSET_INFO *charset = s->charset;
  if (c < 0x80 || charset == NULL || charset->char_minlen != 1 ||
      charset->char_maxlen < 2 || charset->mb_charlen == NULL ||
      charset->mb_valid == NULL)
    return 1;
  unsigned int length = charset->mb_charlen(c);
  return length > 1 && length <= sizeof s->character ? length : 1;
}

/* A whole multibyte character: its first byte, never special, takes the
   scan where any other such byte would; the rest belong to it, whatever
   they would mean alone. */
static void scan_character(SqlSplitter *s, const unsigned char *bytes,
                           unsigned int length, SqlStatementFn fn,
                           void *context) {
  s->whole = 1;
  scan_byte(s, bytes[0], fn, context);
  s->whole = 0;
  int kept = s->state == CODE || s->state == QUOTED;
  for (unsigned int i = 1; i < length; i++)
    if (kept)
      append(s, bytes[i]);
    else
      comment_byte(s, bytes[i]);
  if (kept)
    s->last = bytes[0];
}

static void feed_byte(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                      void *context);

/* Reads the bytes of a character held so far: as one character when they
   make a valid one, else the first alone and the others anew. */
static void end_character(SqlSplitter *s, SqlStatementFn fn, void *context) {
  unsigned char bytes[sizeof s->character];
  unsigned int length = s->character_len;
  int complete = length == s->character_need; /* not cut short by the end */
  memcpy(bytes, s->character, length);
  s->character_len = 0;
  s->character_need = 0;
  if (complete &&
      s->charset->mb_valid((const char *)bytes, (const char *)bytes + length) ==
          length) {
    scan_character(s, bytes, length, fn, context);
    return;
  }
  scan_byte(s, bytes[0], fn, context);
  for (unsigned int i = 1; i < length; i++)
    feed_byte(s, bytes[i], fn, context);
}

/* ---- DELIMITER lines ---- */

/* Whether a DELIMITER line may begin with the next byte: at the start of a
   line, where a statement would begin. */
static int command_may_start(const SqlSplitter *s) {
  return s->commands && s->line_start && s->state == CODE && s->len == 0 &&
         !s->in_exec && s->matched == 0;
}

/* The letters held were no DELIMITER word after all: they are read as SQL,
   and c after them. */
static void not_a_command(SqlSplitter *s, const unsigned char *c,
                          SqlStatementFn fn, void *context) {
  char held[COMMAND_WORD_LEN];
  size_t len = s->command_len;
  memcpy(held, s->command_text, len);
  s->command = NO_COMMAND;
  s->line_start = 0;
  for (size_t i = 0; i < len; i++)
    feed_byte(s, (unsigned char)held[i], fn, context);
  if (c != NULL)
    feed_byte(s, *c, fn, context);
}

/* The end of a DELIMITER line: its delimiter ends statements from now on,
   or, when it has none that can be used, the line fails as a statement
   would and the delimiter before stays. */
static void end_command(SqlSplitter *s, SqlStatementFn fn, void *context) {
  int usable = s->command_len > 0 && !s->command_bad &&
               s->command != COMMAND_BLANKS && s->command != COMMAND_WORD &&
               (s->command != COMMAND_TEXT || s->command_quote == 0);
  if (usable) {
    memcpy(s->delimiter, s->command_text, s->command_len);
    s->delimiter_len = s->command_len;
  } else {
    fn(context, NULL, 0);
  }
  s->command = NO_COMMAND;
  s->line_start = 1;
}

/* One byte of the delimiter. The client keeps no more than
   SQL_SPLIT_DELIMITER_MAX bytes of it, and none with a backslash. */
static void command_text_byte(SqlSplitter *s, unsigned char c) {
  if (c == '\\')
    s->command_bad = 1;
  if (s->command_len < SQL_SPLIT_DELIMITER_MAX)
    s->command_text[s->command_len++] = (char)c;
}

/* One byte of a DELIMITER line after its word. The delimiter is the first
   word after the blanks, or a text in quotes (a doubled quote stands for
   one); the rest of the line is left out. */
static void command_line_byte(SqlSplitter *s, unsigned char c) {
  int blank = is_blank(c);
  if (s->command == COMMAND_BLANKS && !blank) {
    s->command = COMMAND_TEXT;
    s->command_quote = c == '\'' || c == '"' || c == '`' ? c : 0;
    if (s->command_quote == 0)
      command_text_byte(s, c);
  } else if (s->command == COMMAND_TEXT && s->command_quote == 0 && blank) {
    s->command = COMMAND_REST;
  } else if (s->command == COMMAND_TEXT && c == s->command_quote) {
    s->command = COMMAND_QUOTE;
  } else if (s->command == COMMAND_TEXT) {
    command_text_byte(s, c);
  } else if (s->command == COMMAND_QUOTE && c == s->command_quote) {
    s->command = COMMAND_TEXT;
    command_text_byte(s, c);
  } else if (s->command == COMMAND_QUOTE) {
    s->command = COMMAND_REST;
  }
}

/* One byte while a DELIMITER line is read: the letters of its word, then
   the rest of the line up to its line feed. */
static void command_byte(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                         void *context) {
  if (s->command == COMMAND_WORD && s->command_len < COMMAND_WORD_LEN) {
    if (upper(c) == (unsigned char)kCommandWord[s->command_len])
      s->command_text[s->command_len++] = (char)c;
    else
      not_a_command(s, &c, fn, context);
  } else if (c == '\n') {
    end_command(s, fn, context);
  } else if (s->command == COMMAND_WORD && !is_blank(c)) {
    not_a_command(s, &c, fn, context); /* DELIMITERS, DELIMITER; */
  } else if (s->command == COMMAND_WORD) {
    s->command = COMMAND_BLANKS;
    s->command_len = 0;
    s->command_quote = 0;
    s->command_bad = 0;
  } else {
    command_line_byte(s, c);
  }
}

/* ---- reading ---- */

/* Reads one byte of the text: a DELIMITER line, a byte of a multibyte
   character, or a byte of SQL on its own. */
static void feed_byte(SqlSplitter *s, unsigned char c, SqlStatementFn fn,
                      void *context) {
  if (s->command != NO_COMMAND) {
    command_byte(s, c, fn, context);
    return;
  }
  if (s->character_need > 0) {
    s->character[s->character_len++] = c;
    if (s->character_len == s->character_need)
      end_character(s, fn, context);
    return;
  }
  if (command_may_start(s) && upper(c) == (unsigned char)kCommandWord[0]) {
    s->command = COMMAND_WORD;
    s->command_text[0] = (char)c;
    s->command_len = 1;
    return;
  }
  s->line_start = c == '\n' || (s->line_start && is_blank(c));
  /* After a backslash in a literal the server takes one byte, whatever it
     begins. */
  unsigned int length = s->state != QUOTED_ESCAPE ? character_length(s, c) : 1;
  if (length > 1) {
    s->character[0] = c;
    s->character_len = 1;
    s->character_need = length;
    return;
  }
  scan_byte(s, c, fn, context);
}

void sql_split_feed(SqlSplitter *splitter, const char *bytes, size_t len,
                    SqlStatementFn fn, void *context) {
  for (size_t i = 0; i < len; i++) {
    feed_byte(splitter, (unsigned char)bytes[i], fn, context);
    if (bytes[i] == '\n')
      splitter->line++;
  }
}

/* Reads what the end of the text leaves held: a DELIMITER line ends there,
   letters that were to be its word are SQL, a character cut short is read
   byte by byte and the start of a delimiter is code. */
static void release_held(SqlSplitter *s, SqlStatementFn fn, void *context) {
  for (;;) {
    if (s->command == COMMAND_WORD && s->command_len < COMMAND_WORD_LEN)
      not_a_command(s, NULL, fn, context);
    else if (s->command != NO_COMMAND)
      end_command(s, fn, context);
    else if (s->character_need > 0)
      end_character(s, fn, context);
    else if (s->matched > 0)
      release_match(s, fn, context);
    else
      return;
  }
}

/* Settles what the end of the text leaves open: a held "-" or "/" is code,
   "--" at the very end a comment. A statement whose comment is still open
   is refused: what the comment hid must not run. */
static void close_text(SqlSplitter *s) {
  if (s->state == DASH || s->state == SLASH)
    keep_code(s, s->state == DASH ? '-' : '/');
  else if (s->state == SLASH_STAR || s->state == SLASH_STAR_M ||
           (s->state == BLOCK_COMMENT && !s->keep_comment))
    s->dropped = 1;
}

void sql_split_finish(SqlSplitter *splitter, SqlStatementFn fn, void *context) {
  if (fn != NULL) {
    release_held(splitter, fn, context);
    close_text(splitter);
    end_statement(splitter, fn, context);
  }
  free(splitter->text);
  splitter->text = NULL;
  splitter->capacity = 0;
  splitter->len = 0;
}

static void ignore_statement(void *context, const char *text, size_t len) {
  (void)context;
  (void)text;
  (void)len;
}

int sql_names_user_variable(const MARIADB_CHARSET_INFO *charset,
                            int no_backslash_escapes, const char *text,
                            size_t len) {
  SqlSplitter splitter;
  /* Keeps nothing, so allocates nothing. A statement sent alone holds no
     client command. */
  sql_split_init(&splitter, 0, charset);
  splitter.no_backslash_escapes = no_backslash_escapes;
  splitter.commands = 0;
  sql_split_feed(&splitter, text, len, ignore_statement, NULL);
  sql_split_finish(&splitter, ignore_statement, NULL);
  return splitter.user_variables;
}
