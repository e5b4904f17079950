#include "player_description.h"

#include <QXmlStreamReader>

namespace kestal {

namespace {

bool endsWithPath(const QStringList& stack, const ElementPath& path) {
    if (path.names.isEmpty())
        return false;
    // An anchored path must match the full depth, so root/device/friendlyName does not match a
    // device nested further down.
    if (path.anchored ? stack.size() != path.names.size() : stack.size() < path.names.size())
        return false;
    const qsizetype offset = stack.size() - path.names.size();
    for (qsizetype i = 0; i < path.names.size(); ++i) {
        if (stack[offset + i] != path.names[i])
            return false;
    }
    return true;
}

}  // namespace

NodeQuery queryDocument(QByteArrayView document, const ElementPath& path) {
    NodeQuery result;
    QXmlStreamReader reader(document.toByteArray());
    QStringList stack;
    // The whole document is read: one that is not well-formed anywhere does not load.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                stack.append(reader.name().toString());
                if (!result.text && endsWithPath(stack, path)) {
                    // readElementText also consumes the closing tag, so the loop never sees that
                    // EndElement and the name has to be popped here. Otherwise every later path
                    // would be one level too deep.
                    result.text = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                    stack.removeLast();
                }
                break;
            case QXmlStreamReader::EndElement:
                if (!stack.isEmpty())
                    stack.removeLast();
                break;
            default:
                break;
        }
    }
    result.loaded = !reader.hasError();
    // Text found before the error is dropped, so a truncated document never yields a partial
    // answer.
    if (!result.loaded)
        result.text.reset();
    return result;
}

namespace player_description {

QString deviceType(const NodeQuery& description, const std::function<NodeQuery()>& fallback) {
    // A loaded document without the element settles the answer at once; the fallback is asked only
    // when the document did not load or its text is empty.
    if (description.loaded && !description.text)
        return kUnknownType;
    if (description.loaded && !description.text->isEmpty())
        return *description.text;
    const NodeQuery zonePlayer = fallback();
    if (!zonePlayer.loaded)
        return QString();
    return zonePlayer.text ? *zonePlayer.text : kUnknownType;
}

QString zoneName(const NodeQuery& status) {
    if (!status.loaded)
        return QString();
    return status.text ? *status.text : kUnknown;
}

QString linnFriendlyName(const NodeQuery& description) {
    if (description.loaded && description.text && description.text->contains(u':'))
        return *description.text;
    return kUnknown;
}

}  // namespace player_description

}  // namespace kestal
