#pragma once
// The printer-dialog service of the running program: the system's modal print dialog.
#include "printer_dialog.h"

namespace kestal {

class WidgetPrinterDialogs final : public PrinterDialogService {
  public:
    std::optional<PrinterTarget> choose(const PrinterTarget& current) override;
};

}  // namespace kestal
