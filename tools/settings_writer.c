/* settings_writer.c - writes a scrambled settings file readable by its owner
   only, with the key the program reads it with. */
#define _POSIX_C_SOURCE 200809L
#include "settings_writer.h"

#include <fcntl.h>
#include <stdlib.h>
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

int settings_write(const char *path, const char *plain, int32_t length) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0)
    return -1;
  /* An existing file keeps its old mode under O_CREAT: narrow it first. */
  int rc = fchmod(fd, 0600);
  char *scrambled = xor_unscramble(length, plain, settings_key());
  if (rc == 0 && scrambled != NULL)
    rc = write_whole(fd, scrambled, length);
  free(scrambled);
  if (close(fd) != 0)
    rc = -1;
  return rc;
}
