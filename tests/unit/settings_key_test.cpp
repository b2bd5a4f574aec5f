// settings_key_test.cpp - the settings key and its replacement through the
// environment.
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

TEST(SettingsKey, EnvironmentReplacesItOnlyWithEightAsciiCharacters) {
  unsetenv("KESTRUM_SETTINGS_KEY");
  std::string builtin = settings_key();
  struct Case {
    const char *value;
    bool replaces;
  } cases[] = {
      {"abcdefgh", true},   {"12345678", true}, {"abcdefg", false},
      {"abcdefghi", false}, {"", false},        {"abcdef\xc3\xa9", false},
  };
  for (const Case &c : cases) {
    setenv("KESTRUM_SETTINGS_KEY", c.value, 1);
    EXPECT_EQ(c.replaces ? std::string(c.value) : builtin, settings_key())
        << "value \"" << c.value << "\"";
  }
  unsetenv("KESTRUM_SETTINGS_KEY");
}
