#pragma once
// A wired device as the interface addresses it ("ro:" its room, "ch:" its device number) and as its
// packets name it. One value serves both: the exchange that asks a device gives the interface that
// device's address when it lacks it, and takes only the replies that device sends.
#include "interface_address.h"

namespace kestal {

struct WiredDevice {
    int room = 0;
    int device = 0;

    // The lines that make it the interface's target: "ro:<low>,<high>" and "ch:<device>".
    InterfaceTarget interfaceTarget() const;

    friend bool operator==(const WiredDevice&, const WiredDevice&) = default;
};

}  // namespace kestal
