#pragma once

#include <string>

#include "exchange_area.h"

namespace sonaux::test {

// A read-only mapping of a named mapping file, for byte-for-byte checks from outside the library.
class ReadOnlyMapping {
  public:
    ReadOnlyMapping(const std::string& folder, const std::string& name);
    ~ReadOnlyMapping();
    ReadOnlyMapping(const ReadOnlyMapping&) = delete;
    ReadOnlyMapping& operator=(const ReadOnlyMapping&) = delete;

    bool valid() const { return address_ != nullptr; }
    ByteView bytes() const { return ByteView(address_, size_); }
    ExchangeArea area() const { return ExchangeArea(bytes()); }

  private:
    void* address_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace sonaux::test
