/* fileio.h - whole-file reading and writing. */
#ifndef KESTRUM_FILEIO_H
#define KESTRUM_FILEIO_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens path for reading when it is a regular file; null for anything else
   (missing, a folder, a FIFO, a device), without ever waiting for a writer,
   and then errno says why: EINVAL for a file that is not a regular one.
   The caller closes the stream with fclose. */
FILE *file_open_regular(const char *path);
/* The whole file in a new buffer of size + 1 bytes ending in NUL, which the
   caller frees; *length gets the size. Null and *length 0 when the file
   cannot be opened or is not a regular file, with errno set as
   file_open_regular sets it. */
char *file_read_all(const char *path, int32_t *length);
/* Creates or empties the file and writes length bytes. Reports nothing;
   null data or a file that cannot be opened does nothing. */
void file_write_all(const char *path, const char *data, int32_t length);

#ifdef __cplusplus
}
#endif

#endif
