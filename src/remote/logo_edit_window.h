#pragma once
// "KVH Smart Icon Editor" (frmLogoEdit): the remote's 96 x 48 logo at real size and enlarged with a
// grid and drawn on there with the tools of logo_drawing.cpp, "Make Mono" and "Invert", its transfer to and
// from the remote's slots with the logo-to-room table, and undo and redo over the history that outlives the
// window. Closing with unsaved changes asks first; the editor opens only on a screen that can show it.
#include "common/reloading_window.h"
#include "logo_image.h"

#include <QList>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace kestal {

class LogoFileTool;
class LogoPicture;
class LogoView;

// The state of the drawing tools; all idle when the editor is made. At most one tool is selected; the
// eraser is paintTool together with eraseMode.
struct LogoToolFlags {
    bool paintTool = false;
    bool eraseMode = false;
    bool paintStroke = false;
    bool lineTool = false;
    bool lineDrag = false;
    bool rectTool = false;
    bool filledRectTool = false;
    bool boxDrag = false;
    bool ellipseTool = false;
    bool filledEllipseTool = false;
    bool ellipseDrag = false;
    bool floodTool = false;
    bool textTool = false;
    bool pickerArmed = false;
};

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
    // The drawing tools go idle and the view is drawn afresh; the picker and any drag stay as they are.
    void resetLogoTools();
    const LogoToolFlags& tools() const { return tools_; }
    float dragStartX() const { return dragStartX_; }
    float dragStartY() const { return dragStartY_; }

    // The tool buttons.
    void cmdPaintClick();
    void cmdEraseClick();
    void cmdLineClick();
    void cmdFloodClick();
    void cmdFillCircleDrawClick();
    void cmdCircleDrawClick();
    void cmdFillBoxClick();
    void cmdRectClick();
    void cmdTextClick();

    // The mouse on the enlarged view: button 1 left, 2 right, 4 middle (a move gets the held ones
    // added up), the position in view units.
    void picContainerMouseDown(int button, float x, float y);
    void picContainerMouseMove(int button, float x, float y);
    void picContainerMouseUp(int button, float x, float y);

    // The paint colours of the left button and of every other one.
    QRgb leftPaintColour() const;
    QRgb rightPaintColour() const;
    // Button 1 sets the left colour, any other the right one.
    void setPaintColour(int button, QRgb colour);
    void cmdPickerClick();
    // "More Colors", pressed with any button.
    void cmdMoreMouseDown(int button);
    // The undo history, with the buttons following it.
    void pushUndo();
    void undoPicture();
    void redoPicture();
    void clearUndoRedo();
    // Writes the image to a bitmap file the user chooses; false when cancelled or failed.
    bool saveLogoImageAs();
    // A new image, all transparent grey, without a file.
    void newLogoImage();
    // A picture file the user chooses into the image; a larger one through the import windows.
    void openLogoImage();
    // Asks whether to save a changed image first; false when the user wanted it saved and it was not, so
    // the calling command stops and nothing is lost.
    bool promptSaveLogo();
    // The current file, or "Untitled".
    QString logoPath() const;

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
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void buildControls();
    void buildFileTools();
    // All three file tools in their normal look.
    void showFileToolsNormal();
    void fillSlotList();
    void fillRoomList();
    void showHistoryButtons();
    void showImage(const LogoImage& image);
    void buildToolPalette();
    void buildColourPanel();
    // Makes every tool idle, sets the chosen one's flags and marks its button.
    void selectTool(QToolButton* button, bool LogoToolFlags::*flag, const QString& pointer);
    // The rectangle and ellipse tools' preview shape and whether picReal fills the ellipse.
    void setShapeTool(bool oval, bool solid);
    void setViewPointer(const QString& picture);
    QRgb colourOfEvent(int button) const;
    QRgb viewColourAt(float x, float y) const;
    void paintStep(int button, float x, float y);
    void commitLine(int button, float x, float y);
    void commitRectangle(int button, float x, float y);
    void commitEllipse(int button);
    void floodAt(int button, float x, float y);
    void drawTextAt(int button, float x, float y);
    // After a tool drew into the image: a snapshot and the view drawn afresh.
    void finishDrawing();

    LogoToolFlags tools_;
    QList<LogoFileTool*> fileTools_;
    QLabel* lblPath_ = nullptr;
    float dragStartX_ = 0;
    float dragStartY_ = 0;
    bool ellipseFilled_ = false;
    QFrame* shSel_ = nullptr;
    QLabel* lblMsePos_ = nullptr;
    QLabel* lblRGB_ = nullptr;
    QWidget* picMseColor_ = nullptr;
    QWidget* picMseColorR_ = nullptr;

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
