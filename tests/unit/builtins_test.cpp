// builtins_test.cpp - the built-in functions through their lookup: the
// paging walk of "setlimit", "inttotime" in two time zones, "md5", "now",
// and names that are no built-in.
#include <stdlib.h>
#include <time.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../support/scoped_time_zone.h"
#include "builtins.h"

namespace {

// The result of one call as a string, "(null)" for null; frees it.
std::string Call(const char *name, const char *first = nullptr,
                 const char *second = nullptr) {
  char *args[10] = {const_cast<char *>(first), const_cast<char *>(second)};
  std::unique_ptr<char, decltype(&free)> result(CallBuiltin(name, args), free);
  return result ? std::string(result.get()) : std::string("(null)");
}

class Builtins : public ::testing::Test {
protected:
  void SetUp() override {
    HashBuiltins();
    pagingState = {1, 1, 0};
  }
};

TEST_F(Builtins, SetLimitWalksThePagesAsOneState) {
  struct Step {
    const char *command;
    const char *number; // null: the slot was never filled
    const char *expected;
  } walk[] = {
      // A fresh state: one page of size 0.
      {"N", nullptr, "1/1"},
      {"D", nullptr, " limit 0,0 "},
      // 25 rows at 10 a page make 3 pages.
      {"L", "10", " limit 0,10 "},
      {"M", "25", " limit 0,10 "},
      {"N", nullptr, "1/3"},
      {"D", nullptr, " limit 10,10 "},
      {"D", nullptr, " limit 20,10 "},
      {"D", nullptr, " limit 20,10 "},
      {"N", nullptr, "3/3"},
      {"U", nullptr, " limit 10,10 "},
      {"E", nullptr, " limit 20,10 "},
      {"S", nullptr, " limit 0,10 "},
      {"U", nullptr, " limit 0,10 "},
      {"G", "2", " limit 10,10 "},
      {"G", "5", " limit 10,10 "},
      {"G", "0", " limit 10,10 "},
      {"G", "-1", " limit 10,10 "},
      {"P", nullptr, " limit 0,10"},
      {"N", nullptr, "2/3"},
      // Only the first character counts, case-sensitively.
      {"next", nullptr, " limit 10,10 "},
      {"", nullptr, " limit 10,10 "},
      {"Down", "7", " limit 20,10 "},
      {"Up", nullptr, " limit 10,10 "},
      // A new size keeps the page.
      {"L", "5", " limit 5,5 "},
      {"L", "10", " limit 10,10 "},
      // Row counts to page counts, rounded up.
      {"M", "20", " limit 10,10 "},
      {"N", nullptr, "2/2"},
      {"M", "21", " limit 10,10 "},
      {"N", nullptr, "2/3"},
      {"E", nullptr, " limit 20,10 "},
      // Fewer pages than the current one: the page stays.
      {"M", "5", " limit 20,10 "},
      {"N", nullptr, "3/1"},
      // No rows: no pages, and the page never drops below 1.
      {"M", "0", " limit 20,10 "},
      {"N", nullptr, "3/0"},
      {"E", nullptr, " limit 0,10 "},
      {"N", nullptr, "1/0"},
      {"D", nullptr, " limit 0,10 "},
      {"U", nullptr, " limit 0,10 "},
      {"G", "1", " limit 0,10 "},
      {"M", "30", " limit 0,10 "},
      {"E", nullptr, " limit 20,10 "},
      // A missing number reads as 0.
      {"G", nullptr, " limit 20,10 "},
      {"M", nullptr, " limit 20,10 "},
      {"N", nullptr, "3/0"},
      {"L", nullptr, " limit 0,0 "},
      // With size 0, "M" leaves the page count.
      {"M", "50", " limit 0,0 "},
      {"N", nullptr, "3/0"},
      {"P", nullptr, " limit 0,0"},
      {"S", nullptr, " limit 0,0 "},
  };
  int index = 0;
  for (const Step &step : walk) {
    EXPECT_EQ(step.expected, Call("setlimit", step.command, step.number))
        << "step " << index << ": command \"" << step.command << "\" number "
        << (step.number ? step.number : "(none)");
    index++;
  }
}

TEST_F(Builtins, SetLimitWithoutCommandGivesNothingAndChangesNothing) {
  Call("setlimit", "L", "10");
  Call("setlimit", "M", "40");
  EXPECT_EQ("(null)", Call("setlimit", nullptr, "3"));
  EXPECT_EQ("(null)", Call("setlimit", nullptr, nullptr));
  EXPECT_EQ(1, pagingState.page);
  EXPECT_EQ(4, pagingState.pageCount);
  EXPECT_EQ(10, pagingState.pageSize);
  // Negative numbers are written with their sign.
  EXPECT_EQ(" limit 0,-3 ", Call("setlimit", "L", "-3"));
  EXPECT_EQ(" limit -3,-3 ", Call("setlimit", "G", "2"));
}

TEST_F(Builtins, IntToTimeRendersLocalTime) {
  struct Case {
    const char *zone;
    const char *seconds;
    const char *expected;
  } cases[] = {
      {"UTC0", "0", "1970-01-01 00:00:00"},
      {"UTC0", "no digits", "1970-01-01 00:00:00"},
      {"UTC0", "", "1970-01-01 00:00:00"},
      {"UTC0", "  86399 and more", "1970-01-01 23:59:59"},
      {"UTC0", "+951782400", "2000-02-29 00:00:00"},
      {"UTC0", "-1", "(null)"},
      {"UTC0", nullptr, "(null)"},
      // Eight hours east of UTC.
      {"UTC-8", "0", "1970-01-01 08:00:00"},
      {"UTC-8", "x", "1970-01-01 08:00:00"},
      {"UTC-8", "57600", "1970-01-02 00:00:00"},
  };
  for (const Case &c : cases) {
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(c.expected, Call("inttotime", c.seconds))
        << "zone " << c.zone << ", seconds \""
        << (c.seconds ? c.seconds : "(null)") << "\"";
  }
}

TEST_F(Builtins, Md5GivesTheShortDigestOfTheBytes) {
  struct Case {
    const char *text;
    const char *expected;
  } cases[] = {
      {"abc", "900150983cd24fb0"},
      {"", "d41d8cd98f00b204"},
      {"message digest", "f96b697d7cb7938d"},
      {"12345678901234567890123456789012345678901234567890123456789012345678"
       "901234567890",
       "57edf4a22be3c955"},
      {nullptr, "(null)"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.expected, Call("md5", c.text))
        << "text \"" << (c.text ? c.text : "(null)") << "\"";
}

TEST_F(Builtins, NowGivesTheCurrentSecondInDigits) {
  long before = static_cast<long>(time(nullptr));
  std::string now = Call("now");
  long after = static_cast<long>(time(nullptr));
  ASSERT_EQ(10u, now.size()) << now;
  EXPECT_EQ(std::string::npos, now.find_first_not_of("0123456789")) << now;
  long value = std::stol(now);
  EXPECT_LE(before, value);
  EXPECT_GE(after, value);
}

TEST_F(Builtins, LookupFindsOnlyExactNames) {
  const char *missing[] = {"NOW", "Now", "md5 ", "md", "setlimits", "", "sum"};
  for (const char *name : missing)
    EXPECT_EQ("(null)", Call(name, "abc", "1")) << "name \"" << name << "\"";
  EXPECT_EQ(nullptr, CallBuiltin(nullptr, nullptr));

  // A built-in with arguments needs the slots; "now" needs none.
  EXPECT_EQ(nullptr, CallBuiltin("md5", nullptr));
  EXPECT_EQ(nullptr, CallBuiltin("setlimit", nullptr));
  char *now = CallBuiltin("now", nullptr);
  EXPECT_NE(nullptr, now);
  free(now);
}

TEST_F(Builtins, CallLeavesTheSlotsAsTheyWere) {
  char first[] = "abc";
  char second[] = "unused";
  char *args[10] = {first, second};
  char *result = CallBuiltin("md5", args);
  EXPECT_STREQ("900150983cd24fb0", result);
  free(result);
  EXPECT_EQ(first, args[0]);
  EXPECT_EQ(second, args[1]);
  EXPECT_STREQ("abc", args[0]);
}

} // namespace
