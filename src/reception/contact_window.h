#pragma once
// The contact window "frmContact" ("Contact Information"): shows the contact text of the reception
// settings, which the desk's Contact menu puts into it.
#include <QWidget>

class QPlainTextEdit;

namespace kestal {

class ContactWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ContactWindow(QWidget* parent = nullptr);

    // The text as the settings hold it (lines ended by carriage return and line feed).
    void setContactText(const QString& text);
    QString contactText() const;

  private:
    QPlainTextEdit* text1_;
};

}  // namespace kestal
