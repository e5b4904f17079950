#pragma once
// The import windows of a picture larger than the logo: the frame "Click and Drag to Select area to
// import." (MDIForm1) over the editor, with the scrolling picture (frmScroll) on which the user drags the
// part to import, and below it the two previews, the choice between them and "Import" (frmSelect).
#include "logo_image.h"

#include <QImage>
#include <QWidget>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace kestal {

class ImportPicture;
class ImportPreview;

class LogoImportFrame : public QWidget {
    Q_OBJECT
  public:
    // Window-modal over `editor`: the editor takes no second command while the import is open.
    LogoImportFrame(const QImage& picture, QWidget* editor);

    // The viewport's inside before the first layout, against which a small picture is centred.
    static QSize firstViewportInside();

    // "Import": the chosen preview as the result, when a selection was made.
    void command1Click();
    const QImage& ratioPreview() const;
    const QImage& fillPreview() const;

  signals:
    void imported(const kestal::LogoImage& image);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildScroll(const QImage& picture);
    void buildSelect();
    void layOutScroll();
    void selectionReleased();

    QWidget* frmScroll_;
    QFrame* picOuter_;
    ImportPicture* picInner_;
    QScrollBar* hbarScroller_;
    QScrollBar* vbarScroller_;
    QWidget* frmSelect_;
    ImportPreview* picRatio_;
    ImportPreview* picFill_;
    QRadioButton* optRatio_;
    QRadioButton* optFill_;
    QPushButton* command1_;
    bool selectionMade_ = false;
};

// Shows the import windows over the editor and waits, with the windows working, until the import has
// finished; the imported image, or none when the frame was closed without importing.
std::optional<LogoImage> importLogoPicture(const QImage& picture, QWidget* editor);

}  // namespace kestal
