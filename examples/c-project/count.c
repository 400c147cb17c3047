/* count.c: the counting itself, one buffer at a time. */
#include "count.h"

#include "config.h"

void counts_clear(struct counts* c) {
  c->lines = 0;
  c->words = 0;
  c->bytes = 0;
  c->longest = 0;
}

static int is_space(unsigned char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

int count_stream(FILE* in, struct counts* c) {
  /* The debug build reads in small pieces, so that words and lines that straddle two
     buffers are exercised by every test (the size comes from config.h). */
  static unsigned char buffer[WORDCOUNT_BUFFER_SIZE];
  unsigned long line = 0;
  int in_word = 0;
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) {
    size_t i;
    c->bytes += n;
    for (i = 0; i < n; ++i) {
      unsigned char ch = buffer[i];
      if (ch == '\n') {
        ++c->lines;
        if (line > c->longest) c->longest = line;
        line = 0;
      } else {
        ++line;
      }
      if (is_space(ch)) {
        in_word = 0;
      } else if (!in_word) {
        in_word = 1;
        ++c->words;
      }
    }
  }
  if (line > c->longest) c->longest = line; /* a last line without a line feed */
  return ferror(in) ? -1 : 0;
}

void counts_add(struct counts* total, const struct counts* part) {
  total->lines += part->lines;
  total->words += part->words;
  total->bytes += part->bytes;
  if (part->longest > total->longest) total->longest = part->longest;
}
