#pragma once
// Every test of a program starts as in a program just started: whatever an earlier test in the same
// process left behind (loaded windows, a quit asked for, installed services, remembered folders and
// printer, the clock, program-wide flags, the link's flags, the room lookup tables, QTest's mouse, the
// user's Qt settings) is put back before the test's fixture is built, and the test gets a program folder
// of its own, whatever the environment the test program was started in names.
#include <gtest/gtest.h>

namespace kestal::test {

// Puts the state shared by all subsystems back to that of a program just started.
void resetToFreshProgram();
// Only its part for the program-wide flags of common/program_state.h and the project's path, for a
// fixture that sets them within a test.
void resetProgramState();

// Runs resetToFreshProgram() before every test; registered once by the test runner.
class FreshProgramListener final : public ::testing::EmptyTestEventListener {
  public:
    void OnTestStart(const ::testing::TestInfo&) override { resetToFreshProgram(); }
};

}  // namespace kestal::test
