/*
 * Runs the desk window on which an end user picks a room and recalls scenes, fades and sets
 * levels. Choosing a grid row writes its number into the hidden text3_; text3Change() then
 * addresses the room, refills the channel list and resets the sliders. Keys and sliders send
 * through sendForChannel(), which addresses the shown room and list row again before the command,
 * because other windows share the interface. The look comes as a list of assignments, each matched
 * to an element by object name in apply(). roomAddressed_, channelMap_ and sceneLevels_ must
 * describe the same room, so they change together when the room does.
 */
#include "reception_desk.h"

#include "common/clock.h"
#include "common/design_font.h"
#include "common/line_chosen_again.h"
#include "common/number_text.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/twips.h"
#include "common/twips_placement.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "contact_window.h"
#include "database/table_rows_model.h"
#include "desk_arranger.h"
#include "desk_controls.h"
#include "desk_layout.h"
#include "display_colour.h"
#include "input_while_busy/input_while_busy.h"
#include "link/com_port_link.h"
#include "link/command_channel.h"
#include "link/interface_address.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "reception_files.h"
#include "reception_mode.h"
#include "room_channel_list.h"
#include "shell/control_panel.h"
#include "shell/fader_slider.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"
#include "unlock_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QSerialPort>
#include <QTableView>
#include <QToolTip>

namespace kestal {

namespace {

// The design, in twips.
constexpr int kClientWidth = 11715;
constexpr int kClientHeight = 5820;
constexpr int kSceneButtonWidth = 1095;
constexpr int kSceneButtonHeight = 855;
// The index is the scene number, so OFF, index 0, stands lowest at 4200 while scenes 1 to 4 run
// down from 120 to 3000.
constexpr std::array<int, 5> kSceneButtonTops = {4200, 120, 1080, 2040, 3000};
constexpr int kSceneButtonLeft = 6120;
constexpr std::array<int, 2> kFadeButtonTops = {1440, 2400};
constexpr int kFadeButtonLeft = 7560;
constexpr int kFadePictureLeft = 7680;
constexpr int kLabelLeft = 7920;
constexpr std::array<int, 4> kLabelTops = {120, 360, 600, 840};
constexpr int kSliderLeft = 9060;
// Index 0 is the master, the rest are channels. The steps are 300 or 240 twips, so a top cannot be
// computed from its index; where the step is 240, sliders 252 high overlap by 12.
constexpr std::array<int, 16> kSliderTops = {120,  420,  720,  1020, 1260, 1560, 1860, 2160,
                                             2460, 2700, 3000, 3300, 3540, 3780, 4080, 4380};
constexpr int kSliderWidth = 2412;
constexpr int kSliderHeight = 252;
constexpr int kLevelMaximum = 100;

// A label's font as the settings set it: its family and its size in the design's points.
constexpr char kFontFamilyProperty[] = "deskFontFamily";
constexpr char kFontSizeProperty[] = "deskFontSize";
// No font is drawn larger.
constexpr double kLargestFontPoints = 2048;

const QColor kHighlightColour(255, 0, 0);
const QColor kButtonColour(0xC0, 0xC0, 0xC0);

// A picture the desk holds until a file replaces it: a plain face with its text.
QPixmap builtInPicture(const QString& text, const QSize& size, const QColor& face) {
    // A new pixmap holds undefined pixels until it is filled, so the fill comes before any
    // drawing.
    QPixmap picture(size);
    picture.fill(face);
    QPainter painter(&picture);
    painter.setPen(face.darker(160));
    // A one-pixel pen draws the right and bottom edges just outside the given rectangle; taking
    // one pixel off keeps them in the picture.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.setFont(designFont(QString(), 10));
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    return picture;
}

// Leaves the label untouched when the file is not found or cannot be read, so the built-in
// picture, or the last one loaded, stays in view.
bool loadPicture(QLabel* label, const QString& fileName) {
    const QString path = receptionGraphicsPath(fileName);
    QPixmap picture;
    if (path.isEmpty() || !picture.load(path))
        return false;
    label->setPixmap(picture);
    return true;
}

// "button_off_down.gif", "button_2_up.gif", "button_up_down.gif", "button_down_up.gif".
QString buttonPictureName(int index, bool fade, bool pressed) {
    // The key names the button and the last word its state. Index 0 with fade and pressed both
    // true gives "button_up_down.gif": the Up button, held down.
    QString key;
    if (fade)
        key = index == 0 ? QStringLiteral("up") : QStringLiteral("down");
    else
        key = index == 0 ? QStringLiteral("off") : QString::number(index);
    return QStringLiteral("button_%1_%2.gif")
        .arg(key, pressed ? QStringLiteral("down") : QStringLiteral("up"));
}

// Tells the installer's session from the end user's: a main window that is not loaded counts the
// same as a hidden one.
bool isMainWindowShown() {
    const MainWindow* window = WindowRegistry::loaded<MainWindow>();
    return window && window->isVisible();
}

// The fade stop is answered once the interface's own prompt came (a forwarded status report brings
// one too) and, on a COM port, everything went out. On the other links nothing tells, and the wait ends
// at once.
bool fadeStopAnswered(quint64 promptsBefore) {
    // USB is asked first, so while it is connected the state of a COM port plays no part in the
    // answer.
    if (gUsbHidConnected)
        return interfacePromptSince(promptsBefore);
    if (!gCommPortOpen)
        return true;
    return interfacePromptSince(promptsBefore) && comPortLink().port().bytesToWrite() == 0;
}

}  // namespace

// The order matters. The arranger takes pointers to finished controls, the settings find elements
// by name and so need them all built, and the rooms come last because selecting the first row
// already sends commands.
ReceptionDesk::ReceptionDesk(QWidget* parent) : QMainWindow(parent) {
    setObjectName(kDeskWindowName);
    setWindowTitle(QStringLiteral("Reception Desk"));
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("panel"));
    // Without this the panel would not paint its own palette's Window colour, which is where the
    // BackColour setting goes.
    panel_->setAutoFillBackground(true);
    setCentralWidget(panel_);
    buildMenus();
    buildControls();
    setUpArranging();
    panel_->setMinimumSize(0, 0);
    // The design's height covers the client area alone, so the menu bar's height is added to it.
    resize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight) + menuBar()->sizeHint().height());
    // These captions are defaults, set before refreshOptions() so that a caption from the settings
    // replaces them.
    for (int i = 0; i < int(command3_.size()); ++i)
        command3_[i]->setText(i == 0 ? QStringLiteral("OFF") : QStringLiteral("Scene %1").arg(i));
    refreshOptions();
    loadRooms();
}

