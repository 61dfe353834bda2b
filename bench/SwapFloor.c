/* The floor for a command-line swap: a C program that makes only the system calls a swap needs
 * (open, lock, size, two reads, two writes, flush, close) and nothing else. */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char** argv) {
  unsigned char first[1056];
  unsigned char second[1056];
  if (argc != 2) return 2;
  int fd = open(argv[1], O_RDWR | O_CLOEXEC);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || lseek(fd, 0, SEEK_END) < 7200) return 1;
  if (pread(fd, first, sizeof first, 0) != 1056 || pread(fd, second, sizeof second, 6144) != 1056 ||
      pwrite(fd, second, sizeof second, 0) != 1056 ||
      pwrite(fd, first, sizeof first, 6144) != 1056 || fdatasync(fd) != 0 || close(fd) != 0) {
    return 1;
  }
  return 0;
}
