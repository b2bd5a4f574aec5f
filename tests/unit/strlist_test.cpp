// strlist_test.cpp - the string list's append/join states and the splitter's
// scanning rules, with a blank as separator and CR as trim as every caller.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "strlist.h"

namespace {

// Owns a list for one test and frees it however the test ends.
struct ListGuard {
  // Starts null so the destructor is harmless if the test never creates a list; strlist_free takes
  // the pointer's address and leaves it null, as the last join test shows for an already null
  // pointer.
  strlist *list = nullptr;
  ~ListGuard() { strlist_free(&list); }
};

// Brackets each token so that empty tokens and blanks show up in a failure message, e.g. {"",
// "blue"} prints "[][blue]"; "(none)" keeps no tokens apart from one empty token, which prints
// "[]".
std::string Show(const std::vector<std::string> &tokens) {
  std::string out;
  for (const std::string &token : tokens)
    out += "[" + token + "]";
  return out.empty() ? "(none)" : out;
}

// Splits text and copies the tokens out before the list is freed.
std::vector<std::string> Split(const char *text, int32_t *count) {
  strlist *list = nullptr;
  // The returned array points at texts owned by the list, so every token is copied into a
  // std::string before strlist_free runs.
  char **tokens = strlist_split(&list, text, ' ', '\r', count);
  std::vector<std::string> out;
  // A null array comes with a count of 0, so the null check only guards the loop.
  for (int32_t i = 0; tokens != nullptr && i < *count; i++)
    out.push_back(tokens[i]);
  // The array is a separate allocation holding pointers only, so freeing it leaves the node texts
  // for strlist_free.
  free(tokens);
  strlist_free(&list);
  return out;
}

} // namespace

TEST(StrlistSplit, TokensFollowTheScanningRules) {
  struct Case {
    const char *text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"red green blue", {"red", "green", "blue"}},
      {"  red green", {"red", "green"}},
      {"red  green", {"red", " green"}},
      {"red   green", {"red", " ", "green"}},
      {"red\r green\r", {"red", "green\r"}},
      {"red\r\r green", {"red\r", "green"}},
      {"\r blue", {"", "blue"}},
      {"red ", {"red"}},
      {"red  ", {"red", " "}},
      {"", {}},
      {"   ", {}},
      {"x", {"x"}},
      {"a b", {"a", "b"}},
      {"a  ", {"a", " "}},
      {"\r", {"\r"}},
      {"caf\xc3\xa9 \xe2\x82\xac", {"caf\xc3\xa9", "\xe2\x82\xac"}},
  };
  // The cases expect one separator to end a token and a blank right after it to start the next
  // one, e.g. "red   green" gives "red", " " and "green"; leading blanks are skipped, and one
  // trailing CR is dropped only when a separator follows it.
  for (const Case &c : cases) {
    // Starts at -1, which no expected size matches, so a split that never writes the count fails
    // the size check.
    int32_t count = -1;
    std::vector<std::string> found = Split(c.text, &count);
    EXPECT_EQ(Show(c.tokens), Show(found)) << "text \"" << c.text << "\"";
    EXPECT_EQ(static_cast<int32_t>(c.tokens.size()), count)
        << "text \"" << c.text << "\"";
  }
}

