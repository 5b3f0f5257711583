/* The least program that makes the same system calls, with the same bytes, as a run of
   quern with the entries 5 and 3 and its standard input redirected: the floor its cost is
   measured against. Built statically, like quern itself. */
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* const kRecords[] = {
    "\015\012Enter the first number within integer range: ",
    "\015\012Enter the second number within integer range: ",
    "\015\012BinaryNumber1is: F F F F F F F F F F F F F F F F F F F F F F F F F F F F F T F T",
    "\015\012BinaryNumber1is: F F F F F F F F F F F F F F F F F F F F F F F F F F F F F F T T",
    "\015\012Sum is:  F F F F F F F F F F F F F F F F F F F F F F F F F F F F T F F F",
    "\015\012Sum is:            8",
    "\015\012Sum as a real:  F T F F F F F T F F F F F F F F F F F F F F F F F F F F F F F F",
    "\015\012Input1-Input2:  F F F F F F F F F F F F F F F F F F F F F F F F F F F F F F T F",
    "\015\012Input1-Input2:            2",
    "\015\012In1-In2 as real: F T F F F F F F F F F F F F F F F F F F F F F F F F F F F F F F",
    "\015\012Product is:  F F F F F F F F F F F F F F F F F F F F F F F F F F F F T T T T",
    "\015\012Product is:           15",
    "\015\012Productasareal: F T F F F F F T F T T T F F F F F F F F F F F F F F F F F F F F",
};

static const char kReport[] =
    "BinaryNumber1is: F F F F F F F F F F F F F F F F F F F F F F F F F F F F F T F T\015\012"
    "BinaryNumber1is: F F F F F F F F F F F F F F F F F F F F F F F F F F F F F F T T\015\012"
    "Sum is:  F F F F F F F F F F F F F F F F F F F F F F F F F F F F T F F F\015\012"
    "Sum is:            8\015\012"
    "Sum as a real:  F T F F F F F T F F F F F F F F F F F F F F F F F F F F F F F F\015\012"
    "Input1-Input2:  F F F F F F F F F F F F F F F F F F F F F F F F F F F F F F T F\015\012"
    "Input1-Input2:            2\015\012"
    "In1-In2 as real: F T F F F F F F F F F F F F F F F F F F F F F F F F F F F F F F\015\012"
    "Product is:  F F F F F F F F F F F F F F F F F F F F F F F F F F F F T T T T\015\012"
    "Product is:           15\015\012"
    "Productasareal: F T F F F F F T F T T T F F F F F F F F F F F F F F F F F F F F\015\012";

static void put(int fd, const char* bytes, size_t size) {
  if (write(fd, bytes, size) != (ssize_t)size) _exit(4);
}

static size_t length(const char* s) {
  size_t n = 0;
  while (s[n] != 0)
    ++n;
  return n;
}

int main(void) {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  int probe = open("Quernlog.txt", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (probe >= 0) {
    flock(probe, LOCK_EX | LOCK_NB);
    close(probe);
  }
  unlink("Quernlog.txt");
  int fd =
      open("Quernlog.txt", O_RDWR | O_CREAT | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) return 4;
  if (fcntl(1, F_GETFD) < 0) return 4;
  put(1, kRecords[0], length(kRecords[0]));
  if (fcntl(0, F_GETFD) < 0) return 4;
  char piece[8192];
  if (read(0, piece, sizeof piece) <= 0) return 4;
  for (size_t i = 1; i < sizeof kRecords / sizeof kRecords[0]; ++i) {
    put(1, kRecords[i], length(kRecords[i]));
  }
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return 4;
  put(fd, kReport, sizeof kReport - 1);
  if (close(fd) != 0) return 4;
  put(1, "\r\n", 2);
  put(1, "\nProgram completed\nPress Enter to Continue.", 43);
  isatty(0);
  return 0;
}
