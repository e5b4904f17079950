#pragma once
// Draws the wiring diagrams page by page on any paint device (preview images or a printer), in twips:
// receivers one row each with their four boxes, link units two rows of four boxes each. Each page is
// laid out (its names shortened) as it is drawn, so one page costs the same however large the map.
#include "diagram_map.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>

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
    QDateTime printedAt;  // the date and time every page's title gives
};

// The font the diagrams measure and write their text in.
QFont diagramFont();

// Told before each page is drawn: the page (from 1) and the number of pages.
using DiagramProgress = std::function<void(int page, int pageCount)>;

// Draws every unit of the model; the page count and titles follow the model's kind.
void drawDiagram(const DiagramCellModel& cells, const DiagramTitle& title, DiagramSurface& surface,
                 const DiagramProgress& progress = {});

// One page of the preview (from 1): a white image of `pageSize` pixels drawn at the screen's
// resolution, the same as that page of the whole diagram drawn in turn.
QImage drawDiagramPage(const DiagramCellModel& cells, const DiagramTitle& title, int page,
                       const QSize& pageSize, double dotsPerInch);

}  // namespace kestal::radio
