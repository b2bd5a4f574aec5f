// sql_words_test.cpp - the words the database library reads of a statement
// before it sends it: the kind its first words make, the values of the
// session it names, and the names of temporary tables and prepared
// statements.
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include "sql_words.h"
}

namespace {

// Reads byte by byte, with no character set, and passes 0 where the literals test passes its
// no-backslash-escapes flag.
SqlWords Read(const std::string &text) {
  SqlWords words;
  sql_read_words(&words, nullptr, 0, text.data(), text.size());
  return words;
}

// The list of names that follows the first words, as sql_read_name gives
// them.
std::vector<std::string> Names(const std::string &text) {
  SqlWords words = Read(text);
  // names points into text at the list after the first words; sql_read_name moves it forward as it
  // reads.
  const char *at = words.names;
  const char *end = text.data() + text.size();
  // The output buffer is as long as the whole text, and each name is copied out of it by the
  // length returned.
  std::string out(text.size(), '\0');
  std::vector<std::string> names;
  size_t len;
  // listed is 0 for the first name and 1 after it, so later names come from a comma-separated
  // list; a return of 0 ends the list.
  for (int listed = 0; (len = sql_read_name(&at, end, &out[0], listed)) > 0;
       listed = 1)
    names.push_back(out.substr(0, len));
  return names;
}

} // namespace

// Comments and executable comments are skipped before the first words, and a word counts only
// whole: "COMMITTED" and "DEALLOCATEX" stay SQL_OTHER.
TEST(SqlWords, TheFirstWordsGiveTheKind) {
  const struct {
    const char *text;
    SqlKind kind;
  } cases[] = {
      {"COMMIT", SQL_COMMIT},
      {"  /* why */ commit work", SQL_COMMIT},
      {"-- note\n# more\nRollBack", SQL_ROLLBACK},
      {"/*!40101 ROLLBACK */", SQL_ROLLBACK},
      {"ROLLBACK AND NO CHAIN", SQL_ROLLBACK},
      {"ROLLBACK TO SAVEPOINT s", SQL_OTHER},
      {"ROLLBACK WORK TO s", SQL_OTHER},
      {"COMMITTED", SQL_OTHER},
      {"SELECT 'COMMIT'", SQL_OTHER},
      {"INSERT INTO t VALUES (1)", SQL_OTHER},
      {"START TRANSACTION", SQL_COMMITS},
      {"CREATE TABLE t (a INT)", SQL_COMMITS},
      {"DROP TABLE t", SQL_COMMITS},
      {"SET autocommit = 1", SQL_SET},
      {"SET STATEMENT max_statement_time = 1 FOR SELECT 1", SQL_SET_STATEMENT},
      {"CALL p()", SQL_RUNS_CODE},
      {"EXECUTE IMMEDIATE 'SELECT 1'", SQL_RUNS_CODE},
      {"CREATE OR REPLACE TEMPORARY TABLE t (a INT)", SQL_CREATE_TEMPORARY},
      {"DROP TEMPORARY TABLE IF EXISTS t", SQL_DROP_TEMPORARY},
      {"PREPARE s FROM 'SELECT 1'", SQL_PREPARE},
      {"DEALLOCATE PREPARE s", SQL_DEALLOCATE},
      {"DROP PREPARE s", SQL_DEALLOCATE},
      {"DEALLOCATEX PREPARE s", SQL_OTHER},
      {"", SQL_OTHER},
  };
  // Each failure shows the statement in brackets.
  for (const auto &c : cases)
    EXPECT_EQ(c.kind, Read(c.text).kind) << "[" << c.text << "]";
}

// Flags come from whole words anywhere in the statement: MY_GET_LOCK sets nothing, while "lastval"
// before "get_lock_x" still sets SQL_READS_SEQUENCE.
TEST(SqlWords, WordsAnywhereGiveTheirFlags) {
  const struct {
    const char *text;
    unsigned words;
  } cases[] = {
      {"SELECT LAST_INSERT_ID()", SQL_READS_INSERT_ID},
      {"SELECT last_insert_id ( /* none */ )", SQL_READS_INSERT_ID},
      {"SELECT @@SESSION.last_insert_id", SQL_READS_INSERT_ID},
      {"UPDATE c SET id = LAST_INSERT_ID(id + 1)", SQL_SETS_INSERT_ID},
      {"SELECT @@identity", SQL_READS_INSERT_ID},
      {"SELECT identity FROM t", 0}, // only the variable reads the id
      {"SELECT LASTVAL(s), PREVIOUS  VALUE FOR s", SQL_READS_SEQUENCE},
      {"SELECT NEXTVAL(s)", SQL_MAKES_SEQUENCE},
      {"INSERT INTO t VALUES (NEXT /* c */ VALUE FOR s)", SQL_MAKES_SEQUENCE},
      {"SELECT NEXT, PREVIOUS FROM t", 0},
      {"DO GET_LOCK('x', 0)", SQL_TAKES_LOCK},
      {"DO MY_GET_LOCK('x', 0)", 0},
      {"SET STATEMENT a = 1 FOR CALL p()", SQL_NAMES_CODE},
      {"SELECT lastval AS get_lock_x", SQL_READS_SEQUENCE},
      {"INSERT INTO t VALUES ('plain text')", 0},
  };
  // words holds the flags ORed together; 0 means none were found.
  for (const auto &c : cases)
    EXPECT_EQ(c.words, Read(c.text).words) << "[" << c.text << "]";
}

