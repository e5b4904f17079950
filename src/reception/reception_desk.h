#pragma once
// The reception desk "reception" ("Reception Desk"): the end user's panel. Pick a room in the grid and
// a channel in the list, recall Off or a scene, hold Up or Down to fade, drag level sliders; the
// current room's stored scene is painted red. Its look comes from the reception settings
// ("refresh_options"), its room's face from the room's row ("mkChannelList"), and the installer
// arranges it by dragging with Ctrl. It stands in for the main window when the program starts as the
// desk; closing it then quits the program.
#include "desk_assignment.h"
#include "desk_lines.h"
#include "link/interface_address.h"

#include <QMainWindow>
#include <array>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace kestal {

class DeskArranger;
class FadeButton;
class FaderSlider;
class PictureButton;
class ReceptionSettings;
class RoomGrid;
class TableRowsModel;

class ReceptionDesk : public QMainWindow {
    Q_OBJECT
  public:
    explicit ReceptionDesk(QWidget* parent = nullptr);
    ~ReceptionDesk() override;

    // Applies the reception settings to the panel.
    void refreshOptions();
    // Rebuilds the channel list, the scene captions and the buttons for the room in the room box, and
    // addresses all its channels.
    void mkChannelList();
    // Paints the current room's stored scene; nothing while the desk is hidden.
    void updateKeyCaps();

    const DeskChannelMap& channelMap() const { return channelMap_; }
    int channelCount() const { return channelCount_; }
    bool isDragActive() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    void buildButtons();
    void buildSliders();
    void buildMenus();
    void setUpArranging();
    void loadRooms();

    // Applies one assignment; false when the element cannot take it.
    bool apply(const DeskAssignment& assignment);
    bool applyToWindow(DeskProperty property, const QVariant& value);
    bool applyGeometry(QWidget* element, DeskProperty property, double twips);
    bool applyFont(QWidget* element, DeskProperty property, const QVariant& value);
    void applyBorder();

    void roomRowChosen();
    void text3Change();
    // Enables the scene, fade, level and channel controls only while the shown room is addressed.
    void setRoomAddressed(bool addressed);
    void clearChannelList();
    void lstChannelClick();
    void selectChannelEntry(int entry);
    // What the desk's lines are for: the room in force, and with it the channel the list chose last.
    // Another window may have addressed another room or channel since: each line goes out after the
    // address lines the interface lacks.
    InterfaceTarget roomTarget() const;
    // The room the desk shows and may address; none while its room cannot be addressed.
    std::optional<int> shownRoom() const;
    InterfaceTarget channelTarget() const;
    void sendForRoom(const QString& channelLine);
    void sendForChannel(QStringView line);
    void sceneClick(int scene);
    void fadeStart(int button);
    void fadeStop(int button);
    // The user moved a slider (mouse or keys): its channel is addressed and its level sent.
    void sliderMoved(int slider);
    void showSceneLevels();
    void showPressedPicture(int picture, bool fade);
    void showReleasedPicture(int picture, bool fade);
    void mnuContactClick();
    void mnuUnlockClick();

    ReceptionSettings& settings() const;

    QWidget* panel_;
    RoomGrid* dbGrid1_;
    TableRowsModel* rooms_;
    QLineEdit* text3_;
    QListWidget* lstChannel_;
    std::array<QPushButton*, 5> command3_{};
    std::array<FadeButton*, 2> command1_{};
    std::array<PictureButton*, 5> image3_{};
    std::array<PictureButton*, 2> image2_{};
    std::array<FaderSlider*, kDeskChannelSliders + 1> slider1_{};
    PictureButton* image1_;
    PictureButton* image4_;
    DeskArranger* arranger_ = nullptr;

    DeskChannelMap channelMap_{};
    int channelCount_ = 0;
    std::array<QString, 6> sceneLevels_;
    bool sizable_ = true;
    // Whether the room shown is one the desk can address: another leaves its controls off.
    bool roomAddressed_ = true;
    // Set while the desk selects a channel entry itself: it sends the line on its own.
    bool selectingChannel_ = false;
};

// Shows the desk, creating it on first use.
ReceptionDesk* showReceptionDesk();

}  // namespace kestal
