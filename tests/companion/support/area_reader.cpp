/*
 * Maps an existing file whole and read-only at its size when opened, and keeps the mapping until
 * destruction. A file that is absent, empty or refused by the system leaves the object invalid
 * instead of throwing, so callers check valid() before using the views.
 */
#include "area_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonaux::test {

ReadOnlyMapping::ReadOnlyMapping(const std::string& folder, const std::string& name) {
    const int fd = ::open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    // mmap rejects a length of zero, so an empty file is left unmapped. The mapping outlives the
    // descriptor, which is closed either way.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        void* address = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (address != MAP_FAILED) {
            address_ = address;
            size_ = static_cast<std::size_t>(info.st_size);
        }
    }
    ::close(fd);
}

ReadOnlyMapping::~ReadOnlyMapping() {
    if (address_ != nullptr) {
        ::munmap(address_, size_);
    }
}

}  // namespace sonaux::test
