// A process that dies while it makes the shared objects, or an object cut short once its last holder has
// gone, never keeps the processes that come later from registering and exchanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "companion.h"
#include "listener_fixture.h"
#include "platform/lock_object.h"
#include "probe_process.h"
#include "test_namespace.h"
#include "wave_message.h"

namespace sonaux {
namespace {

using namespace layout;

constexpr uint16_t kWantsDirection1 = listenerRecord::kWantsDirection0 << 1;

// A producer process and a listener register, a stream delivers whole blocks, and once both have gone the
// folder holds nothing but its guard.
void expectProcessesExchange(const test::TestNamespace& space, const std::string& context) {
    {
        test::ProbeProcess producer(space.environment());
        const std::string status = producer.ask("status");
        ASSERT_TRUE(status.starts_with("5 ")) << context << ": " << status;
        ASSERT_TRUE(producer.ask("regvalues").starts_with("5 ")) << context;
        std::optional<test::ListenerFixture> listener;
        try {
            listener.emplace(space.settings(), test::ListenerFixture::Options{.flags = kWantsDirection1});
        } catch (const std::exception& refused) {
            FAIL() << context << ": " << refused.what();
        }
        listener->askForData();
        const std::string opened = producer.ask("open 1");
        ASSERT_TRUE(opened.starts_with("5 slot:")) << context << ": " << opened;
        const std::string slot = opened.substr(7, opened.find(' ', 7) - 7);
        EXPECT_TRUE(producer.ask("data " + slot + " 4096").starts_with("5 ")) << context;
        const auto blocks = listener->takeBlocks();
        ASSERT_EQ(blocks.size(), 2u) << context;
        EXPECT_EQ(blocks[1].data, test::waveData(4096)) << context;
        EXPECT_EQ(producer.quit(), 0) << context;
    }
    EXPECT_EQ(space.objectNames(), std::vector<std::string>{ObjectNames(space.suffix()).guard()}) << context;
}

// Under its own name every object is whole: the area at its full size, each lock laid out.
void expectNothingHalfMade(const test::TestNamespace& space, const std::string& context) {
    const ObjectNames names(space.suffix());
    for (const std::string& name : space.objectNames()) {
        struct stat info {};
        ASSERT_EQ(::stat((space.objectFolder() + "/" + name).c_str(), &info), 0) << name;
        if (name == names.mapping(area::kSize, 0)) {
            EXPECT_EQ(info.st_size, static_cast<off_t>(area::kSize)) << context;
        } else if (name == names.mainLock() || name == names.registryLock()) {
            const int fd = ::open((space.objectFolder() + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_EQ(lockFileUsable(fd, name == names.mainLock() ? LockKind::recursive : LockKind::single),
                      0)
                << context << ": " << name;
            ::close(fd);
        }
    }
}

TEST(SonauxStartUpKills, AFirstProcessKilledAtAnyStepOfItsStartLocksNobodyOut) {
    std::vector<std::string> steps;
    for (int step = 1; step <= 64; ++step) {
        test::TestNamespace space;
        std::string reply;
        {
            test::ProbeProcess first(space.environment(), true);
            reply = first.ask("start-and-die " + std::to_string(step));
            if (reply.starts_with("killed at ")) {
                EXPECT_EQ(first.readLine(), "<eof>");
            }
        }
        if (!reply.starts_with("killed at ")) {
            EXPECT_EQ(reply, "started registered");  // past its last step
            break;
        }
        steps.push_back(reply.substr(10));
        expectNothingHalfMade(space, steps.back());
        expectProcessesExchange(space, "after a kill at step " + std::to_string(step) + ", " + steps.back());
    }
    // Each object is made in steps: the folder's guard, the area, the main lock, the registry lock, the
    // liveness marker and the header all have theirs.
    EXPECT_GE(steps.size(), 16u);
    EXPECT_LT(steps.size(), 64u);
}

// The first folder above `folder` that another account cannot pass through, or an empty path.
std::filesystem::path closedToOthers(const std::filesystem::path& folder) {
    for (std::filesystem::path above = folder; !above.empty(); above = above.parent_path()) {
        struct stat info {};
        if (::stat(above.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) {
            return above;
        }
        if (above == above.root_path()) {
            break;
        }
    }
    return {};
}

TEST(SonauxStartUpKills, AFolderAndGuardHalfMadeStillAdmitTheGroupsOtherMembers) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs a second account, made by a test run as root";
    }
    constexpr gid_t kGroup = 47110;
    constexpr uid_t kMember = 47111;
    for (const int step : {1, 2}) {  // the steps of making the folder, then the guard
        test::TestNamespace space(kGroup);
        const std::filesystem::path root = std::filesystem::path(space.objectFolder()).parent_path();
        if (const auto closed = closedToOthers(root.parent_path()); !closed.empty()) {
            GTEST_SKIP() << "the other account cannot reach the temporary folder " << root << ": " << closed
                         << " is closed to other accounts (set TMPDIR to a folder they can pass through)";
        }
        // The namespace's own folder is open to every account, as /dev/shm is.
        ASSERT_EQ(::chmod(root.c_str(), 01777), 0);
        // The library the member loads: the build's may sit where only root can go (a clone inside a
        // folder made by mktemp -d, as CI runners make them).
        const auto library = root / "library" / std::filesystem::path(SONAUX_LIBRARY_PATH).filename();
        std::filesystem::create_directory(library.parent_path());
        std::filesystem::copy_file(SONAUX_LIBRARY_PATH, library);
        ASSERT_EQ(::chmod(library.parent_path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(library.c_str(), 0644), 0);
        std::string killedAt;
        {
            test::ProbeProcess first(space.environment(), true);
            killedAt = first.ask("start-and-die " + std::to_string(step));
            ASSERT_TRUE(killedAt.starts_with("killed at ")) << killedAt;
        }
        test::ProbeProcess member(space.environment(), true);
        ASSERT_EQ(member.ask("become " + std::to_string(kMember) + " " + std::to_string(kMember) + " " +
                             std::to_string(kGroup)),
                  "became");
        ASSERT_EQ(member.ask("load " + library.string()), "loaded");
        EXPECT_TRUE(member.ask("status").starts_with("5 1 ")) << killedAt;
        EXPECT_EQ(member.quit(), 0);
    }
}

// The file of a named object cut short, or its lock mark wiped, by another member of the group.
void damageObject(const test::TestNamespace& space, const std::string& name, off_t size, bool wipeMark) {
    const int fd = ::open((space.objectFolder() + "/" + name).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << name;
    if (wipeMark) {
        const uint32_t zero = 0;
        ASSERT_EQ(::pwrite(fd, &zero, sizeof zero, 0), static_cast<ssize_t>(sizeof zero));
    } else {
        ASSERT_EQ(::ftruncate(fd, size), 0);
    }
    ::close(fd);
}

TEST(SonauxStartUpKills, AnObjectCutShortOnceItsLastHolderIsGoneIsMadeAfresh) {
    struct Case {
        const char* what;
        std::function<std::string(const ObjectNames&)> name;
        off_t size;
        bool wipeMark;
        bool areaKept;  // another process keeps the area, so it is not made afresh
    };
    const auto areaName = [](const ObjectNames& names) { return names.mapping(area::kSize, 0); };
    const auto mainLock = [](const ObjectNames& names) { return names.mainLock(); };
    const auto registryLock = [](const ObjectNames& names) { return names.registryLock(); };
    const Case cases[] = {
        {"area cut short", areaName, 4096, false, false},
        {"area emptied", areaName, 0, false, false},
        {"main lock emptied", mainLock, 0, false, false},
        {"main lock unmarked", mainLock, 0, true, false},
        {"registry lock cut short", registryLock, 64, false, false},
        {"registry lock cut short beside a kept area", registryLock, 64, false, true},
        {"registry lock unmarked beside a kept area", registryLock, 0, true, true},
    };
    for (const Case& c : cases) {
        test::TestNamespace space(::getegid());
        {
            // The keeper holds the area and the main lock only, as the listener side does.
            std::optional<Companion> keeper;
            if (c.areaKept) {
                keeper.emplace(space.settings());
                keeper->attachProcess();
                ASSERT_TRUE(keeper->registered());
            }
            {
                test::ProbeProcess holder(space.environment());
                ASSERT_TRUE(holder.ask("status").starts_with("5 1 ")) << c.what;
                damageObject(space, c.name(ObjectNames(space.suffix())), c.size, c.wipeMark);
                holder.kill();  // the last holder goes without closing anything
            }
            test::ProbeProcess later(space.environment());
            EXPECT_TRUE(later.ask("regvalues").starts_with("5 1 ")) << c.what;
            EXPECT_EQ(later.quit(), 0) << c.what;
        }
        expectProcessesExchange(space, c.what);
    }
}

}  // namespace
}  // namespace sonaux
