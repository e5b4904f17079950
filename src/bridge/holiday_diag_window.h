#pragma once
// "Holiday Diagnostic" (frmHolidayDiag): fills the bridge's holiday log with generated records, so that
// holiday mode can be tried at once. Only the diagnostic console opens it. The boxes are read afresh as
// a run goes on, so a change applies from the next record or group.
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestal {

class HolidayDiagWindow : public QWidget {
    Q_OBJECT
  public:
    explicit HolidayDiagWindow(QWidget* parent = nullptr);
    ~HolidayDiagWindow() override;

    void cmdGenerateClick();
    // A click into the interval or number box shows the days the records would cover.
    void txtIntervalClick();
    void txtNumberClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class BoxInputs;

    void buildControls();
    QLineEdit* addBox(const QString& name, const QString& labelName, const QString& caption,
                      const QString& text, int row);
    void showDays();

    QGroupBox* frame1_;
    QLineEdit* txtNumber_;
    QLineEdit* txtInterval_;
    QLineEdit* txtEvents_;
    QLineEdit* txtRoom_;
    QLineEdit* txtDays_;
    QCheckBox* chkStartTime_;
    QCheckBox* chkMacro_;
    QPushButton* cmdGenerate_;
    QLabel* lblBlock_;
};

// Shows the window (created on first use), not modal.
void showHolidayDiagWindow();

}  // namespace kestal
