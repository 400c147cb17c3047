/* The raw cost of the work a script of N trivial command lines asks for: N spawns of
 * "/bin/sh -c true", each waited for. vexor is measured against this loop. */
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
  int count = argc > 1 ? atoi(argv[1]) : 1000;
  char* args[] = {"/bin/sh", "-c", "true", NULL};
  for (int i = 0; i < count; ++i) {
    pid_t child;
    int status;
    if (posix_spawn(&child, args[0], NULL, NULL, args, environ) != 0) return 1;
    if (waitpid(child, &status, 0) < 0 || status != 0) return 1;
  }
  return 0;
}
