// Feeds arbitrary documents to the three player-description readers, as a player (or any host on the
// network) may serve them.
#include "player_description.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace player_description;
    const QByteArrayView document(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const NodeQuery model = queryDocument(document, kModelDescription);
    const QString type = deviceType(model, [&] { return queryDocument(document, kModelDescription); });
    if (model.loaded && !model.text && type != kUnknownType)
        std::abort();
    const NodeQuery zone = queryDocument(document, kZoneName);
    if (!zone.loaded && !zoneName(zone).isEmpty())
        std::abort();
    const QString name = linnFriendlyName(queryDocument(document, kFriendlyName));
    if (name != kUnknown && !name.contains(u':'))
        std::abort();
    return 0;
}
