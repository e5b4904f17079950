/*
 * Maps a key path to one file below a root folder, reads that file whole and parses it into a list
 * kept by the key object, so lookups work from memory and do not see later changes to the file.
 * Texts stay in UTF-8 in the list and are converted to UTF-16 at lookup. Opening comes first:
 * before it, or after a failed one, the list is empty and a lookup returns ENOENT.
 */
#include "value_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ascii.h"

namespace sonaux {
namespace {

constexpr std::size_t kLargestFile = 1 << 20;

// Returns a view into the same bytes. A '\r' is dropped only at the back, which lets lines ending
// in CRLF parse.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads a quoted string at the start of `text`; advances past it. False when not well formed.
bool readQuoted(std::string_view& text, std::string& out) {
    if (text.empty() || text.front() != '"') {
        return false;
    }
    out.clear();
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            text.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\') {
            // Any other escape, or a backslash as the last character, makes the string malformed;
            // `text` is then not advanced, though `out` keeps what was read so far.
            if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) {
                return false;
            }
            out.push_back(text[++i]);
        } else {
            out.push_back(c);
        }
    }
    return false;
}

}  // namespace

std::vector<StoredValue> parseStoredValues(std::string_view fileText) {
    std::vector<StoredValue> values;
    while (!fileText.empty()) {
        const std::size_t end = fileText.find('\n');
        std::string_view line = trim(fileText.substr(0, end));
        // For a last line without '\n', `end` is npos: the line is the whole rest, and emptying
        // the text here ends the loop.
        fileText.remove_prefix(end == std::string_view::npos ? fileText.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[') {
            continue;
        }
        StoredValue value;
        if (!readQuoted(line, value.name)) {
            continue;
        }
        line = trim(line);
        if (line.empty() || line.front() != '=') {
            continue;
        }
        line = trim(line.substr(1));
        if (!line.empty() && line.front() == '"') {
            // The closing quote must end the line: "A"="b" c is dropped whole.
            if (!readQuoted(line, value.text) || !trim(line).empty()) {
                continue;
            }
            value.isString = true;
        } else if (line.empty()) {
            continue;
        }
        // An unquoted form such as dword:1 arrives here with `isString` false and no text, so a
        // lookup can tell another type from a missing name. Duplicates are kept in file order.
        values.push_back(std::move(value));
    }
    return values;
}

bool utf8ToUtf16(std::string_view text, std::u16string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        uint32_t point = 0;
        std::size_t length = 0;
        if (lead < 0x80) {
            point = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            point = lead & 0x1F;
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            point = lead & 0x0F;
            length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            point = lead & 0x07;
            length = 4;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3F);
        }
        constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Indexed by sequence length, this refuses overlong forms: C0 80 decodes to 0 in two
        // bytes, below 0x80. Lone surrogates and points above 0x10FFFF fail too.
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        // U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and lower ten bits 0x200 give
        // 0xDE00.
        if (point >= 0x10000) {
            point -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(point));
        }
        i += length;
    }
    return true;
}

int ValueStoreKey::open(const std::string& root, std::string_view keyPath) {
    values_.clear();
    if (root.empty()) {
        return ENOENT;
    }
    std::string path = root;
    for (std::string_view rest = keyPath; !rest.empty();) {
        const std::size_t end = rest.find('\\');
        const std::string_view part = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        // Refusing these parts keeps the key path from climbing out of `root` by name or adding
        // folder levels of its own.
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string_view::npos) {
            return ENOENT;
        }
        path += '/';
        path += part;
    }
    path += ".values";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A plain file where a folder was expected also means that the key does not exist.
        return errno == ENOTDIR ? ENOENT : errno;
    }
    struct stat info {};
    int error = 0;
    std::string text;
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
    } else if (static_cast<std::size_t>(info.st_size) > kLargestFile) {
        error = EFBIG;
    } else {
        text.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        // A read may return less than asked, so it repeats until the size is reached. End of file
        // before that is no error: the text is cut to what arrived.
        while (done < text.size()) {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                error = got < 0 ? errno : 0;
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        text.resize(done);
    }
    ::close(fd);
    if (error == 0) {
        values_ = parseStoredValues(text);
    }
    return error;
}

// The first entry whose name matches, ignoring case, decides the result. Malformed UTF-8 is
// reported like another type: 0 with `notString` set and `out` empty.
int ValueStoreKey::readString(std::string_view name, std::size_t bufferBytes, std::u16string& out,
                              bool& notString) const {
    out.clear();
    notString = false;
    for (const StoredValue& value : values_) {
        if (!equalsIgnoringCase(value.name, name)) {
            continue;
        }
        if (!value.isString || !utf8ToUtf16(value.text, out)) {
            out.clear();
            notString = true;
            return 0;
        }
        // The terminator counts: "abc" needs (3 + 1) * 2 = 8 bytes, so a buffer of 7 gives
        // kMoreData.
        if ((out.size() + 1) * sizeof(char16_t) > bufferBytes) {
            out.clear();
            return kMoreData;
        }
        return 0;
    }
    return ENOENT;
}

}  // namespace sonaux
