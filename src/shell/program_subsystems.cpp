/*
 * Calls the registration function of each subsystem in one fixed sequence, rooms first and radio
 * modules last. No call returns a result that is looked at, so the order is all that is decided
 * here; keep it when adding another.
 */
#include "program_subsystems.h"

#include "bridge_registration.h"
#include "maintenance_registration.h"
#include "radio_modules/radio_modules_registration.h"
#include "reception/reception_registration.h"
#include "remote/remote_registration.h"
#include "rooms/rooms_registration.h"
#include "time_clock_registration.h"
#include "wired_modules_registration.h"
#include "wired_plates_registration.h"

namespace kestal {

void registerProgramSubsystems() {
    registerRoomsSubsystem();
    registerMaintenanceSubsystem();
    registerRemoteSubsystem();
    registerReceptionSubsystem();
    registerTimeClockSubsystem();
    registerBridgeSubsystem();
    registerWiredPlatesSubsystem();
    registerWiredModuleWindows();
    registerRadioModulesSubsystem();
}

}  // namespace kestal
