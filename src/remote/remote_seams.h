#pragma once
// What the remote's windows reach in the remote's own later windows: the logo editor registers its
// opener here; until it does, "Logo Edit" stays disabled.
#include <functional>

namespace kestal {

struct RemoteSeams {
    // Shows the logo editor "frmLogoEdit".
    std::function<void()> showLogoEditor;
};

RemoteSeams& remoteSeams();

}  // namespace kestal
