#pragma once
// What a progress dialog showed while a piece of work ran in one go: a timer of no interval looks at
// every shown QProgressDialog each time the work lets events run, from construction until destruction.
#include <QApplication>
#include <QProgressDialog>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace kestal::test {

class ProgressWatch {
  public:
    // `look` is also called with the dialog each time it is seen, for checks of its own.
    explicit ProgressWatch(std::function<void(QProgressDialog*)> look = {}) : look_(std::move(look)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                largest = std::max(largest, dialog->value());
                maximum = dialog->maximum();
                modal = dialog->windowModality() == Qt::ApplicationModal;
                label = dialog->labelText();
                if (look_)
                    look_(dialog);
            }
        });
        timer_.start();
    }

    // Whether a progress dialog is still shown.
    static bool anyShown() {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        return std::any_of(widgets.begin(), widgets.end(), [](QWidget* widget) {
            return qobject_cast<QProgressDialog*>(widget) && widget->isVisible();
        });
    }

    int largest = -1;  // the furthest value seen; -1 when no dialog was seen
    int maximum = -1;
    bool modal = false;
    QString label;

  private:
    std::function<void(QProgressDialog*)> look_;
    QTimer timer_;
};

}  // namespace kestal::test
