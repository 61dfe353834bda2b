/* Times whole commands, interleaved so that both see the same machine, and prints the median
 * wall time of each and their ratio. Each command is started with posix_spawn and waited for;
 * nothing else is counted.
 * Usage: startup_timer RUNS NAME_A COMMAND_A... -- NAME_B COMMAND_B... */
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

static double RunOnce(char** argv) {
  struct timespec start, end;
  pid_t pid;
  int status;
  clock_gettime(CLOCK_MONOTONIC, &start);
  if (posix_spawn(&pid, argv[0], NULL, NULL, argv, environ) != 0) exit(3);
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s failed\n", argv[0]);
    exit(3);
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  return (double)(end.tv_sec - start.tv_sec) * 1e6 + (double)(end.tv_nsec - start.tv_nsec) / 1e3;
}

static int Compare(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double Median(double* values, int count) {
  qsort(values, (size_t)count, sizeof *values, Compare);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char** argv) {
  if (argc < 6) return 2;
  const int runs = atoi(argv[1]);
  int split = 2;
  while (split < argc && strcmp(argv[split], "--") != 0) ++split;
  if (runs < 1 || split >= argc - 2 || split < 4) return 2;
  argv[split] = NULL;
  const char* nameA = argv[2];
  char** commandA = argv + 3;
  const char* nameB = argv[split + 1];
  char** commandB = argv + split + 2;
  double* a = calloc((size_t)runs, sizeof *a);
  double* b = calloc((size_t)runs, sizeof *b);
  for (int i = 0; i < 5; ++i) RunOnce(commandA), RunOnce(commandB); /* warm the caches */
  for (int i = 0; i < runs; ++i) {
    a[i] = RunOnce(commandA);
    b[i] = RunOnce(commandB);
  }
  const double ma = Median(a, runs), mb = Median(b, runs);
  printf("%-16s median %8.0f us over %d runs\n", nameA, ma, runs);
  printf("%-16s median %8.0f us over %d runs\n", nameB, mb, runs);
  printf("%s / %s: %.2fx\n", nameB, nameA, mb / ma);
  free(a);
  free(b);
  return 0;
}
