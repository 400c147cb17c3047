/* count.h: counting lines, words and bytes of a stream. */
#ifndef WORDCOUNT_COUNT_H
#define WORDCOUNT_COUNT_H

#include <stdio.h>

struct counts {
  unsigned long lines;   /* line feeds seen */
  unsigned long words;   /* runs of characters that are not white space */
  unsigned long bytes;   /* every byte read */
  unsigned long longest; /* bytes in the longest line, its line feed not counted */
};

/* Sets every count to zero. */
void counts_clear(struct counts* c);

/* Reads `in` to its end and adds what it holds to `c`; returns 0, or -1 on a read error. */
int count_stream(FILE* in, struct counts* c);

/* Adds `part` to `total`; the longest line is the longer of the two. */
void counts_add(struct counts* total, const struct counts* part);

#endif
