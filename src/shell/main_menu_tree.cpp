/*
 * Holds the menu bar as one flat list, built once, in which each row names its parent by object
 * name instead of nesting. The main window walks the list from top to bottom to create its menus,
 * and asks isSubmenu for each row whether to make a menu or a plain item. Nothing else marks a
 * submenu, so the list alone decides the shape of the menu bar.
 */
#include "main_menu_tree.h"

#include <algorithm>

namespace kestal {

// A parent row must stand before its children: the window looks the parent up among the menus
// created so far and uses the result unchecked. "mnuTZ4Main", for instance, follows "mnuWireless"
// and precedes "mnuTz4Setup". Names must also be unique, because the window keys its actions by
// them.
const QList<MainMenuEntry>& mainMenuTree() {
    static const QList<MainMenuEntry> tree = {
        {"", "mnuFile", "&File"},
        {"mnuFile", "mnuNew", "New"},
        {"mnuFile", "save", "Save"},
        {"mnuFile", "open", "Open"},
        {"mnuFile", "end", "Exit"},
        {"", "mnuControls", "&Controls"},
        {"mnuControls", "mnuChannelControls", "&Channel Controls"},
        {"mnuControls", "mnuProfile", "&Profile Editor"},
        {"mnuControls", "mnuadcon", "&Fade Rates"},
        {"mnuControls", "mnuKVHH", "KVH &Smart Setup"},
        {"mnuControls", "mnuBridgSub", "&Bridge"},
        {"mnuBridgSub", "mnuCan", "&Setup"},
        {"mnuBridgSub", "mnuBridgeMap", "&Mapping"},
        {"mnuBridgSub", "mnuBridgeEvents", "&Events"},
        {"mnuBridgSub", "mnuBridgeMacro", "M&acros"},
        {"mnuBridgSub", "mnuBridgeHoliday", "&Holiday"},
        {"mnuBridgSub", "mnuCustomStrings", "&Custom Strings"},
        {"mnuControls", "mnuWireless", "Wi&reless Products"},
        {"mnuWireless", "mnuTZ4Main", "&Time Clock (TZ4)"},
        {"mnuTZ4Main", "mnuTz4Setup", "&Setup"},
        {"mnuTZ4Main", "mnuEventsTZ4", "&Events"},
        {"mnuTZ4Main", "mnuMacroTZ4", "&Macros"},
        {"mnuTZ4Main", "mnuMapTZ4", "M&apping"},
        {"mnuTZ4Main", "mnuHoliday", "&Holiday"},
        {"mnuWireless", "mnuMapping", "N&odix Setup"},
        {"mnuWireless", "mnuRelay", "&Relay Module Setup (KVCUB)"},
        {"mnuWireless", "mnuPartition", "Pa&rtition Setup (KVIPC)"},
        {"mnuWireless", "mnuPIR", "&PIR Module (KVPIR)"},
        {"mnuWireless", "mnuVoltFree", "&Volt Free Setup (KVVFR)"},
        {"mnuWireless", "mnuIrsetup", "&Infra Red Setup (KVVIR)"},
        {"mnuControls", "mnuCanMain", "&Wired Products"},
        {"mnuCanMain", "mnuCanPlateSetup", "&QPM Plate Setup"},
        {"mnuCanMain", "mnuCanLink", "KIVlink Setup"},
        {"mnuCanMain", "mnuZiVFR", "ZEVFR/ZEVMI Setup"},
        {"mnuCanMain", "mnuZIDMX", "ZEDMX Setup"},
        {"mnuCanMain", "mnuWiredPIR", "ZEPIR Setup"},
        {"mnuCanMain", "mnuZiCUB", "ZICUB Setup"},
        {"mnuCanMain", "mnuAutoDiscover", "Auto Discovery"},
        {"mnuControls", "comm", "&Communication"},
        {"", "mnuReports", "&Reports"},
        {"mnuReports", "mnuRoomReport", "Room Report"},
        {"", "mnuTools", "&Tools"},
        {"mnuTools", "mnuRestore", "Restore Defaults"},
        {"mnuTools", "mnuReception", "Reception Mode"},
        {"", "mnuHelp", "&Help"},
        {"mnuHelp", "mnuHelpContents", "Contents"},
        {"mnuHelp", "mnuHelponHelp", "Help on Help"},
        {"mnuHelp", "mnuSwitch", "Switch settings"},
        {"mnuHelp", "mnuCheckUpdate", "Check For Updates"},
        {"mnuHelp", "mnuDiag", "Diagnostic"},
        {"mnuHelp", "mnuAbout", "About"},
    };
    return tree;
}

// Compares case-sensitively against the parent column. "mnuBridgSub" gives true because "mnuCan"
// names it, while "mnuCan" gives false. The empty name also gives true, since the top-level rows
// carry it as their parent.
bool isSubmenu(const QString& name) {
    const QList<MainMenuEntry>& tree = mainMenuTree();
    return std::any_of(tree.begin(), tree.end(), [&name](const MainMenuEntry& e) { return e.menu == name; });
}

}  // namespace kestal