ReceptionDesk::~ReceptionDesk() = default;

// Hands out the shared settings object itself, not a copy: resizeEvent() writes the desk's size
// through it.
ReceptionSettings& ReceptionDesk::settings() const {
    return receptionSettings();
}

void ReceptionDesk::buildMenus() {
    // Three entries on the menu bar itself, each acting when chosen.
    const auto add = [this](const char* name, const char* caption) {
        QAction* action = menuBar()->addAction(QString::fromLatin1(caption));
        // apply() looks menu entries up by this name to set their caption and visibility.
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    connect(add("mnuUnlock", "Unlock"), &QAction::triggered, this, &ReceptionDesk::mnuUnlockClick);
    connect(add("mnuContact", "Contact"), &QAction::triggered, this, &ReceptionDesk::mnuContactClick);
    connect(add("mnuAbout", "About"), &QAction::triggered, this, [] { showAboutBox(); });
}

void ReceptionDesk::buildControls() {
    // The background lies under everything else.
    image4_ = new PictureButton(panel_);
    // Object names are the link to the settings: an element whose name changes is no longer found
    // by apply(), and its assignments are dropped without a message. This picture is also made
    // first because siblings created later stack above it.
    image4_->setObjectName(QStringLiteral("Image4"));
    placeInTwips(image4_, 0, 0, 2412, 2052);
    image4_->hide();

    auto* label1 = new QLabel(panel_);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->hide();

    dbGrid1_ = new RoomGrid(panel_);
    dbGrid1_->setObjectName(QStringLiteral("DBGrid1"));
    dbGrid1_->setCaption(QStringLiteral("Room"));
    placeInTwips(dbGrid1_, 360, 240, 5412, 3732);

    // The room number of the row chosen in the grid.
    text3_ = new QLineEdit(panel_);
    text3_->setObjectName(QStringLiteral("Text3"));
    placeInTwips(text3_, 360, 3960, 1200, 315);
    text3_->hide();
    // The signal comes only when the text differs from before, so choosing the same room again
    // does not raise it; loadRooms() handles that case separately.
    connect(text3_, &QLineEdit::textChanged, this, &ReceptionDesk::text3Change);

    lstChannel_ = new QListWidget(panel_);
    lstChannel_->setObjectName(QStringLiteral("LstChannel"));
    lstChannel_->setSelectionMode(QAbstractItemView::SingleSelection);
    placeInTwips(lstChannel_, 2940, 4140, 2772, 1230);
    connect(lstChannel_, &QListWidget::itemSelectionChanged, this, &ReceptionDesk::lstChannelClick);

    image1_ = new PictureButton(panel_);
    image1_->setObjectName(QStringLiteral("Image1"));
    // Placing comes before the picture is made, since the picture is drawn at the widget's current
    // size.
    placeInTwips(image1_, 360, 4200, 2256, 1164);
    image1_->setPixmap(builtInPicture(QStringLiteral("Kivo"), image1_->size(), QColor(0xF0, 0xF0, 0xF0)));

    for (int n = 1; n <= 4; ++n) {
        auto* label = new QLabel(panel_);
        label->setObjectName(deskElement("lblScene", n));
        label->setText(QStringLiteral("Scene %1").arg(n));
        placeInTwips(label, kLabelLeft, kLabelTops[n - 1], 615, 195);
        label->hide();
    }
    buildButtons();
    buildSliders();
}

// Each scene and fade key is made twice, as a push button and as a picture that starts hidden, and
// both lead to the same handlers. They differ in timing: a scene's push button acts on the click,
// thus on release, its picture already on the press.
void ReceptionDesk::buildButtons() {
    for (int i = 0; i < int(command3_.size()); ++i) {
        auto* button = new QPushButton(panel_);
        button->setObjectName(deskElement("Command3", i));
        placeInTwips(button, kSceneButtonLeft, kSceneButtonTops[i], kSceneButtonWidth, kSceneButtonHeight);
        connect(button, &QPushButton::clicked, this, [this, i] { sceneClick(i); });
        command3_[i] = button;

        auto* picture = new PictureButton(panel_);
        picture->setObjectName(deskElement("Image3", i));
        // Scene 1's picture keeps its own place and size, 120 twips to the right of the other
        // pictures.
        if (i == 1)
            placeInTwips(picture, 6240, 120, 1155, 810);
        else
            placeInTwips(picture, kSceneButtonLeft, kSceneButtonTops[i], 1152, 804);
        picture->setPixmap(builtInPicture(i == 0 ? QStringLiteral("Off") : QString::number(i),
                                          picture->size(), kButtonColour));
        picture->hide();
        connect(picture, &PictureButton::pressed, this, [this, i] {
            showPressedPicture(i, false);
            sceneClick(i);
        });
        connect(picture, &PictureButton::released, this, [this, i] {
            arranger_->clearDrag();
            showReleasedPicture(i, false);
        });
        image3_[i] = picture;
    }
    for (int k = 0; k < int(command1_.size()); ++k) {
        auto* button = new FadeButton(k == 0 ? QStringLiteral("Up") : QStringLiteral("Down"), panel_);
        button->setObjectName(deskElement("Command1", k));
        placeInTwips(button, kFadeButtonLeft, kFadeButtonTops[k], 1212, 732);
        // A fade spans two events: the press starts it, and the click that completes the press
        // sends the stop.
        connect(button, &FadeButton::mousePressed, this, [this, k] { fadeStart(k); });
        // The keyboard can start a fade too, but not while an element is being dragged.
        connect(button, &FadeButton::keyPressed, this, [this, k] {
            if (!isDragActive())
                fadeStart(k);
        });
        connect(button, &FadeButton::clicked, this, [this, k] { fadeStop(k); });
        command1_[k] = button;

        auto* picture = new PictureButton(panel_);
        picture->setObjectName(deskElement("Image2", k));
        placeInTwips(picture, kFadePictureLeft, kFadeButtonTops[k], 1176, 804);
        picture->setPixmap(builtInPicture(k == 0 ? QStringLiteral("Up") : QStringLiteral("Down"),
                                          picture->size(), kButtonColour));
        picture->hide();
        connect(picture, &PictureButton::pressed, this, [this, k] {
            showPressedPicture(k, true);
            fadeStart(k);
        });
        connect(picture, &PictureButton::released, this, [this, k] {
            arranger_->clearDrag();
            showReleasedPicture(k, true);
        });
        // Stopping hangs on the click, while the release above only restores the look and ends a
        // drag.
        connect(picture, &PictureButton::clicked, this, [this, k] { fadeStop(k); });
        image2_[k] = picture;
    }
}

void ReceptionDesk::buildSliders() {
    for (int k = 0; k < int(slider1_.size()); ++k) {
        auto* slider = new FaderSlider(panel_, Qt::Horizontal);
        slider->setObjectName(deskElement("Slider1", k));
        slider->setRange(0, kLevelMaximum);
        placeInTwips(slider, kSliderLeft, kSliderTops[k], kSliderWidth, kSliderHeight);
        slider->hide();
        // An ordinary release ends any drag of the desk's elements.
        slider->mouseUp = [this](Qt::KeyboardModifiers) { arranger_->clearDrag(); };
        // valueChanged would not do here: showSceneLevels() and the master slider call setValue(),
        // and each such call would then send a level command of its own.
        new UserChange(slider, [this, k](Qt::KeyboardModifiers) { sliderMoved(k); });
        // The slider is also the connection's context object, so the connection ends with it and
        // the captured pointer is not used afterwards.
        connect(slider, &QSlider::sliderMoved, slider, [slider](int value) {
            QToolTip::showText(QCursor::pos(), QStringLiteral("%1%").arg(value), slider);
        });
        slider1_[k] = slider;
    }
}

void ReceptionDesk::setUpArranging() {
    arranger_ = new DeskArranger(
        panel_, []() -> ReceptionSettings& { return receptionSettings(); }, this);
    using Kind = DeskArranger::Kind;
    // Registers a widget that is both the thing moved and the source of the mouse events. The list
    // and the grid below need the two told apart.
    const auto plain = [this](QWidget* widget, std::function<void()> started = {},
                              std::function<void()> ended = {}) {
        arranger_->add({widget, Kind::Plain, std::move(started), std::move(ended)}, widget);
    };
    for (int i = 0; i < int(command3_.size()); ++i) {
        // The release of a dragged scene key still recalls its scene.
        plain(command3_[i], {}, [this, i] { sceneClick(i); });
        // For a picture, starting and ending a drag change its look and nothing else; no scene is
        // recalled here, unlike for the push button above.
        plain(
            image3_[i], [this, i] { showPressedPicture(i, false); },
            [this, i] { showReleasedPicture(i, false); });
    }
    for (int k = 0; k < int(command1_.size()); ++k) {
        plain(command1_[k]);
        // A dragged Up or Down picture still stops the fade on its release.
        plain(
            image2_[k], [this, k] { showPressedPicture(k, true); },
            [this, k] {
                showReleasedPicture(k, true);
                fadeStop(k);
            });
    }
    for (int n = 1; n <= 4; ++n)
        plain(findChild<QWidget*>(deskElement("lblScene", n)));
    plain(image1_);
    // Item views receive mouse events on their viewport, so that is the source to watch, while the
    // list itself is what moves.
    arranger_->add({lstChannel_, Kind::Plain, {}, {}}, lstChannel_->viewport());
    // The caption bar, the rows and the column header are separate widgets; dragging on one of
    // them moves the whole grid.
    for (QWidget* source :
         std::initializer_list<QWidget*>{dbGrid1_->captionBar(), dbGrid1_->view()->viewport(),
                                         dbGrid1_->view()->horizontalHeader()->viewport()})
        arranger_->add({dbGrid1_, Kind::Plain, {}, {}}, source);
    QList<QWidget*> channelSliders;
    for (int k = 0; k < int(slider1_.size()); ++k) {
        FaderSlider* slider = slider1_[k];
        // Slider 0 is the master. When its drag starts, the channel sliders are all shown,
        // including those that were hidden until then.
        if (k == 0) {
            arranger_->add({slider,
                            Kind::MasterSlider,
                            [this] {
                                for (int c = 1; c < int(slider1_.size()); ++c)
                                    slider1_[c]->show();
                            },
                            // Carrying the column moves no level.
                            {}},
                           slider);
        } else {
            arranger_->add({slider, Kind::ChannelSlider, {}, {}}, slider);
            channelSliders.append(slider);
        }
    }
    // Holds sliders 1 upward in index order, without the master.
    arranger_->setChannelSliders(channelSliders);
}

// False until setUpArranging() has run, because the controls and their handlers exist before the
// arranger does.
bool ReceptionDesk::isDragActive() const {
    return arranger_ && arranger_->isDragActive();
}

void ReceptionDesk::loadRooms() {
    // The column order is relied on elsewhere: column 0 is the name shown, column 1 the number
    // that roomRowChosen() reads.
    rooms_ = new TableRowsModel(gDatabasePath, QStringLiteral("Rooms"),
                                {{QStringLiteral("RoomName"), QStringLiteral("Room")},
                                 {QStringLiteral("RoomNumber"), QStringLiteral("Number")}},
                                this);
    rooms_->setOrder(QStringLiteral("RoomName"));
    rooms_->setReadOnly(true);
    rooms_->select();
    QTableView* view = dbGrid1_->view();
    view->setModel(rooms_);
    // Hiding affects the view alone; the model still delivers the number.
    view->setColumnHidden(1, true);
    // setModel() gives the view a new selection model, so this connection has to come after it,
    // and before selectRow() below, whose change is what addresses the first room.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ReceptionDesk::roomRowChosen);
    // The room shown, chosen again, is addressed again: the main window may have addressed another.
    new LineChosenAgain(view, [this](int) { text3Change(); });
    if (rooms_->rowCount() > 0)
        view->selectRow(0);
}

// ---- Settings ----

void ReceptionDesk::refreshOptions() {
    // Assignments are applied in list order, so a later one for the same property wins. One that
    // is refused is passed over, and the others still take effect.
    for (const DeskAssignment& assignment : receptionLayout(settings(), isMainWindowShown()))
        apply(assignment);
}

// Returns whether the assignment was accepted. The name is tried as the window itself, then as a
// menu entry, then as an element of the panel; an unknown name gives false.
bool ReceptionDesk::apply(const DeskAssignment& assignment) {
    const DeskProperty property = assignment.property;
    const QVariant& value = assignment.value;
    if (assignment.element == kDeskWindowName)
        return applyToWindow(property, value);
    if (auto* action = findChild<QAction*>(assignment.element)) {
        if (property == DeskProperty::Caption)
            action->setText(value.toString());
        else if (property == DeskProperty::Visible)
            action->setVisible(value.toBool());
        else
            return false;
        return true;
    }
    auto* element = panel_->findChild<QWidget*>(assignment.element);
    if (!element)
        return false;
    // Null for anything but a label. A PictureButton counts as a label, which is how Picture
    // assignments reach the key pictures.
    auto* label = qobject_cast<QLabel*>(element);
    switch (property) {
        case DeskProperty::Left:
        case DeskProperty::Top:
        case DeskProperty::Width:
        case DeskProperty::Height:
            return applyGeometry(element, property, value.toDouble());
        case DeskProperty::Visible:
            element->setVisible(value.toBool());
            return true;
        case DeskProperty::Caption:
            if (element == dbGrid1_)
                dbGrid1_->setCaption(value.toString());
            else if (auto* button = qobject_cast<QAbstractButton*>(element))
                button->setText(value.toString());
            else if (label)
                label->setText(value.toString());
            else
                return false;
            return true;
        case DeskProperty::ToolTip:
            element->setToolTip(value.toString());
            return true;
        case DeskProperty::Picture:
            return label && loadPicture(label, value.toString());
        // The element is compared with both picture arrays to find its index, because the index
        // decides which file holds its released look.
        case DeskProperty::ReleasedLook:
            for (int i = 0; i < int(image3_.size()); ++i) {
                if (element == image3_[i])
                    showReleasedPicture(i, false);
            }
            for (int k = 0; k < int(image2_.size()); ++k) {
                if (element == image2_[k])
                    showReleasedPicture(k, true);
            }
            return true;
        case DeskProperty::FillClientArea:
            // Takes the panel's size of this moment; resizeEvent() does not stretch the picture
            // afterwards. Lowering it keeps the controls in front.
            element->setGeometry(panel_->rect());
            element->lower();
            return true;
        case DeskProperty::ColumnWidth: {
            // Applies to the grid alone. A width beyond what the header allows for a section is
            // refused, and the present width stays.
            const std::optional<int> pixels = deskPixels(value.toDouble());
            if (element != dbGrid1_ || !pixels || *pixels < 0 ||
                *pixels > dbGrid1_->view()->horizontalHeader()->maximumSectionSize())
                return false;
            dbGrid1_->setColumnWidth(*pixels);
            return true;
        }
        case DeskProperty::FontName:
        case DeskProperty::FontSize:
        case DeskProperty::Bold:
        case DeskProperty::Italic:
        case DeskProperty::Underline:
        case DeskProperty::StrikeOut:
        case DeskProperty::TextColour:
            return applyFont(element, property, value);
        default:
            return false;
    }
}

bool ReceptionDesk::applyGeometry(QWidget* element, DeskProperty property, double twips) {
    const std::optional<int> pixels = deskPixels(twips);
    const bool size = property == DeskProperty::Width || property == DeskProperty::Height;
    // A position may be negative, a size may not. The sign is tested in twips because a width of
    // -1 could round to 0 pixels and pass.
    if (!pixels || (size && twips < 0))
        return false;
    switch (property) {
        case DeskProperty::Left:
            element->move(*pixels, element->y());
            return true;
        case DeskProperty::Top:
            element->move(element->x(), *pixels);
            return true;
        case DeskProperty::Width:
            element->resize(*pixels, element->height());
            return true;
        case DeskProperty::Height:
            element->resize(element->width(), *pixels);
            return true;
        default:
            return false;
    }
}

// Changes one font property of a label and keeps the others, whatever order the settings arrive
// in. Elements that are no labels are refused.
bool ReceptionDesk::applyFont(QWidget* element, DeskProperty property, const QVariant& value) {
    auto* label = qobject_cast<QLabel*>(element);
    if (!label)
        return false;
    if (property == DeskProperty::TextColour) {
        const QColor colour = displayColour(value.value<ColourNumber>());
        if (!colour.isValid())
            return false;
        // Starting from the label's present palette keeps its other colours; a label draws its
        // text in WindowText.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
        return true;
    }
    QString family = label->property(kFontFamilyProperty).toString();
    const QVariant storedSize = label->property(kFontSizeProperty);
    double pointSize = storedSize.isValid() ? storedSize.toDouble() : kDesignPointSize;
    QFont font = label->font();
    switch (property) {
        case DeskProperty::FontName:
            family = value.toString();
            break;
        case DeskProperty::FontSize:
            pointSize = value.toDouble();
            // Written as a negated range so that NaN is refused too: both comparisons are false
            // for it, whereas testing for "too small or too large" would let it through.
            if (!(pointSize > 0 && pointSize <= kLargestFontPoints))
                return false;
            break;
        case DeskProperty::Bold:
            font.setBold(value.toBool());
            break;
        case DeskProperty::Italic:
            font.setItalic(value.toBool());
            break;
        case DeskProperty::Underline:
            font.setUnderline(value.toBool());
            break;
        case DeskProperty::StrikeOut:
            font.setStrikeOut(value.toBool());
            break;
        default:
            return false;
    }
    // The named font, or its stand-in, at the size the design gives it at the program's font size.
    QFont styled = designFont(family, pointSize);
    // designFont() returns a new font, so the four styles are carried over by hand. Without this,
    // a size assigned after Bold would drop the bold.
    styled.setBold(font.bold());
    styled.setItalic(font.italic());
    styled.setUnderline(font.underline());
    styled.setStrikeOut(font.strikeOut());
    label->setFont(styled);
    // Recorded only once the assignment has succeeded; the next one builds on these values.
    label->setProperty(kFontFamilyProperty, family);
    label->setProperty(kFontSizeProperty, pointSize);
    return true;
}

bool ReceptionDesk::applyToWindow(DeskProperty property, const QVariant& value) {
    switch (property) {
        case DeskProperty::Sizable:
            sizable_ = value.toBool();
            applyBorder();
            return true;
        case DeskProperty::OuterWidth:
        case DeskProperty::OuterHeight: {
            const std::optional<int> pixels = deskPixels(value.toDouble());
            if (!pixels)
                return false;
            const bool width = property == DeskProperty::OuterWidth;
            // The setting counts the window frame, but resize() takes the inner size. With a frame
            // 16 pixels wide in all, an outer width of 800 becomes an inner 784.
            const QSize frame = frameGeometry().size() - size();
            const int inner = *pixels - (width ? frame.width() : frame.height());
            if (inner < 0 || inner > QWIDGETSIZE_MAX)
                return false;
            // applyBorder() may have fixed the size earlier, and resize() would be held to those
            // limits. They are lifted first, and applyBorder() then sets them anew for the new
            // size.
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            // The local flag named width hides the method of that name, hence this->width(). The
            // dimension not being set keeps its value.
            resize(width ? inner : this->width(), width ? height() : inner);
            applyBorder();
            return true;
        }
        case DeskProperty::Maximised:
            // Changes the maximised bit alone and keeps the other window states.
            setWindowState(value.toBool() ? windowState() | Qt::WindowMaximized
                                          : windowState() & ~Qt::WindowMaximized);
            // Follows the state change because applyBorder() reads the state to decide whether the
            // size is fixed.
            applyBorder();
            return true;
        case DeskProperty::Caption:
            setWindowTitle(value.toString());
            return true;
        case DeskProperty::BackColour: {
            const QColor colour = displayColour(value.value<ColourNumber>());
            if (!colour.isValid())
                return false;
            QPalette palette = panel_->palette();
            palette.setColor(QPalette::Window, colour);
            panel_->setPalette(palette);
            return true;
        }
        default:
            return false;
    }
}

void ReceptionDesk::applyBorder() {
    // Only the installer may size the desk; the end user's desk keeps its size.
    if (sizable_ || windowState() & Qt::WindowMaximized) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // Freezes whatever size the window has now, so a caller must resize before calling.
        setFixedSize(size());
    }
}

