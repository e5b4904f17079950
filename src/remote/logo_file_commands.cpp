// The logo editor's file commands New, Open and Save As, the question before unsaved work is replaced,
// and the three tool images that run them.
#include "common/message_box.h"
#include "common/twips_placement.h"
#include "icon_edit.h"
#include "logo_edit_window.h"
#include "logo_files.h"
#include "logo_import_window.h"
#include "logo_view.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <functional>

namespace kestal {

namespace {

constexpr int kToolImageSize = 24;

enum class Look { Normal, Over, Down };
enum class FileGlyph { Page, Folder, Disk };

// One look of a file tool, 24 x 24 pixels, drawn rather than stored.
QPixmap toolPicture(FileGlyph glyph, Look look) {
    QPixmap picture(kToolImageSize, kToolImageSize);
    picture.fill(look == Look::Normal ? Qt::transparent : QColor(224, 224, 224));
    QPainter painter(&picture);
    const int shift = look == Look::Down ? 1 : 0;
    painter.translate(shift, shift);
    painter.setPen(QPen(Qt::black, 1));
    switch (glyph) {
        case FileGlyph::Page:
            painter.setBrush(Qt::white);
            painter.drawPolygon(QPolygon({{5, 2}, {14, 2}, {19, 7}, {19, 21}, {5, 21}}));
            painter.drawPolyline(QPolygon({{14, 2}, {14, 7}, {19, 7}}));
            break;
        case FileGlyph::Folder:
            painter.setBrush(QColor(240, 200, 80));
            painter.drawPolygon(QPolygon({{2, 6}, {8, 6}, {10, 8}, {20, 8}, {20, 19}, {2, 19}}));
            painter.drawLine(2, 11, 20, 11);
            break;
        case FileGlyph::Disk:
            painter.setBrush(QColor(60, 60, 160));
            painter.drawRect(3, 3, 17, 17);
            painter.setBrush(Qt::white);
            painter.drawRect(6, 3, 11, 6);
            painter.drawRect(7, 13, 9, 6);
            break;
    }
    painter.resetTransform();
    if (look != Look::Normal) {
        // Raised when hovered, sunken when pressed.
        const QColor light = look == Look::Over ? Qt::white : Qt::darkGray;
        const QColor dark = look == Look::Over ? Qt::darkGray : Qt::white;
        painter.setPen(light);
        painter.drawLine(0, 0, kToolImageSize - 1, 0);
        painter.drawLine(0, 0, 0, kToolImageSize - 1);
        painter.setPen(dark);
        painter.drawLine(kToolImageSize - 1, 0, kToolImageSize - 1, kToolImageSize - 1);
        painter.drawLine(0, kToolImageSize - 1, kToolImageSize - 1, kToolImageSize - 1);
    }
    return picture;
}

// An image that reports the mouse over it, in its own pixels.
class ToolImage : public QLabel {
  public:
    explicit ToolImage(QWidget* parent) : QLabel(parent) {
        setMouseTracking(true);
        resize(kToolImageSize, kToolImageSize);
    }
    std::function<void()> onMove;
    std::function<void()> onPress;
    std::function<void(QPoint)> onRelease;

  protected:
    void mouseMoveEvent(QMouseEvent*) override {
        if (onMove)
            onMove();
    }
    void mousePressEvent(QMouseEvent*) override {
        if (onPress)
            onPress();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (onRelease)
            onRelease(event->position().toPoint());
    }
};

}  // namespace

// A file command's three images at one place: normal, hover (with the tool tip) and pressed.
class LogoFileTool : public QObject {
  public:
    LogoFileTool(QWidget* window, const QString& name, const QString& tip, FileGlyph glyph, QPoint at)
        : QObject(window) {
        const std::pair<ToolImage**, std::pair<QString, Look>> looks[] = {
            {&normal, {name, Look::Normal}},
            {&over, {name + QStringLiteral("Over"), Look::Over}},
            {&down, {name + QStringLiteral("Down"), Look::Down}},
        };
        for (const auto& [image, look] : looks) {
            *image = new ToolImage(window);
            (*image)->setObjectName(look.first);
            (*image)->setPixmap(toolPicture(glyph, look.second));
            (*image)->move(at);
        }
        over->setToolTip(tip);
    }

    void showNormal() const {
        normal->show();
        over->hide();
        down->hide();
    }
    void showHover() const {
        normal->hide();
        over->show();
        over->raise();
    }
    // The pressed look goes with the hover look.
    void hideHover() const {
        over->hide();
        down->hide();
        normal->show();
    }

