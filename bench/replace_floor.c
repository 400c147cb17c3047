/* The floor of writing generated files: N files f1.txt ... fN.txt in the current directory, each
 * holding "line I" and CR LF, with no more system calls than the way of writing needs. By default
 * each file is replaced whole, as vexor does: a status call on the name, a new temporary beside
 * it created with the replaced file's permission bits (and given them only where the umask, read
 * once, takes some away), one write, close, and a rename over the name. With "in-place" each file
 * is truncated and written where it stands (open, write, close), as make's $(file) does. It prints
 * the number of files written. Usage: replace_floor N [in-place] */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int write_all(int fd, const char* text, size_t size) {
  return write(fd, text, size) == (ssize_t)size;
}

static int replace_whole(const char* name, const char* text, size_t size, int pid, mode_t mask) {
  struct stat info;
  int replaced = fstatat(AT_FDCWD, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
  char temporary[256];
  snprintf(temporary, sizeof temporary, "%s.~vx%d-0", name, pid);
  mode_t mode = replaced ? info.st_mode & 07777 : 0666;
  int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
  if (fd < 0) return 0;
  if (replaced && (mode & (mask | 07000)) != 0) fchmod(fd, mode);
  int ok = write_all(fd, text, size);
  return close(fd) == 0 && ok && rename(temporary, name) == 0;
}

static int write_in_place(const char* name, const char* text, size_t size) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  int ok = write_all(fd, text, size);
  return close(fd) == 0 && ok;
}

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return 2;
  long count = atol(argv[1]);
  int in_place = argc == 3 && strcmp(argv[2], "in-place") == 0;
  int pid = (int)getpid();
  mode_t mask = umask(0);
  umask(mask);
  long written = 0;
  for (long i = 1; i <= count; ++i) {
    char name[64], text[64];
    snprintf(name, sizeof name, "f%ld.txt", i);
    size_t size = (size_t)snprintf(text, sizeof text, "line %ld\r\n", i);
    written +=
        in_place ? write_in_place(name, text, size) : replace_whole(name, text, size, pid, mask);
  }
  printf("%ld\n", written);
  return written == count ? 0 : 1;
}
