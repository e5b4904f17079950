#pragma once
// The diagram engine behind the receiver mapping and link-unit windows: it is never shown; its entry
// points read one map of the open project into the cell model and hand it to the preview or printer.
#include "diagram_drawing.h"
#include "diagram_map.h"

#include <QString>
#include <functional>

namespace kestal::radio {

class frmKivDiagram {
  public:
    // The one engine of the program, loaded on first use.
    static frmKivDiagram& instance();

    // Reads the receiver map of the project at gDatabasePath and previews it.
    void ShowDiagram();
    // Reads the link-unit map and previews it.
    void cmdShowKivlinkDiag_Click();

    // "Printer" prints the diagram last read on the current printer; any other target (the project's
    // path) previews it.
    void DoIt(const QString& target);
    // The page titles' house number (the main window's house box) and project name.
    static DiagramTitle diagramTitle();

    // Lets the user choose the printer the program prints to; the preview then names it.
    void cmdChoosePrinter_Click();
    // "Print to : " and the current printer's name (empty when there is no printer).
    static QString printToCaption();

    const DiagramCellModel& cells() const { return cells_; }

    // What a successful read does with the path it read (the preview); none until the preview exists.
    void setPreview(std::function<void(const QString& path)> preview) { preview_ = std::move(preview); }
    // Runs after a printer was chosen (the preview names it); none while no preview is shown.
    void setPrinterChanged(std::function<void()> changed) { printerChanged_ = std::move(changed); }

    // Forgets the model and runs the loading checks again at the next use (tests).
    void reset();

  private:
    frmKivDiagram() = default;
    // The checks of first use: a project must be open, and be a project file.
    void load();
    void show(bool linkMap);

    bool loaded_ = false;
    DiagramCellModel cells_;
    std::function<void(const QString&)> preview_;
    std::function<void()> printerChanged_;
};

}  // namespace kestal::radio
