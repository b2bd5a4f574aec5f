/* settings_writer.h - writes a scrambled settings file readable by its
   owner only. */
#ifndef KESTRUM_SETTINGS_WRITER_H
#define KESTRUM_SETTINGS_WRITER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Scrambles length bytes of plain text with the settings key and puts them
   in a new file of mode 0600 that replaces path whole. A path that is a
   symbolic link is refused (errno ELOOP). 0 on success; -1 with errno set on
   failure, when the file at path is as it was. */
int settings_write(const char *path, const char *plain, int32_t length);

#ifdef __cplusplus
}
#endif

#endif
