/*
 * Runs probe processes that share one memory area and inspects it through a read-only mapping held
 * by the test. The layout count must stay 1 whether processes start in turn or together, and must
 * be 1 again in an area made after the last one left. Each test has its own namespace, handed to
 * the probes through their environment, so areas of different tests do not meet.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "area_reader.h"
#include "companion.h"
#include "probe_process.h"
#include "test_namespace.h"

namespace sonaux {
namespace {

using namespace layout;

// The area is named like any other mapping, from its size and a number, which is 0 here.
std::string areaName(const test::TestNamespace& space) {
    return ObjectNames(space.suffix()).mapping(area::kSize, 0);
}

TEST(SonauxAreaProcesses, FirstProcessLaysOutTheHeaderAndOthersLeaveIt) {
    test::TestNamespace space;
    test::ProbeProcess first(space.environment());
    const test::ReadOnlyMapping mapping(space.objectFolder(), areaName(space));
    ASSERT_TRUE(mapping.valid());
    const ExchangeArea area = mapping.area();
    ASSERT_EQ(area.size(), area::kSize);
    EXPECT_EQ(area.i32(area::kLayoutCount), 1);
    const unsigned char descriptors[80] = {
        0xF0, 0x08, 0,    0, 0x14, 0x01, 0, 0, 0x00, 0x01, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
        0xF0, 0x1C, 0x01, 0, 0x4C, 0x01, 0, 0, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
        0xF0, 0x68, 0x02, 0, 0x40, 0x00, 0, 0, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
        0xF0, 0xA8, 0x02, 0, 0x24, 0x00, 0, 0, 0x04, 0x00, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
    };
    // The process record is not there before registration lands; compare all but table 0's counts.
    for (std::size_t i = 0; i < sizeof descriptors; ++i) {
        // Bytes 12 to 19 are the last eight of the first 20-byte row; the same positions in the
        // other three rows are compared.
        if (i >= 12 && i < 20) {
            continue;
        }
        EXPECT_EQ(area.data()[area::kDescriptors + i], descriptors[i]) << i;
    }

    test::ProbeProcess second(space.environment());
    // Read through the mapping opened before the second process began, so it also shows that both
    // use the same area.
    EXPECT_EQ(area.i32(area::kLayoutCount), 1);
    EXPECT_EQ(second.ask("status").substr(0, 4), "5 1 ");
    EXPECT_EQ(first.quit(), 0);
    EXPECT_EQ(second.quit(), 0);
}

TEST(SonauxAreaProcesses, ManyProcessesStartingAtOnceSeeOneWholeArea) {
    test::TestNamespace space;
    constexpr int kProcesses = 12;
    std::vector<std::unique_ptr<test::ProbeProcess>> probes;
    for (int i = 0; i < kProcesses; ++i) {
        // With true the probe does not load the library until told to, so all twelve are running
        // before the first load.
        probes.push_back(std::make_unique<test::ProbeProcess>(space.environment(), true));
    }
    for (auto& probe : probes) {
        // Sending without waiting lets the loads overlap; asking each probe in turn would make
        // them run one after another.
        probe->send("load");
    }
    for (auto& probe : probes) {
        EXPECT_EQ(probe->readLine(), "loaded");
    }
    for (auto& probe : probes) {
        EXPECT_EQ(probe->ask("status").substr(0, 4), "5 1 ");
    }
    // Opened while the probes still run, because the area's name goes with the last of them.
    const test::ReadOnlyMapping mapping(space.objectFolder(), areaName(space));
    ASSERT_TRUE(mapping.valid());
    EXPECT_EQ(mapping.area().i32(area::kLayoutCount), 1);
    for (auto& probe : probes) {
        EXPECT_EQ(probe->quit(), 0);
    }
    // Once every process has gone, so have the names (the folder's guard stays).
    EXPECT_EQ(space.objectNames(), std::vector<std::string>{ObjectNames(space.suffix()).guard()});
}

TEST(SonauxAreaProcesses, AfterTheLastProcessANewOneStartsAFreshArea) {
    test::TestNamespace space;
    {
        // The only process quits before the next one starts, so nothing keeps the first area in
        // use.
        test::ProbeProcess first(space.environment());
        EXPECT_EQ(first.quit(), 0);
    }
    test::ProbeProcess again(space.environment());
    const test::ReadOnlyMapping mapping(space.objectFolder(), areaName(space));
    EXPECT_EQ(mapping.area().i32(area::kLayoutCount), 1);
}

}  // namespace
}  // namespace sonaux
