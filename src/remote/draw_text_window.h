#pragma once
// "Draw Text" (frmDrawText): the logo editor's text tool. It prints one line of text into the logo at
// the pressed pixel, in the colour of the button pressed. OK and Cancel only hide it, so its text and
// font stay for the next use; its close box discards them.
#include <QDialog>
#include <QPointer>
#include <QRgb>

class QLineEdit;
class QPushButton;

namespace kestal {

class LogoPicture;

// The logo pixel of the text tool's press, handed from the editor to this window.
inline float gLogoTextX = 0;
inline float gLogoTextY = 0;

class DrawTextWindow : public QDialog {
    Q_OBJECT
  public:
    explicit DrawTextWindow(QWidget* parent = nullptr);

    // Where OK prints, and in which colour; the text box shows its text in that colour.
    void prepare(LogoPicture* target, QRgb colour);
    QRgb drawingColour() const { return drawingColour_; }

    void cmdFontClick();
    void cmdOKClick();
    void cmdCancelClick();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QLineEdit* text1_;
    QPushButton* cmdFont_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    QPointer<LogoPicture> target_;
    QRgb drawingColour_ = 0;
};

}  // namespace kestal