// ---- Room and channel ----

void ReceptionDesk::roomRowChosen() {
    // Without a current row, as in an empty table, the room addressed last stays as it is.
    const QModelIndex current = dbGrid1_->view()->currentIndex();
    if (!current.isValid())
        return;
    text3_->setText(rooms_->data(rooms_->index(current.row(), 1)).toString());
}

void ReceptionDesk::text3Change() {
    // Sending and the main window's own handling may let the desk be destroyed before they return,
    // so this pointer is tested before members are used again.
    QPointer<ReceptionDesk> self(this);
    const std::optional<int> room = deskRoomOf(text3_->text());
    // Comes before anything is sent, so the controls already match the new room's state when the
    // commands go out.
    setRoomAddressed(room.has_value());
    if (!room) {
        clearChannelList();
    } else {
        gCurrentRoom = *room;
        sendCommandLine(deskRoomLine(*room));
        // The main window addresses the room as well.
        if (ControlPanel* panel = loadedControlPanel())
            panel->addressRoom(plainNumber(qint64(*room)));
        if (!self)
            return;
        // Also sends: it selects the first list entry, whose channel line has to follow the room
        // line above.
        mkChannelList();
        if (!self)
            return;
    }
    updateKeyCaps();
    // Scene 0 makes showSceneLevels() put the channel sliders at 0. A key may still be lit for the
    // scene stored for this room; its levels appear once a scene is clicked.
    gCurrentScene = 0;
    showSceneLevels();
}

