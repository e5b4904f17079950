#include "window_pictures.h"

#include "common/staged_file.h"
#include "common/window_registry.h"
#include "window_gallery.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QTextStream>
#include <QWidget>
#include <QWindow>

namespace kestal {

namespace {

// Long enough for a window to be mapped and painted on a busy X server.
constexpr int kExposeWaitMs = 5000;

// Lets the window system map and paint the window, and the window's queued work run.
void settle(const QWidget* window) {
    const QDeadlineTimer deadline(kExposeWaitMs);
    while (!deadline.hasExpired() && !(window->windowHandle() && window->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
}

}  // namespace

FilePlacement saveWindowPicture(QWidget& window, const QString& path) {
    // Made in memory first: the image writer takes a write the disk cut short for a whole one.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    if (!window.grab().save(&png, "PNG"))
        return FilePlacement::notWritten(path, QStringLiteral("the picture could not be made"));
    return writeStagedFile(path, png.data());
}

int saveWindowPictures(const QString& folder) {
    QTextStream err(stderr);
    if (!QDir().mkpath(folder)) {
        err << "Cannot create " << folder << '\n';
        return 1;
    }
    int status = 0;
    const QWidget* mainWindow = nullptr;
    for (const WindowView& view : windowViews()) {
        QWidget* window = view.show();
        if (!window) {
            err << view.name << ": no window opened\n";
            status = 1;
            continue;
        }
        settle(window);
        const QString path = QDir(folder).filePath(view.name + QStringLiteral(".png"));
        const FilePlacement picture = saveWindowPicture(*window, path);
        if (!picture) {
            err << view.name << ": cannot write " << path << ": " << picture.reason() << '\n';
            status = 1;
        } else if (picture.isUnassured()) {
            // The picture is there, whole: no failure of the run.
            err << view.name << ": " << picture.warning() << '\n';
        }
        if (view.name.startsWith(QStringLiteral("KIVO")))
            mainWindow = window;
        else if (window != mainWindow)
            window->hide();
    }
    return status;
}

}  // namespace kestal
