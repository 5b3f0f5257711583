#pragma once

// The replacing open of os.h (createHeldFile) in the steps every platform takes: create the file,
// else clear the name of what stands there, then hold the file and confirm the name leads to it.
// Each platform's file supplies the calls these steps are made of (the concept below); the
// comments cite os.h's invariants by number.

#include <concepts>

#include "textio/os/os.h"

namespace quern::replacing {

// A name that keeps changing under the run gives up after this many tries (invariant 4).
inline constexpr int kCreateAttempts = 16;

// What a failed call was doing: one native code means different things to different calls.
enum class Call {
  Open,      // opening the report's name
  Hold,      // taking or looking for a hold
  OpenRead,  // opening a file to read it
  Transfer,  // reading, writing, positioning, cutting, closing, deleting
};

// The calls a platform supplies. A call that fails leaves its reason for failedNow, which is
// asked at once, before any other call.
template <typename P>
concept Platform = requires(typename P::Handle handle, const typename P::Name& name,
                            bool* writable) {
  { P::none() } -> std::same_as<typename P::Handle>;
  { P::usable(handle) } -> std::same_as<bool>;
  // Closes the handle; a failure to close changes nothing here.
  { P::release(handle) } -> std::same_as<void>;
  { P::failedNow(Call::Open) } -> std::same_as<OsResult>;
  // Creates the file at the name, which must be free, never following a link there.
  { P::createNew(name) } -> std::same_as<typename P::Handle>;
  // Whether the last call failed because something stands at the name.
  { P::nameTaken() } -> std::same_as<bool>;
  // Opens what is at the name itself (a link as the link), with as much access as this user
  // has; *writable tells whether the handle may write.
  { P::openExisting(name, writable) } -> std::same_as<typename P::Handle>;
  // Holds what was found at the name as far as this user's access allows; InUse when another
  // program holds it. A link needs no hold.
  { P::holdExisting(handle) } -> std::same_as<OsResult>;
  // Holds a file to write against every kind of hold another program may ask for.
  { P::holdExclusive(handle) } -> std::same_as<OsResult>;
  // Whether the name leads to the open file (or link) itself, and with onlyName, whether that is
  // a regular file no other name leads to. What cannot be asked counts as no.
  { P::nameLeadsTo(handle, name, true) } -> std::same_as<bool>;
  { P::isDirectory(handle) } -> std::same_as<bool>;
  // Deletes the name, found to lead to the open handle; the deletion may take effect when the
  // handle closes.
  { P::deleteName(handle, name) } -> std::same_as<OsResult>;
  { P::tokenOf(handle) } -> std::same_as<FileHandle>;
};

// What clearing the name found, and so what the run does next.
enum class AtName {
  Gone,     // nothing is there any more, or the name led elsewhere: create the file anew
  Keep,     // a file that could not be deleted, held: the one to use
  Held,     // another program holds the file
  Refused,  // it stays, and the run cannot go on
};

template <Platform P>
struct Cleared {
  AtName found = AtName::Gone;
  typename P::Handle kept = P::none();  // with Keep
  OsResult why;                         // with Refused
};

template <Platform P>
Cleared<P> cleared(AtName found, typename P::Handle handle) {
  P::release(handle);  // a deletion asked for takes effect here at the latest
  return {.found = found, .kept = P::none(), .why = {}};
}

template <Platform P>
Cleared<P> refused(OsResult why, typename P::Handle handle) {
  P::release(handle);
  if (why.ok()) why.error = OsError::Refused;
  return {.found = AtName::Refused, .kept = P::none(), .why = why};
}

// Clears the name of what stands there, keeping invariants 2 to 6.
template <Platform P>
Cleared<P> clearName(const typename P::Name& name) {
  bool writable = false;
  const typename P::Handle existing = P::openExisting(name, &writable);
  if (!P::usable(existing)) {
    const OsResult opened = P::failedNow(Call::Open);
    // Gone since the create found it; held where the open itself meets the hold (a lease, an
    // open without sharing).
    if (opened.error == OsError::NotFound) return cleared<P>(AtName::Gone, existing);
    if (opened.error == OsError::InUse) return cleared<P>(AtName::Held, existing);
    return refused<P>(opened, existing);  // 6
  }
  if (const OsResult held = P::holdExisting(existing); !held.ok()) {
    if (held.error == OsError::InUse) return cleared<P>(AtName::Held, existing);
    return refused<P>(held, existing);
  }
  if (!P::nameLeadsTo(existing, name, /*onlyName=*/false)) {
    return cleared<P>(AtName::Gone, existing);  // 4
  }
  if (P::isDirectory(existing)) return refused<P>({}, existing);
  const OsResult deleted = P::deleteName(existing, name);  // 2, 3
  if (deleted.ok()) return cleared<P>(AtName::Gone, existing);
  if (!writable || !P::nameLeadsTo(existing, name, /*onlyName=*/true)) {
    return refused<P>(deleted, existing);  // 5
  }
  return {.found = AtName::Keep, .kept = existing, .why = {}};
}

// The last steps before a file is written: hold it, and confirm the name still leads to it
// alone (invariant 1).
template <Platform P>
OsResult holdToWrite(typename P::Handle handle, const typename P::Name& name, FileHandle* file) {
  if (const OsResult held = P::holdExclusive(handle); !held.ok()) {
    P::release(handle);  // another run reached the file first
    return held;
  }
  if (!P::nameLeadsTo(handle, name, /*onlyName=*/true)) {
    P::release(handle);  // ... and has already replaced it
    return {0, OsError::InUse, 0};
  }
  *file = P::tokenOf(handle);
  return {};
}

template <Platform P>
OsResult createHeldFile(const typename P::Name& name, FileHandle* file) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    if (const typename P::Handle created = P::createNew(name); P::usable(created)) {
      return holdToWrite<P>(created, name, file);
    }
    if (!P::nameTaken()) return P::failedNow(Call::Open);
    const Cleared<P> found = clearName<P>(name);
    switch (found.found) {
      case AtName::Gone:
        continue;
      case AtName::Keep:
        return holdToWrite<P>(found.kept, name, file);
      case AtName::Held:
        return {0, OsError::InUse, 0};
      case AtName::Refused:
        return found.why;
    }
  }
  return {0, OsError::Refused, 0};  // 4
}

}  // namespace quern::replacing
