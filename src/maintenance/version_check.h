#pragma once
// The web version check: fetches the maker's version list, stores the latest versions it names, and
// (unless asked only to fetch) compares the program's own version with the latest one and offers the
// upgrade. The main window's "Check For Updates" and the firmware windows call it.
#include <QString>
#include <functional>

namespace kestal {

// The fetch's deadline on the program clock; events run while it waits.
inline constexpr qint64 kVersionListTimeoutMs = 20000;
// A version list is a few short lines; an answer larger than this is not one.
inline constexpr qint64 kMaxVersionListBytes = 1024 * 1024;

// showErrors: a failure is shown (otherwise it passes silently). fetchOnly: the versions are stored
// and nothing is compared or offered. A failure ends the evaluation; earlier lines' versions are kept.
void checkLatest(bool showErrors, bool fetchOnly);

// The text of the last fetch, empty from the start of a check until its text arrives.
QString txtWeb();

// What accepting the upgrade offer opens (the web upgrade window, set when maintenance registers).
void setWebUpgradeOpener(std::function<void()> opener);

}  // namespace kestal
