// Quern: integer arithmetic shown flag by flag.
#include "run/run_driver.h"
#include "textio/os/os.h"

int main() {
  quern::prepareProcess();
  return quern::runQuern(quern::systemOs());
}
