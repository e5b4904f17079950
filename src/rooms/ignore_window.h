#pragma once
// The Ignore Options window "Ignore": an expert editor of which house, group and direct commands each
// channel of the room editor's room ignores. It works on the editor's flag string only: it decodes the
// selected list entry ("ALL" or one channel) into three frames of boxes, merges edited boxes back into
// the string, and programs the module bytes. It lives while the room editor does.
#include "ignore_options.h"

#include <QWidget>
#include <array>

class QLabel;
class QListWidget;
class QPushButton;

namespace kestal::rooms {

class FlagCheckBox;

class IgnoreWindow : public QWidget {
    Q_OBJECT
  public:
    explicit IgnoreWindow(QWidget* parent = nullptr);

    // Shows the entry selected in the list, after offering to save edits of the entry shown before.
    void updateIgnore();
    // With unsaved edits asks "Save Changes?": Yes saves them for the entry they were made on.
    void checkIgnoreChange();
    // The room editor's flag string changed: shows it anew; edits not saved by then are dropped.
    void flagsChanged();
    bool ignoreChange() const { return ignoreChange_; }
    // The list index the boxes show.
    int prevSelection() const { return prevSelection_; }

    // "Update": saves the boxes for the selected entry and programs them.
    void command1Click();
    // "Ident": the selected channel(s) flash.
    void command2Click();

  private:
    void buildControls();
    void saveIgnore(int index);
    IgnoreBoxes boxes() const;
    void showBoxes(const IgnoreBoxes& boxes);
    // Boxes 1 to 6 of the house or group frame are disabled while its "Ignore All" box is set.
    void applyIgnoreAll(IgnoreFrame frame);
    FlagCheckBox* box(IgnoreFrame frame, int bit) const { return checks_[static_cast<int>(frame)][bit]; }

    bool ignoreChange_ = false;
    int prevSelection_ = 0;

    QListWidget* list1_;
    QPushButton* command1_;
    QPushButton* command2_;
    std::array<std::array<FlagCheckBox*, kIgnoreBits>, kIgnoreFrames> checks_{};
};

// The window, loaded on first use, shown and given the focus.
IgnoreWindow* showIgnoreWindow();
// The room editor's flag string, as the ignore options are read and written; none without the editor.
std::optional<QString> editorRoomFlags();

}  // namespace kestal::rooms
