#pragma once
// The file-dialog service of the running program: modal QFileDialog windows.
#include "file_dialog.h"

namespace kestal {

class WidgetFileDialogs final : public FileDialogService {
  public:
    FileDialogAnswer show(const FileDialogRequest& request) override;
};

}  // namespace kestal
