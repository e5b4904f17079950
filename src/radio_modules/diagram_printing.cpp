#include "diagram_printing.h"

#include "common/printer_dialog.h"
#include "common/staged_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace kestal::radio {

namespace {

constexpr int kPrintResolution = 300;
constexpr double kTwipsPerInch = 1440;
// How every whole PDF ends.
constexpr QByteArrayView kPdfEnd = "%%EOF\n";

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

// The file a PDF takes the place of: the one a link of the chosen name points to, so the link stays.
QString finalPdfPath(const QString& pdfFile) {
    const QFileInfo chosen(pdfFile);
    return chosen.isSymLink() ? chosen.symLinkTarget() : chosen.absoluteFilePath();
}

// Where a PDF is written before it is whole: a staging file hidden beside its file (one whose writer was
// killed goes with the next print to that name); empty when it cannot be made.
QString stagingPath(const QString& pdfFile) {
    QString error;
    return createStagingFile(pdfFile,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther,
                             &error);
}

bool endsWhole(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() >= kPdfEnd.size() &&
           file.seek(file.size() - kPdfEnd.size()) && file.read(kPdfEnd.size()) == kPdfEnd;
}

}  // namespace

bool printDiagram(const DiagramCellModel& cells, const DiagramTitle& title, const PrinterTarget& target,
                  const DiagramProgress& progress, QString* warning) {
    QPrinter printer(QPrinter::HighResolution);
    // The print engine says nothing of a write the disk refused: the PDF is written under a name of its
    // own and takes its file's place only when it ends as every whole PDF does, so a file cut short is
    // neither left nor taken for a print.
    const QString pdfFile = target.pdfFile.isEmpty() ? QString() : finalPdfPath(target.pdfFile);
    const QString staging = pdfFile.isEmpty() ? QString() : stagingPath(pdfFile);
    // Never the printer in place of a file that cannot be written.
    if (!pdfFile.isEmpty() && staging.isEmpty())
        return false;
    if (!staging.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(staging);
    } else if (!target.printerName.isEmpty()) {
        printer.setPrinterName(target.printerName);
    }
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setResolution(kPrintResolution);
    printer.setCopyCount(1);
    bool started = false;
    {
        PrinterSurface surface(printer);
        drawDiagram(cells, title, surface, progress);
        started = surface.started();
    }  // the painter has ended: the file is complete, or as far as the disk took it
    if (staging.isEmpty())
        return started;
    // The rename replaces an old file in one step, once the new one is on the disk; the new one keeps who
    // may read the old.
    const QFileInfo old(pdfFile);
    if (started && endsWhole(staging) &&
        (!old.exists() || QFile::setPermissions(staging, old.permissions()))) {
        const FilePlacement placed = placeStaged(staging, pdfFile, target.pdfFile);
        if (placed && warning)
            *warning = placed.warning();
        if (placed)
            return true;
    }
    QFile::remove(staging);
    return false;
}

}  // namespace kestal::radio