void ReceptionDesk::setRoomAddressed(bool addressed) {
    // A room the desk cannot address leaves the previous one addressed: nothing may go to it.
    roomAddressed_ = addressed;
    // The grid and the menus are not in this list, so the user can still move on to another room.
    QList<QWidget*> controls{lstChannel_};
    controls << QList<QWidget*>(command3_.begin(), command3_.end())
             << QList<QWidget*>(image3_.begin(), image3_.end())
             << QList<QWidget*>(command1_.begin(), command1_.end())
             << QList<QWidget*>(image2_.begin(), image2_.end())
             << QList<QWidget*>(slider1_.begin(), slider1_.end());
    for (QWidget* control : controls)
        control->setEnabled(addressed);
}

void ReceptionDesk::clearChannelList() {
    {
        // Clearing can change the selection, and lstChannelClick() would then act while
        // channelMap_ still belongs to the old room.
        const QSignalBlocker block(lstChannel_);
        lstChannel_->clear();
    }
    channelMap_ = {};
    channelCount_ = 0;
    sceneLevels_ = {};
}

void ReceptionDesk::mkChannelList() {
    if (!deskRoomOf(text3_->text())) {
        clearChannelList();
        return;
    }
    const RoomChannelList list =
        buildRoomChannelList(settings(), numericValue(text3_->text()), gDatabasePath);
    {
        // Blocked for the same reason as in clearChannelList(): the new entries must not be read
        // through the old map.
        const QSignalBlocker block(lstChannel_);
        lstChannel_->clear();
        lstChannel_->addItems(list.entries);
    }
    // Has to be in place before selectChannelEntry(), which turns the row into a channel through
    // this map.
    channelMap_ = list.channelMap;
    channelCount_ = list.channelCount;
    sceneLevels_ = list.sceneLevels;
    for (const DeskAssignment& assignment : list.assignments)
        apply(assignment);
    selectChannelEntry(0);
}

