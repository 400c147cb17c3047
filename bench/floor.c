/* The floor of a no-op build: read the description once, then ask the file system about each
 * distinct file once. FILE holds one path a line (repeats allowed, as a build description
 * repeats its headers); the program reads it whole with one read, keeps each path once in a
 * hash set, and calls stat on it. It prints the number of files that exist, so that the work
 * cannot be left out. Usage: floor FILE */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static uint64_t hash_of(const char* s, size_t n) {
  uint64_t h = 0xcbf29ce484222325u;
  for (size_t i = 0; i < n; ++i)
    h = (h ^ (unsigned char)s[i]) * 0x100000001b3u;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  return h ^ (h >> 33);
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int fd = open(argv[1], O_RDONLY);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) return 1;
  size_t size = (size_t)info.st_size;
  char* text = malloc(size + 1);
  if (text == NULL || read(fd, text, size) != (ssize_t)size) return 1;
  close(fd);
  text[size] = '\n';

  size_t lines = 1;
  for (size_t i = 0; i < size; ++i)
    lines += text[i] == '\n';
  size_t slots = 16;
  while (slots < lines * 2)
    slots *= 2;
  char** table = calloc(slots, sizeof *table);
  if (table == NULL) return 1;
  unsigned found = 0;
  for (char *line = text, *end; line < text + size; line = end + 1) {
    end = memchr(line, '\n', (size_t)(text + size + 1 - line));
    *end = '\0';
    size_t n = (size_t)(end - line);
    if (n == 0) continue;
    size_t i = hash_of(line, n) & (slots - 1);
    while (table[i] != NULL && strcmp(table[i], line) != 0)
      i = (i + 1) & (slots - 1);
    if (table[i] != NULL) continue;
    table[i] = line;
    if (stat(line, &info) == 0) ++found;
  }
  printf("%u\n", found);
  return 0;
}
