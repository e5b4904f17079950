/*
 * Gives typed access to a block of memory that the view neither owns nor frees, so the block must
 * outlive it and its copies. Plain reads and writes pass through load and store, while fields
 * shared without a lock pass through atomicU32. Bounds are checked by assert alone, so a build
 * with NDEBUG leaves them to the caller. Methods are const because they change the block, not the
 * view.
 */
#pragma once

#include <atomic>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sonaux {

static_assert(std::endian::native == std::endian::little, "the shared layouts are little-endian");

// Reads and writes fixed-width values at explicit byte offsets of a shared block, so no layout depends
// on the compiler's struct packing.
class ByteView {
  public:
    // An empty view has a null base and size 0, and tests false.
    ByteView() = default;
    ByteView(void* base, std::size_t size) : base_(static_cast<unsigned char*>(base)), size_(size) {}

    explicit operator bool() const { return base_ != nullptr; }
    unsigned char* data() const { return base_; }
    std::size_t size() const { return size_; }
    unsigned char* at(std::size_t offset) const {
        // An offset equal to the size is allowed: it gives the end pointer, which must not be
        // read.
        assert(offset <= size_);
        return base_ + offset;
    }
    ByteView sub(std::size_t offset, std::size_t size) const {
        assert(offset + size <= size_);
        return ByteView(base_ + offset, size);
    }

    int32_t i32(std::size_t offset) const { return load<int32_t>(offset); }
    uint32_t u32(std::size_t offset) const { return load<uint32_t>(offset); }
    uint16_t u16(std::size_t offset) const { return load<uint16_t>(offset); }
    float f32(std::size_t offset) const { return load<float>(offset); }
    void setI32(std::size_t offset, int32_t value) const { store(offset, value); }
    void setU32(std::size_t offset, uint32_t value) const { store(offset, value); }
    void setU16(std::size_t offset, uint16_t value) const { store(offset, value); }
    void setF32(std::size_t offset, float value) const { store(offset, value); }
    void fill(std::size_t offset, std::size_t count, unsigned char value) const {
        assert(offset + count <= size_);
        std::memset(base_ + offset, value, count);
    }

    // Fields that other processes change without the main lock are read and incremented atomically.
    uint32_t atomicIncrement(std::size_t offset) const { return atomicU32(offset).fetch_add(1) + 1; }
    uint32_t atomicLoad(std::size_t offset) const { return atomicU32(offset).load(); }

  private:
    template <typename T>
    T load(std::size_t offset) const {
        assert(offset + sizeof(T) <= size_);
        T value;
        // Copying bytes allows any offset, even an unaligned one, where a cast pointer would be
        // undefined behaviour.
        std::memcpy(&value, base_ + offset, sizeof(T));
        return value;
    }
    template <typename T>
    void store(std::size_t offset, T value) const {
        assert(offset + sizeof(T) <= size_);
        std::memcpy(base_ + offset, &value, sizeof(T));
    }
    std::atomic_ref<uint32_t> atomicU32(std::size_t offset) const {
        // atomic_ref needs an aligned address. Only the offset is checked here, so the base must
        // itself be aligned to 4.
        assert(offset % 4 == 0 && offset + 4 <= size_);
        return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(base_ + offset));
    }

    unsigned char* base_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace sonaux