void ReceptionDesk::lstChannelClick() {
    // selectChannelEntry() sends the channel line itself; without this test the selection change
    // it causes would send the line a second time.
    if (selectingChannel_)
        return;
    const QList<QListWidgetItem*> selected = lstChannel_->selectedItems();
    if (selected.isEmpty())
        return;
    const int entry = lstChannel_->row(selected.constFirst());
    if (entry >= 0 && entry < int(channelMap_.size()))
        sendForRoom(deskChannelLine(channelMap_[entry]));
}

// Selects a row and sends its channel line. An entry outside the list or the map, such as 0 in an
// empty list, does nothing.
void ReceptionDesk::selectChannelEntry(int entry) {
    if (entry < 0 || entry >= lstChannel_->count() || entry >= int(channelMap_.size()))
        return;
    // The line is sent below rather than from the selection signal, because a row that is already
    // current raises no signal and its channel would not be addressed again.
    selectingChannel_ = true;
    lstChannel_->setCurrentRow(entry);
    selectingChannel_ = false;
    sendForRoom(deskChannelLine(channelMap_[entry]));
}

InterfaceTarget ReceptionDesk::roomTarget() const {
    // The room the desk shows, whatever another window chose since: in the main window's words while it
    // is on that room too (choosing a room here puts it there), else in the desk's own.
    const std::optional<int> room = deskRoomOf(text3_->text());
    if (!room)
        return InterfaceTarget();
    // With the desk on room 12 and the main window on 7, the rooms differ and the desk's own line
    // for 12 is used. A main window text that names no room yields an empty optional, which does
    // not equal the room here either.
    if (const ControlPanel* panel = loadedControlPanel(); panel && deskRoomOf(panel->roomText()) == room) {
        if (const InterfaceTarget main = mainWindowRoomTarget(); main.isValid())
            return main;
    }
    return InterfaceTarget({deskRoomLine(*room)});
}

