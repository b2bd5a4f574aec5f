/* fileio.c - whole-file reading and writing. */
#include "fileio.h"

#include <stdio.h>
#include <stdlib.h>

char *file_read_all(const char *path, int32_t *length) {
  *length = 0;
  FILE *file = path != NULL ? fopen(path, "rb") : NULL;
  if (file == NULL)
    return NULL;
  long size = -1;
  if (fseek(file, 0, SEEK_END) == 0)
    size = ftell(file);
  /* Unsized files (pipes) and files past 2 GiB read as empty. */
  if (size < 0 || size > INT32_MAX - 1 || fseek(file, 0, SEEK_SET) != 0)
    size = 0;
  char *buffer = malloc((size_t)size + 1);
  size_t got = fread(buffer, 1, (size_t)size, file);
  fclose(file);
  buffer[got] = '\0';
  *length = (int32_t)got;
  return buffer;
}

void file_write_all(const char *path, const char *data, int32_t length) {
  if (data == NULL || path == NULL || length < 0)
    return;
  FILE *file = fopen(path, "wb");
  if (file == NULL)
    return;
  fwrite(data, 1, (size_t)length, file);
  fclose(file);
}
