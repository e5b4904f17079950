#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sonaux {

class ObjectFolder;

// Named objects kept as files of the object folder. A counted object's name lasts while any process holds
// it open: every handle keeps a shared lock on its first byte, and the last one to close removes the name.
// Creation, opening and closing run under the folder's guard, so nobody opens a name that is half made or
// about to go.
namespace named {

enum class Open { createOrOpen, existingOnly };

// Opens `name`, creating it zero-filled with `size` bytes when `how` allows; an existing object must hold
// at least `size` bytes. `layOutNew` (0 or an errno value) prepares a new object while the guard still
// keeps everyone else from opening it. Returns 0 or an errno value.
int openCounted(ObjectFolder& folder, const std::string& name, uint64_t size, Open how, int& fd,
                const std::function<int(int fd)>& layOutNew = {});
void closeCounted(ObjectFolder& folder, const std::string& name, int fd);

// A marker exists, locked, exactly while its holder keeps it: it is made under another name, locked and
// only then linked into place, so no one ever sees it unlocked. EEXIST when a holder has the name; a
// marker its holder left when it died is replaced.
int createHeldMarker(ObjectFolder& folder, const std::string& name, int& fd);
void removeHeldMarker(ObjectFolder& folder, const std::string& name, int fd);
// False only when no marker of that name exists or its holder has gone (a left-over file is removed then).
bool markerHeld(ObjectFolder& folder, const std::string& name);

}  // namespace named
}  // namespace sonaux
