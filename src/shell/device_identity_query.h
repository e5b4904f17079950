#pragma once
// Asks the device at the other end of the link what it is ("VER"), which house number the interface
// holds ("ST"; offered to the project when it differs from the house box) and a bridge's own address
// ("ST 1"), and keeps the answers in the device identity (device_identity.h). Each answer counts only
// when it came after its own command; a command without one detects nothing.
#include <QString>
#include <QtGlobal>
#include <functional>

namespace kestal {

// The version answer's prompt and line, counted from the send's completion.
inline constexpr qint64 kVersionPromptTimeoutMs = 5000;
inline constexpr qint64 kVersionLineTimeoutMs = 6000;
// The house and bridge address answers.
inline constexpr qint64 kStatusReplyTimeoutMs = 2000;

// The main window's house box, as the query reads and changes it.
struct HouseBox {
    std::function<QString()> text;
    // Changing the text changes the project's house number.
    std::function<void(const QString&)> setText;
    std::function<void()> disable;
};

// The query. A call made while one runs (from a handler inside its waits) returns at once.
void queryDeviceIdentity(const HouseBox& house);

}  // namespace kestal
