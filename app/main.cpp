// Quern: integer arithmetic shown flag by flag.
#include "run/run_driver.h"
#include "textio/posix_os.h"

int main() {
  quern::PosixOs os;
  return quern::runQuern(os);
}
