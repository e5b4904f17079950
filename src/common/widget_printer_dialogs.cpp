/*
 * Prepares a QPrinter from the current target, lets the modal print dialog change it in place, and
 * reads the choice back as either a PDF file or a printer name.
 */
#include "widget_printer_dialogs.h"

#include "service_dialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace kestal {

std::optional<PrinterTarget> WidgetPrinterDialogs::choose(const PrinterTarget& current) {
    QPrinter printer;
    // A PDF file takes precedence over a printer name; with neither, QPrinter's own default
    // stands.
    if (!current.pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(current.pdfFile);
    } else if (!current.printerName.isEmpty()) {
        printer.setPrinterName(current.printerName);
    }
    ServiceDialog<QPrintDialog> dialog(&printer);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return PrinterTarget{.printerName = {}, .pdfFile = printer.outputFileName()};
    return PrinterTarget{.printerName = printer.printerName(), .pdfFile = {}};
}

}  // namespace kestal
