// config_rows_test.cpp - script rows fetched by name from a real config
// table, and include lines expanded into the rows they name.
#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "config_rows.h"
#include "quorlan.h"
#include "testdb.h"

namespace {

using Text = std::optional<std::string>; // nullopt for a null result

// Takes a heap text the code under test returned and frees it.
Text Take(char *text) {
  std::unique_ptr<char, decltype(&free)> owned(text, free);
  return text != nullptr ? Text(text) : std::nullopt;
}

std::string Show(const Text &text) {
  return text ? "\"" + *text + "\"" : "null";
}

class ConfigRows : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    db_ = new std::string(NewDatabase("rows"));
    CreateConfigTable(*db_);
    PutConfigRow(*db_, "one", "ONE\n");
    PutConfigRow(*db_, "two", "TWO");
    PutConfigRow(*db_, "empty", "");
    PutConfigRow(*db_, "nested", "N1\n#one\nN2");
    PutConfigRow(*db_, "q'x", "QUOTE");
    PutConfigRow(*db_, " lead", "LEAD");
    PutConfigRow(*db_, "", "NAMELESS");
    RawDb(*db_).Exec("INSERT INTO config (name, content) VALUES ('null', "
                     "NULL)");
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }

  void SetUp() override {
    const TestServer &s = TestDb();
    SQL_Init(&handle_);
    ASSERT_NE(0, SQL_Connect(&handle_, s.host.c_str(), s.user.c_str(),
                             s.password.c_str(), db_->c_str(), s.port));
  }

  // ExpandIncludes over a writable copy of text.
  Text Expand(const std::string &text) {
    std::string copy = text;
    return Take(ExpandIncludes(handle_, &copy[0]));
  }

  static std::string *db_;
  SqlHandle handle_ = 0;
};

std::string *ConfigRows::db_ = nullptr;

TEST_F(ConfigRows, FetchGivesTheContentOrNull) {
  struct Case {
    const char *name;
    Text content;
  } cases[] = {
      {"two", "TWO"},
      {"empty", ""}, // an empty row is a text, not null
      {"nosuch", std::nullopt},
      {"TWO", std::nullopt}, // names match exactly
      {"null", std::nullopt},
      {" lead", "LEAD"},
      {"", "NAMELESS"},
      // A quote in the name is part of the name looked up ...
      {"q'x", "QUOTE"},
      // ... and never part of the statement: this would match every row.
      {"x' OR '1'='1", std::nullopt},
      {"x\\' OR 1=1 -- ", std::nullopt},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.content, Take(FetchConfig(handle_, c.name)))
        << "name [" << c.name << "]";
    EXPECT_EQ(c.content, Take(FetchConfigRow(handle_, c.name)))
        << "name [" << c.name << "]";
  }
  EXPECT_EQ(std::nullopt, Take(FetchConfig(handle_, nullptr)));
  EXPECT_EQ(std::nullopt, Take(FetchConfig(0, "two")));
}

