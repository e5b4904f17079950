/*
 * Checks process registration in the shared exchange area, using real probe processes and
 * in-process Companion objects that share one TestNamespace. Probes are driven by text commands
 * and their replies compared, while the area's tables are read directly through a ReadOnlyMapping
 * or a registered Companion. The tests follow a slot from being taken to being freed and reused,
 * then cover a full table with and without a dead process in it, and a forked child. Each test
 * creates its namespace first, because probes and companions take their environment or settings
 * from it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "area_reader.h"
#include "area_writer.h"
#include "companion.h"
#include "probe_process.h"
#include "test_namespace.h"

namespace sonaux {
namespace {

using namespace layout;

// The probe fills its status buffer with 0xAB before a call, so a field left unwritten reads
// 0xABABABAB, which is -1414812757 as a signed 32-bit number. The expected reply is thus result 4,
// two untouched fields and the error text, its newline printed as a backslash and an n.
const std::string kNotRegistered = "4 -1414812757 -1414812757 text:\\n32: ErrInit";

std::string areaName(const test::TestNamespace& space) {
    return ObjectNames(space.suffix()).mapping(area::kSize, 0);
}

// The bytes a probe's process record must hold, given the id and tick the area shows.
void expectProcessRecord(ByteView record, pid_t pid, uint32_t tickBefore, uint32_t tickAfter) {
    const std::string path = std::filesystem::canonical(SONAUX_PROBE_PATH).string();
    EXPECT_NE(record.u32(processRecord::kInstanceId), 0u);
    EXPECT_EQ(record.i32(processRecord::kProcessId), pid);
    const uint32_t tick = record.u32(processRecord::kTick);
    // Unsigned differences keep this range check right when the tick wraps: with before
    // 0xFFFFFFF0, tick 5 and after 16, it compares 21 with 32.
    EXPECT_LE(tick - tickBefore, tickAfter - tickBefore);
    // The buffer starts as zeros and is compared at full field size, so the bytes after the path
    // must be zero too.
    unsigned char expectedPath[processRecord::kPathSize] = {};
    std::memcpy(expectedPath, path.data(), path.size());
    EXPECT_EQ(std::memcmp(record.at(processRecord::kPath), expectedPath, sizeof expectedPath), 0)
        << reinterpret_cast<const char*>(record.at(processRecord::kPath));
    // The offset points just past the last slash: for "/a/probe" it is 3.
    EXPECT_EQ(record.i32(processRecord::kFileNameOffset), static_cast<int32_t>(path.rfind('/') + 1));
}

TEST(SonauxRegistration, ProbesTakeTheLowestFreeSlotAndAreRecorded) {
    test::TestNamespace space;
    const uint32_t before = systemTick();
    // Held by pointer so that this probe can be destroyed midway, leaving slot 0 free while the
    // second keeps slot 1.
    auto first = std::make_unique<test::ProbeProcess>(space.environment());
    test::ProbeProcess second(space.environment());
    const uint32_t after = systemTick();
    const test::ReadOnlyMapping mapping(space.objectFolder(), areaName(space));
    const ExchangeArea area = mapping.area();
    expectProcessRecord(area.entry(kProcessTable, 0), first->pid(), before, after);
    expectProcessRecord(area.entry(kProcessTable, 1), second.pid(), before, after);
    EXPECT_EQ(area.inUse(kProcessTable), 2);
    EXPECT_EQ(area.highest(kProcessTable), 1);
    for (int32_t slot = 0; slot < 2; ++slot) {
        const ByteView loader = area.recentLoader(static_cast<std::size_t>(slot));
        const ByteView process = area.entry(kProcessTable, slot);
        EXPECT_EQ(loader.i32(recentLoader::kProcessId), process.i32(processRecord::kProcessId));
        EXPECT_EQ(loader.u32(recentLoader::kTick), process.u32(processRecord::kTick));
        EXPECT_EQ(std::memcmp(loader.at(recentLoader::kPath), process.at(processRecord::kPath), 260), 0);
    }
    // Each registered process has its liveness marker.
    const auto names = space.objectNames();
    const std::string marker =
        ObjectNames(space.suffix())
            .livenessMarker(area.entry(kProcessTable, 1).u32(processRecord::kInstanceId));
    EXPECT_NE(std::find(names.begin(), names.end(), marker), names.end());

    const pid_t firstPid = first->pid();
    EXPECT_EQ(first->quit(), 0);
    first.reset();
    // An instance id of 0 marks a free entry. The mapping shows the area as it is now, so the
    // other process's change is visible without mapping again.
    EXPECT_EQ(area.entry(kProcessTable, 0).i32(processRecord::kInstanceId), 0);
    EXPECT_EQ(area.inUse(kProcessTable), 1);

    test::ProbeProcess third(space.environment());
    expectProcessRecord(area.entry(kProcessTable, 0), third.pid(), before, systemTick());
    EXPECT_NE(third.pid(), firstPid);
    EXPECT_EQ(area.highest(kProcessTable), 1);
    // Loader records do not follow process slots: the third probe reuses process slot 0 but is
    // written to loader record 2, the next one not yet used.
    EXPECT_EQ(area.recentLoader(2).i32(recentLoader::kProcessId), third.pid());
}

TEST(SonauxRegistration, AKilledProcessIsReclaimedWhenTheTableIsFull) {
    test::TestNamespace space;
    // The order of creation fixes the slots used below: live gets 0, doomed 1 and filler 2.
    test::ProbeProcess live(space.environment());
    test::ProbeProcess doomed(space.environment());
    Companion filler(space.settings());
    filler.attachProcess();
    ASSERT_TRUE(filler.registered());
    const ExchangeArea area = filler.area();
    const uint32_t doomedId = area.entry(kProcessTable, 1).u32(processRecord::kInstanceId);
    {
        HeldLock held(filler.mainLock());
        test::putStream(filler, 0, 1, 1, 10);  // hangs on the doomed process
        const ByteView mapping = test::putEntry(filler, kMappingTable, 0, 55);
        mapping.setU32(mappingRecord::kHolderId[0], doomedId);
        mapping.setU32(mappingRecord::kHolderView[0], 3);
        // The remaining entries carry the filler's own instance id, which counts as alive, so the
        // doomed process's entry is the only one that can be reclaimed.
        test::fillProcessTable(filler, filler.context().instanceId);
    }
    doomed.kill();
    // SIGKILL lets no exit code run, so the dead process still occupies its entry until a newcomer
    // needs one.
    ASSERT_EQ(area.inUse(kProcessTable), 256);

    test::ProbeProcess newcomer(space.environment());
    EXPECT_EQ(newcomer.ask("status").substr(0, 2), "5 ");
    EXPECT_EQ(area.entry(kProcessTable, 1).i32(processRecord::kProcessId), newcomer.pid());
    EXPECT_EQ(area.entry(kProcessTable, 0).i32(processRecord::kProcessId), live.pid());
    EXPECT_EQ(area.entry(kStreamTable, 0).i32(streamRecord::kId), 0);
    EXPECT_EQ(area.inUse(kStreamTable), 0);
    EXPECT_EQ(area.entry(kMappingTable, 0).i32(mappingRecord::kId), 0);
    EXPECT_EQ(area.inUse(kProcessTable), 256);
    // The dead process's marker has gone with it.
    const auto names = space.objectNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), filler.names().livenessMarker(doomedId)), names.end());
}

TEST(SonauxRegistration, TheRegistrationAfterAFullTableFails) {
    test::TestNamespace space;
    Companion filler(space.settings());
    filler.attachProcess();
    {
        HeldLock held(filler.mainLock());
        // Here every entry belongs to a live instance, so reclaiming finds nothing to free.
        test::fillProcessTable(filler, filler.context().instanceId);
    }
    const auto namesBefore = space.objectNames();

    test::ProbeProcess refused(space.environment());
    EXPECT_EQ(refused.ask("status"), kNotRegistered);
    std::string unwritten;  // the device fields keep the caller's fill pattern
    for (int i = 0; i < 33; ++i) {
        unwritten += "\\uABAB";
    }
    EXPECT_EQ(refused.ask("regvalues"), kNotRegistered + " in:" + unwritten + " dev:" + unwritten);
    EXPECT_EQ(refused.ask("getmix 3").substr(0, 2), "0 ");

    Companion extra(space.settings());
    extra.attachProcess();
    EXPECT_FALSE(extra.registered());
    EXPECT_EQ(extra.errorRecord().type, kNoProcessSlot);
    EXPECT_EQ(extra.errorRecord().value, 0u);
    EXPECT_EQ(extra.errorRecord().functionName, "");
    EXPECT_EQ(filler.area().inUse(kProcessTable), 256);
    EXPECT_EQ(space.objectNames(), namesBefore);  // nothing half-made is left behind
}

TEST(SonauxRegistration, AForkedChildIsNotRegisteredAndLeavesTheParentAlone) {
    test::TestNamespace space;
    test::ProbeProcess parent(space.environment());
    // The child also posts a mix change and leaves through std::exit, which runs exit handlers.
    // Neither may touch the shared area on the parent's behalf, so the mix sequence stays 0 and
    // the parent keeps slot 0.
    EXPECT_EQ(parent.ask("forkcheck"), kNotRegistered + " mix:0 exit:0");
    EXPECT_EQ(parent.ask("status"), "5 1 0 text:");
    const test::ReadOnlyMapping mapping(space.objectFolder(), areaName(space));
    EXPECT_EQ(mapping.area().inUse(kProcessTable), 1);
    EXPECT_EQ(mapping.area().entry(kProcessTable, 0).i32(processRecord::kProcessId), parent.pid());
    EXPECT_EQ(mapping.area().i32(area::kMixSequence), 0);
}

}  // namespace
}  // namespace sonaux
