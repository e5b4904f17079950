#pragma once
// A fresh program state for each link test: link state and hooks cleared, a virtual clock, recorded
// message boxes, and a temporary program folder whose kestal.ini points every network setting at this
// machine (loopback_settings.h). A transfer left without its end (its guard's debug
// message) fails the test, unless the test captures that message itself.
#include "loopback_settings.h"
#include "recording_message_boxes.h"
#include "virtual_clock.h"

#include <QTemporaryDir>
#include <optional>

namespace kestal::test {

class LinkTestEnvironment {
  public:
    LinkTestEnvironment();
    ~LinkTestEnvironment();

    VirtualClock clock;
    RecordingMessageBoxes messages;
    QTemporaryDir programFolder;

    // Maps COM<port> to a device path in the program folder's settings.
    void mapCommPort(int port, const QString& devicePath);

  private:
    std::optional<TestProgramFolder> inUse_;
};

}  // namespace kestal::test
