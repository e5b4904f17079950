/*
 * Builds each shared object's name as a fixed-length base, then the tail, then any numbers, and
 * recognises such names again. The public builders go through tail(), so companions with the same
 * suffix arrive at the same names. owns() relies on that fixed layout to find the tail in a name
 * it is given.
 */
#include "object_names.h"

#include <cstdio>

namespace sonaux {

// Bases are padded to 18 characters because owns() looks for the tail at that fixed position.
static_assert(ObjectNames::kMappingBase.size() == ObjectNames::kBaseLength);
static_assert(ObjectNames::kMainLockBase.size() == ObjectNames::kBaseLength);
static_assert(ObjectNames::kMarkerBase.size() == ObjectNames::kBaseLength);
static_assert(ObjectNames::kRegistryLockBase.size() == ObjectNames::kBaseLength);
static_assert(ObjectNames::kGuardBase.size() == ObjectNames::kBaseLength);
// The longest name: base, tail, a blank, ten digits, a blank, ten digits and the NUL.
static_assert(ObjectNames::kBaseLength + ObjectNames::kMakerAndProduct.size() + ObjectNames::kSuffixLength +
                  22 + 1 <=
              ObjectNames::kNameBuffer);

// suffix_ is declared before valid_, so the check reads the member already filled. A bad suffix
// does not throw; it only makes valid() false.
ObjectNames::ObjectNames(std::string suffix) : suffix_(std::move(suffix)), valid_(isValidSuffix(suffix_)) {}

bool ObjectNames::isValidSuffix(std::string_view suffix) {
    if (suffix.empty() || suffix.size() > kSuffixLength) {
        return false;
    }
    for (const char c : suffix) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '-' || c == '_' || c == '.';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

std::string ObjectNames::tail() const {
    return std::string(kMakerAndProduct) + suffix_;
}

std::string ObjectNames::mapping(uint32_t size, uint32_t id) const {
    // Suffix "lab", size 4096 and id 7 give "exchng common areaOrvanta Wavory lab 4096 7".
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, " %u %u", size, id);
    return std::string(kMappingBase) + tail() + numbers;
}

std::string ObjectNames::blockStaging(uint32_t size, uint32_t producerId, uint32_t number) const {
    // Exactly large enough: " new " takes 5 characters, the largest number 10 and the NUL 1.
    char numbers[16];
    std::snprintf(numbers, sizeof numbers, " new %u", number);
    return mapping(size, producerId) + numbers;
}

bool ObjectNames::isBlockStaging(std::string_view name) const {
    return name.starts_with(kMappingBase) && owns(name) && name.find(" new ") != std::string_view::npos;
}

std::string ObjectNames::mainLock() const {
    return std::string(kMainLockBase) + tail();
}

std::string ObjectNames::livenessMarker(uint32_t instanceId) const {
    char number[16];
    std::snprintf(number, sizeof number, " %u", instanceId);
    return std::string(kMarkerBase) + tail() + number;
}

std::string ObjectNames::registryLock() const {
    return std::string(kRegistryLockBase) + tail();
}

std::string ObjectNames::guard() const {
    return std::string(kGuardBase) + tail();
}

bool ObjectNames::owns(std::string_view name) const {
    // The tail must end the name or be followed by a blank, so suffix "lab" does not claim a name
    // with "lab2": after the matching part comes '2'. The size test comes first and keeps substr
    // from throwing on a short name.
    const std::string ownTail = tail();
    return name.size() >= kBaseLength + ownTail.size() &&
           name.substr(kBaseLength, ownTail.size()) == ownTail &&
           (name.size() == kBaseLength + ownTail.size() || name[kBaseLength + ownTail.size()] == ' ');
}

}  // namespace sonaux
