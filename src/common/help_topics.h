#pragma once
// The program's help: HTML pages in the help folder, one topic for each help context number that
// controls and menus carry.
#include <QList>
#include <QString>
#include <QUrl>

namespace kestal {

inline constexpr int kHelpContents = 1000;
inline constexpr int kHelpOnHelp = 9999;

// The page of a context number, relative to the help folder, with the topic's anchor when it has one
// ("main_window.html#address"). 0 and numbers without a topic give the contents page.
QString helpPage(int contextId);
// Every context number that has a topic of its own.
QList<int> helpContextIds();
// The address of a context number's page in `helpFolder`.
QUrl helpUrl(int contextId, const QString& helpFolder);

}  // namespace kestal