// A double-quoted name or an unclosed backtick gives no names, and a backtick doubled inside one
// stands for a single backtick.
TEST(SqlWords, NamesAfterTheFirstWords) {
  const struct {
    const char *text;
    std::vector<std::string> names;
  } cases[] = {
      {"CREATE TEMPORARY TABLE t (a INT)", {"t"}},
      {"CREATE TEMPORARY TABLE IF NOT EXISTS `a``b` LIKE c", {"a`b"}},
      {"create or replace temporary table db . `t x`(a INT)", {"db.t x"}},
      {"DROP TEMPORARY TABLE IF EXISTS a, `b`,c.d", {"a", "b", "c.d"}},
      {"DEALLOCATE PREPARE Get_One", {"Get_One"}},
      {"PREPARE s FROM 'SELECT 1'", {"s"}},
      {"CREATE TEMPORARY TABLE \"t\" (a INT)", {}},
      {"DROP TEMPORARY TABLE `open", {}},
  };
  // The names come from the Names helper, which reads them the way sql_read_name hands them out.
  for (const auto &c : cases)
    EXPECT_EQ(c.names, Names(c.text)) << "[" << c.text << "]";
}

// A typed value is never read as words; a literal that the statement runs
// as code is. The literal ends where the server ends it: in the session's
// character set, with or without backslash escapes, and a quote in a
// comment or a quoted name opens none.
TEST(SqlWords, LiteralsAreReadOnlyWhereTheyAreCode) {
  const struct {
    const char *charset; // null: byte by byte
    // Nonzero makes a backslash an ordinary character, so 'a\' closes the literal at its quote.
    int no_backslash_escapes;
    std::string text;
    unsigned words;
  } cases[] = {
      {nullptr, 0, "INSERT INTO t VALUES ('GET_LOCK(1, 0) LASTVAL(s)')", 0},
      {nullptr, 0, "INSERT INTO t VALUES (\"it's LAST_INSERT_ID()\")", 0},
      {nullptr, 0, "SELECT 'it''s', GET_LOCK('x', 0)", SQL_TAKES_LOCK},
      {nullptr, 0, "SELECT 'a\\'b', LASTVAL(s)", SQL_READS_SEQUENCE},
      {nullptr, 1, "SELECT 'a\\', GET_LOCK('x', 0)", SQL_TAKES_LOCK},
      {nullptr, 0, "SELECT 1 -- it's\n, GET_LOCK('x', 0)", SQL_TAKES_LOCK},
      {nullptr, 0, "SELECT 1 /* it's */, GET_LOCK('x', 0)", SQL_TAKES_LOCK},
      {nullptr, 0, "SELECT `it's`, GET_LOCK('x', 0)", SQL_TAKES_LOCK},
      {nullptr, 0, "SELECT `GET_LOCK`('x', 0)", SQL_TAKES_LOCK},
      {nullptr, 0, "SELECT /*! 'a', */ LASTVAL(s)", SQL_READS_SEQUENCE},
      {"gbk", 0, "SELECT '\x81\x5c', GET_LOCK('x', 0)", SQL_TAKES_LOCK},
      {"gbk", 0,
       "SELECT a\x81\x60"
       "b, 'x`', GET_LOCK('x', 0)",
       SQL_TAKES_LOCK},
      {"sjis", 0, "INSERT INTO t VALUES ('\x95\x5c'' LASTVAL(s)')", 0},
      {nullptr, 0, "PREPARE s FROM 'SELECT LAST_INSERT_ID()'",
       SQL_READS_INSERT_ID | SQL_NAMES_CODE},
      {nullptr, 0, "EXECUTE IMMEDIATE 'DO GET_LOCK(''a'', 0)'",
       SQL_TAKES_LOCK | SQL_NAMES_CODE},
  };
  // A fresh SqlWords for each case, filled by sql_read_words.
  for (const auto &c : cases) {
    SqlWords words;
    const MARIADB_CHARSET_INFO *charset =
        c.charset != nullptr ? mariadb_get_charset_by_name(c.charset) : nullptr;
    // A charset name that finds nothing stops the test, instead of reading the case byte by byte.
    ASSERT_TRUE(c.charset == nullptr || charset != nullptr) << c.charset;
    sql_read_words(&words, charset, c.no_backslash_escapes, c.text.data(),
                   c.text.size());
    // In the PREPARE and EXECUTE IMMEDIATE cases the literal is read as code, so its flags join
    // SQL_NAMES_CODE.
    EXPECT_EQ(c.words, words.words) << "[" << c.text << "]";
  }
}