TEST(StrlistSplit, NullTextMakesNoListAndLeavesThePointer) {
  // A non-null marker that the test only compares, to prove the list pointer is not written when
  // the text is null.
  strlist *before = reinterpret_cast<strlist *>(0x1);
  strlist *list = before;
  int32_t count = 7;
  EXPECT_EQ(nullptr, strlist_split(&list, nullptr, ' ', '\r', &count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(before, list);
}

TEST(StrlistSplit, LeavesTheCallersTextAndPointsIntoTheList) {
  // A writable array, so that a split which wrote into the caller's text would be caught by the
  // next check.
  char text[] = "one\r two";
  ListGuard guard;
  int32_t count = 0;
  char **tokens = strlist_split(&guard.list, text, ' ', '\r', &count);
  ASSERT_NE(nullptr, guard.list);
  ASSERT_EQ(2, count);
  EXPECT_STREQ("one\r two", text);
  // The tokens are the nodes' own texts, not further copies.
  EXPECT_EQ(guard.list->head->text, tokens[0]);
  EXPECT_EQ(guard.list->tail->text, tokens[1]);
  EXPECT_EQ(2, guard.list->count);
  free(tokens);
}

TEST(StrlistSplit, EmptyTextGivesAListAndAnArrayToFree) {
  ListGuard guard;
  int32_t count = 5;
  char **tokens = strlist_split(&guard.list, "", ' ', '\r', &count);
  EXPECT_NE(nullptr, guard.list);
  EXPECT_NE(nullptr, tokens);
  EXPECT_EQ(0, count);
  free(tokens);
}

TEST(StrlistJoin, FollowsNewFilledAndJoinedStates) {
  ListGuard guard;
  // strlist_new returns the same list it stores through its argument.
  ASSERT_EQ(strlist_new(&guard.list), guard.list);
  strlist *list = guard.list;
  // A list with nothing appended joins to null, not to an empty text.
  EXPECT_EQ(nullptr, strlist_join(list)) << "new list";
  EXPECT_EQ(0, strlist_length(list));

  strlist_append(list, "ab");
  strlist_append(list, "c");
  EXPECT_EQ(1, list->dirty);
  EXPECT_EQ(2, list->count);
  EXPECT_STREQ("abc", strlist_join(list));
  EXPECT_EQ(3, strlist_length(list));
  // Joining consumes the nodes and empties the list, while the length keeps counting the text
  // already joined.
  EXPECT_EQ(nullptr, list->head);
  EXPECT_EQ(nullptr, list->tail);
  EXPECT_EQ(0, list->count);

  // Joined: a second join gives the same text without work.
  const char *joined = strlist_join(list);
  EXPECT_STREQ("abc", joined);
  // The second join returns the stored joined pointer itself.
  EXPECT_EQ(list->joined, joined);

  // Only pieces appended since the last join are joined; total keeps growing.
  strlist_append(list, "d");
  // Only "d" is joined, yet the length grows from 3 to 4.
  EXPECT_STREQ("d", strlist_join(list));
  EXPECT_EQ(4, strlist_length(list));
}

TEST(StrlistJoin, OnlyTheEmptyTextJoinsToEmptyNotNull) {
  ListGuard guard;
  strlist_new(&guard.list);
  strlist_append(guard.list, "");
  const char *joined = strlist_join(guard.list);
  ASSERT_NE(nullptr, joined);
  EXPECT_STREQ("", joined);
}

TEST(StrlistJoin, ManyPiecesJoinInOrder) {
  ListGuard guard;
  strlist_new(&guard.list);
  std::string expected;
  for (int i = 0; i < 1000; i++) {
    std::string piece = std::to_string(i) + ",";
    strlist_append(guard.list, piece.c_str());
    expected += piece;
  }
  // The pieces 0 to 999 with commas come to 10*2 + 90*3 + 900*4 = 3890 characters.
  EXPECT_EQ(expected, strlist_join(guard.list));
  EXPECT_EQ(static_cast<int32_t>(expected.size()), strlist_length(guard.list));
}

TEST(StrlistJoin, NullArgumentsDoNothing) {
  EXPECT_EQ(nullptr, strlist_join(nullptr));
  EXPECT_EQ(0, strlist_length(nullptr));
  strlist_append(nullptr, "x");

  ListGuard guard;
  strlist_new(&guard.list);
  // A null piece changes nothing, so the list stays clean and empty and still joins to null.
  strlist_append(guard.list, nullptr);
  EXPECT_EQ(0, guard.list->dirty);
  EXPECT_EQ(0, guard.list->count);
  EXPECT_EQ(nullptr, strlist_join(guard.list));

  strlist *none = nullptr;
  strlist_free(&none);
  EXPECT_EQ(nullptr, none);
}

TEST(StrlistNode, CopiesTheTextOrHoldsNothingForNull) {
  char text[] = "abc";
  strlist_node *node = strlist_node_new(text);
  // Changing the source after the node is made shows that the node holds its own copy.
  text[0] = 'x';
  EXPECT_STREQ("abc", node->text);
  EXPECT_EQ(3, node->length);
  EXPECT_EQ(nullptr, node->next);
  // A node made on its own belongs to the caller, who frees its text and then the node.
  free(node->text);
  free(node);

  node = strlist_node_new(nullptr);
  EXPECT_EQ(nullptr, node->text);
  EXPECT_EQ(0, node->length);
  free(node);
}

TEST(StrlistArray, PointsAtNodeTextsInOrder) {
  int32_t count = 9;
  EXPECT_EQ(nullptr, strlist_to_array(nullptr, &count));
  EXPECT_EQ(0, count);

  ListGuard guard;
  strlist_new(&guard.list);
  char **empty = strlist_to_array(guard.list, &count);
  // Even an empty list gives an array that must be freed.
  EXPECT_NE(nullptr, empty);
  EXPECT_EQ(0, count);
  free(empty);

  strlist_append(guard.list, "x");
  strlist_append(guard.list, "yz");
  char **array = strlist_to_array(guard.list, &count);
  ASSERT_EQ(2, count);
  EXPECT_STREQ("x", array[0]);
  EXPECT_STREQ("yz", array[1]);
  EXPECT_EQ(guard.list->head->text, array[0]);
  free(array);
}

TEST(StrlistFree, FreesAFilledListAndClearsThePointer) {
  // A filled list with a joined text from before: nodes and text both go.
  strlist *list = nullptr;
  strlist_new(&list);
  strlist_append(list, "first");
  // Joining before the later appends leaves both a joined text and live nodes for strlist_free to
  // release.
  strlist_join(list);
  strlist_append(list, "second");
  strlist_append(list, "third");
  strlist_free(&list);
  EXPECT_EQ(nullptr, list);
}
