#include "kiv_diagram.h"

#include "common/message_box.h"
#include "common/printer_dialog.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/wall_clock.h"
#include "common/work_progress.h"
#include "diagram_layout.h"
#include "diagram_printing.h"
#include "shell/control_panel.h"
#include "shell/main_window.h"

#include <QPrinterInfo>

namespace kestal::radio {

namespace {

// A printout of this many pages or more shows how far it has come.
constexpr int kProgressFromPages = 10;

}  // namespace

frmKivDiagram& frmKivDiagram::instance() {
    static frmKivDiagram diagram;
    return diagram;
}

void frmKivDiagram::reset() {
    loaded_ = false;
    cells_ = {};
    preview_ = nullptr;
    printerChanged_ = nullptr;
}

void frmKivDiagram::cmdChoosePrinter_Click() {
    if (choosePrinter() && printerChanged_)
        printerChanged_();
}

namespace {

// The PDF file or the printer the diagram goes to.
QString printTargetName() {
    const PrinterTarget& printer = currentPrinter();
    if (!printer.pdfFile.isEmpty())
        return printer.pdfFile;
    return printer.printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : printer.printerName;
}

}  // namespace

QString frmKivDiagram::printToCaption() {
    return QStringLiteral("Print to : ") + printTargetName();
}

void frmKivDiagram::load() {
    if (loaded_)
        return;
    loaded_ = true;
    // Only the checks: the map is read by the entry point called, in its own kind.
    if (gDatabasePath.isEmpty()) {
        showMessage(QStringLiteral("No KIVO database selected"));
        return;
    }
    const QString ending = gDatabasePath.right(3).toLower();
    if (ending != QLatin1String("kvd") && ending != QLatin1String("mdb"))
        showMessage(QStringLiteral("please select a .kvd or mdb file"));
}

void frmKivDiagram::ShowDiagram() {
    show(false);
}

void frmKivDiagram::cmdShowKivlinkDiag_Click() {
    show(true);
}

void frmKivDiagram::show(bool linkMap) {
    load();
    const QString path = gDatabasePath;
    {
        // No connection string is built from the path: the project opens as a file.
        DatabaseConnection connection(path);
        cells_ = linkMap ? readLinkMap(connection.database()) : readInterfaceMap(connection.database());
    }
    cells_.linkMapMode = linkMap;
    if (cells_.isEmpty()) {
        showMessage(linkMap ? QStringLiteral("There is no KIVLINK map data")
                            : path + QStringLiteral("does not have any KIV-4 map data"));
        showMessage(QStringLiteral("Error in ") + path);
        return;
    }
    DoIt(path);
}

void frmKivDiagram::DoIt(const QString& target) {
    if (target == QLatin1String("Printer")) {
        WorkProgress progress(QStringLiteral("Printing the diagram..."),
                              diagramPageCount(cells_.diagramUnitCount(), cells_.linkMapMode),
                              kProgressFromPages);
        // A file that cannot be made, or a printer that cannot be reached, is said, not passed over.
        QString warning;
        if (!printDiagram(
                cells_, diagramTitle(), currentPrinter(),
                [&progress](int page, int) { progress.setDone(page - 1); }, &warning))
            showMessage(QStringLiteral("The diagram could not be printed to %1.").arg(printTargetName()),
                        MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
        else if (!warning.isEmpty())
            showMessage(warning, MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Trouble"));
        return;
    }
    if (preview_)
        preview_(target);
}

DiagramTitle frmKivDiagram::diagramTitle() {
    const ControlPanel* panel = loadedControlPanel();
    return {.house = panel ? panel->houseInForce() : QString(),
            .projectName = gProjectName,
            .printedAt = localDateTime()};
}

}  // namespace kestal::radio
