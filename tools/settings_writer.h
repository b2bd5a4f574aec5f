/* settings_writer.h - writes a scrambled settings file readable by its
   owner only. */
#ifndef KESTRUM_SETTINGS_WRITER_H
#define KESTRUM_SETTINGS_WRITER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Scrambles length bytes of plain text with the settings key and writes them
   to path, created or emptied with mode 0600. 0 on success, -1 on failure. */
int settings_write(const char *path, const char *plain, int32_t length);

#ifdef __cplusplus
}
#endif

#endif
