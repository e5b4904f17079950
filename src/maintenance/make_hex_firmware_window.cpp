/*
 * Lets the developer mode work the firmware window through the FirmwareBatchWindow interface.
 * prepare() has to come first, since it opens the window that the other calls forward to.
 */
#include "make_hex_firmware_window.h"

#include "bootloader_callers.h"
#include "bootloader_window.h"
#include "common/window_registry.h"

#include <QPointer>

namespace kestal {

namespace {

// Indexes into the firmware window's counters, as counterValue() takes them.
constexpr int kValidLinesBox = 1;
constexpr int kCrcErrorsBox = 2;

class BootloaderBatch final : public FirmwareBatchWindow {
  public:
    ~BootloaderBatch() override { WindowRegistry::unload(window_); }

    void prepare(const QString& hexFile, bool bootBlock1K, bool bootBlock2K) override {
        showFirmwareForScrambling(hexFile, bootBlock1K, bootBlock2K);
        // The window just shown is fetched from the registry. The guarded pointer turns null if it
        // is destroyed, and the calls below then answer with empty text, 0 or false.
        window_ = WindowRegistry::loaded<BootloaderWindow>();
    }
    void checkFile() override {
        if (window_)
            window_->checkFile();
    }
    QString statusText() const override { return window_ ? window_->statusText() : QString(); }
    int recordLineCount() const override { return window_ ? window_->counterValue(kValidLinesBox) : 0; }
    int crcErrorCount() const override { return window_ ? window_->counterValue(kCrcErrorsBox) : 0; }
    bool encryptFile() override { return window_ && window_->encryptFile(); }

  private:
    QPointer<BootloaderWindow> window_;
};

}  // namespace

std::unique_ptr<FirmwareBatchWindow> makeFirmwareBatchWindow() {
    return std::make_unique<BootloaderBatch>();
}

}  // namespace kestal
