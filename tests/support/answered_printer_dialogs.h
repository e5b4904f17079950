#pragma once
// Answers the program's printer dialog in tests (a PDF file in place of a device) and counts how often
// it was shown. The current printer goes back to the default when the object goes.
#include "common/printer_dialog.h"

namespace kestal::test {

class AnsweredPrinterDialogs final : public PrinterDialogService {
  public:
    // Installs itself; the destructor restores the default service and printer.
    AnsweredPrinterDialogs() { setPrinterDialogService(this); }
    ~AnsweredPrinterDialogs() override {
        setPrinterDialogService(nullptr);
        currentPrinter() = {};
    }

    std::optional<PrinterTarget> choose(const PrinterTarget&) override {
        ++shown;
        return answer;
    }
    void choosePdf(const QString& file) { answer = PrinterTarget{.printerName = {}, .pdfFile = file}; }

    // What every dialog answers; nothing cancels it.
    std::optional<PrinterTarget> answer;
    int shown = 0;
};

}  // namespace kestal::test
