#pragma once
// The window "DMX Setup": the DMX gateways of the project, their channel offset, DMX start, cycling
// options and scene limit, and the upload of these with the gateway's identity and name.
#include "wired_unit_window.h"

#include <QList>
#include <optional>

class QCheckBox;
class QGroupBox;

namespace kestal {

struct DmxSettings;

class frmCanDMXSetup final : public WiredUnitWindow {
    Q_OBJECT
  public:
    explicit frmCanDMXSetup(QWidget* parent = nullptr);

    void updateDmxList() { updateList(); }
    // Answers a DMX gateway's setup announcement.
    void dmxInSetup() { setSetupMailbox(QStringLiteral("1")); }
    // The printable characters of the gateway's name; none when the read failed.
    std::optional<QString> getDMXName();

  protected:
    QString listLine(int row) const override;
    void showOwnFields(int row) override;

  private:
    void buildControls();
    void connectControls();
    void activated();
    void optionBoxClicked();
    void optionsChanged(const QString& text);
    void roomChanged(const QString& text);
    void deviceChanged(const QString& text);
    DmxSettings settings() const;
    void uploadClicked();

    QLineEdit* txtChOffset_ = nullptr;
    QLineEdit* txtDMXStart_ = nullptr;
    QLineEdit* txtSceneLimit_ = nullptr;
    QLineEdit* txtOptions_ = nullptr;
    QList<QCheckBox*> chkOptions_;
    QPushButton* cmdUpdate_ = nullptr;
    QPushButton* cmdDownload_ = nullptr;
    QPushButton* cmdVerify_ = nullptr;
    QPushButton* cmdClone_ = nullptr;
    QPushButton* cmdAddPlate_ = nullptr;
};

// Wired Products > ZEDMX Setup: shows the window (created on first use).
void showCanDmxSetup();

}  // namespace kestal
