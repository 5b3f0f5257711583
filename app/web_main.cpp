// Quern in a web page: the page's script (web/quern.js) calls quern_run for each run, once it has
// set up the run's console and files, and waits for the status it returns.
#include <emscripten.h>

#include "run/run_driver.h"
#include "textio/os/os.h"

extern "C" EMSCRIPTEN_KEEPALIVE int quern_run() {
  return quern::runQuern(quern::systemOs());
}
