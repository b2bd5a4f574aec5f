/* fileio.c - whole-file reading and writing. */
#define _POSIX_C_SOURCE 200809L
#include "fileio.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

FILE *file_open_regular(const char *path) {
  if (path == NULL)
    return NULL;
  /* Without O_NONBLOCK, opening a FIFO that has no writer waits for one for
     ever; the flag is dropped again once the file is known to be regular. */
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return NULL;
  struct stat info;
  int flags = 0, error = 0;
  if (fstat(fd, &info) != 0)
    error = errno;
  else if (!S_ISREG(info.st_mode))
    error = EINVAL;
  else if ((flags = fcntl(fd, F_GETFL)) < 0 ||
           fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    error = errno;
  if (error != 0) {
    close(fd);
    errno = error;
    return NULL;
  }
  FILE *file = fdopen(fd, "rb");
  if (file == NULL)
    close(fd);
  return file;
}

char *file_read_all(const char *path, int32_t *length) {
  *length = 0;
  FILE *file = file_open_regular(path);
  if (file == NULL)
    return NULL;
  long size = -1;
  if (fseek(file, 0, SEEK_END) == 0)
    size = ftell(file);
  /* Files past 2 GiB read as empty. */
  if (size < 0 || size > INT32_MAX - 1 || fseek(file, 0, SEEK_SET) != 0)
    size = 0;
  char *buffer = malloc((size_t)size + 1);
  if (buffer == NULL) {
    fclose(file);
    return NULL;
  }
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