std::optional<int> ReceptionDesk::shownRoom() const {
    return roomAddressed_ ? deskRoomOf(text3_->text()) : std::nullopt;
}

// The room's lines followed by the chosen row's channel line. Without a room the target stays
// empty, and without a chosen row it names the room alone.
InterfaceTarget ReceptionDesk::channelTarget() const {
    QStringList lines = roomTarget().lines();
    const int entry = lstChannel_->currentRow();
    if (!lines.isEmpty() && entry >= 0 && entry < lstChannel_->count() && entry < int(channelMap_.size()))
        lines << deskChannelLine(channelMap_[entry]);
    return InterfaceTarget(lines);
}

void ReceptionDesk::sendForRoom(const QString& channelLine) {
    addressInterfaceFor(roomTarget());
    sendCommandLine(channelLine);
}

// Reads the list's current row, so a caller that means another channel must select it first, as
// sceneClick() and sliderMoved() do.
void ReceptionDesk::sendForChannel(QStringView line) {
    addressInterfaceFor(channelTarget());
    sendCommandLine(line);
}

// ---- Scenes ----

void ReceptionDesk::sceneClick(int scene) {
    if (!roomAddressed_)
        return;
    // With this option the scene goes to the list's first entry whatever row was chosen, and the
    // list stays on that entry afterwards.
    if (settings().channelOption(ChannelOption::ScenesControlAllChannels))
        selectChannelEntry(0);
    sendForChannel(deskSceneLine(scene));
    // The room is read after the command has gone out, and with none addressed nothing is stored.
    // Storing precedes updateKeyCaps(), which reads the scene back to pick the key to light.
    if (const std::optional<int> room = shownRoom())
        storeDeskScene(*room, scene);
    updateKeyCaps();
    gCurrentScene = scene;
    showSceneLevels();
}

