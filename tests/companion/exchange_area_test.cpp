#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "area_reader.h"
#include "companion.h"
#include "platform/fault_points.h"
#include "platform/lock_object.h"
#include "test_namespace.h"

namespace sonaux {
namespace {

using namespace layout;

class SonauxExchangeArea : public ::testing::Test {
  protected:
    SonauxExchangeArea() { test::fakeTickValue = 0; }

    test::TestNamespace space;
    Companion companion{space.settings(), &test::fakeTick};
};

TEST_F(SonauxExchangeArea, FirstAttachLaysTheHeaderOutZeroFilled) {
    companion.attachProcess();
    ASSERT_TRUE(companion.registered()) << companion.errorRecord().functionName;
    const ExchangeArea area = companion.area();
    EXPECT_EQ(area.size(), 174464u);
    EXPECT_EQ(area.i32(area::kLayoutCount), 1);
    EXPECT_EQ(area.u32(area::kInstanceCounter), 1u);  // the process's own id was the first
    // Table 0 holds the process's own record.
    const int32_t expected[4][5] = {
        {2288, 276, 256, 1, 0}, {72944, 332, 256, 0, -1}, {157936, 64, 256, 0, -1}, {174320, 36, 4, 0, -1}};
    for (int table = 0; table < 4; ++table) {
        for (int field = 0; field < 5; ++field) {
            EXPECT_EQ(area.descriptor(table).i32(field * 4), expected[table][field]) << table << "/" << field;
        }
    }
    // Everything but the layout count and the descriptors is zero.
    for (std::size_t offset = 0; offset < area.size(); ++offset) {
        const bool header = offset < 8;
        const bool descriptors = offset >= area::kDescriptors && offset < kTables[0].offset;
        const bool ownRecord =
            offset >= kTables[0].offset && offset < kTables[0].offset + kTables[0].entrySize;
        if (!header && !descriptors && !ownRecord) {
            ASSERT_EQ(area.data()[offset], 0) << offset;
        }
    }
    companion.detachProcess();
}

TEST_F(SonauxExchangeArea, HeaderIsLaidOutOnlyWhileTheCounterIsZero) {
    companion.attachProcess();
    HeldLock held(companion.mainLock());
    companion.newInstanceId();
    companion.area().setI32(area::kDescriptors + descriptor::kHighest, 5);
    companion.layOutHeader();
    EXPECT_EQ(companion.area().i32(area::kLayoutCount), 1);
    EXPECT_EQ(companion.area().highest(kProcessTable), 5);
}

TEST_F(SonauxExchangeArea, InstanceIdsComposeTickAndCounter) {
    companion.attachProcess();
    const ExchangeArea area = companion.area();
    struct Case {
        uint32_t tick;
        uint32_t counterBefore;
        uint32_t expected;
        uint32_t counterAfter;
    };
    const Case cases[] = {
        {0x0000000F, 0, 0x00000001, 1},         // tick bits below 4 are dropped
        {0x12345678, 41, 0x56700000 | 42, 42},  // bits 4..14 of the tick go to bits 20..30
        {0xFFFFFFFF, 0x123FFFFE, 0x7FF00000 | 0xFFFFF, 0x123FFFFF},  // bit 31 stays clear
        {0x00000010, 0x000FFFFF, 0x00100000, 0x00100000},            // low bits 0 with a tick part is fine
        {0x00008000, 0x000FFFFF, 0x00000001, 0x00100001},            // a composed 0 takes another increment
        {0x00000000, 0xFFFFFFFF, 0x00000001, 1},                     // the counter skips 0 when it wraps
    };
    for (const Case& c : cases) {
        test::fakeTickValue = c.tick;
        area.setU32(area::kInstanceCounter, c.counterBefore);
        EXPECT_EQ(companion.newInstanceId(), c.expected) << std::hex << c.tick << " " << c.counterBefore;
        EXPECT_EQ(area.u32(area::kInstanceCounter), c.counterAfter);
    }
    // Two ids in the same 16 ms differ in their low bits; the tick part repeats every 32768 ms.
    test::fakeTickValue = 1008;
    const uint32_t first = companion.newInstanceId();
    test::fakeTickValue = 1023;
    const uint32_t second = companion.newInstanceId();
    EXPECT_EQ(first >> 20, second >> 20);
    EXPECT_NE(first & 0xFFFFF, second & 0xFFFFF);
    test::fakeTickValue = 1008 + 32768;
    EXPECT_EQ(companion.newInstanceId() >> 20, first >> 20);
}

TEST_F(SonauxExchangeArea, FailedViewLeavesThePairEmptyAndNamesMapViewOfFile) {
    companion.attachProcess();
    MappingPair pair;
    companion.openNamedMapping(pair, 0, 99);  // nothing can be mapped of an empty object
    EXPECT_EQ(pair.view, 0u);
    EXPECT_EQ(pair.handle, 0u);
    EXPECT_EQ(companion.errorRecord().type, kSystemError);
    EXPECT_EQ(companion.errorRecord().functionName, "MapViewOfFile");
    EXPECT_EQ(companion.errorRecord().objectName, companion.names().mapping(0, 99));
}

TEST_F(SonauxExchangeArea, ExistingOnlyNeverCreates) {
    companion.attachProcess();
    MappingPair pair;
    companion.openNamedMapping(pair, 8388608, 1234, MappingOpen::existingOnly);
    EXPECT_EQ(pair.view, 0u);
    EXPECT_EQ(companion.errorRecord().functionName, "CreateFileMapping");
    EXPECT_EQ(companion.errorRecord().value, static_cast<uint32_t>(ENOENT));
    EXPECT_EQ(space.objectNames().size(), 4u);  // guard, area, main lock and liveness marker only
}

TEST_F(SonauxExchangeArea, ObjectsAreOwnerOnlyAndForeignOnesAreRefused) {
    companion.attachProcess();
    struct stat info {};
    ASSERT_EQ(::stat((space.objectFolder() + "/" + companion.names().mapping(174464, 0)).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(space.objectFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A name made by someone else with wider access is not used.
    const std::string squatted = companion.names().mapping(4096, 7);
    const int fd = ::open((space.objectFolder() + "/" + squatted).c_str(), O_CREAT | O_RDWR, 0666);
    ASSERT_GE(fd, 0);
    ::fchmod(fd, 0666);
    ::ftruncate(fd, 4096);
    ::close(fd);
    MappingPair pair;
    companion.openNamedMapping(pair, 4096, 7);
    EXPECT_EQ(pair.handle, 0u);
    EXPECT_EQ(companion.errorRecord().value, static_cast<uint32_t>(EACCES));
}

// Another process of the user renames a file of its own over an object's staging name while its maker
// lays the object out: the object is not published with another file under its name, and its maker is
// told (its registration fails) rather than holding a file nobody else can open.
std::string stagingToReplace;  // the staging name, or its start for a liveness marker
std::string replacingStep;
std::string replacedIn;
uint64_t replacementSize = 0;
mode_t replacementMode = 0600;
bool replaced = false;

void replaceStagedObject(const char* step) {
    if (replaced || replacingStep != step) {
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(replacedIn)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(stagingToReplace) || name.find(" new") == std::string::npos) {
            continue;
        }
        replaced = true;
        const std::string foreign = replacedIn + "/foreign";
        const int fd = ::open(foreign.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool made = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(replacementSize)) == 0 &&
                          ::fchmod(fd, replacementMode) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        if (!made || ::rename(foreign.c_str(), entry.path().c_str()) != 0) {
            ADD_FAILURE() << "could not replace " << name;
        }
    }
}

TEST(SonauxStagedObjects, AnObjectReplacedUnderItsStagingNameIsNotPublished) {
    struct Case {
        const char* what;
        std::function<std::string(const ObjectNames&)> staging;
        const char* step;
        uint64_t size;
        const char* functionName;
    };
    const Case cases[] = {
        {"the area", [](const ObjectNames& names) { return names.mapping(area::kSize, 0) + " new"; }, "sized",
         area::kSize, "CreateFileMapping"},
        {"the main lock", [](const ObjectNames& names) { return names.mainLock() + " new"; }, "laid out",
         lockObject::kSize, "CreateMutex"},
        // A marker nobody holds locked would make every other process judge this one dead.
        {"a liveness marker", [](const ObjectNames&) { return std::string(ObjectNames::kMarkerBase); },
         "laid out", 0, "CreateMutex"},
    };
    for (const Case& c : cases) {
        test::TestNamespace space;
        const ObjectNames names(space.suffix());
        stagingToReplace = c.staging(names);
        replacingStep = c.step;
        replacedIn = space.objectFolder();
        replacementSize = c.size;
        replacementMode = 0600;
        replaced = false;
        {
            Companion maker(space.settings());
            faultPoints::setHook(&replaceStagedObject);
            maker.attachProcess();
            faultPoints::setHook(nullptr);
            ASSERT_TRUE(replaced) << c.what;
            EXPECT_FALSE(maker.registered()) << c.what;
            EXPECT_EQ(maker.errorRecord().functionName, c.functionName) << c.what;
            EXPECT_EQ(maker.errorRecord().value, static_cast<uint32_t>(ENOENT)) << c.what;
        }
        // Nothing of it is left under any name, and the next process makes it whole.
        EXPECT_EQ(space.objectNames(), std::vector<std::string>{names.guard()}) << c.what;
        Companion next(space.settings());
        next.attachProcess();
        EXPECT_TRUE(next.registered()) << c.what;
    }
}

// The guard is made the same way: one that another process put in its place, with an access this library
// refuses, is not linked, and the next attempt makes it whole.
TEST(SonauxStagedObjects, AGuardReplacedUnderItsStagingNameIsMadeAgain) {
    test::TestNamespace space;
    const ObjectNames names(space.suffix());
    stagingToReplace = names.guard();
    replacingStep = "guard staged";
    replacedIn = space.objectFolder();
    replacementSize = 0;
    replacementMode = 0644;
    replaced = false;
    Companion maker(space.settings());
    faultPoints::setHook(&replaceStagedObject);
    const int error = maker.ensureFolder();
    faultPoints::setHook(nullptr);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(error, 0);
    struct stat info {};
    ASSERT_EQ(::stat((space.objectFolder() + "/" + names.guard()).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    maker.attachProcess();
    EXPECT_TRUE(maker.registered());
}

TEST(SonauxObjectFolder, AFolderOthersCanReachIsRefused) {
    test::TestNamespace space;
    ASSERT_EQ(::mkdir(space.objectFolder().c_str(), 0777), 0);
    ::chmod(space.objectFolder().c_str(), 0777);
    Companion companion(space.settings());
    companion.attachProcess();
    EXPECT_FALSE(companion.registered());
    EXPECT_EQ(companion.errorRecord().functionName, "CreateFileMapping");
    EXPECT_EQ(companion.errorRecord().value, static_cast<uint32_t>(EACCES));
}

TEST(SonauxObjectFolder, AnInvalidSuffixOpensNothing) {
    test::TestNamespace space;
    CompanionSettings settings = space.settings();
    settings.nameSuffix = "../../x";
    Companion companion(settings);
    companion.attachProcess();
    EXPECT_FALSE(companion.registered());
    EXPECT_EQ(companion.errorRecord().value, static_cast<uint32_t>(EINVAL));
    EXPECT_TRUE(space.objectNames().empty());
}

TEST(SonauxObjectFolder, LastHolderRemovesTheName) {
    test::TestNamespace space;
    {
        Companion first(space.settings());
        Companion second(space.settings());
        first.attachProcess();
        second.attachProcess();
        first.detachProcess();
        const auto names = space.objectNames();
        EXPECT_NE(std::find(names.begin(), names.end(), first.names().mapping(174464, 0)), names.end());
        second.detachProcess();
    }
    EXPECT_EQ(space.objectNames(), std::vector<std::string>{Companion(space.settings()).names().guard()});
}

}  // namespace
}  // namespace sonaux
