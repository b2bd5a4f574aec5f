// settings_key_test.cpp - the settings key and its replacement through the
// environment, with a word on standard error when the replacement is not
// usable.
#include <stdlib.h>
#include <string.h>

#include <gtest/gtest.h>

#include "settings_key.h"

TEST(SettingsKey, BuiltInKeyIsEightAsciiCharacters) {
  unsetenv("KESTRUM_SETTINGS_KEY");
  const char *key = settings_key();
  ASSERT_EQ(8u, strlen(key));
  for (const char *p = key; *p; p++)
    EXPECT_LT(static_cast<unsigned char>(*p), 0x80);
}

// A value that does not replace the key is reported on standard error, so
// that a settings file scrambled with another key does not just read empty.
TEST(SettingsKey, EnvironmentReplacesItOnlyWithEightAsciiCharacters) {
  unsetenv("KESTRUM_SETTINGS_KEY");
  testing::internal::CaptureStderr();
  std::string builtin = settings_key();
  EXPECT_EQ("", testing::internal::GetCapturedStderr()) << "variable unset";
  struct Case {
    const char *value;
    bool replaces;
  } cases[] = {
      {"abcdefgh", true},   {"12345678", true}, {"abcdefg", false},
      {"abcdefghi", false}, {"", false},        {"abcdef\xc3\xa9", false},
  };
  for (const Case &c : cases) {
    setenv("KESTRUM_SETTINGS_KEY", c.value, 1);
    testing::internal::CaptureStderr();
    std::string key = settings_key();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.replaces ? std::string(c.value) : builtin, key)
        << "value \"" << c.value << "\"";
    if (c.replaces)
      EXPECT_EQ("", said) << "value \"" << c.value << "\"";
    else
      EXPECT_NE(std::string::npos,
                said.find("KESTRUM_SETTINGS_KEY is not 8 ASCII characters"))
          << "value \"" << c.value << "\" said \"" << said << "\"";
  }
  unsetenv("KESTRUM_SETTINGS_KEY");
}
