// Quern in a web page: the page's script (web/src/) calls quern_run for each run, once it has
// set up the run's console and files, and is told how the run went, with the steps of its
// arithmetic, before the status returns. quern_steps gives a script the steps of any pair, made
// by the same code. A run cut short by a trap is tidied up by the page with quern_open_files and
// quern_close_since.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "os/os.h"
#include "os/web_os.h"
#include "run/run_driver.h"
#include "run/steps_json.h"

namespace {

// NOLINTBEGIN: the page's own script, called by name
// An exception there is the host's to keep, as in the streams' calls (os/web_os.cpp).
EM_JS(void, pageEnded, (const char* json, int length), {
  try {
    Module.quernHost.ended(UTF8ToString(json, length));
  } catch (error) {
    Module.quernHost.fault(error);
  }
});
// NOLINTEND

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int quern_run() {
  quern::RunRecord record;
  const int status = quern::runQuern(quern::systemOs(), &record);
  const std::string json = quern::runJson(record);
  pageEnded(json.c_str(), static_cast<int>(json.size()));
  return status;
}

// Valid until the next call: the script reads it at once.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quern_steps(std::int32_t first, std::int32_t second) {
  static std::string json;
  json = quern::stepsJson(quern::stepsOf(first, second));
  return json.c_str();
}

// How many files the program has open: the page asks before each run.
extern "C" EMSCRIPTEN_KEEPALIVE int quern_open_files() {
  return static_cast<int>(quern::openFileCount());
}

// After a run cut short: closes the files it opened, the first `count` kept, and so lets go of
// its holds.
extern "C" EMSCRIPTEN_KEEPALIVE void quern_close_since(int count) {
  quern::closeFilesSince(static_cast<std::size_t>(count));
}
