// Windows holds files by sharing modes alone, and a page runs no other process: no lease can be
// taken there.
#include "testing/child_process.h"

namespace quern::testing_process {

struct LeaseHolder::Holder {};

LeaseHolder::LeaseHolder(const std::string& /*name*/) {}
LeaseHolder::~LeaseHolder() = default;

bool LeaseHolder::taken() const {
  return false;
}
bool LeaseHolder::kept() {
  return false;
}

}  // namespace quern::testing_process
