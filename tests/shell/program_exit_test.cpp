/*
 * Counts the reports a fake HID interface receives when the program exits through either link
 * hook. The fixture connects the link to the fake, and each test calls a hook, then shutDown. The
 * exit state outlives a fixture, so it is reset on both sides of a test.
 */
#include "program_exit.h"

#include "link/bridge_state.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/usb_hid_link.h"
#include "platform/hid_control.h"
#include "support/fake_hid_transport.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>

using namespace kestal;

namespace {

class ProgramExitTest : public ::testing::Test {
  protected:
    ProgramExitTest() {
        programExit().reset();
        registerProgramExitHooks();
        hid.devices.push_back(test::FakeHidTransport::kivoInterface());
        connectUsbHid();
    }
    ~ProgramExitTest() override {
        // Runs while hid and env still exist, as members are destroyed after this body.
        usbHidLink().control().disconnect();
        programExit().reset();
    }
    int reportsWritten() const { return int(hid.written.size()); }

    test::LinkTestEnvironment env;
    test::FakeHidTransport hid;
};

TEST_F(ProgramExitTest, AnOrderlyQuitLeavesTheClosedLinkAlone) {
    linkHooks().quitProgram();
    EXPECT_TRUE(programExit().isRequested());
    EXPECT_EQ(programExit().status(), 0);
    programExit().shutDown();
    // Counted since construction, so 0 also means connecting wrote nothing.
    EXPECT_EQ(reportsWritten(), 0);
}

TEST_F(ProgramExitTest, EndingTheProgramClosesTheLinkOnce) {
    linkHooks().endProgram();
    EXPECT_TRUE(gExiting);
    EXPECT_TRUE(programExit().isRequested());
    programExit().shutDown();
    // The repeated call must leave the count at 1, not 2.
    programExit().shutDown();
    // The interface hears its stop report once.
    EXPECT_EQ(reportsWritten(), 1);
}

}  // namespace
