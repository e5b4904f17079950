#pragma once
// The reception settings record: the first row of the project's table "reception", held in memory by
// the settings window "ReceptionMode" for as long as that window exists. Every reader of the desk
// (start-up, the panel, its layout and channel list, arranging, unlocking) reads it here, so what the
// installer types is in force before it is stored. The window stores the changed fields when it
// closes, and the next reader loads the row afresh.
//
// Fields are named as the table's columns ("FormWidth", "BtnControl", ...) and hold text, as the
// window's boxes do; a Null field reads as empty text. The readers below interpret the texts.
#include "reception_text.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace kestal {

class RecordBinding;

// The bits of BtnControl, each a tick box "Check3_<bit>" of the settings window.
enum class ButtonOption {
    Off = 0,  // the Off button is shown
    Scene1,   // .. Scene4: the scene buttons are shown
    Scene2,
    Scene3,
    Scene4,
    FadeButtons,          // Up and Down are shown
    UserDefinedGraphics,  // picture buttons in place of text buttons
    StartFullScreen,      // the desk is maximised
    BackgroundImage,      // the background picture in place of the logo
    UseRoomSceneNames,    // scene buttons take the room's own scene names
    SeparateSceneText,    // a scene-name label beside each scene button
    TwoButtonCurtains,    // curtain and blind rooms keep only Up and Down
};
inline constexpr int kButtonOptionCount = 12;

// The bits of ChannelOptions, each a tick box "Check5_<bit>".
enum class ChannelOption {
    ShowChannelSelector = 0,
    OnlyEnabledChannels,
    IgnoreBlankDescriptions,
    ScenesControlAllChannels,
    ShowSliders,
};
inline constexpr int kChannelOptionCount = 5;

struct StoreResult {
    bool ok = true;
    QString errorText;
};

class ReceptionSettings : public QObject {
    Q_OBJECT
  public:
    // Reads the record of the project database at `databasePath`.
    explicit ReceptionSettings(QString databasePath, QObject* parent = nullptr);
    ~ReceptionSettings() override;

    // The text fields and the two switches held here, in the table's order (the password is apart:
    // see below), and the most characters a text field takes (0 for the integer fields).
    static const QStringList& fields();
    static int fieldSize(const QString& field);
    // The fields of positions and sizes (and the font size). Each takes only a whole text that is a
    // number in its range (a whole number of twips, the font size in points with a fraction), and
    // nothing only where nothing means "not set" and the desk keeps its own place or size. Text
    // without a number, a number with letters after it, or nothing where the desk would read 0 would
    // make buttons vanish or move the desk's parts to its corner, so such a field refuses it whole.
    static bool isNumberField(const QString& field);
    static bool acceptsText(const QString& field, QStringView text);
    // The message that refuses a number field's text, naming its box by `box` and giving its range:
    // "Height (Pixels) must be a whole number from 1 to 999999."
    static QString refusalText(const QString& field, const QString& box);

    // Whether the row was found; without it every field reads as empty.
    bool isLoaded() const;

    QString text(const QString& field) const;
    // Sets a field's text, cut to the field's size. False for a name that is not one of the fields, and
    // for text the field does not accept (see acceptsText), which changes nothing.
    bool setText(const QString& field, const QString& text);
    // The number at the start of the field's text (0 without one), as positions and sizes read.
    double number(const QString& field) const;
    // A whole 16-bit number (0 when out of range).
    int integer(const QString& field) const;
    // A switch: on only for exactly "True".
    bool isOn(const QString& field) const;
    ColourNumber colour(const QString& field) const;

    // "Start in Reception Desk Mode" (Enable) and "Password Protect" (PassEn): ticked when above 0.
    bool startsInReceptionDesk() const;
    void setStartsInReceptionDesk(bool on);
    bool passwordProtected() const;
    void setPasswordProtected(bool on);

    // BtnControl as its twelve boxes. Changing a box rebuilds the field from all twelve (bits above
    // them drop out then).
    bool buttonOption(ButtonOption option) const;
    void setButtonOption(ButtonOption option, bool on);
    // ChannelOptions as its five boxes. Whenever the field's text spreads over the boxes and changes
    // one, the field is rewritten from the boxes ("37" becomes "5"); the rewrite on loading is not an
    // edit, and the row keeps "37" until the user changes a box.
    bool channelOption(ChannelOption option) const;
    void setChannelOption(ChannelOption option, bool on);

    // The unlock password. The stored one is never shown: a password typed in the settings window is
    // in force at once and is the one stored (as a hash) when the window closes.
    void typePassword(const QString& password);
    bool isPasswordTyped() const { return typedPassword_.has_value(); }
    // Exactly equal (case kept, no trimming) to the password in force.
    bool isReceptionPassword(const QString& entry) const;
    // The iteration count of a stored password hash that is damaged (see password_hash.h), when that is
    // the password in force.
    std::optional<int> damagedPasswordCount() const;
    // The project database the record is read from.
    const QString& databasePath() const { return databasePath_; }

    // "Enable Drag & Drop": arranging the desk with the mouse; never stored.
    bool dragArrangingEnabled() const { return dragArranging_; }
    void setDragArrangingEnabled(bool on);

    // What a store writes: the edits alone, or with them a password stored in the clear replaced by
    // its hash, which only the user's saving of the settings does; a report or a copy that writes the
    // other windows' edits first changes nothing else.
    enum class Store { EditsOnly, EditsAndPasswordHash };
    // Whether storing would write anything.
    bool hasChanges(Store what = Store::EditsAndPasswordHash) const;
    // Writes the changed fields into the row in one statement (and the password's hash, as asked).
    StoreResult store(Store what = Store::EditsAndPasswordHash);

  signals:
    // A field's text, or the boxes it spreads over, changed.
    void fieldChanged(const QString& field);
    void dragArrangingChanged(bool on);

  private:
    void load();
    // Whether the text changed.
    bool replaceText(const QString& field, const QString& text);
    // Brings the five channel boxes in line with ChannelOptions; whether anything changed.
    bool spreadChannelOptions();
    QVariant storedValue(const QString& field) const;
    std::optional<QString> passwordToStore(Store what) const;

    QString databasePath_;
    std::unique_ptr<RecordBinding> row_;
    QHash<QString, QString> texts_;
    QHash<QString, QString> storedTexts_;
    int channelBoxes_ = 0;
    QString storedPassword_;
    bool storedPasswordIsNull_ = true;
    std::optional<QString> typedPassword_;
    bool typedPasswordStored_ = false;
    bool dragArranging_ = false;
};

}  // namespace kestal
