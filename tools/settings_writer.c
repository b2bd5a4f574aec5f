/* settings_writer.c - writes a scrambled settings file readable by its owner
   only, with the key the program reads it with. */
#define _GNU_SOURCE /* renameat2 */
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
  /* The file is moved into place next: its data must be on the disk
     first. */
  if (rc == 0)
    rc = fsync(fd);
  int saved = errno;
  if (close(fd) != 0 && rc == 0)
    return -1;
  errno = saved;
  return rc;
}

/* The type of what path names, a link itself and not what it points to:
   its S_IFMT bits, 0 when nothing is there, -1 with errno when that cannot
   be told. Nothing is opened: opening a device may already act on it. */
static int type_at(const char *path) {
  struct stat st;
  if (lstat(path, &st) == 0)
    return (int)(st.st_mode & S_IFMT);
  return errno == ENOENT ? 0 : -1;
}

static int swap(const char *a, const char *b) {
  return renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}

/* After temp and path were swapped: keeps the swap when what came out of
   path is a regular file (or gone), which is then removed; otherwise swaps
   back and returns its type. -1 when swapping back fails: *stranded is
   then set, as temp holds what was at path. */
static int keep_or_undo(const char *temp, const char *path, int *stranded) {
  int old = type_at(temp);
  if (old == S_IFREG || old == 0) {
    unlink(temp);
    return 0;
  }
  if (swap(temp, path) != 0) {
    *stranded = 1;
    return -1;
  }
  return old > 0 ? old : -1;
}

/* Puts the finished temp file at path, taking the place of nothing but a
   regular file, also when path changes meanwhile: a new name is taken with
   link(), which fails when the name has come into use, and a regular file
   is swapped with the temp file in one step, the swap undone when what came
   out is not a regular file. A file system without hard links or without
   the swap gets a plain rename after the check. Returns as settings_write
   does; on failure temp still names the new file unless *stranded is
   set. */
static int put_in_place(const char *temp, const char *path, int *stranded) {
  for (int tries = 0; tries < 3; tries++) {
    int type = type_at(path);
    if (type != 0 && type != S_IFREG)
      return type;
    if (type == 0) {
      if (link(temp, path) == 0) {
        unlink(temp);
        return 0;
      }
      if (errno == EPERM || errno == EOPNOTSUPP)
        return rename(temp, path);
      if (errno != EEXIST)
        return -1;
    } else {
      if (swap(temp, path) == 0)
        return keep_or_undo(temp, path, stranded);
      if (errno == EINVAL || errno == ENOSYS)
        return rename(temp, path);
      if (errno != ENOENT)
        return -1;
    }
    /* The name came into use, or went, between the check and the move:
       look again. */
  }
  errno = EAGAIN;
  return -1;
}

int settings_write(const char *path, const char *plain, int32_t length) {
  int type = type_at(path);
  if (type != 0 && type != S_IFREG)
    return type;
  /* The new text goes into a file beside the old one and then takes its
     place: the old file stays whole until the new one is. */
  size_t size = strlen(path) + sizeof ".XXXXXX";
  char *temp = malloc(size);
  if (temp == NULL)
    return -1;
  snprintf(temp, size, "%s.XXXXXX", path);
  int fd = mkstemp(temp); /* mode 0600 */
  int stranded = 0;
  int rc = fd >= 0 ? write_scrambled(fd, plain, length) : -1;
  if (rc == 0)
    rc = put_in_place(temp, path, &stranded);
  if (rc != 0 && fd >= 0 && !stranded) {
    int saved = errno;
    unlink(temp);
    errno = saved;
  }
  free(temp);
  return rc;
}
