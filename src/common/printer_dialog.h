#pragma once
// The printer the program prints to, and the dialog that chooses it. Like file dialogs, the dialog goes
// through one service: tests answer it with a PDF file instead of a device.
#include <QString>
#include <optional>

namespace kestal {

struct PrinterTarget {
    // The device printed to; empty for the system's default printer.
    QString printerName;
    // When not empty, printing writes this PDF file instead of reaching a device.
    QString pdfFile;
};

class PrinterDialogService {
  public:
    virtual ~PrinterDialogService() = default;
    // The printer chosen, starting from the current one; nothing when the user cancelled.
    virtual std::optional<PrinterTarget> choose(const PrinterTarget& current) = 0;
};

// The printer chosen last in this run of the program.
PrinterTarget& currentPrinter();
// Opens the printer dialog; what is chosen there becomes the current printer. False when cancelled.
bool choosePrinter();

PrinterDialogService& printerDialogs();
// Installs a service (the windowed one in the program, a test's own); nullptr restores the default,
// which cancels every dialog without showing anything.
void setPrinterDialogService(PrinterDialogService* service);

}  // namespace kestal