    ToolImage* normal = nullptr;
    ToolImage* over = nullptr;
    ToolImage* down = nullptr;
};

void LogoEditWindow::buildFileTools() {
    struct Tool {
        const char* name;
        const char* tip;
        FileGlyph glyph;
        int left;
        std::function<void()> command;
    };
    const Tool tools[] = {
        {"imgNew", "New", FileGlyph::Page, 228, [this] { newLogoImage(); }},
        {"imgOpen", "Open", FileGlyph::Folder, 636, [this] { openLogoImage(); }},
        {"imgSave", "Save As", FileGlyph::Disk, 1044, [this] { saveLogoImageAs(); }},
    };
    constexpr int kToolsTop = 300;
    for (const Tool& tool : tools) {
        auto* fileTool =
            new LogoFileTool(this, QString::fromLatin1(tool.name), QString::fromLatin1(tool.tip), tool.glyph,
                             QPoint(twipsToPixels(tool.left), twipsToPixels(kToolsTop)));
        fileTools_.append(fileTool);
        fileTool->normal->onMove = [fileTool] { fileTool->showHover(); };
        fileTool->over->onMove = [this, fileTool] {
            for (LogoFileTool* other : fileTools_) {
                if (other != fileTool)
                    other->hideHover();
            }
        };
        fileTool->over->onPress = [fileTool] {
            fileTool->down->show();
            fileTool->down->raise();
        };
        fileTool->over->onRelease = [this, fileTool, command = tool.command](QPoint at) {
            // A release off the image runs nothing, and the pressed look stays until the mouse passes over
            // the window's background.
            if (at.x() < 0 || at.x() > kToolImageSize || at.y() < 0 || at.y() > kToolImageSize)
                return;
            // The command runs dialogs and the import, during which the editor can be unloaded, and
            // this function's captures with it: nothing of them is used once it has gone.
            const QPointer<LogoEditWindow> self(this);
            const std::function<void()> run = command;
            run();
            if (!self)
                return;
            fileTool->down->hide();
            picContainer_->setFocus();
        };
    }
    // Both labels lie beyond the window's edge: the path is kept, not shown.
    placed(new QLabel(QStringLiteral("Icon being Edited:"), this), QStringLiteral("lblEdit"), 10560, 240,
           1500, 255);
    lblPath_ = placed(new QLabel(kUntitledLogo, this), QStringLiteral("lblPath"), 10560, 540, 6000, 255);
    showFileToolsNormal();
}

void LogoEditWindow::showFileToolsNormal() {
    for (const LogoFileTool* tool : fileTools_)
        tool->showNormal();
}

QString LogoEditWindow::logoPath() const {
    return lblPath_->text();
}

bool LogoEditWindow::promptSaveLogo() {
    if (!gLogoImageChanged)
        return true;
    if (showMessage(kSaveLogoQuestion, MessageButtons::YesNo, MessageIcon::None, kSaveLogoQuestionTitle) !=
        MessageAnswer::Yes)
        return true;
    return saveLogoImageAs();
}

void LogoEditWindow::newLogoImage() {
    if (!promptSaveLogo())
        return;
    clearUndoRedo();
    resetLogoTools();
    picReal_->setLogo(LogoImage(kLogoTransparent));
    picContainer_->clear(kLogoTransparent);
    PaintDown();
    lblPath_->setText(kUntitledLogo);
    update();
    cmdPaintClick();
    pushUndo();
    gLogoImageChanged = false;
}

void LogoEditWindow::openLogoImage() {
    fileTools_[1]->showNormal();
    if (!promptSaveLogo())
        return;
    resetLogoTools();

    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filters = logoOpenFilters();
    request.fileMustExist = true;
    if (const std::optional<RememberedDialog> remembered = rememberedLogoDialog(LogoDialog::Open)) {
        request.folder = remembered->folder;
        request.filterIndex = remembered->filterNumber - 1;
    }
    const FileDialogAnswer answer = showFileDialog(request);
    if (answer.outcome == FileDialogOutcome::Failed)
        showMessage(LogoFileError{kLogoDialogFailed, answer.errorText}.message());
    if (answer.outcome != FileDialogOutcome::Chosen)
        return;
    rememberLogoDialog(LogoDialog::Open, answer.path, answer.filterIndex + 1);

    // The picture is read apart from the image: the image and its history change only once the new
    // picture is there.
    setCursor(Qt::WaitCursor);
    const LogoPictureFile file = readLogoPicture(answer.path);
    if (!file.ok()) {
        unsetCursor();
        showMessage(file.error.message());
        return;
    }
    std::optional<LogoImage> opened;
    // The import runs its own event loop: the editor may be unloaded meanwhile (a project opened from
    // the main window), and its import frame with it.
    QPointer<LogoEditWindow> self(this);
    if (needsLogoImport(file.picture.size()))
        opened = importLogoPicture(file.picture, this);
    else
        opened = placeLogoPicture(file.picture);
    if (!self)
        return;
    unsetCursor();
    if (!opened)
        return;
    clearUndoRedo();
    picReal_->setLogo(*opened);
    PaintDown();
    lblPath_->setText(answer.path);
    cmdPaintClick();
    pushUndo();
    gLogoImageChanged = false;
}

bool LogoEditWindow::saveLogoImageAs() {
    fileTools_[2]->showNormal();
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filters = {{kLogoSaveFilter, QStringLiteral("*.bmp")}};
    request.defaultName = proposedLogoFileName(lblPath_->text());
    request.confirmOverwrite = true;
    request.refuseReadOnly = true;
    request.folderKind = QStringLiteral("Logo Picture");
    if (const std::optional<RememberedDialog> remembered = rememberedLogoDialog(LogoDialog::SaveAs)) {
        request.folder = remembered->folder;
        request.filterIndex = remembered->filterNumber - 1;
    }
    const FileDialogAnswer answer = showFileDialog(request);
    if (answer.outcome == FileDialogOutcome::Failed)
        showMessage(LogoFileError{kLogoDialogFailed, answer.errorText}.message());
    if (answer.outcome != FileDialogOutcome::Chosen)
        return false;
    rememberLogoDialog(LogoDialog::SaveAs, answer.path, answer.filterIndex + 1);
    QString warning;
    if (const std::optional<LogoFileError> error = writeLogoBitmap(answer.path, image(), &warning)) {
        showMessage(error->message());
        return false;
    }
    lblPath_->setText(answer.path);
    gLogoImageChanged = false;
    update();
    // Saved, whole: only its lasting through a power loss is not assured.
    if (!warning.isEmpty())
        showMessage(warning, MessageButtons::Ok, MessageIcon::Exclamation);
    return true;
}

}  // namespace kestal
