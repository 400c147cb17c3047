/* options.c: reads "-l -w -c -L -V -h", letters combined or apart, up to "--" or the first
   word that is not an option ("-" alone names standard input). */
#include "options.h"

#include <string.h>

int parse_options(int argc, char** argv, struct options* opt) {
  int i;
  memset(opt, 0, sizeof *opt);
  for (i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (strcmp(arg, "--") == 0) {
      ++i;
      break;
    }
    if (arg[0] != '-' || arg[1] == '\0') break;
    for (++arg; *arg != '\0'; ++arg) {
      switch (*arg) {
        case 'l':
          opt->lines = 1;
          break;
        case 'w':
          opt->words = 1;
          break;
        case 'c':
          opt->bytes = 1;
          break;
        case 'L':
          opt->longest = 1;
          break;
        case 'V':
          opt->version = 1;
          break;
        case 'h':
          opt->help = 1;
          break;
        default:
          fprintf(stderr, "%s: unknown option -%c\n", argv[0], *arg);
          return -1;
      }
    }
  }
  opt->first_file = i;
  if (!opt->lines && !opt->words && !opt->bytes && !opt->longest) {
    opt->lines = opt->words = opt->bytes = 1;
  }
  return 0;
}

void print_usage(FILE* out, const char* program) {
  fprintf(out,
          "usage: %s [-lwcL] [-V] [-h] [file...]\n"
          "  -l  lines    -w  words    -c  bytes    -L  longest line\n"
          "Counts standard input when no file is named, or for the file name -.\n",
          program);
}
