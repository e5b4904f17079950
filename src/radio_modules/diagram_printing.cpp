#include "diagram_printing.h"

#include "common/printer_dialog.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace kestal::radio {

namespace {

constexpr int kPrintResolution = 300;
constexpr double kTwipsPerInch = 1440;

class PrinterSurface final : public DiagramSurface {
  public:
    explicit PrinterSurface(QPrinter& printer) : printer_(printer) {}
    ~PrinterSurface() override {
        if (painter_.isActive())
            painter_.end();
    }

    bool isPrinter() const override { return true; }
    double pageWidth() const override { return toTwips(printer_.pageRect(QPrinter::DevicePixel).width()); }
    double pageHeight() const override { return toTwips(printer_.pageRect(QPrinter::DevicePixel).height()); }
    QPainter* beginPage(int page) override {
        if (page == 1) {
            if (!painter_.begin(&printer_))
                return nullptr;
        } else if (!printer_.newPage()) {
            return nullptr;
        }
        painter_.resetTransform();
        painter_.scale(printer_.resolution() / kTwipsPerInch, printer_.resolution() / kTwipsPerInch);
        return &painter_;
    }
    bool started() const { return painter_.isActive(); }

  private:
    double toTwips(double pixels) const { return pixels * kTwipsPerInch / printer_.resolution(); }

    QPrinter& printer_;
    QPainter painter_;
};

}  // namespace

bool printDiagram(const DiagramCellModel& cells, const DiagramTitle& title, const PrinterTarget& target,
                  const DiagramProgress& progress) {
    QPrinter printer(QPrinter::HighResolution);
    if (!target.pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target.pdfFile);
    } else if (!target.printerName.isEmpty()) {
        printer.setPrinterName(target.printerName);
    }
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setResolution(kPrintResolution);
    printer.setCopyCount(1);
    PrinterSurface surface(printer);
    drawDiagram(cells, title, surface, progress);
    return surface.started();
}

}  // namespace kestal::radio
