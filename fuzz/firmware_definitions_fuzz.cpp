// Feeds arbitrary definitions files to the version readers of the developer mode, and arbitrary
// argument lists (the input cut at NUL bytes) to the command-line reading.
#include "command_line.h"
#include "common/windows1252.h"
#include "firmware_definitions.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = fromWindows1252(input);
    if (const auto version = bridgeVersionText(text)) {
        if (version->contains(u'"') || version->contains(u'.'))
            std::abort();
    }
    if (const auto version = dmxVersionText(text)) {
        if (version->isEmpty() || version->contains(u' '))
            std::abort();
    }
    if (splitWords(text, 10).size() > 10)
        std::abort();

    const QStringList arguments = text.split(QChar(0));
    const CommandLine line = parseCommandLine(arguments, QStringLiteral("Kivo Zodazivu"));
    if (line.mode == StartMode::Normal && line.projectPath != withoutEnclosingQuotes(arguments.first()))
        std::abort();
    if (line.mode == StartMode::MakeHex && line.words != arguments)
        std::abort();
    return 0;
}
