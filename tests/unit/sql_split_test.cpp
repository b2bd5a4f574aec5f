// sql_split_test.cpp - the SQL scanner of the database library: the
// statements it cuts a file into, fed whole and in small pieces, and the
// user variables it finds, each read in a character set.
#include <mysql.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include "sql_split.h"
}

namespace {

// The character set of that name, or null (read byte by byte) for none.
const MARIADB_CHARSET_INFO *Charset(const char *name) {
  // A null name skips the lookup, and the text is read byte by byte.
  if (name == nullptr)
    return nullptr;
  const MARIADB_CHARSET_INFO *charset = mariadb_get_charset_by_name(name);
  // An unknown name fails the test but still returns null, so the case goes on byte by byte.
  EXPECT_NE(nullptr, charset) << name;
  return charset;
}

using Statements = std::vector<std::optional<std::string>>; // nullopt: fails

// A null text records a statement that fails, such as a DELIMITER line that sets nothing;
// otherwise exactly len bytes are copied.
void Collect(void *context, const char *text, size_t len) {
  auto *statements = static_cast<Statements *>(context);
  if (text == nullptr)
    statements->push_back(std::nullopt);
  else
    statements->push_back(std::string(text, len));
}

// The statements the splitter hands out for text fed in pieces of piece
// bytes (0: whole).
Statements Split(const char *charset, const std::string &text, size_t piece) {
  Statements statements;
  SqlSplitter splitter;
  sql_split_init(&splitter, 1 << 20, Charset(charset));
  // Piece 0 feeds the whole text at once; 10 bytes in pieces of 3 are fed as 3, 3, 3 and 1.
  size_t step = piece == 0 ? text.size() : piece;
  // An empty text gets no feed call at all, only the finish below.
  for (size_t at = 0; at < text.size(); at += step)
    sql_split_feed(&splitter, text.data() + at,
                   std::min(step, text.size() - at), Collect, &statements);
  // Text left after the last delimiter, such as a trailing "DELIM", reaches the callback only
  // here, through the same callback as the statements before it.
  sql_split_finish(&splitter, Collect, &statements);
  return statements;
}

// The brackets show trailing blanks, which several expected statements keep, such as "SELECT 2 ".
std::string Show(const Statements &statements) {
  std::string shown;
  for (const auto &statement : statements)
    shown += statement ? "[" + *statement + "] " : "<fails> ";
  return shown;
}

struct SplitCase {
  // what labels the case in the trace; a null charset means the text is read byte by byte.
  const char *what;
  const char *charset;
  std::string text;
  // The expected statements, in the order the callback receives them.
  Statements statements;
};

// In the quoted-delimiter case the expected "SELECT 2 " and "fXYZ" show that the long delimiter is
// kept to its first 15 characters, "0123456789abcde".
const SplitCase kSplitCases[] = {
    {"a routine's body is one statement under DELIMITER",
     "utf8mb4",
     "DELIMITER ;;\nCREATE PROCEDURE p() BEGIN DELETE FROM t WHERE k = 'old'; "
     "DELETE FROM t; END ;;\nDELIMITER ;\nSELECT 1;",
     {"CREATE PROCEDURE p() BEGIN DELETE FROM t WHERE k = 'old'; DELETE FROM "
      "t; END ",
      "SELECT 1"}},
    {"any case, blanks and a tab before the delimiter, text and CR after it",
     "utf8mb4",
     "  dElImItEr\t$$ the rest\r\nSELECT '$$', \"$$\", `$$` /* $$ */ $$\r\n"
     "SELECT 2;$$",
     {"SELECT '$$', \"$$\", `$$`  ", "SELECT 2;"}},
    {"after comment lines and blank lines",
     "utf8mb4",
     "-- note\n\n \t\n/* a\nb */\nDELIMITER //\nSELECT 1;//",
     {"SELECT 1;"}},
    {"a quoted delimiter, a doubled quote in it, and the client's length",
     "utf8mb4",
     "DELIMITER 'a''b'\nSELECT 1a'b\nDELIMITER 0123456789abcdefXYZ\n"
     "SELECT 2 0123456789abcdefXYZ",
     {"SELECT 1", "SELECT 2 ", "fXYZ"}},
    {"a line that sets nothing fails and keeps the delimiter before",
     "utf8mb4",
     "DELIMITER $$\nDELIMITER\nDELIMITER a\\b\nDELIMITER ''\nDELIMITER 'open\n"
     "SELECT 1;$$\nDELIMITER",
     {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "SELECT 1;",
      std::nullopt}},
    {"DELIMITER is SQL after code or a comment on its line, inside a "
     "statement, or as part of a longer word",
     "utf8mb4",
     "SELECT 1; DELIMITER $$\n;/* c */ DELIMITER $$\n;SELECT 2,\n"
     "DELIMITER ;\nDELIMITERS;\nDELIM",
     {"SELECT 1", "DELIMITER $$\n", "DELIMITER $$\n", "SELECT 2,\nDELIMITER ",
      "DELIMITERS", "DELIM"}},
    {"the start of a delimiter that does not go on is code",
     "utf8mb4",
     "DELIMITER aab\nSELECT 'x' aaab\nSELECT 1-aab SELECT 2/aab SELECT 3aa",
     {"SELECT 'x' a", "SELECT 1-", "SELECT 2/", "SELECT 3aa"}},
    {"nothing ends a statement inside an executable comment",
     "utf8mb4",
     "DELIMITER $$\n/*!40101 SELECT '$$' $$ */$$",
     {"/*!40101 SELECT '$$' $$ */"}},
    {"a multibyte character is never part of the delimiter",
     "utf8mb4",
     "DELIMITER \xc2\xa7\nSELECT 1\xc2\xa7SELECT 2",
     {"SELECT 1\xc2\xa7SELECT 2"}},
    {"read byte by byte, a byte above 0x7F may be",
     nullptr,
     "DELIMITER \xc2\xa7\nSELECT 1\xc2\xa7SELECT 2",
     {"SELECT 1", "SELECT 2"}},
    {"in GBK a character may end in a backslash",
     "gbk",
     "SELECT '\x81\x5c';SELECT `\x81\x60`;",
     {"SELECT '\x81\x5c'", "SELECT `\x81\x60`"}},
    {"read byte by byte, that backslash escapes the quote",
     nullptr,
     "SELECT '\x81\x5c';SELECT 2;",
     {"SELECT '\x81\x5c';SELECT 2;"}},
    {"after a backslash the server takes one byte, even a lead byte",
     "gbk",
     "SELECT '\\\x81\x5c';SELECT 2';",
     {"SELECT '\\\x81\x5c';SELECT 2'"}},
    {"a lead byte without its second byte stands alone",
     "sjis",
     "SELECT '\x95';SELECT 2;SELECT '\x95",
     {"SELECT '\x95'", "SELECT 2", "SELECT '\x95"}},
};

} // namespace

