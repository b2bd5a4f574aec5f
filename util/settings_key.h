/* settings_key.h - the key that scrambles the settings file. */
#ifndef KESTRUM_SETTINGS_KEY_H
#define KESTRUM_SETTINGS_KEY_H

#ifdef __cplusplus
extern "C" {
#endif

/* The settings key: KESTRUM_SETTINGS_KEY when it holds exactly 8 ASCII
   characters, else the built-in key, and then a variable that is set but
   unusable is reported on standard error. The text is static; do not free
   it. */
const char *settings_key(void);

#ifdef __cplusplus
}
#endif

#endif
