/* settings_key.c - the key that scrambles the settings file: built in, and
   replaceable through the environment so a deployment can use its own. */
#include "settings_key.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define SETTINGS_KEY_LENGTH 8

static const char builtin_key[] = "kT7#qLw2";

static int is_usable_key(const char *text) {
  if (text == NULL || strlen(text) != SETTINGS_KEY_LENGTH)
    return 0;
  for (const unsigned char *p = (const unsigned char *)text; *p; p++)
    if (*p >= 0x80)
      return 0;
  return 1;
}

const char *settings_key(void) {
  const char *from_env = getenv("KESTRUM_SETTINGS_KEY");
  if (is_usable_key(from_env))
    return from_env;
  /* A file scrambled with the wrong key reads as no settings at all: say
     why the variable was passed over. */
  if (from_env != NULL)
    fprintf(stderr, "KESTRUM_SETTINGS_KEY is not 8 ASCII characters: the "
                    "built-in settings key is used instead\n");
  return builtin_key;
}