TEST(SqlSplit, StatementsAreTheSameWhateverThePiecesTheTextComesIn) {
  for (const SplitCase &c : kSplitCases)
    for (size_t piece : {0, 1, 2, 3, 7}) {
      // The trace names the case and the piece size on every failure within this scope.
      SCOPED_TRACE(std::string(c.what) + ", pieces of " +
                   std::to_string(piece));
      Statements found = Split(c.charset, c.text, piece);
      EXPECT_EQ(c.statements, found)
          << "expected " << Show(c.statements) << "\nfound    " << Show(found);
    }
}

namespace {

struct VariableCase {
  const char *charset;
  std::string text;
  // True when the text names a user variable such as @who; system variables, definers and hosts
  // after @, and any @ in a literal or comment do not count.
  bool names; // names a user variable
};

// The multibyte cases pair a character set with byte-by-byte reading of the same bytes, where the
// outcome flips.
const VariableCase kVariableCases[] = {
    {"utf8mb4", "SELECT 'alice' INTO @who", true},
    {"utf8mb4", "SELECT 'alice' INTO@who", true},
    {"utf8mb4", "select 'alice' into@who", true},
    {"utf8mb4", "SELECT 'alice' INTO/* c */@who", true},
    {"utf8mb4", "SELECT 1 INTO@`who`", true},
    {"utf8mb4", "SET@a = 1", true},
    {"utf8mb4", "DO@a := 1", true},
    {"utf8mb4", "SELECT 1 FROM t WHERE k = 1 OR@a", true},
    {"utf8mb4", "GET DIAGNOSTICS CONDITION 1@e = MYSQL_ERRNO", true},
    {"utf8mb4", "/*!40101 SET @a = 1 */", true},
    {"utf8mb4", "SELECT @a", true},
    {"utf8mb4", "SELECT '\xc3\xa9' INTO@who", true},
    {"utf8mb4", "CREATE DEFINER = `u`@`h` VIEW v AS SELECT 1", false},
    {"utf8mb4", "CREATE DEFINER = 'u'@'h' VIEW v AS SELECT 1", false},
    {"utf8mb4", "CREATE DEFINER = \"u\"@\"h\" VIEW v AS SELECT 1", false},
    {"utf8mb4", "GRANT SELECT ON d.* TO bob@localhost, status@'%'", false},
    {"utf8mb4", "SELECT @@version, @@SESSION.sql_mode", false},
    {"utf8mb4", "SELECT 'a@b @c', \"@d\", `@e` -- @f\n# @g\n/* @h */ FROM t",
     false},
    // A character whose second byte is a backslash, then a quote and " @a",
    // all inside one literal.
    {"gbk", "INSERT INTO t VALUES ('\x81\x5c\\' @a')", false},
    {"big5", "INSERT INTO t VALUES ('\xa5\x5c\\' @a')", false},
    {"sjis", "INSERT INTO t VALUES ('\x95\x5c\\' @a')", false},
    {"cp932", "INSERT INTO t VALUES ('\x95\x5c\\' @a')", false},
    {"utf8mb4", "INSERT INTO t VALUES ('\x81\x5c\\' @a')", true},
    {nullptr, "INSERT INTO t VALUES ('\x81\x5c\\' @a')", true},
    // A second byte that is a backtick belongs to its character too.
    {"gbk", "SELECT `\x81\x60` @a", true},
    {nullptr, "SELECT `\x81\x60` @a", false},
    {"sjis", "SELECT '\x95\x5c' INTO@who", true},
    {"gbk", "SELECT '\x81' @a", true}, // no second byte: the quote ends it
    {"gbk", "SELECT @a, '\x81", true},
};

} // namespace

TEST(SqlSplit, UserVariablesAreFoundInTheTextsCharacterSet) {
  for (const VariableCase &c : kVariableCases) {
    SCOPED_TRACE(std::string(c.charset ? c.charset : "bytes") + ": " + c.text);
    // Any nonzero result counts as naming a variable.
    EXPECT_EQ(c.names,
              sql_names_user_variable(Charset(c.charset), 0, c.text.data(),
                                      c.text.size()) != 0);
  }
}
