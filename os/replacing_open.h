#pragma once

// The replacing open of os.h (createHeldFile) in the steps every platform takes: create the file,
// else clear the name of what stands there, then hold the file and confirm the name leads to it.
// Each platform's file supplies the calls these steps are made of (the concept below); the
// comments cite os.h's invariants by number.

#include <concepts>
#include <optional>
#include <utility>

#include "os/os.h"

namespace quern::replacing {

// A name that keeps changing under the run gives up after this many tries (invariant 4).
inline constexpr int kCreateAttempts = 16;

// What a platform's open gives: a handle that closes itself when it goes, or why there is none.
template <typename Handle>
struct Opened {
  explicit Opened(Handle opened, bool mayWrite = false)
      : handle(std::move(opened)), writable(mayWrite) {}
  explicit Opened(OsResult why, bool taken = false) : outcome(why), nameTaken(taken) {}

  Handle handle{};
  OsResult outcome;
  bool nameTaken = false;  // creating: something stands at the name
  bool writable = false;   // opening what stands there: the handle may write
};

// What deleting the name found.
enum class Deletion {
  Deleted,    // the name led to the held file, and is gone (on Windows, once the handle closes)
  Elsewhere,  // the name led to something else, or to nothing, and that is left as it was
  Failed,     // the name stays: this user or this file system cannot delete it
};

struct Deleted {
  Deletion result = Deletion::Deleted;
  OsResult why{};  // with Failed
};

// The calls a platform supplies. Each returns its own outcome; a handle is a move-only owner.
template <typename P>
concept Platform = std::movable<typename P::Handle> && !std::copyable<typename P::Handle> &&
                   requires(typename P::Handle & handle, const typename P::Name& name) {
  // Creates the file at the name, which must be free, never following a link
  // there.
  { P::createNew(name) } -> std::same_as<Opened<typename P::Handle>>;
  // Opens what stands at the name itself (a link as the link) with as much
  // access as this user has, and holds it as far as that access allows:
  // InUse when another program holds it, found without disturbing the hold
  // (3); NotFound when nothing is there any more. A link needs no hold.
  { P::holdWhatIsThere(name) } -> std::same_as<Opened<typename P::Handle>>;
  // Holds a file to write against every kind of hold another program may ask
  // for.
  { P::holdExclusive(handle) } -> std::same_as<OsResult>;
  // Whether the name leads to the open file (or link) itself, and with
  // onlyName, whether that is a regular file no other name leads to. What
  // cannot be asked counts as no.
  { P::nameLeadsTo(handle, name, true) } -> std::same_as<bool>;
  { P::isDirectory(handle) } -> std::same_as<bool>;
  // Deletes the name if, at that moment, it leads to the held handle (2).
  { P::deleteName(handle, name) } -> std::same_as<Deleted>;
  // The program's handle of the file, held.
  { P::fileOf(std::move(handle)) } -> std::same_as<FileHandle>;
};

// What clearing the name found, and so what the run does next.
enum class AtName {
  Gone,     // nothing is there any more, or the name led elsewhere: create the file anew
  Keep,     // a file that could not be deleted, held: the one to use
  Held,     // another program holds the file
  Refused,  // it stays, and the run cannot go on
};

template <Platform P>
struct Clearing {
  AtName found = AtName::Gone;
  typename P::Handle kept{};  // with Keep
  OsResult why{};             // with Refused
};

template <Platform P>
Clearing<P> refused(OsResult why) {
  if (why.ok()) why.error = OsError::Refused;
  return {.found = AtName::Refused, .kept = {}, .why = why};
}

// Clears the name of what stands there, keeping invariants 2 to 6. What was opened closes when
// this returns, unless it is kept: a deletion asked of it takes effect then at the latest.
template <Platform P>
Clearing<P> clearName(const typename P::Name& name) {
  Opened<typename P::Handle> there = P::holdWhatIsThere(name);
  if (there.outcome.error == OsError::NotFound) return {};  // gone since the create found it
  if (there.outcome.error == OsError::InUse) return {.found = AtName::Held, .kept = {}, .why = {}};
  if (!there.outcome.ok()) return refused<P>(there.outcome);               // 6
  if (!P::nameLeadsTo(there.handle, name, /*onlyName=*/false)) return {};  // 4
  if (P::isDirectory(there.handle)) return refused<P>({});
  const Deleted deleted = P::deleteName(there.handle, name);  // 2
  if (deleted.result != Deletion::Failed) return {};          // gone, or 4
  if (!there.writable || !P::nameLeadsTo(there.handle, name, /*onlyName=*/true)) {
    return refused<P>(deleted.why);  // 5
  }
  return {.found = AtName::Keep, .kept = std::move(there.handle), .why = {}};
}

// The last steps before a file is written: hold it, and confirm the name still leads to it
// alone (invariant 1). Nothing when the name leads elsewhere now: the run starts over (4).
template <Platform P>
std::optional<OsResult> holdToWrite(typename P::Handle handle, const typename P::Name& name,
                                    FileHandle* file) {
  // Another program reached the file first and holds it: InUse, as the hold says.
  if (const OsResult held = P::holdExclusive(handle); !held.ok()) return held;
  if (!P::nameLeadsTo(handle, name, /*onlyName=*/true)) return std::nullopt;
  *file = P::fileOf(std::move(handle));
  return OsResult{};
}

template <Platform P>
OsResult createHeldFile(const typename P::Name& name, FileHandle* file) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    Opened<typename P::Handle> created = P::createNew(name);
    if (created.outcome.ok()) {
      if (auto done = holdToWrite<P>(std::move(created.handle), name, file)) return *done;
      continue;
    }
    if (!created.nameTaken) return created.outcome;
    Clearing<P> clearing = clearName<P>(name);
    switch (clearing.found) {
      case AtName::Gone:
        continue;
      case AtName::Keep:
        if (auto done = holdToWrite<P>(std::move(clearing.kept), name, file)) return *done;
        continue;
      case AtName::Held:
        return {0, OsError::InUse};
      case AtName::Refused:
        return clearing.why;
    }
  }
  return {0, OsError::Refused};  // 4
}

}  // namespace quern::replacing
