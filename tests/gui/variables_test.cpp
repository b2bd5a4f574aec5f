// variables_test.cpp - variable references over the five scopes, parameter
// lists and statement templates on the running interpreter, and template
// parameters reaching the server as data.
#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autoui.h"
#include "gui_harness.h"
#include "kestrum_frame.h"

namespace {

using Text = std::optional<std::string>; // nullopt for null

Text Take(char *text) {
  std::unique_ptr<char, decltype(&free)> owned(text, free);
  return text != nullptr ? Text(text) : std::nullopt;
}

Text Borrow(const char *text) {
  return text != nullptr ? Text(text) : std::nullopt;
}

std::string Show(const Text &text) {
  return text ? "\"" + *text + "\"" : "null";
}

int Entries(const kvlist *list) {
  int n = 0;
  for (const kvlist_entry *e = list->head; e != nullptr; e = e->next)
    n++;
  return n;
}

class VariablesTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    StartFrame();
    ASSERT_NE(nullptr, ui());
  }

  // FillTemplate with params given as a vector (null entries allowed).
  Text Fill(const std::vector<const char *> &params, const char *tmpl, int type,
            int count = -1) {
    if (count < 0)
      count = static_cast<int>(params.size());
    return Take(ui()->FillTemplate(count, params.data(), tmpl, type));
  }

  // The text that SQL_Real_String makes of input on the interpreter's handle.
  std::string Escaped(const char *input) {
    char *out = nullptr;
    SQL_Real_String(ui()->m_db, &out, input);
    std::string text = out;
    free(out);
    return text;
  }
};

