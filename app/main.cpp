// Quern: integer arithmetic shown flag by flag.
#include "os/os.h"
#include "run/run_driver.h"

int main() {
  quern::prepareProcess();
  return quern::runQuern(quern::systemOs());
}
