#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace sonaux {

// The handles and views of this process. The shared area only ever holds their 32-bit tokens, which mean
// nothing in another process; a token that is not ours (or no longer open) is simply not found. Views are
// watched for bus errors while they are here (mapping_guard.h).
class LocalObjects {
  public:
    struct Handle {
        int fd = -1;
        std::string name;
        uint64_t size = 0;
        bool nameKept = false;  // closing it never removes the name
    };
    struct View {
        void* address = nullptr;
        std::size_t size = 0;
    };

    LocalObjects() = default;
    LocalObjects(const LocalObjects&) = delete;
    LocalObjects& operator=(const LocalObjects&) = delete;

    uint32_t addHandle(Handle handle);
    uint32_t addView(View view);
    std::optional<Handle> handle(uint32_t token) const;
    std::optional<View> view(uint32_t token) const;
    std::optional<Handle> takeHandle(uint32_t token);
    std::optional<View> takeView(uint32_t token);
    std::size_t count() const;
    // The last token handed out, and handing them out again after `token`: a test driver that closed
    // what a run opened gets the same tokens on the next run (tokens still open are skipped as ever).
    uint32_t lastToken() const;
    void restartTokensAfter(uint32_t token);

    // Around fork: the table must not be caught half-changed, and the child drops what it inherited.
    void lockForFork() { mutex_.lock(); }
    void unlockAfterFork() { mutex_.unlock(); }
    void forgetInChild();

  private:
    uint32_t nextToken();

    mutable std::mutex mutex_;
    uint32_t lastToken_ = 0;
    std::unordered_map<uint32_t, Handle> handles_;
    std::unordered_map<uint32_t, View> views_;
};

}  // namespace sonaux
