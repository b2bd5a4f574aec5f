/* settings_writer.c - writes a scrambled settings file readable by its owner
   only, with the key the program reads it with. */
#define _POSIX_C_SOURCE 200809L
#include "settings_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings_key.h"
#include "xor.h"

static int write_whole(int fd, const char *data, int32_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, (size_t)length);
    if (n <= 0)
      return -1;
    data += n;
    length -= (int32_t)n;
  }
  return 0;
}

/* Writes the plain text scrambled to fd, flushes it to the disk and closes
   fd. 0 on success, -1 with errno set. */
static int write_scrambled(int fd, const char *plain, int32_t length) {
  int rc = 0;
  if (length > 0) {
    char *scrambled = xor_unscramble(length, plain, settings_key());
    rc = scrambled != NULL ? write_whole(fd, scrambled, length) : -1;
    free(scrambled);
  }
  /* The file is renamed into place next: its data must be on the disk
     first. */
  if (rc == 0)
    rc = fsync(fd);
  int saved = errno;
  if (close(fd) != 0 && rc == 0)
    return -1;
  errno = saved;
  return rc;
}

int settings_write(const char *path, const char *plain, int32_t length) {
  struct stat st;
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    errno = ELOOP;
    return -1;
  }
  /* The new text goes into a file beside the old one and is renamed over
     it: the old file stays whole until the new one is, and a link put in
     its place meanwhile is replaced, never followed. */
  size_t size = strlen(path) + sizeof ".XXXXXX";
  char *temp = malloc(size);
  if (temp == NULL)
    return -1;
  snprintf(temp, size, "%s.XXXXXX", path);
  int fd = mkstemp(temp); /* mode 0600 */
  int rc = fd >= 0 ? write_scrambled(fd, plain, length) : -1;
  if (rc == 0)
    rc = rename(temp, path);
  if (rc != 0 && fd >= 0) {
    int saved = errno;
    unlink(temp);
    errno = saved;
  }
  free(temp);
  return rc;
}
