#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sonaux {

// Names of the shared objects: an 18-character base, the common tail (maker, product and the agreed
// suffix), then, for some objects, numbers in unsigned decimal.
class ObjectNames {
  public:
    static constexpr std::string_view kMappingBase = "exchng common area";
    static constexpr std::string_view kMainLockBase = "main area mutex   ";
    static constexpr std::string_view kMarkerBase = "instance mutex    ";
    static constexpr std::string_view kRegistryLockBase = "sem.for registry  ";
    static constexpr std::string_view kGuardBase = "object name guard ";
    static constexpr std::string_view kMakerAndProduct = "Orvanta Wavory ";
    static constexpr std::size_t kBaseLength = 18;
    static constexpr std::size_t kSuffixLength = 20;
    // Names are formatted into a buffer of this many characters, its NUL included.
    static constexpr std::size_t kNameBuffer = 92;

    explicit ObjectNames(std::string suffix);

    // A suffix is 1 to 20 letters, digits, '-', '_' or '.': it becomes part of file names.
    static bool isValidSuffix(std::string_view suffix);
    bool valid() const { return valid_; }

    std::string tail() const;
    std::string mapping(uint32_t size, uint32_t id) const;
    // A large block's data while its producer writes it, before the block has a record and its own name:
    // named by its size, its producer's instance id and a number the producer counts up.
    std::string blockStaging(uint32_t size, uint32_t producerId, uint32_t number) const;
    bool isBlockStaging(std::string_view name) const;
    std::string mainLock() const;
    std::string livenessMarker(uint32_t instanceId) const;
    std::string registryLock() const;
    std::string guard() const;
    // Whether `name` is one of this suffix's names: a base, this tail, then nothing or numbers and words.
    bool owns(std::string_view name) const;

  private:
    std::string suffix_;
    bool valid_;
};

}  // namespace sonaux
