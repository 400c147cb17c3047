/* The raw cost of running COUNT trivial command lines JOBS at a time: spawns of
 * "/bin/sh -c true", at most JOBS running, each waited for with one waitpid. vexor's parallel
 * block is measured against this program. Usage: spawn_parallel COUNT JOBS */
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
  int count = argc > 1 ? atoi(argv[1]) : 1000;
  int jobs = argc > 2 ? atoi(argv[2]) : 1;
  char* args[] = {"/bin/sh", "-c", "true", NULL};
  int started = 0, running = 0;
  while (started < count || running > 0) {
    if (started < count && running < jobs) {
      pid_t child;
      if (posix_spawn(&child, args[0], NULL, NULL, args, environ) != 0) return 1;
      ++started;
      ++running;
      continue;
    }
    int status;
    if (waitpid(-1, &status, 0) < 0 || status != 0) return 1;
    --running;
  }
  return 0;
}
