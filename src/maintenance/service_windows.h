#pragma once
// The module service windows: "Restore Defaults" from the Tools menu, and the four-channel module's
// options and soak test, which have no menu item and open by their names.

namespace kestal {

void registerServiceWindows();

}  // namespace kestal
