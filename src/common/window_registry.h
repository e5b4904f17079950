#pragma once
// Windows are single instances created on first use and kept until unloaded. Each window's objectName
// is its fixed name, by which the program and anyone driving it from outside find it.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace kestal {

class WindowRegistry {
  public:
    // The window of class W, created (hidden) when it is not loaded.
    template <class W>
    static W* instance() {
        const QString key = QString::fromLatin1(W::staticMetaObject.className());
        if (auto* existing = qobject_cast<W*>(find(key)))
            return existing;
        auto* window = new W();
        add(key, window);
        return window;
    }
    // The loaded window of that class, or nullptr; never creates one.
    template <class W>
    static W* loaded() {
        return qobject_cast<W*>(find(QString::fromLatin1(W::staticMetaObject.className())));
    }
    // Every loaded window.
    static QList<QWidget*> loadedWindows();
    // The loaded window whose objectName is `name`, or nullptr.
    static QWidget* byName(const QString& name);
    // Closes the window (its close handling runs and may refuse) and deletes it once closed.
    // Returns false when the window refused to close.
    static bool unload(QWidget* window);
    // Forgets a window that goes away by itself when it closes, so that the next instance() makes a
    // new one at once.
    static void forget(QWidget* window);
    // Deletes every loaded window without its close handling, and what waited for a later deletion:
    // the program's end, once the orderly shutdown has run.
    static void destroyAll();

    // Openers of windows by their name, for windows that one subsystem opens in another without
    // linking it (the console's keywords). Each subsystem sets the openers of its windows when the
    // program is assembled; an empty opener removes the name.
    static void setOpener(const QString& name, std::function<void()> opener);
    static bool hasOpener(const QString& name);
    // Opens the named window through its opener; false (and nothing opened) when none is set.
    static bool open(const QString& name);

  private:
    static QWidget* find(const QString& key);
    static void add(const QString& key, QWidget* window);
};

// Unloads every loaded window but the two project-file windows, the main window and the link window
// ("LoadData", "SaveData", "KIVO", "Tools"), so that windows bind afresh to the project once it has
// changed. A window that refuses to close stays loaded.
void unloadSecondaryForms();

}  // namespace kestal
