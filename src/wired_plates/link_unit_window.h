#pragma once
// The window "KIVlink Mapping": the link units of the project, the editor of their 32-entry maps, and
// the transfers of identity, name and map to and from a unit.
#include "common/unsaved_changes.h"
#include "wired_unit_window.h"

#include <optional>

class QCheckBox;
class QComboBox;

namespace kestal {

// The name under which the radio modules open their link-map diagram.
inline const QString kLinkMapDiagramOpener = QStringLiteral("KivlinkDiagram");

class frmCanLink final : public WiredUnitWindow {
    Q_OBJECT
  public:
    explicit frmCanLink(QWidget* parent = nullptr);

    void updateLinkList() { updateList(); }
    // Answers a link unit's setup announcement.
    void linkInSetup() { setSetupMailbox(QStringLiteral("1")); }
    // The 256 map bytes of the unit targeted last as 512 hex digits; none when the read failed.
    std::optional<QString> getLinkData();
    // The printable characters of the unit's name; none when the read failed.
    std::optional<QString> getLinkName();

    // The map text of the shown unit.
    QString mapText() const;

  protected:
    void unitShown() override { listLinkEntries(); }
    bool targetingSuppressible() const override { return true; }
    void showOwnFields(int row) override;

  private:
    void buildControls();
    void connectControls();
    void activated();
    void fillLinkRooms();
    void fillLinkChannels();
    // The positions the four lists stand for: the item chosen, or the typed text as one whole number of
    // the list. Nothing when a list holds other text; `warn` then names that list and its range.
    struct ListPositions {
        int room;
        int channel;
        int box;
        int circuit;
    };
    std::optional<ListPositions> shownPositions(bool warn) const;
    // Takes typed numbers over into the lists and writes the edited entry into the edit buffer. False,
    // with nothing changed, when a list holds text that is no item of it.
    bool encodeLinkEntry();
    void decodeLinkEntry(const QString& digits);
    void listLinkEntries();
    void setMapText(const QString& map);
    void entryChosen(int row);
    // The entry text Save would store from the editor (typed list numbers read as Save reads them).
    QString shownEntryText() const;
    // The editor's changes since the selected entry was shown as stored, if any, with the note that
    // tells a transfer (`verb`: "sent", "compared with") went with the stored map.
    std::optional<UnsavedChanges> unsavedChanges(const QString& verb) const;
    // Save: the edited entry into the map at the selected line. False when nothing was stored.
    bool saveEntry();

    void addClicked();
    void saveClicked();
    void deleteEntryClicked();
    void downloadClicked();
    void uploadClicked();
    void verifyClicked();
    void diagramClicked();

    QLineEdit* txtDescription_ = nullptr;
    QListWidget* lstMaps_ = nullptr;
    QComboBox* cmboRoom_ = nullptr;
    QComboBox* cmboChannel_ = nullptr;
    QComboBox* cmboBox_ = nullptr;
    QComboBox* cmboBoxChannel_ = nullptr;
    QCheckBox* chkEnabled_ = nullptr;
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdRead_ = nullptr;
    QPushButton* cmdUpdate_ = nullptr;
    QPushButton* cmdVerify_ = nullptr;
    QPushButton* cmdDiagram_ = nullptr;
    QPushButton* cmdRefresh_ = nullptr;
    QPushButton* command2_ = nullptr;
    QLineEdit* txtEditBuffer_ = nullptr;
    QLineEdit* txtMapData_ = nullptr;
    // shownEntryText() as the selected entry was shown from the map.
    QString shownAsStored_;
};

// Wired Products > KIVlink Setup: shows the window (created on first use).
void showCanLink();

}  // namespace kestal