void ReceptionDesk::updateKeyCaps() {
    // While the desk is hidden the keys are left alone; showEvent() calls this again once it
    // appears.
    if (!isVisible())
        return;
    // The room addressed is not the one shown: its scene is not this room's.
    const std::optional<int> room = shownRoom();
    const std::optional<int> scene = room ? deskStoredScene(*room) : std::nullopt;
    for (int i = 0; i < int(command3_.size()); ++i) {
        QPalette palette = command3_[i]->palette();
        // An empty optional equals no index, so without a stored scene every key gets the plain
        // colour. A stored 0 lights OFF.
        palette.setColor(QPalette::Button, scene == i ? kHighlightColour : kButtonColour);
        command3_[i]->setPalette(palette);
    }
}

void ReceptionDesk::showSceneLevels() {
    const int scene = gCurrentScene;
    // Starts at zero, so OFF, or a scene number outside the table, brings the channel sliders down
    // to 0.
    DeskSliderLevels levels{};
    if (scene >= 1 && scene < int(sceneLevels_.size()))
        levels = deskSceneSliderLevels(sceneLevels_[scene], channelMap_, channelCount_);
    // Slider k shows levels[k - 1], as slider 0 is the master; its position is not touched here.
    for (int k = 1; k <= kDeskChannelSliders; ++k)
        slider1_[k]->setValue(levels[k - 1]);
}

// ---- Fading ----

void ReceptionDesk::fadeStart(int button) {
    if (!roomAddressed_)
        return;
    // Sent without waiting for an answer; only the stop waits for one.
    sendForChannel(button == 0 ? kDeskFadeUpLine : kDeskFadeDownLine);
    updateKeyCaps();
}

