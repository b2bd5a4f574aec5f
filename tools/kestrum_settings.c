/* kestrum_settings.c - the settings-file tool: reads name=value lines on
   standard input and writes them scrambled to the file named on the command
   line, readable by its owner only. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "settings_writer.h"

#define MAX_INPUT (16u << 20)

/* Reads all of standard input into a new heap block with room for one more
   byte; null when it cannot be read, is larger than MAX_INPUT (then *size
   is above MAX_INPUT) or memory runs out. */
static char *read_input(size_t *size) {
  size_t capacity = 4096;
  char *text = malloc(capacity);
  size_t n;
  *size = 0;
  while (text != NULL &&
         (n = fread(text + *size, 1, capacity - *size, stdin)) > 0) {
    *size += n;
    if (*size > MAX_INPUT) {
      free(text);
      return NULL;
    }
    if (*size == capacity) {
      char *larger = realloc(text, capacity *= 2);
      if (larger == NULL)
        free(text);
      text = larger;
    }
  }
  if (text != NULL && ferror(stdin)) {
    free(text);
    return NULL;
  }
  return text;
}

/* What a file of the given type is, for a message. */
static const char *type_name(int type) {
  switch (type) {
  case S_IFDIR:
    return "a folder";
  case S_IFIFO:
    return "a FIFO";
  case S_IFCHR:
  case S_IFBLK:
    return "a device";
  case S_IFSOCK:
    return "a socket";
  default:
    return "something else";
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE < name=value lines\n", argv[0]);
    return 2;
  }
  size_t size;
  char *plain = read_input(&size);
  if (plain == NULL && size > MAX_INPUT)
    fprintf(stderr, "%s: the input is larger than %u bytes\n", argv[0],
            MAX_INPUT);
  else if (plain == NULL)
    fprintf(stderr, "%s: cannot read the input: %s\n", argv[0],
            strerror(errno));
  if (plain == NULL)
    return 1;
  /* The program reads only lines ended by a line feed: a last line without
     one would be lost. */
  if (size > 0 && plain[size - 1] != '\n')
    plain[size++] = '\n';
  int rc = settings_write(argv[1], plain, (int32_t)size);
  int error = errno;
  free(plain);
  if (rc == S_IFLNK) {
    fprintf(stderr,
            "%s: %s is a symbolic link: nothing written (name the file "
            "itself)\n",
            argv[0], argv[1]);
    return 1;
  }
  if (rc > 0) {
    fprintf(stderr,
            "%s: %s is %s, not a regular file: nothing written (name a "
            "regular file or a new one)\n",
            argv[0], argv[1], type_name(rc));
    return 1;
  }
  if (rc != 0) {
    fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], strerror(error));
    return 1;
  }
  return 0;
}
