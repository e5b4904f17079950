/*
 * Reads one room's row from the project database and turns it into a channel list, scene levels
 * and a sequence of control assignments. buildRoomChannelList first records the reset state, then
 * fetches the row, and only for a room that is found goes on to the remaining steps.
 * ChannelListBuilder writes straight into the caller's list and reads back its roomType, so that
 * field has to be set before the steps that depend on it. Several steps assign the same control,
 * which makes the order of the calls part of the result.
 */
#include "room_channel_list.h"

#include "common/number_text.h"
#include "common/project_database.h"
#include "reception_settings.h"
#include "rooms_fields.h"
#include "rooms_row_codec.h"

#include <QSqlQuery>
#include <optional>

namespace kestal {

namespace {

constexpr int kCurtainRoom = 1;
constexpr int kScenes = 4;

// The row's fields by name, a Null as empty text.
using RoomRow = QHash<QString, QString>;

// The room number has to stay second, because roomRow reads it as column 1. The same list names
// the columns of the query and the keys of the row, so other fields may move freely.
QStringList queriedFields() {
    QStringList fields{rooms::kRoomNameField, rooms::kRoomNumberField};
    for (int n = 1; n <= kScenes; ++n)
        fields << rooms::sceneNameField(n);
    for (int c = 1; c <= rooms::kRoomChannels; ++c)
        fields << rooms::channelDescriptionField(c);
    for (int n = 1; n <= kScenes; ++n)
        fields << rooms::sceneLevelsField(n);
    fields << rooms::kChannelEnableField << rooms::kRoomTypeField;
    return fields;
}

// The first room by name whose number has the value; the column is text and may hold " 12".
std::optional<RoomRow> roomRow(double roomNumber, const QString& databasePath) {
    // Declared before the query, so that the query is destroyed first and the connection after it.
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen())
        return std::nullopt;
    const QStringList fields = queriedFields();
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // A query that fails gives the same answer as a room that is not found.
    if (!query.prepare(
            QStringLiteral("SELECT %1 FROM Rooms ORDER BY RoomName, rowid").arg(fields.join(u','))) ||
        !query.exec())
        return std::nullopt;
    while (query.next()) {
        const QString number = query.value(1).toString();
        // The number is compared here by value, so "12" and " 12" both match room 12. Text that is
        // not numeric is passed over first, so that it cannot count as a number.
        if (!isNumericText(number) || numericValue(number) != roomNumber)
            continue;
        RoomRow row;
        for (int i = 0; i < fields.size(); ++i)
            row.insert(fields[i], query.isNull(i) ? QString() : query.value(i).toString());
        return row;
    }
    return std::nullopt;
}

// Exactly one space counts as blank; two spaces count as a description.
bool isBlank(const QString& text) {
    return text.isEmpty() || text == QLatin1String(" ");
}

// Holds references only: the settings and the list must outlive the builder.
class ChannelListBuilder {
  public:
    ChannelListBuilder(const ReceptionSettings& settings, RoomChannelList& list)
        : settings_(settings), list_(list) {}

    // Only records the change. Assignments are appended and never merged, so a control can appear
    // more than once, with the later entry meant to override.
    void set(const QString& element, DeskProperty property, QVariant value = {}) {
        list_.assignments.append({element, property, std::move(value)});
    }
    bool button(ButtonOption option) const { return settings_.buttonOption(option); }
    bool channel(ChannelOption option) const { return settings_.channelOption(option); }

    // Hides sliders from 1 up, so that positions channels() does not fill stay hidden; slider 0 is
    // left to masterSlider. The single entry put in the list here takes index 0, which channels()
    // relies on for its numbering.
    void reset() {
        for (int k = 1; k <= kDeskChannelSliders; ++k) {
            set(deskElement("Slider1", k), DeskProperty::Visible, false);
            set(deskElement("Slider1", k), DeskProperty::ToolTip, QString());
        }
        list_.entries = {settings_.text(QStringLiteral("AllChannelText"))};
    }

    void sceneCaptions(const RoomRow& row) {
        const bool roomNames = button(ButtonOption::UseRoomSceneNames);
        for (int i = 1; i <= kScenes; ++i) {
            // The room editor keeps scene i's name in field 5 - i.
            const QString name = row.value(rooms::sceneNameField(kScenes + 1 - i));
            const QString custom = settings_.text(QStringLiteral("sc%1txt").arg(i));
            QString label = name;
            QString caption = name;
            // The room's own name wins only when it is present and the option is on. Otherwise the
            // custom text serves both controls, and without one scene 2 reads "Scene 2" on the
            // label and "SC2" on the button.
            if (name.isEmpty() || !roomNames) {
                label = custom.isEmpty() ? QStringLiteral("Scene %1").arg(i) : custom;
                caption = custom.isEmpty() ? QStringLiteral("SC%1").arg(i) : custom;
            }
            set(deskElement("lblScene", i), DeskProperty::Caption, label);
            set(deskElement("Command3", i), DeskProperty::Caption, caption);
        }
    }

