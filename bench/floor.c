/* The floor of a no-op build: read the description once, then ask the file system about each
 * distinct file once. FILE holds one path a line (repeats allowed, as a build description
 * repeats its headers); the program reads it whole with one read, keeps each path once in a
 * hash set, and calls stat on it. Each further file named (a build script, a log of earlier
 * builds) is read whole too, with one read, and its lines counted, as a tool that reads them
 * must at least do. It prints the number of files that exist and of lines read, so that the
 * work cannot be left out. Usage: floor FILE [READ...] */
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

/* The whole file at `path`, with one byte more for a closing LF; NULL on failure. */
static char* read_whole(const char* path, size_t* size) {
  int fd = open(path, O_RDONLY);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) return NULL;
  *size = (size_t)info.st_size;
  char* text = malloc(*size + 1);
  if (text == NULL || read(fd, text, *size) != (ssize_t)*size) return NULL;
  close(fd);
  text[*size] = '\n';
  return text;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  size_t read_lines = 0;
  for (int arg = 2; arg < argc; ++arg) {
    size_t whole;
    const char* text = read_whole(argv[arg], &whole);
    if (text == NULL) return 1;
    for (const char* at = text; (at = memchr(at, '\n', (size_t)(text + whole - at))) != NULL; ++at)
      ++read_lines;
  }
  size_t size;
  char* text = read_whole(argv[1], &size);
  if (text == NULL) return 1;
  struct stat info;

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
  if (argc > 2) printf("%zu lines, ", read_lines);
  printf("%u\n", found);
  return 0;
}
