#pragma once
// The firmware window as the developer mode "/MKHEX" drives it.
#include "make_hex_job.h"

#include <memory>

namespace kestal {

// A firmware window for the developer mode; the window is unloaded when it is destroyed.
std::unique_ptr<FirmwareBatchWindow> makeFirmwareBatchWindow();

}  // namespace kestal
