/* kestrum_settings.c - the settings-file tool: reads name=value lines on
   standard input and writes them scrambled to the file named on the command
   line, readable by its owner only. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "settings_writer.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE < name=value lines\n", argv[0]);
    return 2;
  }
  size_t size = 0, capacity = 4096;
  char *plain = malloc(capacity);
  size_t n;
  while ((n = fread(plain + size, 1, capacity - size, stdin)) > 0) {
    size += n;
    if (size == capacity)
      plain = realloc(plain, capacity *= 2);
    if (size > 16u << 20) {
      fprintf(stderr, "%s: input too large\n", argv[0]);
      return 1;
    }
  }
  int rc = settings_write(argv[1], plain, (int32_t)size);
  free(plain);
  if (rc != 0) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
