#include "file_dialog.h"

namespace kestal {

namespace {

class CancelEveryDialog final : public FileDialogService {
  public:
    FileDialogAnswer show(const FileDialogRequest&) override { return {}; }
};

FileDialogService* gService = nullptr;

}  // namespace

FileDialogService& fileDialogs() {
    static CancelEveryDialog fallback;
    return gService ? *gService : fallback;
}

void setFileDialogService(FileDialogService* service) {
    gService = service;
}

FileDialogAnswer showFileDialog(const FileDialogRequest& request) {
    return fileDialogs().show(request);
}

}  // namespace kestal
