#pragma once
// The preview window "frmKivDiagramOut" of the wiring diagrams: one tab and one page picture per page of
// the diagram the engine read last, a button that prints it and one that chooses the printer. It holds
// no data of its own; each preview replaces the pages of the one before.
#include "diagram_drawing.h"

#include <QList>
#include <QSize>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QTabBar;

namespace kestal::radio {

class DiagramPreviewWindow : public QWidget {
    Q_OBJECT
  public:
    explicit DiagramPreviewWindow(QWidget* parent = nullptr);
    ~DiagramPreviewWindow() override;

    // Draws the engine's diagram of the project at `path` over the whole screen, page 1 in front.
    void showPages(const QString& path);

    void Command1_Click();  // prints the diagram
    void Command2_Click();  // chooses the printer
    // Brings the picture of tab `index` (from 0) to the front.
    void TabStrip1_Click(int index);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void showPrinterCaption();
    void removePages();
    QLabel* addPicture(int index);
    // Draws the page of picture `index` (from 0) unless it was drawn already.
    void drawPicture(int index);

    // What the pages are drawn from: the engine's diagram as it was when the preview was asked for.
    struct PreviewPages {
        DiagramCellModel cells;
        DiagramTitle title;
        QSize drawnSize;  // a page as drawn: at least as tall as a printed one
        QSize shownSize;  // the picture's size, which a larger page is scaled down to
        double dotsPerInch = 0;
    };
    PreviewPages pages_;

    QPushButton* command1_;
    QPushButton* command2_;
    QTabBar* tabStrip1_;
    QFrame* tabPage_;
    QList<QLabel*> pictures_;
};

// Has the engine show its previews in this window (created on first use).
void installDiagramPreview();

}  // namespace kestal::radio
