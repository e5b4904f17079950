#pragma once
// Draws the wiring diagrams page by page on any paint device (preview images or a printer), in twips:
// receivers one row each with their four boxes, link units two rows of four boxes each.
#include "diagram_map.h"

#include <QImage>
#include <QList>
#include <QString>

class QPainter;

namespace kestal::radio {

// Where the pages go: the drawing asks for each page in turn and draws on what it gets.
class DiagramSurface {
  public:
    virtual ~DiagramSurface() = default;
    virtual bool isPrinter() const = 0;
    // The page's size in twips.
    virtual double pageWidth() const = 0;
    virtual double pageHeight() const = 0;
    // A painter for page `page` (from 1), already scaled to twips; nullptr stops the drawing.
    virtual QPainter* beginPage(int page) = 0;
};

struct DiagramTitle {
    QString house;        // the main window's house number
    QString projectName;  // empty: no " for ..."
};

// Draws every unit of the model; the page count and titles follow the model's kind.
void drawDiagram(const DiagramCellModel& cells, const DiagramTitle& title, DiagramSurface& surface);

// The preview's pages: one white image of `pageSize` pixels per page, drawn at the screen's resolution.
QList<QImage> drawDiagramPages(const DiagramCellModel& cells, const DiagramTitle& title,
                               const QSize& pageSize, double dotsPerInch);

}  // namespace kestal::radio
