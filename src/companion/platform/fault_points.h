#pragma once

namespace sonaux {

// The steps by which a process makes its named objects, each a place where it may be killed. A test
// program that links the library's code sets a hook to end its process at a chosen step and then looks
// at what the next process finds. Nothing in the library sets the hook and no setting reaches it: the
// shipped library only ever passes these points.
namespace faultPoints {

using Hook = void (*)(const char* step);

void setHook(Hook hook);
void reach(const char* step);

}  // namespace faultPoints
}  // namespace sonaux
