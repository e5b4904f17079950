/*
 * Compares text while ignoring the case of A to Z only, whatever the locale; bytes outside that
 * range, such as UTF-8 sequences, must match exactly.
 */
#pragma once

#include <string_view>

namespace sonaux {

inline char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace sonaux
