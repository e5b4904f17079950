#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sonaux {

class ObjectFolder;

// Named objects kept as files of the object folder. Every handle keeps a shared lock on the object's first
// byte. Creation, opening, closing and removal run under the folder's guard. A new object is made whole
// under a staging name and only then linked into place, so a process that dies half way leaves nothing
// under the real name.
namespace named {

enum class Open { createOrOpen, existingOnly };

// How long a name lasts: while some process holds the object (the last one to close it removes the
// name), or until it is removed by name (a block mapping waits for its listener with no holder at all).
enum class NameLife { whileHeld, untilRemoved };

// What an object of one kind is.
struct Shape {
    uint64_t size = 0;
    NameLife life = NameLife::whileHeld;
    // Space taken at creation, so a full memory file system is an error here rather than a fault when
    // the mapping is first written; else pages come as they are first written.
    bool reserved = true;
    // Lays a new object out while only its maker can reach it; 0 or an errno value.
    std::function<int(int fd)> layOut{};
    // Whether an existing object of at least `size` bytes can be used: 0 or an errno value.
    std::function<int(int fd)> usable{};
    // An object of this kind that nobody holds is gone, as its last holder would have removed it had it
    // not died: an opener that may create makes it afresh.
    bool goneWhenUnheld = false;
    // Runs with the guard still held once this process has made the object and holds it.
    std::function<void()> made{};
};

// Opens `name`, creating it when `how` allows. An existing object that cannot be used (too short, or not
// `usable`) is refused while someone holds it; one that nobody holds is removed and made afresh. Returns 0
// or an errno value.
int openCounted(ObjectFolder& folder, const std::string& name, const Shape& shape, Open how, int& fd);
// Closes a handle. Of an object whose name lasts while it is held, the last holder removes the name, and
// runs `beforeLastGoes` (with the guard held) before it does.
void closeCounted(ObjectFolder& folder, const std::string& name, int fd, NameLife life,
                  const std::function<void()>& beforeLastGoes = {});

// A marker exists, locked, exactly while its holder keeps it: it is made under a staging name, locked and
// only then linked into place, so no one ever sees it unlocked. EEXIST when a holder has the name; a
// marker its holder left when it died is replaced.
int createHeldMarker(ObjectFolder& folder, const std::string& name, int& fd);
void removeHeldMarker(ObjectFolder& folder, const std::string& name, int fd);
// False only when no marker of that name exists or its holder has gone (a left-over file is removed then).
bool markerHeld(ObjectFolder& folder, const std::string& name);

// The staging name of `name`; only one object is made at a time, under the guard.
std::string stagingName(const std::string& name);

// With the guard held: makes `name` and holds it from the start, for a maker that fills it after it has let
// go of the guard. While the maker lives nobody removes it as unheld; once it has died, anyone may.
int createHeld(ObjectFolder& folder, const std::string& name, int& fd);

// Removes `name` when nobody holds it open. With `keptOpen`, the file stays open there: whoever removes a
// name while others wait for it can close it later, when giving back the file's memory holds nobody up
// (about 3 ms for 16 MB on the memory file system).
void removeUnheld(ObjectFolder& folder, const std::string& name, std::vector<int>* keptOpen = nullptr);
// Removes `name`, keeping the file open in `keptOpen` when it can be opened.
void removeKeepingOpen(ObjectFolder& folder, const std::string& name, std::vector<int>& keptOpen);

// What a file of the folder is to the caller: one nobody else makes (removed as it is found), a marker,
// or an object that goes once nobody holds it.
enum class Kind { notOurs, staging, marker, counted };
// With the guard held: removes each file `kindOf` owns that nobody holds: markers of processes that died,
// objects of processes that have all gone, and what a process that died while making an object left under
// its staging name. Only for when no process can need what nobody holds: by whoever makes the area
// afresh, or by its last holder. With `keptOpen`, counted objects removed stay open there.
void removeEveryUnheld(ObjectFolder& folder, const std::function<Kind(const std::string& name)>& kindOf,
                       std::vector<int>* keptOpen = nullptr);

}  // namespace named
}  // namespace sonaux
