#include "startup.h"

#include "command_line.h"
#include "common/message_box.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/settings.h"
#include "common/staged_file.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database/database_file_check.h"
#include "database/factory_database.h"
#include "database/project_copy.h"
#include "database/project_open.h"
#include "database/project_write_access.h"
#include "database/schema_check.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/options_window.h"
#include "link/wired_usage.h"
#include "link_choice.h"
#include "make_hex_job.h"
#include "program_exit.h"
#include "program_files.h"
#include "single_instance.h"
#include "splash_window.h"
#include "upgrade_swap.h"

#include <QFileInfo>

namespace kestal {

namespace {

// The wired identifiers the start-up frees; the last entry of the table is left as it is.
constexpr int kStartupClearedUids = 2048;

template <class Seam, class... Args>
void callSeam(const Seam& seam, Args&&... args) {
    if (seam)
        seam(std::forward<Args>(args)...);
}

}  // namespace

StartUp::StartUp(QStringList arguments, QString programFileName, StartupSeams seams)
    : arguments_(std::move(arguments)),
      programFileName_(std::move(programFileName)),
      seams_(std::move(seams)) {}

StartUp::~StartUp() = default;

StartupResult StartUp::run() {
    setProgramFlags();
    const CommandLine commandLine = parseCommandLine(arguments_, programFileName_);
    if (commandLine.mode == StartMode::Upgrade) {
        UpgradeSwap swap(programFolder());
        swap.accessCheck = seams_.upgradeAccessCheck;
        const bool updated = swap.run(upgradeFileName(programFileName_)) == SwapOutcome::Updated;
        return {false, updated ? 0 : kExitFailure};
    }
    // Its settings (the device paths, the guards, the addresses) are unknown: the program does not guess.
    if (const QString problem = settingsFileProblem(); !problem.isEmpty()) {
        showMessage(QStringLiteral("The settings file '%1' cannot be read: %2.\r\nRemove it, or put a "
                                   "settings file in its place.")
                        .arg(settingsPath(), problem),
                    MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Settings file error."));
        return {false, kExitFailure};
    }
    if (commandLine.mode == StartMode::MakeHex)
        return {false, runMakeHex(commandLine.words, seams_.firmwareWindow)};
    if (!takeInstanceLock()) {
        showMessage(QStringLiteral("Application Already Running"));
        return {false, kExitFailure};
    }
    showSplash();
    std::fill(std::begin(gUidInUse), std::begin(gUidInUse) + kStartupClearedUids, false);
    processPendingEvents();
    if (!openProjectDatabase(commandLine.projectPath))
        return {false, kExitFailure};
    loadCanUsage();
    chooseLink();
    if (programExit().isRequested())
        return endedByQuit();
    gAudioControlEnabled = true;
    processPendingEvents();
    callSeam(seams_.showMainWindow);
    if (programExit().isRequested())
        return endedByQuit();
    callSeam(seams_.makeRoomMap);
    showReceptionDeskWhenConfigured();
    processPendingEvents();
    if (programExit().isRequested())
        return endedByQuit();
    return {true, 0};
}

void StartUp::setProgramFlags() {
    gLoggingOn = false;
    gShowEncodedFields = false;
    gProfileWarningShown = false;
    gConfirmExit = true;
    gLinnSupportEnabled = true;
    gMapTogglesEnabled = false;
    gDecodeCanEnabled = false;
    registerProgramExitHooks();
    registerCommunicationWindow();
    callSeam(seams_.registerMainWindowHooks);
}

bool StartUp::takeInstanceLock() {
    instanceLock_ = std::make_unique<SingleInstanceLock>();
    return instanceLock_->tryLock();
}

void StartUp::removeAbandonedStagingFilesAtStart() {
    // What a killed write of a report, an export, a copy, a picture, a download or the settings left:
    // beside the project (where the file dialogs start) and in the program's own folders. Only staging
    // files whose writer no longer runs go.
    const QStringList folders{QFileInfo(gDatabasePath).absolutePath(), programFolder(),
                              QFileInfo(programPath(kDefaultDatabase)).absolutePath(),
                              programPath(QStringLiteral("firmware")),
                              programPath(QStringLiteral("graphics"))};
    QStringList swept;
    for (const QString& folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || swept.contains(canonical))
            continue;
        swept.append(canonical);
        removeAbandonedStagingFilesIn(canonical);
    }
}

bool StartUp::openProjectDatabase(const QString& projectPath) {
    gHelpFilePath = programPath(kHelpFile);
    if (projectPath.isEmpty()) {
        gDatabasePath = programPath(kDefaultDatabase);
        // First start: the default project is made from the factory copy.
        QString copyError;
        QString copyWarning;
        if (!QFileInfo::exists(gDatabasePath) && !ensureWorkingDatabase(&copyError, &copyWarning)) {
            reportNoWorkingDatabase(gDatabasePath, factoryDatabasePath(), copyError);
            return false;
        }
        // The copy is whole and opened; only its lasting through a power loss is not assured.
        if (!copyWarning.isEmpty())
            showMessage(copyWarning, MessageButtons::Ok, MessageIcon::Exclamation,
                        QStringLiteral("File Trouble"));
    } else {
        gDatabasePath = projectPath;
    }
    // A save or File > New cut short by the program's end left its partial copy beside the file; the
    // instance lock taken above means no copy of this program is writing one now.
    removeLeftoverPartialCopies(gDatabasePath);
    if (gDatabasePath != programPath(kDefaultDatabase))
        removeLeftoverPartialCopies(programPath(kDefaultDatabase));
    removeAbandonedStagingFilesAtStart();
    if (checkDatabaseFile(gDatabasePath) == DatabaseFileCheck::EndProgram)
        return false;
    // Refused before the schema check, which would write to the file.
    const ProjectFileCheck file = checkProjectFile(gDatabasePath);
    if (!file.usable()) {
        reportUnusableDatabase(gDatabasePath, file.reason());
        return false;
    }
    const SchemaCheckResult schema = ensureDatabaseSchema(gDatabasePath, DamageCheck::DoneByCaller);
    if (schema.readOnly) {
        reportReadOnlyProjectToBeUpgraded(gDatabasePath);
        reportCannotContinue();
        return false;
    }
    if (!schema.completed) {
        reportUnusableDatabase(gDatabasePath, schema.errorText);
        return false;
    }
    if (!isProjectFileWritable(gDatabasePath))
        reportReadOnlyProject(gDatabasePath);
    return true;
}

void StartUp::chooseLink() {
    // Reading the bridge option loads the Communication window, bound to the project's settings row.
    BridgeOption bridge{
        [] { return WindowRegistry::instance<OptionsWindow>()->isBridgeEnabled(); },
        [] {
            auto* options = WindowRegistry::instance<OptionsWindow>();
            options->setBridgeEnabled(false);
            options->updateCheck();
        },
    };
    LinkChoice(std::move(bridge)).run();
}

void StartUp::showReceptionDeskWhenConfigured() {
    const ReceptionDeskSeam& desk = seams_.receptionDesk;
    if (!desk.startsInReceptionDesk || !desk.startsInReceptionDesk())
        return;
    // The main window stays loaded behind the desk: its link and polling keep working.
    callSeam(seams_.hideMainWindow);
    callSeam(desk.show);
    processPendingEvents();
    callSeam(desk.refreshOptions);
    processPendingEvents();
    callSeam(desk.refreshOptions);
}

StartupResult StartUp::endedByQuit() const {
    return {false, programExit().status()};
}

}  // namespace kestal
