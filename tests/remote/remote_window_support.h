#pragma once
// Finding and using the remote windows' controls by their names, as a user would.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kestal::test {

template <class T>
T* control(const QWidget* window, const QString& name) {
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// A user's click on a button, check box or option button.
inline void click(const QWidget* window, const QString& name) {
    if (auto* button = control<QAbstractButton>(window, name))
        button->click();
}

// The lines of a list box.
inline QStringList listLines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines.append(list->item(i)->text());
    return lines;
}

}  // namespace kestal::test
