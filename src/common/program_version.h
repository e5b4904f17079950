#pragma once
// The program's own version: three numbers, as the About box shows them and the web version check
// compares them (major * 10000 + minor * 100 + revision); and the platform it runs on.
#include <QString>

namespace kestal {

struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

ProgramVersion programVersion();
// "Version <major>.<minor>.<revision>", plain numbers.
QString programVersionLabel(const ProgramVersion& version = programVersion());
// The operating system the program runs on, as the splash and the About box name it ("Linux").
QString platformName();

}  // namespace kestal
