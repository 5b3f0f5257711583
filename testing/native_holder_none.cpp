// Windows holds files by sharing modes alone, and a page runs no other process: no lock or lease
// of a POSIX program can be taken there.
#include "testing/child_process.h"

namespace quern::testing_process {

struct NativeHolder::Holder {};

NativeHolder::NativeHolder(const std::string& /*name*/, NativeHold /*kind*/) {}
NativeHolder::~NativeHolder() = default;

bool NativeHolder::taken() const {
  return false;
}
bool NativeHolder::kept() {
  return false;
}

}  // namespace quern::testing_process
