/*
 * Finds the help page for a context number and builds its local file address. helpUrl gets the
 * page text from helpPage, which searches kTopics, and splits it into a file name and an anchor. A
 * number that is not in the table leads to the contents page, so a lookup has no failure result.
 */
#include "help_topics.h"

#include <QDir>

#include <algorithm>
#include <iterator>

namespace kestal {

namespace {

struct HelpTopic {
    int contextId;
    const char* page;
};

constexpr char kContentsPage[] = "index.html";

// The search runs from the top, so the order of the rows is free, but of two rows with one number
// only the first would be found.
constexpr HelpTopic kTopics[] = {
    {kHelpContents, kContentsPage},
    {1020, "main_window.html#address"},
    {1030, "main_window.html#channels"},
    {1040, "main_window.html#scenes"},
    {1050, "main_window.html#fader"},
    {1060, "main_window.html#groups"},
    {2000, "room_editor.html"},
    {2010, "room_editor.html#refresh-room"},
    {2020, "room_editor.html#identify"},
    {2030, "room_editor.html#group-commands"},
    {2040, "room_editor.html#controller-programming"},
    {2050, "room_editor.html#house-commands"},
    {2060, "room_editor.html#channel-types"},
    {2070, "room_editor.html#channel-names"},
    {2100, "room_editor.html#comment"},
    {2110, "room_editor.html#scenes"},
    {2120, "room_editor.html#room"},
    {2200, "ignore_options.html"},
    {4000, "profile_editor.html"},
    {4015, "profile_editor.html#upload"},
    {4040, "profile_editor.html#level"},
    {4050, "profile_editor.html#point"},
    {4060, "profile_editor.html#name"},
    {4070, "profile_editor.html#interpolation"},
    {4080, "profile_editor.html#profile-control"},
    {4090, "profile_editor.html#point-list"},
    {5000, "fade_rates.html"},
    {5010, "fade_rates.html#scene-controls"},
    {5020, "fade_rates.html#fader-controls"},
    {5030, "fade_rates.html#current-selection"},
    {5040, "fade_rates.html#reset-defaults"},
    {5200, "relay_module.html"},
    {kHelpOnHelp, "help_on_help.html"},
};

}  // namespace

QString helpPage(int contextId) {
    const auto* topic = std::find_if(std::begin(kTopics), std::end(kTopics),
                                     [contextId](const HelpTopic& t) { return t.contextId == contextId; });
    return QString::fromLatin1(topic == std::end(kTopics) ? kContentsPage : topic->page);
}

QList<int> helpContextIds() {
    QList<int> ids;
    for (const HelpTopic& topic : kTopics)
        ids.append(topic.contextId);
    return ids;
}

QUrl helpUrl(int contextId, const QString& helpFolder) {
    const QString page = helpPage(contextId);
    // The anchor is split off because fromLocalFile would take '#' as part of the file name. For
    // 1020 the page is "main_window.html#address" and hash is 16: the first 16 characters name the
    // file, and the text from 17 on, "address", becomes the fragment.
    const qsizetype hash = page.indexOf(u'#');
    QUrl url = QUrl::fromLocalFile(QDir(helpFolder).filePath(hash < 0 ? page : page.left(hash)));
    if (hash >= 0)
        url.setFragment(page.sliced(hash + 1));
    return url;
}

}  // namespace kestal
