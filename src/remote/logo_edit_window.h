#pragma once
// "KVH Smart Icon Editor" (frmLogoEdit): the remote's 96 x 48 logo at real size and enlarged with a
// grid, "Make Mono" and "Invert", its transfer to and from the remote's slots with the logo-to-room
// table, and undo and redo over the history that outlives the window. Closing with unsaved changes asks
// first; the editor opens only on a screen that can show it.
#include "common/reloading_window.h"
#include "logo_image.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace kestal {

class LogoPicture;
class LogoView;

inline const QString kLogoSaveQuestion = QStringLiteral("Do you wish to save current image?");
inline const QString kLogoSaveQuestionTitle = QStringLiteral("File Not Saved");

class LogoEditWindow : public ReloadingWindow {
    Q_OBJECT
  public:
    explicit LogoEditWindow(QWidget* parent = nullptr);

    LogoPicture* picReal() const { return picReal_; }
    LogoView* picContainer() const { return picContainer_; }
    const LogoImage& image() const;

    // Redraws the enlarged view from the image, then the frame around the image.
    void PaintDown();
    // The drawing tools go idle and the view is drawn afresh.
    void resetLogoTools();
    // The undo history, with the buttons following it.
    void pushUndo();
    void undoPicture();
    void redoPicture();
    void clearUndoRedo();
    // Writes the image to a bitmap file the user chooses.
    void saveLogoImageAs();

    void command1Click();
    void command2Click();
    void command3Click();
    void command4Click();
    void command5Click();
    void cmdUndoClick();
    void cmdRedoClick();

    // The entry of a list whose text it shows, chosen or typed; -1 for text that is none of them.
    int slotChoice() const;
    int roomChoice() const;
    QString roomText() const;

  protected:
    void formLoad() override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void buildControls();
    void fillSlotList();
    void fillRoomList();
    void showHistoryButtons();
    void showImage(const LogoImage& image);

    LogoPicture* picReal_;
    LogoView* picContainer_;
    QLabel* label2_;
    QComboBox* combo1_;
    QLabel* label3_;
    QComboBox* combo2_;
    QPushButton* command3_;
    QPushButton* command5_;
    QPushButton* command4_;
    QPushButton* command1_;
    QPushButton* command2_;
    QPushButton* cmdUndo_;
    QPushButton* cmdRedo_;
};

// "Logo Edit": shows the editor, loading it first when it is not loaded; a screen too small or with
// too few colours refuses it with a message.
void showLogoEditor();

}  // namespace kestal