TEST_F(VariablesTest, TemplateMarkersWithTypeOne) {
  struct Case {
    std::vector<const char *> params;
    const char *tmpl;
    Text filled;
  } cases[] = {
      {{"X", "Y"}, "a#1b#2c", "aXbYc"},
      {{"A"}, "#12", "A2"},
      {{"A"}, "##1", "#A"},
      {{"A"}, "#0", ""},
      {{"A"}, "#3", ""},
      {{"A"}, "#x", "#x"},
      {{"A"}, "50#", "50#"},
      {{"A"}, "#", "#"},
      {{"A"}, "#1#1", "AA"},
      {{"A"}, "", ""},
      {{"#2", "Z"}, "#1|#2", "#2|Z"}, // inserted text is not scanned
      {{nullptr}, "(#1)", "()"},
      {{"A", nullptr, "C"}, "#1#2#3#4", "AC"},
      {{"\xC3\xA9t\xC3\xA9"}, "<#1>", "<\xC3\xA9t\xC3\xA9>"},
      {{"A"}, nullptr, std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Show(c.filled), Show(Fill(c.params, c.tmpl, 1)))
        << "template " << Show(Borrow(c.tmpl));

  // No parameters at all: the template as written, markers included.
  EXPECT_EQ("(#1)", Fill({}, "(#1)", 1));
  EXPECT_EQ("(#1)", Take(ui()->FillTemplate(3, nullptr, "(#1)", 1)));
  EXPECT_EQ("", Fill({}, "", 0));
  // Only count parameters are addressed, whatever the array holds.
  EXPECT_EQ("A", Fill({"A", "B"}, "#1#2", 1, 1));
}

TEST_F(VariablesTest, TemplateParametersAreEscapedUnlessTypeIsOne) {
  const char *hostile = "O'Brien \\ \"x\" \n";
  std::string escaped = Escaped(hostile);
  ASSERT_NE(hostile, escaped);
  for (int type : {0, 2, -1})
    EXPECT_EQ("v='" + escaped + "' w=''",
              Fill({hostile, ""}, "v='#1' w='#2'", type))
        << "type " << type;
  EXPECT_EQ(std::string("v='") + hostile + "'", Fill({hostile}, "v='#1'", 1));
  EXPECT_EQ("()", Fill({nullptr}, "(#1)", 0));
  // A repeated marker inserts the same escaped text each time.
  EXPECT_EQ(escaped + "|" + escaped + "|" + escaped,
            Fill({hostile}, "#1|#1|#1", 0));
}

// Texts of several megabytes, markers at both ends and a "#" as the last
// character: the result is sized before it is written, so every byte must
// land where a plain concatenation puts it.
TEST_F(VariablesTest, LongTemplatesAreFilledWhole) {
  const char *quoted = "it's";
  std::string escaped = Escaped(quoted);
  std::string tmpl, literal, escapedFill;
  for (int i = 0; i < 200000; i++) {
    tmpl += "#1 and #2, #3#";
    literal += std::string(quoted) + " and 22, #";
    escapedFill += escaped + " and 22, #";
  }
  tmpl += "#1";
  literal += quoted;
  escapedFill += escaped;
  std::vector<const char *> params = {quoted, "22", nullptr};
  EXPECT_TRUE(literal == Fill(params, tmpl.c_str(), 1)) << "type 1";
  EXPECT_TRUE(escapedFill == Fill(params, tmpl.c_str(), 0)) << "type 0";
}

// The filled statement goes to the server; the row must hold the very text
// of the parameter, whatever quotes and comment marks it carries.
TEST_F(VariablesTest, QuotedParametersReachTheServerAsData) {
  RawDb raw(db_);
  raw.Exec("CREATE TABLE notes (id INT AUTO_INCREMENT PRIMARY KEY, v TEXT)");
  const char *values[] = {
      "x'); DROP TABLE notes; -- ",
      "a\\' OR '1'='1",
      "\\",
      "it's \"quoted\"\r\n",
  };
  for (const char *value : values) {
    Text statement = Fill({value}, "INSERT INTO notes (v) VALUES ('#1')", 0);
    ASSERT_TRUE(statement);
    EXPECT_NE(0, SQL_Query(frame_->m_db, statement->c_str())) << *statement;
  }
  Rows rows = raw.Query("SELECT v FROM notes ORDER BY id");
  ASSERT_EQ(4u, rows.size());
  for (size_t i = 0; i < rows.size(); i++)
    EXPECT_EQ(values[i], rows[i][0]);

  // The same through a script: a variable set from outside the statement.
  raw.Exec("DELETE FROM notes");
  ui()->SetVar("$p", values[0], 1);
  Run("<Data><SQL act=\"query\" instead=\"$p lit'\" "
      "sql=\"INSERT INTO notes (v) VALUES ('#1'), ('#2')\"/></Data>");
  rows = raw.Query("SELECT v FROM notes ORDER BY id");
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(values[0], rows[0][0]);
  EXPECT_EQ("lit'", rows[1][0]);
}

TEST_F(VariablesTest, EachSigilSelectsItsScope) {
  struct Case {
    const char *ref;
    kvlist *list;
  } cases[] = {
      {"#v", frame_->m_sharpVars}, {"$v", frame_->m_dollarVars},
      {"%v", ui()->m_percentVars}, {"*v", frame_->m_starVars},
      {"@v", ui()->m_atVars},
  };
  for (const Case &c : cases) {
    ui()->SetVar(c.ref, c.ref, 1);
    EXPECT_STREQ(c.ref, kvlist_get(c.list, "v")) << c.ref;
    EXPECT_EQ(1, Entries(c.list)) << c.ref;
  }
  for (const Case &c : cases)
    EXPECT_STREQ(c.ref, ui()->GetVar(c.ref)) << "scopes are apart: " << c.ref;
}

TEST_F(VariablesTest, LiteralsStandForThemselves) {
  for (const char *literal : {"x#1", "&x", "", "plain", " #a"}) {
    EXPECT_EQ(literal, ui()->GetVar(literal)) << "[" << literal << "]";
    ui()->SetVar(literal, "value", 1); // names no variable
  }
  EXPECT_EQ(nullptr, ui()->GetVar(nullptr));
  ui()->SetVar(nullptr, "value", 1);
  for (kvlist *list : {frame_->m_sharpVars, frame_->m_dollarVars,
                       frame_->m_starVars, ui()->m_percentVars, ui()->m_atVars})
    EXPECT_EQ(0, Entries(list));
}

TEST_F(VariablesTest, AssignmentModes) {
  AutoUI *ui = this->ui();
  // The bare sigil names the variable with the empty name.
  EXPECT_EQ(nullptr, ui->GetVar("#"));
  ui->SetVar("#", "bare", 1);
  EXPECT_STREQ("bare", ui->GetVar("#"));

  // Mode 0 reads the value as a reference: unset gives a present null.
  ui->SetVar("#a", "#b", 0);
  EXPECT_EQ(nullptr, ui->GetVar("#a"));
  EXPECT_EQ(2, Entries(frame_->m_sharpVars));
  // Mode 1 takes the text as written, sigil and all.
  ui->SetVar("#a", "#b", 1);
  EXPECT_STREQ("#b", ui->GetVar("#a"));
  // A literal value stays itself in mode 0; a set reference is read.
  ui->SetVar("$x", "lit", 0);
  EXPECT_STREQ("lit", ui->GetVar("$x"));
  ui->SetVar("@y", "$x", 0);
  EXPECT_STREQ("lit", ui->GetVar("@y"));
  ui->SetVar("@y", nullptr, 0);
  EXPECT_EQ(nullptr, ui->GetVar("@y"));

  // A second assignment replaces the value; a variable assigned from itself
  // keeps it (the sanitizer build sees a read of freed text).
  ui->SetVar("$x", "second", 1);
  ui->SetVar("$x", "$x", 0);
  EXPECT_STREQ("second", ui->GetVar("$x"));
  EXPECT_EQ(1, Entries(frame_->m_dollarVars));
}

TEST_F(VariablesTest, ResolveListGivesValuesAndLiterals) {
  ui()->SetVar("#a", "5", 1);
  int count = -7;
  const char **params = ui()->ResolveList("#a lit #none", &count);
  ASSERT_NE(nullptr, params);
  ASSERT_EQ(3, count);
  EXPECT_STREQ("5", params[0]);
  EXPECT_STREQ("lit", params[1]);
  EXPECT_EQ(nullptr, params[2]);
  EXPECT_EQ("5-lit-", Take(ui()->FillTemplate(count, params, "#1-#2-#3", 1)));
  free(params);

  // Two blanks make the second token a literal that begins with a blank.
  params = ui()->ResolveList("#a  #a\r", &count);
  ASSERT_EQ(2, count);
  EXPECT_STREQ("5", params[0]);
  EXPECT_STREQ(" #a\r", params[1]);
  free(params);

  for (const char *empty : {"", "   "}) {
    count = -7;
    params = ui()->ResolveList(empty, &count);
    EXPECT_NE(nullptr, params) << "[" << empty << "]";
    EXPECT_EQ(0, count) << "[" << empty << "]";
    free(params);
  }
  count = -7;
  EXPECT_EQ(nullptr, ui()->ResolveList(nullptr, &count));
  EXPECT_EQ(-7, count);
}

// The literal tokens live in the array, not in the list text.
TEST_F(VariablesTest, ResolvedLiteralsOutliveTheListText) {
  std::string *list = new std::string("alpha beta");
  int count = 0;
  const char **params = ui()->ResolveList(list->c_str(), &count);
  delete list;
  ASSERT_EQ(2, count);
  EXPECT_EQ("alpha+beta", Take(ui()->FillTemplate(count, params, "#1+#2", 1)));
  free(params);
}

TEST_F(VariablesTest, SplitVarRefsGivesSigilsAndNames) {
  int count = 0;
  char **names = nullptr;
  char *sigils = nullptr;
  ui()->SplitVarRefs("#a $bc plain @ \r", &count, &names, &sigils);
  struct Expected {
    char sigil;
    const char *name;
  } expected[] = {{'#', "a"}, {'$', "bc"}, {0, "lain"}, {'@', ""}, {0, ""}};
  ASSERT_EQ(5, count);
  for (int i = 0; i < count; i++) {
    EXPECT_EQ(expected[i].sigil, sigils[i]) << i;
    EXPECT_STREQ(expected[i].name, names[i]) << i;
    free(names[i]);
  }
  free(names);
  free(sigils);

  ui()->SplitVarRefs(nullptr, &count, &names, &sigils);
  EXPECT_EQ(0, count);
  free(names);
  free(sigils);
}

} // namespace
