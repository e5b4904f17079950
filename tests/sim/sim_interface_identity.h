#pragma once
// What an interface says about itself and the device behind it: its version line ("VER"), the house
// number it holds ("ST") and a bridge's own address ("ST 1"). A null text leaves that command without
// any answer at all, not even the prompt.
#include <QString>

namespace kestal::sim {

class SimInstallation;

struct InterfaceIdentity {
    QString versionReply;
    QString houseReply;
    QString addressReply;
};

void addInterfaceIdentity(SimInstallation& installation, const InterfaceIdentity& identity);

}  // namespace kestal::sim
