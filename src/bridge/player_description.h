#pragma once
// Reading a player's description documents. Elements are matched by their local names, so documents
// that declare a default namespace read the same; no DTD or external entity is ever loaded.
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kestal {

// One element path: names from the document element down ("/root/device/friendlyName"), or, unanchored,
// names ending anywhere in the document ("//device/modelDescription").
struct ElementPath {
    QStringList names;
    bool anchored = false;
};

// The outcome of one query on one document.
struct NodeQuery {
    bool loaded = false;          // the document is well-formed XML
    std::optional<QString> text;  // the text of the first element at the path, when there is one
};

NodeQuery queryDocument(QByteArrayView document, const ElementPath& path);

// What each description query makes of its documents (`nullopt`: the document did not load).
namespace player_description {
inline const ElementPath kModelDescription{{QStringLiteral("device"), QStringLiteral("modelDescription")},
                                           false};
inline const ElementPath kZoneName{
    {QStringLiteral("ZPSupportInfo"), QStringLiteral("ZPInfo"), QStringLiteral("ZoneName")}, false};
inline const ElementPath kFriendlyName{
    {QStringLiteral("root"), QStringLiteral("device"), QStringLiteral("friendlyName")}, true};

inline const QString kUnknown = QStringLiteral("Unknown");
inline const QString kUnknownType = QStringLiteral("Unknown Type");

// The model from the device description and, only when that gives empty text, the zone-player document
// (asked for through `fallback`): "Unknown Type" when a loaded document lacks the element.
QString deviceType(const NodeQuery& description, const std::function<NodeQuery()>& fallback);
// The zone name: empty when the status document did not load, "Unknown" when it lacks the element.
QString zoneName(const NodeQuery& status);
// A Linn DS device's friendly name when it holds a ":", else "Unknown".
QString linnFriendlyName(const NodeQuery& description);
}  // namespace player_description

}  // namespace kestal
