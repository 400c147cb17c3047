/* main.c: wordcount counts the lines, words and bytes of files, and prints a total when it
   counted more than one. */
#include <stdio.h>
#include <string.h>

#include "config.h"
#include "count.h"
#include "options.h"

static void print_counts(const struct options* opt, const struct counts* c, const char* name) {
  if (opt->lines) printf("%8lu", c->lines);
  if (opt->words) printf("%8lu", c->words);
  if (opt->bytes) printf("%8lu", c->bytes);
  if (opt->longest) printf("%8lu", c->longest);
  if (name != NULL) printf(" %s", name);
  printf("\n");
}

/* Counts one named file (or standard input for "-") into `c`; returns 0, or 1 after a message. */
static int count_file(const char* program, const char* name, struct counts* c) {
  FILE* in = strcmp(name, "-") == 0 ? stdin : fopen(name, "rb");
  int failed;
  if (in == NULL) {
    fprintf(stderr, "%s: cannot open %s\n", program, name);
    return 1;
  }
  failed = count_stream(in, c) != 0;
  if (failed) fprintf(stderr, "%s: cannot read %s\n", program, name);
  if (in != stdin) fclose(in);
  return failed;
}

int main(int argc, char** argv) {
  struct options opt;
  struct counts total;
  int status = 0;
  int i;
  if (parse_options(argc, argv, &opt) != 0) {
    print_usage(stderr, argv[0]);
    return 2;
  }
  if (opt.help) {
    print_usage(stdout, argv[0]);
    return 0;
  }
  if (opt.version) {
    printf("wordcount %s (%s build)\n", WORDCOUNT_VERSION, WORDCOUNT_MODE);
    return 0;
  }
  counts_clear(&total);
  if (opt.first_file == argc) {
    status = count_file(argv[0], "-", &total);
    print_counts(&opt, &total, NULL);
    return status;
  }
  for (i = opt.first_file; i < argc; ++i) {
    struct counts c;
    counts_clear(&c);
    if (count_file(argv[0], argv[i], &c) != 0) {
      status = 1;
      continue;
    }
    print_counts(&opt, &c, argv[i]);
    counts_add(&total, &c);
  }
  if (argc - opt.first_file > 1) print_counts(&opt, &total, "total");
  return status;
}