void ReceptionDesk::fadeStop(int button) {
    // The release that ends a drag of the button is no stop.
    if (isDragActive() || !roomAddressed_)
        return;
    // The stop and its answer are one exchange: no periodic read or other window's line goes between.
    const DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return;
    // Waiting lets events run, and the window may be destroyed meanwhile, so both pointers are
    // tested after each step that may take time.
    QPointer<FadeButton> key = command1_[button];
    QPointer<ReceptionDesk> self(this);
    // Disabled during the wait so that this button cannot start another fade before the stop is
    // answered.
    key->setEnabled(false);
    // The stop goes where the fade went, whatever another window addressed while the button was held.
    addressInterfaceBeforeExchange(channelTarget());
    if (!self || !key)
        return;
    const qint64 start = clock().nowMs();
    gReplyReceived = false;
    // Counted before the stop is sent, so that a prompt arriving right after it is noticed as new.
    const quint64 prompts = interfacePromptCount();
    sendCommandLine(kDeskFadeStopLine);
    // The deadline runs from before the sending, so the time spent sending counts towards the
    // timeout.
    const bool answered =
        waitForReply([prompts] { return fadeStopAnswered(prompts); }, start + kDeskFadeStopTimeoutMs);
    if (!self || !key)
        return;
    if (!answered) {
        showCommunicationFailure();
        gTransferOk = false;
        // Showing the failure may let events run as well, so the button is tested once more.
        if (key)
            key->setEnabled(roomAddressed_);
        return;
    }
    // Uses the present state rather than true: the room may have changed during the wait to one
    // that cannot be addressed.
    key->setEnabled(roomAddressed_);
    // Disabling a button takes the keyboard focus from it, so it is given back. When the fade was
    // run from the picture, this push button may be hidden and gets no focus.
    if (key->isVisible())
        key->setFocus();
}

void ReceptionDesk::showPressedPicture(int picture, bool fade) {
    loadPicture(fade ? image2_[picture] : image3_[picture], buttonPictureName(picture, fade, true));
}

void ReceptionDesk::showReleasedPicture(int picture, bool fade) {
    loadPicture(fade ? image2_[picture] : image3_[picture], buttonPictureName(picture, fade, false));
}

// ---- Levels ----

void ReceptionDesk::sliderMoved(int slider) {
    if (!roomAddressed_)
        return;
    // Slider k belongs to list entry k: moving slider 3 selects entry 3, and sendForChannel()
    // below then addresses that row's channel.
    if (slider < lstChannel_->count())
        selectChannelEntry(slider);
    const int value = slider1_[slider]->value();
    sendForChannel(deskLevelLine(value));
    // The channel sliders follow the master on screen; the level line for it has already gone out
    // above, addressed to the list's current row.
    if (slider == 0) {
        for (int k = 1; k <= kDeskChannelSliders; ++k)
            slider1_[k]->setValue(value);
    }
}

// ---- Menus ----

void ReceptionDesk::mnuContactClick() {
    auto* contact = WindowRegistry::instance<ContactWindow>();
    // Set at each opening, so the window shows the contact text as the settings have it now.
    contact->setContactText(settings().text(QStringLiteral("Contact")));
    contact->show();
    contact->raise();
}

void ReceptionDesk::mnuUnlockClick() {
    // Without a password the main window opens at once and the reception mode is shown anew;
    // otherwise the unlock window takes over from here.
    if (!settings().passwordProtected()) {
        // The opener may be unset, so it is tested before it is called.
        if (unlockMainWindowOpener())
            unlockMainWindowOpener()();
        showReceptionMode();
        return;
    }
    auto* unlock = WindowRegistry::instance<UnlockWindow>();
    unlock->show();
    unlock->raise();
    unlock->activateWindow();
}

// ---- The window ----

void ReceptionDesk::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The calls made while the desk was being built found it hidden and coloured nothing, so the
    // keys get their colours here.
    updateKeyCaps();
}

void ReceptionDesk::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The installer sizes the desk with the main window at hand; the end user's desk records nothing.
    if (!isVisible() || !isMainWindowShown())
        return;
    // Measured with the frame, matching the outer sizes from which applyToWindow() takes the frame
    // off.
    const QSize outer = frameGeometry().size();
    const auto record = [this](const QString& field, int pixels) {
        // A setting that already gives this size stays as it was typed.
        if (deskPixels(settings().number(field)) != pixels)
            settings().setText(field, plainNumber(qint64(pixelsToTwips(pixels))));
    };
    record(QStringLiteral("FormWidth"), outer.width());
    record(QStringLiteral("FormHeight"), outer.height());
}

void ReceptionDesk::closeEvent(QCloseEvent* event) {
    // The desk in place of the main window: closing it is quitting the program, the orderly way.
    if (isMainWindowShown() || !gConfirmExit) {
        event->accept();
        return;
    }
    if (!WindowRegistry::instance<MainWindow>()->quitSequence()) {
        // When quitSequence() returns false the desk stays open; an accepted event would close it.
        event->ignore();
        return;
    }
    event->accept();
}

ReceptionDesk* showReceptionDesk() {
    // If this call creates the desk, its constructor has already addressed the first room before
    // the window is seen.
    ReceptionDesk* desk = WindowRegistry::instance<ReceptionDesk>();
    desk->show();
    desk->raise();
    desk->activateWindow();
    return desk;
}

}  // namespace kestal