TEST_F(ConfigRows, IncludeLinesAreReplacedByTheirRows) {
  struct Case {
    const char *what;
    std::string text;
    std::string expanded;
  } cases[] = {
      {"between two lines", "a\n  #two\nb", "a\n  TWOb"},
      {"content ending in a line end", "a\n#one\nb", "a\nONE\nb"},
      {"at the very start", "#two\nb", "TWOb"},
      {"two in a row", "#two\n#one\nz", "TWOONE\nz"},
      {"CR LF is one line end", "a\r\n#two\r\nb", "a\r\nTWOb"},
      {"LF CR keeps the CR", "a\n#two\n\rb", "a\nTWO\rb"},
      {"a lone CR", "#two\rb", "TWOb"},
      {"blanks before the #", " \t#two\nb", " \tTWOb"},
      {"# after text is text", "a #two\nb", "a #two\nb"},
      {"# after text on a later line", "a\nx#two\n", "a\nx#two\n"},
      {"a missing row", "a\n\t#nosuch\nb", "a\n\tb"},
      {"an empty row", "x\n#empty\ny", "x\ny"},
      {"a null content", "x\n#null\ny", "x\ny"},
      {"one level only", "#nested\n", "N1\n#one\nN2"},
      {"the name keeps its blanks", "# lead\n", "LEAD"},
      {"a further # belongs to the name", "#two#\n", ""},
      {"a line with only #", "#\n", "NAMELESS"},
      {"a quote in the name", "#q'x\nz", "QUOTEz"},
      {"last line without line end", "a\n#two", "a\n#two"},
      {"no include lines", "<Act/>\r\n<Data/>", "<Act/>\r\n<Data/>"},
      {"an empty text", "", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Show(c.expanded), Show(Expand(c.text))) << c.what;
  EXPECT_EQ(std::nullopt, Take(ExpandIncludes(handle_, nullptr)));
}

// Megabytes of script lines around include lines at the start, in the
// middle and before a last line without a line end: the result is sized
// before it is written, so every byte must land where a plain concatenation
// puts it.
TEST_F(ConfigRows, LongTextsExpandWhole) {
  std::string lines;
  for (int i = 0; i < 40000; i++)
    lines += "  <Data><Set to=\"@n\" from=\"" + std::to_string(i) +
             "\"/></Data>\r\n";
  std::string text = "#one\n" + lines + "\t#two\r\n" + lines + "#nosuch\n#two";
  std::string expanded = "ONE\n" + lines + "\tTWO" + lines + "#two";
  Text got = Expand(text);
  ASSERT_TRUE(got);
  EXPECT_EQ(expanded.size(), got->size());
  EXPECT_TRUE(expanded == *got) << "the long text differs";
}

TEST_F(ConfigRows, FetchExpandedExpandsTheRow) {
  EXPECT_EQ("N1\nONE\nN2", Take(FetchExpanded(handle_, "nested")));
  EXPECT_EQ("", Take(FetchExpanded(handle_, "empty")));
  EXPECT_EQ(std::nullopt, Take(FetchExpanded(handle_, "nosuch")));
  EXPECT_EQ(std::nullopt, Take(FetchExpanded(handle_, nullptr)));
}

// The lookup of a script's row, made inside a script's transaction that
// reads with shared locks, becomes the victim of a deadlock: the server
// rolls the transaction back. The lookup still finds its row, and so do
// the next ones, so that the script that rolls back can run; until it has,
// every statement of the scripts fails instead of running without the
// transaction.
TEST_F(ConfigRows, LookupsWorkWhileATransactionTheServerEndedWaits) {
  RawDb raw(*db_);
  raw.Exec("CREATE TABLE acct (id INT PRIMARY KEY, bal INT) ENGINE=InnoDB");
  raw.Exec("INSERT INTO acct VALUES (1, 100), (2, 100)");
  raw.Exec("CREATE TABLE ballast (n INT) ENGINE=InnoDB");
  ASSERT_NE(0, SQL_Query(handle_, "SET SESSION TRANSACTION ISOLATION LEVEL "
                                  "SERIALIZABLE"));
  ASSERT_NE(0, SQL_Query(handle_, "START TRANSACTION"));
  ASSERT_NE(0,
            SQL_Query(handle_, "UPDATE acct SET bal = bal - 10 WHERE id = 1"));
  // A transaction that has done more work holds the row and waits for the
  // debit.
  const char wait[] = "UPDATE acct SET bal = bal WHERE id = 1";
  std::thread other([&wait] {
    RawDb locker(*db_);
    locker.Exec("START TRANSACTION");
    locker.Exec("INSERT INTO ballast SELECT seq FROM seq_1_to_200");
    locker.Exec("UPDATE config SET content = content WHERE name = 'two'");
    locker.Exec(wait);
    locker.Exec("ROLLBACK");
  });
  WaitForStatement(wait);
  EXPECT_EQ("TWO", Take(FetchConfig(handle_, "two")));
  other.join();
  EXPECT_EQ("TWO", Take(FetchExpanded(handle_, "two")));
  EXPECT_EQ(0,
            SQL_Query(handle_, "UPDATE acct SET bal = bal + 10 WHERE id = 2"));
  EXPECT_EQ("TWO", Take(FetchConfig(handle_, "two")));
  EXPECT_NE(0, SQL_Query(handle_, "ROLLBACK"));
  EXPECT_NE(0, SQL_Query(handle_, "DO 1"));
  EXPECT_EQ((Rows{{"100"}, {"100"}}),
            raw.Query("SELECT bal FROM acct ORDER BY id"));
  raw.Exec("DROP TABLE acct, ballast");
}

// A row changed between two fetches is read afresh.
TEST_F(ConfigRows, NothingIsCached) {
  EXPECT_EQ("TWO", Take(FetchExpanded(handle_, "two")));
  RawDb(*db_).Exec("UPDATE config SET content='NEW' WHERE name='two'");
  EXPECT_EQ("NEW", Take(FetchExpanded(handle_, "two")));
  RawDb(*db_).Exec("UPDATE config SET content='TWO' WHERE name='two'");
}

} // namespace