    // A set bit c - 1 in `disabled` marks channel c as off. Channels left out leave no gap: if
    // only channel 2 is skipped, channel 3 takes position 2 and channelMap[2] is 3.
    void channels(const RoomRow& row, quint16 disabled) {
        const bool onlyEnabled = channel(ChannelOption::OnlyEnabledChannels);
        const bool skipBlank = channel(ChannelOption::IgnoreBlankDescriptions);
        const bool sliders = channel(ChannelOption::ShowSliders) && list_.roomType == 0;
        for (int c = 1; c <= rooms::kRoomChannels; ++c) {
            QString description = row.value(rooms::channelDescriptionField(c));
            const bool blank = isBlank(description);
            if ((onlyEnabled && (disabled & (1u << (c - 1)))) || (skipBlank && blank))
                continue;
            if (blank)
                description = QStringLiteral("Channel %1").arg(c);
            // Counting up before use starts the positions at 1, level with the index the
            // description gets in entries after the all-channels entry.
            const int position = ++list_.channelCount;
            list_.entries.append(description);
            list_.channelMap[position] = c;
            if (sliders) {
                set(deskElement("Slider1", position), DeskProperty::Visible, true);
                set(deskElement("Slider1", position), DeskProperty::ToolTip, description);
            }
        }
    }

    void masterSlider() {
        set(deskElement("Slider1", 0), DeskProperty::Visible,
            channel(ChannelOption::ShowSliders) && list_.roomType == 0);
    }

    // Scene i's label follows the option numbered i, the same number buttons() uses for scene
    // button i.
    void sceneLabels() {
        const bool separate = button(ButtonOption::SeparateSceneText);
        for (int i = 1; i <= kScenes; ++i)
            set(deskElement("lblScene", i), DeskProperty::Visible, separate && button(ButtonOption(i)));
    }

    void buttons() {
        const bool pictures = button(ButtonOption::UserDefinedGraphics);
        if (list_.roomType != kCurtainRoom) {
            // The option's number doubles as the control's index, so renumbering the options would
            // address other buttons. The last one, FadeButtons, stands for a pair of controls
            // instead. An option that is off adds no assignment.
            for (int i = 0; i <= int(ButtonOption::FadeButtons); ++i) {
                if (!button(ButtonOption(i)))
                    continue;
                if (i >= 1 && i <= kScenes && button(ButtonOption::SeparateSceneText))
                    set(deskElement("lblScene", i), DeskProperty::Visible, true);
                if (i == int(ButtonOption::FadeButtons)) {
                    for (int k = 0; k < 2; ++k)
                        set(deskElement(pictures ? "Image2" : "Command1", k), DeskProperty::Visible, true);
                } else {
                    set(deskElement(pictures ? "Image3" : "Command3", i), DeskProperty::Visible, true);
                }
            }
            return;
        }
        if (button(ButtonOption::TwoButtonCurtains)) {
            // Curtains and blinds keep only Up and Down.
            for (int i = 0; i <= kScenes; ++i) {
                set(deskElement("Command3", i), DeskProperty::Visible, false);
                set(deskElement("Image3", i), DeskProperty::Visible, false);
            }
            for (int i = 1; i <= kScenes; ++i)
                set(deskElement("lblScene", i), DeskProperty::Visible, false);
            return;
        }
        // Both the plain and the picture controls are hidden, whichever is in use. Scene controls
        // 2 to 4 get no assignment here.
        for (const char* control : {"Command3", "Image3"}) {
            set(deskElement(control, 0), DeskProperty::Visible, false);
            set(deskElement(control, 1), DeskProperty::Visible, false);
        }
        set(deskElement("lblScene", 1), DeskProperty::Visible, false);
        for (const char* control : {"Command1", "Image2"}) {
            set(deskElement(control, 0), DeskProperty::Visible, false);
            set(deskElement(control, 1), DeskProperty::Visible, false);
        }
    }

  private:
    const ReceptionSettings& settings_;
    RoomChannelList& list_;
};

}  // namespace

RoomChannelList buildRoomChannelList(const ReceptionSettings& settings, double roomNumber,
                                     const QString& databasePath) {
    RoomChannelList list;
    ChannelListBuilder build(settings, list);
    build.reset();
    const std::optional<RoomRow> row = roomRow(roomNumber, databasePath);
    if (!row)
        return list;
    // Levels are reversed just as the names are: scene 1 comes from field 4, scene 4 from field 1.
    for (int s = 1; s <= kScenes; ++s)
        list.sceneLevels[s] = row->value(rooms::sceneLevelsField(kScenes + 1 - s));
    list.roomType = rooms::storedNumber(row->value(rooms::kRoomTypeField));
    const quint16 mask = rooms::channelEnableMask(row->value(rooms::kChannelEnableField));
    // A room kept off the hand-held remote keeps the captions it had and lists no channel.
    if (!(mask & (1u << rooms::kNotOnSmartRemoteBit))) {
        build.sceneCaptions(*row);
        build.channels(*row, mask);
    }
    // These steps run even when the captions and channels were skipped. Labels come before
    // buttons, because buttons() may hide again what sceneLabels() showed, such as label 1 in a
    // curtain room.
    build.masterSlider();
    build.sceneLabels();
    build.buttons();
    return list;
}

}  // namespace kestal
