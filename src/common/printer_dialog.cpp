/*
 * Holds the current printer in one function-local object, which choosePrinter overwrites with what
 * the active dialog service returns; a cancelled dialog leaves it untouched.
 */
#include "printer_dialog.h"

namespace kestal {

namespace {

class CancelEveryDialog final : public PrinterDialogService {
  public:
    std::optional<PrinterTarget> choose(const PrinterTarget&) override { return std::nullopt; }
};

PrinterDialogService* gService = nullptr;

}  // namespace

PrinterTarget& currentPrinter() {
    static PrinterTarget printer;
    return printer;
}

bool choosePrinter() {
    std::optional<PrinterTarget> chosen = printerDialogs().choose(currentPrinter());
    if (!chosen)
        return false;
    currentPrinter() = *std::move(chosen);
    return true;
}

PrinterDialogService& printerDialogs() {
    static CancelEveryDialog fallback;
    return gService ? *gService : fallback;
}

void setPrinterDialogService(PrinterDialogService* service) {
    // Only the pointer is kept: the caller owns the service and must keep it alive while it is
    // installed.
    gService = service;
}

}  // namespace kestal
