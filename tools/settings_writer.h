/* settings_writer.h - writes a scrambled settings file readable by its
   owner only. */
#ifndef KESTRUM_SETTINGS_WRITER_H
#define KESTRUM_SETTINGS_WRITER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Scrambles length bytes of plain text with the settings key and puts them
   in a new file of mode 0600 at path, which must be a name not in use or a
   regular file; a regular file is replaced whole. Returns 0 on success.
   Anything else at path (a symbolic link, a folder, a FIFO, a device, a
   socket) is never opened and is left as it is: the result is then its
   type, the S_IFMT bits of its mode (S_IFLNK, S_IFDIR, ...), above 0.
   -1 with errno set on failure, when the file at path is as it was. */
int settings_write(const char *path, const char *plain, int32_t length);

#ifdef __cplusplus
}
#endif

#endif
