#pragma once
// The message-box service of the running program: modal QMessageBox windows; a notice is a modeless
// one, over the active window.
#include "message_box.h"

namespace kestal {

class WidgetMessageBoxes final : public MessageBoxService {
  public:
    MessageAnswer show(const MessageRequest& request) override;
    void notice(const MessageRequest& request) override;
};

}  // namespace kestal
