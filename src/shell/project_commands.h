#pragma once
// The File menu's project commands: New (the factory database in place of the default one), Open and
// Save (the project-file windows). Each change of database closes every window but the project-file
// windows, the main window and the link window, and loads the main window afresh on the new database.
namespace kestal {

// Asks, then restores the default database.
void fileNewClick();
// Replaces the default database with the factory copy and opens it, keeping the configured COM port;
// the open project file is not touched. Then loads the main window afresh.
void restoreDefaultDatabase();
// Opens another project file; the link's status panels keep their texts.
void fileOpenClick();
// Shows the save window.
void fileSaveClick();

}  // namespace kestal
