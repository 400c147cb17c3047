/* options.h: the command line of wordcount. */
#ifndef WORDCOUNT_OPTIONS_H
#define WORDCOUNT_OPTIONS_H

#include <stdio.h>

struct options {
  int lines, words, bytes, longest; /* which counts to print, in this order */
  int version;                      /* -V: print the version and stop */
  int help;                         /* -h: print the usage and stop */
  int first_file;                   /* index in argv of the first file name, argc if none */
};

/* Reads the options in argv[1..]; with no count chosen, lines, words and bytes are printed.
   Returns 0, or -1 after printing a message for an unknown option. */
int parse_options(int argc, char** argv, struct options* opt);

/* Prints the usage text. */
void print_usage(FILE* out, const char* program);

#endif
