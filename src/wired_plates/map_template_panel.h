#pragma once
// The "Templates" frame of a wired device window: steps through the map templates of the window's
// kind, copies maps between the device record and a template, moves all templates to and from a
// template file, and a whole map or one entry through the clipboard.
#include "map_template_table.h"

#include <QGroupBox>

class QLineEdit;
class QPushButton;

namespace kestal {

class RecordNavigator;

struct TemplatePanelConfig {
    QString kind;         // MapType of the window's templates
    int mapLength = 960;  // hex digits of a whole map
    QString headerText;   // the first words of the template file's header line
    QString importKind;   // the kind of an imported line that names none
};

class MapTemplatePanel : public QGroupBox {
    Q_OBJECT
  public:
    // `mapData` is the window's box of the device's map, `entryBuffer` the editor's entry.
    MapTemplatePanel(TemplatePanelConfig config, const QString& databasePath, QLineEdit* mapData,
                     QLineEdit* entryBuffer, QWidget* parent);
    ~MapTemplatePanel() override;

    // Reads the templates again and shows the first.
    void reload();

  private:
    void buildControls();
    void connectControls();
    void showTemplate(int row);
    void writeField(MapTemplateTable::Field field, const QString& value);

    void newClicked();
    void saveClicked();
    void loadClicked();
    void deleteClicked();
    void exportClicked();
    void importClicked();
    void copyToClipboard(const QLineEdit* box);
    void pasteFromClipboard(QLineEdit* box, int length);

    TemplatePanelConfig config_;
    MapTemplateTable table_;
    QLineEdit* mapData_;
    QLineEdit* entryBuffer_;
    int current_ = -1;
    bool filling_ = false;

    RecordNavigator* data2_ = nullptr;
    QLineEdit* txtMapPresetName_ = nullptr;
    QLineEdit* text3_ = nullptr;
    QLineEdit* txtMapDataPreset_ = nullptr;
    QPushButton* cmdNewMap_ = nullptr;
    QPushButton* cmdSaveMap_ = nullptr;
    QPushButton* cmdLoadMap_ = nullptr;
    QPushButton* cmdDelTemplate_ = nullptr;
    QPushButton* cmdExport_ = nullptr;
    QPushButton* cmdImport_ = nullptr;
    QPushButton* cmdCopy_ = nullptr;
    QPushButton* cmdPaste_ = nullptr;
    QPushButton* cmdCopyMap_ = nullptr;
    QPushButton* cmdPasteMap_ = nullptr;
};

}  // namespace kestal
