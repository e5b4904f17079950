#pragma once
// The messages the program logs (qDebug, qWarning, ...) while the object lives, kept for the test
// instead of going to the standard error. With a type given, only messages of that type are kept; the
// others go on to the handler that was there before.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <utility>

namespace kestal::test {

class CapturedMessages {
  public:
    explicit CapturedMessages(std::optional<QtMsgType> type = std::nullopt)
        : type_(type),
          outer_(std::exchange(current(), this)),
          previous_(qInstallMessageHandler(&CapturedMessages::record)) {}
    ~CapturedMessages() {
        qInstallMessageHandler(previous_);
        current() = outer_;
    }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    const QStringList& lines() const { return lines_; }

  private:
    static CapturedMessages*& current() {
        static CapturedMessages* innermost = nullptr;
        return innermost;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        CapturedMessages* self = current();
        if (!self->type_ || *self->type_ == type)
            self->lines_.append(text);
        else if (self->previous_)
            self->previous_(type, context, text);
    }

    const std::optional<QtMsgType> type_;
    CapturedMessages* const outer_;
    const QtMessageHandler previous_;
    QStringList lines_;
};

}  // namespace kestal::test
