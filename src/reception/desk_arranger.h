#pragma once
// Arranging the desk by drag: with arranging enabled, a press of the left button alone with Ctrl alone
// on a draggable element starts a drag instead of the element's own press; the element then follows
// the pointer within the panel and each new place goes into the reception settings at once. The
// release ends the drag, and the element's release actions follow.
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QMouseEvent;
class QWidget;

namespace kestal {

class ReceptionSettings;

class DeskArranger : public QObject {
    Q_OBJECT
  public:
    enum class Kind {
        Plain,
        MasterSlider,   // drags the slider column; its press shows the channel sliders
        ChannelSlider,  // follows the master, never dragged on its own
    };
    struct Element {
        QWidget* widget = nullptr;
        Kind kind = Kind::Plain;
        // Run when a drag of the element starts, and when its release ends the drag.
        std::function<void()> dragStarted;
        std::function<void()> dragEnded;
    };

    // `panel` is the area the elements stay within; `settings` receive the places.
    DeskArranger(QWidget* panel, std::function<ReceptionSettings&()> settings, QObject* parent = nullptr);

    // Presses on `source` (the element itself or a part of it) drive the element.
    void add(const Element& element, QWidget* source);
    // The channel sliders that follow the master, 1 to 15.
    void setChannelSliders(QList<QWidget*> sliders) { channelSliders_ = std::move(sliders); }

    bool isDragActive() const { return dragActive_; }
    // An ordinary release ends any drag.
    void clearDrag() { dragActive_ = false; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool press(const Element& element, QWidget* source, QMouseEvent* event);
    void move(const Element& element, QWidget* source, QMouseEvent* event);
    void stackChannelSliders(const QWidget* master);
    void writePlace(const QWidget* element, bool left);

    QWidget* panel_;
    std::function<ReceptionSettings&()> settings_;
    QHash<QObject*, Element> elements_;
    QList<QWidget*> channelSliders_;
    bool dragActive_ = false;
    QPoint dragStart_;
    // The press was refused ("Move the top slider"): its release is dropped too.
    QPointer<QObject> refusedSource_;
};

}  // namespace kestal
