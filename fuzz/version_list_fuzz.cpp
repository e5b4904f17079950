// Feeds arbitrary server answers to the version list's evaluation and checks what it reports: a known
// key's version is the one its fields make, a failure says why, and unknown keys are ignored.
#include "version_list.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& line : versionListLines(text)) {
        if (line.contains(u'\n'))
            std::abort();
        const VersionLine result = evaluateVersionLine(line);
        switch (result.kind) {
            case VersionLine::Kind::Ignored:
                if (!result.failure.isEmpty())
                    std::abort();
                break;
            case VersionLine::Kind::Failed:
                if (result.failure.isEmpty())
                    std::abort();
                break;
            case VersionLine::Kind::Version: {
                const std::optional<qint32> again =
                    versionNumber(result.major, result.minor, result.revision);
                static const QStringList known{QStringLiteral("KESTAL"), QStringLiteral("TZ4"),
                                               QStringLiteral("KVHS"), QStringLiteral("NOVBRIDGE"),
                                               QStringLiteral("PLTBRIDGE")};
                if (!again || *again != result.value || !known.contains(line.section(u',', 0, 0)))
                    std::abort();
                break;
            }
        }
    }
    return 0;
}
