/*
 * Keeps a list of named map templates in a table and moves map text between that table, the
 * window's map box, the clipboard and template files. The row in current_ ties the parts together:
 * showTemplate sets it and fills the boxes, and a later change to one of those boxes is written
 * straight back to that row. The flag filling_ separates the two directions, so showing a template
 * does not count as editing it. Save and Load therefore just copy text between the hidden template
 * box and the window's map box. Export and import both reload the table first, which moves the
 * selection to the first template.
 */
#include "map_template_panel.h"

#include "common/file_dialog.h"
#include "common/message_box.h"
#include "common/staged_file.h"
#include "common/stored_text_box.h"
#include "common/twips_placement.h"
#include "common/work_progress.h"
#include "database/record_navigator.h"
#include "template_file_import.h"
#include "wired_map_entry.h"

#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <limits>

namespace kestal {

namespace {

constexpr int kInset = 150;
constexpr int kRow = 315;
constexpr int kButtonWidth = 1320;
constexpr int kButtonHeight = 375;
// Leaves a gap of 50 between buttons 1320 wide. Six columns end at 150 + 5 * 1370 + 1320 = 8320,
// so a wider button or a seventh column needs a wider panel.
constexpr int kButtonStep = 1370;
constexpr int kLabelWidth = 1150;
constexpr int kBoxLeft = kInset + kLabelWidth;

const QString kFilter = QStringLiteral("Kivo Templates (*.kwp);;Text Files (*.txt)");
// Exported templates and the files imported from are one kind of file: their dialogs share a folder.
const QString kFolderKind = QStringLiteral("Templates");
const QString kImportTitle = QStringLiteral("Teplate import");
// An import of a file this large shows how far it has come and offers Cancel (some 60 templates).
constexpr int kProgressFromKibibytes = 64;

// Rounds down, so 2047 bytes count as 1 and anything under 1024 as 0. The cap is applied before
// the cast, because a qint64 count beyond the int range would not survive it.
int kibibytesOf(qint64 bytes) {
    return static_cast<int>(std::min<qint64>(bytes / 1024, std::numeric_limits<int>::max()));
}

void trouble(const QString& text, MessageIcon icon = MessageIcon::Critical) {
    showMessage(text, MessageButtons::Ok, icon, QStringLiteral("Trouble"));
}

}  // namespace

// The table takes its kind from config_, not from the parameter, which has already been moved
// from; config_ must therefore stay declared before table_. The body's order matters too:
// connecting needs the controls built, and reload fills boxes that are already connected, relying
// on filling_ to keep that from writing to the table.
MapTemplatePanel::MapTemplatePanel(TemplatePanelConfig config, const QString& databasePath,
                                   QLineEdit* mapData, QLineEdit* entryBuffer, QWidget* parent)
    : QGroupBox(QStringLiteral("Templates"), parent),
      config_(std::move(config)),
      table_(databasePath, config_.kind),
      mapData_(mapData),
      entryBuffer_(entryBuffer) {
    buildControls();
    connectControls();
    reload();
}

MapTemplatePanel::~MapTemplatePanel() = default;

void MapTemplatePanel::buildControls() {
    data2_ = placed(new RecordNavigator(this), QStringLiteral("Data2"), kInset, 270, 4200, kRow + 45);
    data2_->setCaption(QStringLiteral("Map"));
    placed(new QLabel(QStringLiteral("Name"), this), QStringLiteral("lblMapPresetName"), kInset, 720,
           kLabelWidth, kRow);
    txtMapPresetName_ =
        placed(new QLineEdit(this), QStringLiteral("txtMapPresetName"), kBoxLeft, 720, 3000, kRow);
    txtMapPresetName_->setMaxLength(TemplateFile::kNameLength);
    placed(new QLabel(QStringLiteral("Description"), this), QStringLiteral("lblMapDescription"), kInset, 1120,
           kLabelWidth, kRow);
    text3_ = placed(new QLineEdit(this), QStringLiteral("Text3"), kBoxLeft, 1120, 8160 - kBoxLeft, kRow);
    text3_->setMaxLength(TemplateFile::kDescriptionLength);
    // Holds the shown template's map text without displaying it. Being a line edit, it is bound to
    // its table field in the same way as the name and description boxes, which is what saveClicked
    // builds on.
    txtMapDataPreset_ = new QLineEdit(this);
    txtMapDataPreset_->setObjectName(QStringLiteral("txtMapDataPreset"));
    txtMapDataPreset_->hide();

    // Places a button by column and row: column 4 starts at 150 + 4 * 1370 = 5630. The object name
    // is the control's member name without the trailing underscore.
    const auto button = [this](const char* name, const QString& caption, int column, int top,
                               const QString& tip = {}) {
        auto* made = placed(new QPushButton(caption, this), QString::fromLatin1(name),
                            kInset + column * kButtonStep, top, kButtonWidth, kButtonHeight);
        made->setToolTip(tip);
        return made;
    };
    constexpr int kFirstRow = 1560;
    // 1560 + 375 + 90 = 2025, which leaves 90 between the two rows of buttons.
    constexpr int kSecondRow = kFirstRow + kButtonHeight + 90;
    cmdNewMap_ = button("cmdNewMap", QStringLiteral("New"), 0, kFirstRow);
    cmdSaveMap_ = button("cmdSaveMap", QStringLiteral("Save Template"), 1, kFirstRow);
    cmdLoadMap_ = button("cmdLoadMap", QStringLiteral("Load  Template"), 2, kFirstRow);
    cmdDelTemplate_ = button("cmdDelTemplate", QStringLiteral("Delete"), 3, kFirstRow);
    cmdExport_ = button("cmdExport", QStringLiteral("Export"), 4, kFirstRow,
                        QStringLiteral("Exports templates to a file"));
    cmdImport_ = button("cmdImport", QStringLiteral("Import"), 5, kFirstRow,
                        QStringLiteral("Imports Templates from a file"));
    cmdCopy_ = button("cmdCopy", QStringLiteral("Copy"), 0, kSecondRow,
                      QStringLiteral("Copies all mappings to the clipboard"));
    cmdPaste_ = button("cmdPaste", QStringLiteral("Paste"), 1, kSecondRow,
                       QStringLiteral("Pastes clipboard to mappings"));
    // This pair works on the entry buffer, while cmdCopy_ and cmdPaste_ work on the whole map. The
    // ampersands make C and V their keyboard mnemonics.
    cmdCopyMap_ =
        button("cmdCopyMap", QStringLiteral("&Copy"), 4, kSecondRow, QStringLiteral("Copy the current map"));
    cmdPasteMap_ = button("cmdPasteMap", QStringLiteral("Paste &v"), 5, kSecondRow,
                          QStringLiteral("Pastes current map"));
}

void MapTemplatePanel::connectControls() {
    connect(data2_, &RecordNavigator::moveRequested, this, [this](int row) { showTemplate(row); });
    const auto bind = [this](QLineEdit* box, MapTemplateTable::Field field) {
        // textChanged also fires when code sets the text, unlike textEdited. Saving a template
        // needs that, and it is also why filling_ has to be checked here. Typing stores the field
        // at each change, with no separate save step for the name and description.
        connect(box, &QLineEdit::textChanged, this, [this, field](const QString& text) {
            if (!filling_)
                writeField(field, text);
        });
    };
    bind(txtMapPresetName_, MapTemplateTable::Field::Name);
    bind(text3_, MapTemplateTable::Field::Description);
    bind(txtMapDataPreset_, MapTemplateTable::Field::MapData);
    connect(cmdNewMap_, &QPushButton::clicked, this, [this] { newClicked(); });
    connect(cmdSaveMap_, &QPushButton::clicked, this, [this] { saveClicked(); });
    connect(cmdLoadMap_, &QPushButton::clicked, this, [this] { loadClicked(); });
    connect(cmdDelTemplate_, &QPushButton::clicked, this, [this] { deleteClicked(); });
    connect(cmdExport_, &QPushButton::clicked, this, [this] { exportClicked(); });
    connect(cmdImport_, &QPushButton::clicked, this, [this] { importClicked(); });
    connect(cmdCopy_, &QPushButton::clicked, this, [this] { copyToClipboard(mapData_); });
    connect(cmdPaste_, &QPushButton::clicked, this,
            [this] { pasteFromClipboard(mapData_, config_.mapLength); });
    connect(cmdCopyMap_, &QPushButton::clicked, this, [this] { copyToClipboard(entryBuffer_); });
    connect(cmdPasteMap_, &QPushButton::clicked, this,
            [this] { pasteFromClipboard(entryBuffer_, kMapEntryDigits); });
}

// Reads the table again and selects row 0, or -1 when it is empty. A previous selection is not
// kept.
void MapTemplatePanel::reload() {
    table_.load();
    showTemplate(table_.size() > 0 ? 0 : -1);
}

void MapTemplatePanel::showTemplate(int row) {
    // A row outside the table becomes -1, meaning no template: with 3 rows, asking for 5 gives -1.
    // The row lookup below is made with -1 as well, so it has to accept that value. current_ is
    // set before the boxes are filled, so it already matches their new contents.
    current_ = row >= 0 && row < table_.size() ? row : -1;
    const TemplateRow shown = table_.row(current_);
    // Setting the boxes fires textChanged; without the flag, each value just read would be written
    // back to the table. Code that fills these boxes for display must stay between the two
    // assignments.
    filling_ = true;
    showStoredText(txtMapPresetName_, shown.name);
    showStoredText(text3_, shown.description);
    txtMapDataPreset_->setText(shown.mapData);
    filling_ = false;
    data2_->setPosition(current_, table_.size());
}

// With no template selected the text stays in the box and nothing is stored. When the table
// refuses the value, its error is shown and the box keeps what was typed.
void MapTemplatePanel::writeField(MapTemplateTable::Field field, const QString& value) {
    if (current_ >= 0 && !table_.setField(current_, field, value))
        showMessage(table_.lastError());
}

void MapTemplatePanel::newClicked() {
    // The new template starts with a map of mapLength zero digits, so it has the full length from
    // the start. If the table cannot add it, the template shown before stays selected.
    const TemplateRow fresh{QStringLiteral("New Map"), QStringLiteral("Description"),
                            QString(config_.mapLength, QLatin1Char('0')), config_.kind};
    const std::optional<int> row = table_.add(fresh);
    if (!row) {
        showMessage(table_.lastError());
        return;
    }
    showTemplate(*row);
}

void MapTemplatePanel::saveClicked() {
    if (showMessage(QStringLiteral("This action will overwrite the current Template.  OK to proceed?"),
                    MessageButtons::YesNo, MessageIcon::Exclamation) != MessageAnswer::Yes ||
        current_ < 0)
        return;
    // This assignment is the save: the box's textChanged handler passes the text to writeField for
    // the current row. If the template already holds the same map, no signal fires and nothing is
    // written.
    txtMapDataPreset_->setText(mapData_->text());
}

void MapTemplatePanel::loadClicked() {
    if (showMessage(QStringLiteral("This action will overwrite the current mapping.  OK to proceed?"),
                    MessageButtons::YesNo, MessageIcon::Exclamation) != MessageAnswer::Yes ||
        current_ < 0)
        return;
    // Replaces the whole map in the window's box; the template itself is left as it was.
    mapData_->setText(txtMapDataPreset_->text());
}

void MapTemplatePanel::deleteClicked() {
    if (current_ < 0)
        return;
    if (showMessage(QStringLiteral("Delete current Template.  Are you sure?"), MessageButtons::OkCancel,
                    MessageIcon::None, QStringLiteral("Delete Confirm")) != MessageAnswer::Ok)
        return;
    const int removed = current_;
    table_.remove(removed);
    table_.load();
    // Selects the template that moved into the deleted one's place, or the new last one. Deleting
    // row 4 of 5 leaves 4 rows and selects min(4, 3) = 3; deleting the sole template gives min(0,
    // -1) = -1, which empties the boxes.
    showTemplate(std::min(removed, table_.size() - 1));
}

void MapTemplatePanel::exportClicked() {
    reload();
    // Fetched before the dialog opens, so a table that cannot be read is reported before the user
    // picks a file name.
    const std::optional<QList<TemplateRow>> rows = table_.allByName();
    if (!rows) {
        trouble(table_.lastError());
        return;
    }
    FileDialogRequest request;
    request.filter = kFilter;
    request.confirmOverwrite = true;
    request.folderKind = kFolderKind;
    const FileDialogAnswer answer = showSaveDialog(request);
    if (answer.outcome != FileDialogOutcome::Chosen)
        return;
    // Written beside the target and renamed into place once on the disk, so a failed export leaves the
    // old file whole.
    const FilePlacement placed = writeStagedFile(
        answer.path, TemplateFile::fileBytes(config_.headerText, QDateTime::currentDateTime(), *rows));
    // An unassured placement gets its own warning with a milder icon, while other failures say the
    // file could not be written. A successful export shows no message.
    if (placed.isUnassured())
        trouble(placed.warning(), MessageIcon::Exclamation);
    else if (!placed)
        trouble(QStringLiteral("The template file %1 could not be written: %2")
                    .arg(answer.path, placed.reason()));
}

void MapTemplatePanel::importClicked() {
    reload();
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = kFilter;
    request.fileMustExist = true;
    request.folderKind = kFolderKind;
    const FileDialogAnswer answer = showFileDialog(request);
    if (answer.outcome != FileDialogOutcome::Chosen)
        return;
    // A pipe or a device typed as the name would keep the import reading for ever.
    if (!QFileInfo(answer.path).isFile()) {
        trouble(QStringLiteral("The template file could not be read: '%1' is not a regular file.")
                    .arg(answer.path));
        return;
    }
    QFile file(answer.path);
    if (!file.open(QIODevice::ReadOnly)) {
        trouble(QStringLiteral("The template file could not be read: ") + file.errorString());
        return;
    }
    // Becomes null when the panel is destroyed, which lets the code below notice that while the
    // import is running. It must be created before the import starts.
    const QPointer<MapTemplatePanel> self(this);
    TemplateFileImport imported;
    {
        // Lives in its own block so that the progress display is gone before a result message
        // appears. It counts in kibibytes because its numbers are ints.
        WorkProgress progress(QStringLiteral("Importing templates..."), kibibytesOf(file.size()),
                              kProgressFromKibibytes, WorkCancel::Offered);
        // The panel may go with its window while the bar repaints: that ends the import too.
        const auto reading = [&progress, &self](qint64 done, qint64) {
            // The progress is updated first, since that is when a click on Cancel or the closing
            // of the window can be handled. The checks after it then see the result at once, and
            // returning false stops the import.
            progress.setDone(kibibytesOf(done));
            return self && !progress.wasCancelled();
        };
        imported = importTemplateFile(file, table_, config_.importKind, reading);
    }
    // From here on members are used again, so a destroyed panel has to leave first; no message is
    // shown in that case.
    if (!self)
        return;
    switch (imported.outcome) {
        case TemplateFileImport::Outcome::Cancelled:
            showMessage(QStringLiteral("Import cancelled.  No templates were added."), MessageButtons::Ok,
                        MessageIcon::Information, kImportTitle);
            break;
        case TemplateFileImport::Outcome::Failed:
            trouble(QStringLiteral("No templates were added: ") + imported.error);
            break;
        case TemplateFileImport::Outcome::Added:
            // A negative imported.shown names no row to select, so the first template is shown
            // instead, or none if the table is empty.
            showTemplate(imported.shown >= 0 ? imported.shown : (table_.size() > 0 ? 0 : -1));
            showMessage(imported.report, MessageButtons::Ok, MessageIcon::Information, kImportTitle);
            break;
    }
}

void MapTemplatePanel::copyToClipboard(const QLineEdit* box) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(box->text());
}

// Accepts the clipboard only as hex text of exactly the given length, so an entry cannot be pasted
// over a map of another length, or the reverse. The check comes before the question, so the user
// is asked to confirm only text that can be used. Any answer but Ok leaves the box unchanged.
void MapTemplatePanel::pasteFromClipboard(QLineEdit* box, int length) {
    const QString text = QGuiApplication::clipboard()->text();
    if (!isHexTextOfLength(text, length)) {
        trouble(QStringLiteral("Invalid format!"), MessageIcon::Information);
        return;
    }
    if (showMessage(QStringLiteral("Overwrite current mapping?"), MessageButtons::OkCancel,
                    MessageIcon::Question, QStringLiteral("Import Mapping")) == MessageAnswer::Ok)
        box->setText(text);
}

}  // namespace kestal
