#pragma once

#include <sys/types.h>

namespace sonaux {

// Open-file-description locks: they belong to one open of a file, so they conflict between threads'
// separate opens and between processes alike, and the system drops them when the holder dies.
namespace ofd {

// Byte 0 of a counted object carries one shared lock per open handle; byte 1 is the lock itself.
inline constexpr off_t kHolderByte = 0;
inline constexpr off_t kLockByte = 1;

int lockShared(int fd, off_t byte);                // without waiting
int lockExclusive(int fd, off_t byte, bool wait);  // 0 or an errno value
int unlock(int fd, off_t byte);
// True when another open of the file holds a lock on `byte`; errors count as held.
bool heldElsewhere(int fd, off_t byte);

}  // namespace ofd
}  // namespace sonaux
