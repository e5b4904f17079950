// The desk laid out from the settings, and arranged by drag.
#include "common/design_font.h"
#include "common/twips.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "desk_controls.h"
#include "desk_fixture.h"
#include "reception_files.h"
#include "reception_mode.h"
#include "shell/fader_slider.h"
#include "support/clipped_text.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace kestal::test {
namespace {

// One thing the desk shows: a place or size in twips, a visibility, a text, a font style or a colour.
struct Shown {
    // The object name looked up in the window. The name "reception" stands for the window itself;
    // expectShown tries other names as actions first, then as widgets.
    const char* element;
    DeskProperty property;
    // Read according to the property: a number of twips for places and sizes, a bool for
    // visibility, font styles and the maximised state, a string for texts, a QColor for colours
    // and pictures.
    QVariant value;
};

using Settings = QList<std::pair<const char*, const char*>>;

// One row of the table in TheSettingsLayTheDeskOut. Several rounds let a case set a value and then
// a second one that must leave it alone or undo it.
struct LayoutCase {
    const char* name;
    // Applied one after another, each followed by a layout.
    QList<Settings> rounds;
    // Checked once, after the last round, so the states between rounds are not examined.
    QList<Shown> shown;
};

// Identifies a picture by a single pixel, which works because the tests paint each file in one
// colour. The label must not be null, and its pixmap needs at least 2 x 2 pixels for (1, 1) to
// exist.
QColor pictureColour(const QLabel* label) {
    return label->pixmap().toImage().pixelColor(1, 1);
}

class DeskLayoutTest : public DeskFixture {
  protected:
    // Lays down one room and leaves the desk closed, so that a test can put picture files in place
    // before it calls openDesk.
    void SetUp() override {
        setRooms(QStringLiteral("RoomNumber, RoomName, Channel1Description"),
                 {QStringLiteral("'1', 'Bar', 'Lamp'")});
    }

    // Plays one round: stores the fields in the order given, then lays the desk out once for all
    // of them, so fields that work in pairs, such as SliMastX and SliMastY, arrive together. A
    // failed ASSERT in here leaves only this function; the calling test goes on.
    void apply(const Settings& settings) {
        for (const auto& [field, text] : settings) {
            const QString name = QString::fromLatin1(field);
            const QString value = QString::fromUtf8(text);
            if (!ReceptionSettings::acceptsText(name, value)) {
                // Only a project file brings such text in: the record is read again with it stored.
                if (ReceptionMode* window = WindowRegistry::loaded<ReceptionMode>())
                    window->close();
                // Deferred deletions are not carried out by ordinary event processing at this
                // level, so they are flushed by name. Otherwise the closed settings window could
                // outlive the change below and go on answering with its old values.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                // The text becomes a quoted literal and quotes inside it are not doubled, so a
                // case's value must hold no apostrophe.
                setReception(name, QLatin1Char('\'') + value + QLatin1Char('\''));
                // Goes on to the next field of the round; the layout after the loop still runs for
                // a text stored this way.
                continue;
            }
            ASSERT_TRUE(receptionSettings().setText(name, value)) << field;
        }
        // The events are processed after the layout because sizes, visibility and the maximised
        // state may reach the widgets only through the event loop.
        desk()->refreshOptions();
        processPendingEvents();
    }

    // Compares one property of one element with the expected value. The name is resolved in three
    // steps: the window, a menu action, a widget. Lengths are converted from twips here, so the
    // tables keep the units of the settings and hold at any screen resolution.
    void expectShown(const Shown& s) {
        ReceptionDesk* window = desk();
        const QString name = QString::fromLatin1(s.element);
        // A function rather than a value, so that the conversion to a number happens only for the
        // properties that are lengths, not for a text or a colour.
        const auto pixels = [&s] { return twipsToPixels(s.value.toDouble()); };
        if (name == QLatin1String("reception")) {
            switch (s.property) {
                case DeskProperty::OuterWidth:
                    // The form sizes count the window frame, which width() alone would leave out.
                    EXPECT_EQ(window->frameGeometry().width(), pixels());
                    break;
                case DeskProperty::OuterHeight:
                    EXPECT_EQ(window->frameGeometry().height(), pixels());
                    break;
                case DeskProperty::Caption:
                    EXPECT_EQ(window->windowTitle(), s.value.toString());
                    break;
                case DeskProperty::Maximised:
                    EXPECT_EQ(window->isMaximized(), s.value.toBool());
                    break;
                case DeskProperty::BackColour:
                    // The colour is read from the central widget, the panel that carries the
                    // controls, not from the window around it.
                    EXPECT_EQ(window->centralWidget()->palette().color(QPalette::Window),
                              s.value.value<QColor>());
                    break;
                // A table row naming a property with no check must fail; falling through would let
                // it pass without comparing anything.
                default:
                    ADD_FAILURE() << "no check";
            }
            return;
        }
        // Menu entries are actions, not widgets, so the widget search below would not find them
        // under these names. Besides visibility they are checked for their text, whatever other
        // property a row names.
        if (auto* action = window->findChild<QAction*>(name)) {
            if (s.property == DeskProperty::Visible)
                EXPECT_EQ(action->isVisible(), s.value.toBool()) << s.element;
            else
                EXPECT_EQ(action->text(), s.value.toString()) << s.element;
            return;
        }
        QWidget* element = window->findChild<QWidget*>(name);
        // Stops here for an unknown name, since the checks below use the pointer.
        ASSERT_NE(element, nullptr) << s.element;
        // Null for an element that is no label. Only the last caption branch and the picture check
        // use it, so rows that reach those must name a label.
        auto* label = qobject_cast<QLabel*>(element);
        switch (s.property) {
            case DeskProperty::Left:
                EXPECT_EQ(element->x(), pixels()) << s.element;
                break;
            case DeskProperty::Top:
                EXPECT_EQ(element->y(), pixels()) << s.element;
                break;
            case DeskProperty::Width:
                EXPECT_EQ(element->width(), pixels()) << s.element;
                break;
            case DeskProperty::Height:
                EXPECT_EQ(element->height(), pixels()) << s.element;
                break;
            case DeskProperty::Visible:
                // True only when the element and its parents are all shown, so the desk itself
                // must be on screen for these rows.
                EXPECT_EQ(element->isVisible(), s.value.toBool()) << s.element;
                break;
            case DeskProperty::Caption:
                // The grid has a caption of its own and buttons have text(); what is neither is
                // taken for a label.
                if (auto* grid = qobject_cast<RoomGrid*>(element))
                    EXPECT_EQ(grid->caption(), s.value.toString());
                else if (auto* button = qobject_cast<QAbstractButton*>(element))
                    EXPECT_EQ(button->text(), s.value.toString()) << s.element;
                else
                    EXPECT_EQ(label->text(), s.value.toString()) << s.element;
                break;
            case DeskProperty::Bold:
                EXPECT_EQ(element->font().bold(), s.value.toBool()) << s.element;
                break;
            case DeskProperty::Italic:
                EXPECT_EQ(element->font().italic(), s.value.toBool()) << s.element;
                break;
            case DeskProperty::Underline:
                EXPECT_EQ(element->font().underline(), s.value.toBool()) << s.element;
                break;
            case DeskProperty::FontName:
                EXPECT_EQ(element->font().family(), s.value.toString()) << s.element;
                break;
            case DeskProperty::TextColour:
                // WindowText is the palette role in which a QLabel draws its text.
                EXPECT_EQ(element->palette().color(QPalette::WindowText), s.value.value<QColor>())
                    << s.element;
                break;
            case DeskProperty::Picture:
                EXPECT_EQ(pictureColour(label), s.value.value<QColor>()) << s.element;
                break;
            case DeskProperty::ColumnWidth:
                // Column 0 belongs to the table view inside the grid, so this can differ from the
                // width of the grid element itself.
                EXPECT_EQ(qobject_cast<RoomGrid*>(element)->view()->columnWidth(0), pixels());
                break;
            default:
                ADD_FAILURE() << "no check";
        }
    }
};

// The stored colour 255 must come out as this red: the lowest byte of such a number is red, and
// 255 fills just that byte.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Runs the table of cases, each on a freshly restored project, and checks only the state after the
// last round.
TEST_F(DeskLayoutTest, TheSettingsLayTheDeskOut) {
    // One colour per file, written before the desk opens, so that a pixel tells which file an
    // element has loaded: red for Off, green for scene 4, blue for down, yellow for the
    // background.
    putPicture(QStringLiteral("button_off_up.gif"), Qt::red);
    putPicture(QStringLiteral("button_4_up.gif"), Qt::green);
    putPicture(QStringLiteral("button_down_up.gif"), Qt::blue);
    putPicture(QStringLiteral("lobby.jpg"), Qt::yellow);
    // BtnControl is a sum of bits. 63 shows the text buttons, 127 = 63 + 64 turns them into
    // pictures, 191 = 63 + 128 fills the screen and 319 = 63 + 256 brings up the background
    // picture; 65 = 64 + 1 leaves the Off picture alone. The grid's column is 600 twips narrower
    // than the grid, so 4000 gives 3400, but a width of 600 leaves nothing and the design width
    // counts instead: 5412 - 600 = 4812. Sliders stand 300 twips apart, so with the master at 120
    // number 15 is at 120 + 15 * 300 = 4620.
    const QList<LayoutCase> cases = {
        {"the design",
         {{}},
         {{"Command3_0", DeskProperty::Left, 6120},
          {"Command3_0", DeskProperty::Top, 4200},
          {"Command3_3", DeskProperty::Top, 2040},
          {"DBGrid1", DeskProperty::Width, 5412},
          {"DBGrid1", DeskProperty::Caption, "Room"},
          {"Image1", DeskProperty::Left, 360},
          {"Slider1_15", DeskProperty::Top, 4620},
          {"reception", DeskProperty::Caption, "Reception Desk"},
          {"mnuContact", DeskProperty::Caption, "About"},
          {"mnuUnlock", DeskProperty::Caption, "Unlock"}}},
        {"outer width",
         {{{"FormWidth", "8000"}, {"FormHeight", "6000"}}},
         {{"reception", DeskProperty::OuterWidth, 8000}, {"reception", DeskProperty::OuterHeight, 6000}}},
        {"width kept when not above 0",
         {{{"FormWidth", "9000"}},
          {{"FormWidth", "0"}},
          {{"FormWidth", ""}},
          {{"FormWidth", "abc"}},
          {{"FormWidth", "1E30"}}},
         {{"reception", DeskProperty::OuterWidth, 9000}}},
        {"full screen, then not", {{{"BtnControl", "191"}}}, {{"reception", DeskProperty::Maximised, true}}},
        {"full screen cleared",
         {{{"BtnControl", "191"}}, {{"BtnControl", "63"}}},
         {{"reception", DeskProperty::Maximised, false}}},
        {"titles",
         {{{"FormTitle", "Lobby"}, {"RoomTitle", "Suite"}, {"ContactTitle", "Call us"}}, {{"FormTitle", ""}}},
         {{"reception", DeskProperty::Caption, "Lobby"},
          {"DBGrid1", DeskProperty::Caption, "Suite"},
          {"mnuContact", DeskProperty::Caption, "Call us"}}},
        {"text buttons",
         {{{"BtnControl", "63"},
           {"Offtxt", "Dark"},
           {"sc2txt", "Read"},
           {"Uptxt", "Brighter"},
           {"IconWidth", "1500"},
           {"IconHeight", "600"}}},
         {{"Command3_0", DeskProperty::Caption, "Dark"},
          {"Command3_2", DeskProperty::Caption, "Read"},
          {"Command1_0", DeskProperty::Caption, "Brighter"},
          {"Command3_4", DeskProperty::Visible, true},
          {"Command1_1", DeskProperty::Visible, true},
          {"Image3_0", DeskProperty::Visible, false},
          {"Image2_1", DeskProperty::Visible, false},
          {"Command3_0", DeskProperty::Width, 1500},
          {"Command1_1", DeskProperty::Height, 600}}},
        {"picture buttons",
         {{{"BtnControl", "127"}, {"Offtxt", "Dark"}}},
         {{"Command3_0", DeskProperty::Visible, false},
          {"Command1_0", DeskProperty::Visible, false},
          {"Image3_0", DeskProperty::Visible, true},
          {"Image3_4", DeskProperty::Visible, true},
          {"Image2_1", DeskProperty::Visible, true},
          {"Image3_0", DeskProperty::Width, 1212},
          {"Image2_1", DeskProperty::Height, 732},
          {"Image3_0", DeskProperty::Picture, kRed},
          {"Image3_4", DeskProperty::Picture, QColor(Qt::green)},
          {"Image2_1", DeskProperty::Picture, QColor(Qt::blue)},
          {"Command3_0", DeskProperty::Caption, "Off"}}},
        {"only Off",
         {{{"BtnControl", "1"}}},
         {{"Command3_0", DeskProperty::Visible, true},
          {"Command3_1", DeskProperty::Visible, false},
          {"Command1_0", DeskProperty::Visible, false},
          {"Image3_0", DeskProperty::Visible, false}}},
        {"only the Off picture",
         {{{"BtnControl", "65"}}},
         {{"Image3_0", DeskProperty::Visible, true},
          {"Command3_0", DeskProperty::Visible, false},
          {"Image3_1", DeskProperty::Visible, false},
          {"Image2_0", DeskProperty::Visible, false}}},
        {"a button place kept when not above 0",
         {{{"BX2", "500"}, {"BY2", "300"}}, {{"BX2", "0"}}},
         {{"Command3_2", DeskProperty::Left, 500},
          {"Image3_2", DeskProperty::Left, 500},
          {"Command3_2", DeskProperty::Top, 300}}},
        {"up and down places",
         {{{"BXU", "3000"}, {"BYD", "4500"}}},
         {{"Command1_0", DeskProperty::Left, 3000},
          {"Image2_0", DeskProperty::Left, 3000},
          {"Command1_1", DeskProperty::Top, 4500},
          {"Image2_1", DeskProperty::Top, 4500}}},
        {"grid of 600",
         {{{"GridWidth", "600"}, {"GridX", "90"}, {"GridHeight", "2000"}}},
         {{"DBGrid1", DeskProperty::Width, 600},
          {"DBGrid1", DeskProperty::Left, 90},
          {"DBGrid1", DeskProperty::Height, 2000},
          {"DBGrid1", DeskProperty::ColumnWidth, 5412 - 600}}},
        {"grid of 4000", {{{"GridWidth", "4000"}}}, {{"DBGrid1", DeskProperty::ColumnWidth, 3400}}},
        {"channel list as read",
         {{{"ChannelWidth", ""}, {"ChannelX", "-150"}, {"ChannelOptions", "1"}}},
         {{"LstChannel", DeskProperty::Width, 0},
          {"LstChannel", DeskProperty::Left, -150},
          {"LstChannel", DeskProperty::Visible, true}}},
        {"channel list hidden, shown again",
         {{{"ChannelOptions", "0"}}, {{"ChannelOptions", "1"}}},
         {{"LstChannel", DeskProperty::Visible, true}}},
        {"label fonts",
         {{{"FontBold", "TRUE"},
           {"FontItalic", "True"},
           {"FontUnderline", "True"},
           {"FontColour", "FALSE"},
           {"S3SeparateTxtX", "2000"},
           {"S3SeparateTxtY", "0"}},
          {{"FontItalic", "False"}, {"FontSize", "12"}}},
         {{"lblScene_1", DeskProperty::Bold, false},
          {"lblScene_4", DeskProperty::Italic, false},
          {"lblScene_2", DeskProperty::Underline, true},
          {"lblScene_3", DeskProperty::TextColour, kBlack},
          {"lblScene_3", DeskProperty::Left, 2000},
          {"lblScene_3", DeskProperty::Top, 600}}},
        {"label font bold and red",
         {{{"FontBold", "True"}, {"FontColour", "255"}}},
         {{"lblScene_1", DeskProperty::Bold, true}, {"lblScene_1", DeskProperty::TextColour, kRed}}},
        {"background colour of the button face",
         {{{"backColour", "&H8000000F&"}}},
         {{"reception", DeskProperty::BackColour, QApplication::palette().color(QPalette::Button)}}},
        {"background colour red", {{{"backColour", "255"}}}, {{"reception", DeskProperty::BackColour, kRed}}},
        {"background colour empty",
         {{{"backColour", ""}}},
         {{"reception", DeskProperty::BackColour, kBlack}}},
        {"sliders need both edges",
         {{{"SliMastX", "6000"}, {"SliMastY", ""}}},
         {{"Slider1_15", DeskProperty::Top, 4620}, {"Slider1_0", DeskProperty::Left, 9060}}},
        {"slider column",
         {{{"SliMastX", "6000"}, {"SliMastY", "120"}}},
         {{"Slider1_0", DeskProperty::Left, 6000},
          {"Slider1_15", DeskProperty::Left, 6000},
          {"Slider1_15", DeskProperty::Top, 4620},
          {"Slider1_1", DeskProperty::Top, 420}}},
        {"contact menu", {{{"Contact", ""}}}, {{"mnuContact", DeskProperty::Visible, false}}},
        {"background picture",
         {{{"BtnControl", "319"}, {"BackgroundImage", "lobby.jpg"}}},
         {{"Image1", DeskProperty::Visible, false},
          {"Image4", DeskProperty::Visible, true},
          {"Image4", DeskProperty::Picture, QColor(Qt::yellow)},
          {"Image4", DeskProperty::Width, 11715},
          {"Image4", DeskProperty::Height, 5820}}},
        {"values an element cannot take",
         {{{"BX1", "500"}, {"IconWidth", "1000"}},
          {{"BX1", "1E30"}, {"IconWidth", "-5"}, {"GridWidth", "9E99"}}},
         {{"Command3_1", DeskProperty::Left, 500},
          {"Command3_1", DeskProperty::Width, 1000},
          {"DBGrid1", DeskProperty::Width, 5412}}},
    };
    // Every case starts from the project as SetUp laid it down, copied once.
    const QString prepared = programFile(QStringLiteral("prepared.mdb"));
    // Must come before the first openDesk, because the cases write to the project file.
    // QFile::copy refuses to overwrite, so a leftover copy would fail here too.
    ASSERT_TRUE(QFile::copy(defaultDatabase(), prepared));
    for (const LayoutCase& c : cases) {
        // Puts the case's name into each failure message, as several checks in expectShown print
        // no element.
        SCOPED_TRACE(c.name);
        openDesk();
        // All rounds run before any check. A value that must be kept is therefore compared after
        // the refused ones: width 9000 has to survive "0", an empty text, "abc" and "1E30".
        for (const Settings& round : c.rounds)
            apply(round);
        for (const Shown& s : c.shown)
            expectShown(s);
        // Puts the project back so that fields set by this case do not leak into the next, which
        // would no longer start from the design.
        restoreProject(prepared);
    }
}

// Lays the desk out at the design's font size and at 12 points, with many of its texts on show,
// and expects none to be cut off.
TEST_F(DeskLayoutTest, TheDesignFitsItsCaptions) {
    for (double points : {kDesignPointSize, 12.0}) {
        // Set before the desk is opened, so the controls are created under this size; it ends with
        // the pass of the loop.
        ScopedFontSize font(points);
        ReceptionDesk* shown = openDesk();
        // 1087 is 63 + 1024, the text buttons plus a further bit; the scene labels have to be
        // visible with it. 17 is 16 + 1, where 1 shows the channel list.
        apply({{"BtnControl", "1087"}, {"ChannelOptions", "17"}});
        desk()->mkChannelList();
        // Makes sure the labels are really up before the texts are judged, so the result below
        // covers them as well.
        EXPECT_TRUE(control<QWidget>(QStringLiteral("lblScene_1"))->isVisible());
        EXPECT_TRUE(clippedTexts(shown).isEmpty())
            << points << ": " << clippedTexts(shown).join(u'\n').toStdString();
        restoreProject();
        // The framework calls SetUp once per test, not per pass, so the room has to be laid down
        // again by hand after the project is restored.
        SetUp();
    }
}

// Follows one logo through names that can and cannot be loaded. What counts is the picture on show
// before each change, be it the built-in one or one loaded since.
TEST_F(DeskLayoutTest, APictureThatCannotBeLoadedKeepsTheOneBefore) {
    putPicture(QStringLiteral("logo.gif"), Qt::red);
    openDesk();
    auto* logo = control<QLabel>(QStringLiteral("Image1"));
    // The key identifies the pixmap's contents, so an equal key later shows that the picture was
    // left alone, without knowing what the built-in one looks like.
    const qint64 builtIn = logo->pixmap().cacheKey();
    apply({{"CustomIcon", "missing.gif"}});
    EXPECT_EQ(logo->pixmap().cacheKey(), builtIn);
    apply({{"CustomIcon", "logo.gif"}});
    EXPECT_EQ(pictureColour(logo), kRed);
    // A file that is no picture, a name that leaves the folder: the logo stays, later settings apply.
    QFile text(QDir(receptionGraphicsFolder()).filePath(QStringLiteral("notes.gif")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();
    // A real picture in blue, so that following the name out of the folder would show up as a
    // change of colour. The format is given as PNG because Qt writes no GIF; the loader goes by
    // the contents, not by the ending.
    QImage outside(4, 4, QImage::Format_RGB32);
    outside.fill(Qt::blue);
    ASSERT_TRUE(outside.save(programFile(QStringLiteral("outside.gif")), "PNG"));
    for (const char* name : {"notes.gif", "../outside.gif", "sub/../logo.gif", ""}) {
        // The background colour travels in the same round as the refused picture, which shows that
        // the refusal does not cut the layout short.
        apply({{"CustomIcon", name}, {"backColour", "255"}});
        EXPECT_EQ(pictureColour(logo), kRed) << name;
        EXPECT_EQ(desk()->centralWidget()->palette().color(QPalette::Window), kRed) << name;
        // Back to black, or the red left by this pass would satisfy the next pass's check even if
        // its round had changed nothing.
        apply({{"backColour", "0"}});
    }
}

// A window whose minimum and maximum size are equal cannot be resized by hand; that is how the
// test tells the two borders apart.
TEST_F(DeskLayoutTest, TheBorderIsSizableOnlyBesideTheMainWindow) {
    ReceptionDesk* shown = openDesk();
    EXPECT_NE(shown->minimumSize(), shown->maximumSize());
    mainWindow()->hide();
    // No setting has changed, so the desk is asked directly to look again at whether the main
    // window is showing.
    shown->refreshOptions();
    EXPECT_EQ(shown->minimumSize(), shown->maximumSize());
    // A stored width must still get through when the border cannot be dragged, and the limits have
    // to move along with it: both are equal again at the new size.
    apply({{"FormWidth", "9000"}});
    EXPECT_EQ(shown->frameGeometry().width(), twipsToPixels(9000));
    EXPECT_EQ(shown->minimumSize(), shown->maximumSize());
}

// ---- Arranging ----

class DeskArrangingTest : public DeskLayoutTest {
  protected:
    // The tests below start with the desk open and arranging switched on; the one case that needs
    // it off switches it off itself.
    void SetUp() override {
        DeskLayoutTest::SetUp();
        openDesk();
        receptionSettings().setDragArrangingEnabled(true);
    }
    // A drag on `source` by `by` pixels, pressed with `modifiers` and `button`, in two moves. Each
    // event carries the pointer in the source's coordinates as they are then: the source follows it.
    void drag(QWidget* source, QPoint by, Qt::KeyboardModifiers modifiers = Qt::ControlModifier,
              Qt::MouseButton button = Qt::LeftButton) {
        const QPoint start(5, 5);
        // Taken in screen coordinates once, before the press, because the source moves during the
        // drag and its own coordinates move with it.
        const QPoint pointer = source->mapToGlobal(start);
        QTest::mousePress(source, button, modifiers, start);
        QTest::mouseMove(source, source->mapFromGlobal(pointer + by / 2));
        // Mapped afresh after the first move. For a drag by (-40, 20) the source has already gone
        // (-20, 10), so the second event is at (5 - 20, 5 + 10) = (-15, 15) in its coordinates;
        // reusing the starting frame would count the first half twice.
        QTest::mouseMove(source, source->mapFromGlobal(pointer + by));
        // If the source has followed all the way, this maps back to (5, 5). The release then falls
        // inside a button, which still clicks it.
        QTest::mouseRelease(source, button, modifiers, source->mapFromGlobal(pointer + by));
        processPendingEvents();
    }
    // Expected texts are made from pixels, because the desk stores where the control really ended
    // up and not the twips it was aimed at.
    static QString twipsText(int pixels) { return QString::number(pixelsToTwips(pixels)); }
    QString held(const char* field) { return receptionSettings().text(QString::fromLatin1(field)); }
};

// A drag does two things here: it writes the new place, and it still ends in a click, since the
// button stays under the pointer.
TEST_F(DeskArrangingTest, ACtrlDragMovesAKeyWritesItsPlaceAndItsReleaseRecallsTheScene) {
    auto* scene2 = control<QPushButton>(QStringLiteral("Command3_2"));
    const QPoint from = scene2->pos();
    drag(scene2, QPoint(-40, 20));
    EXPECT_EQ(scene2->pos(), from + QPoint(-40, 20));
    EXPECT_EQ(held("BX2"), twipsText(scene2->x()));
    EXPECT_EQ(held("BY2"), twipsText(scene2->y()));
    // The settings window's boxes show the places.
    EXPECT_EQ(
        WindowRegistry::loaded<ReceptionMode>()->findChild<QLineEdit*>(QStringLiteral("Text11_2"))->text(),
        held("BX2"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("sc:2")});
    // The release must end the drag, or later mouse moves would go on carrying the button.
    EXPECT_FALSE(desk()->isDragActive());
}

// Only the left button with Ctrl and no other modifier starts a drag, and only while arranging is
// on. The other left presses act as a plain click and send the scene; the right one sends nothing.
TEST_F(DeskArrangingTest, APressThatDoesNotQualifyActsNormally) {
    auto* scene2 = control<QPushButton>(QStringLiteral("Command3_2"));
    const QPoint from = scene2->pos();
    struct Case {
        const char* name;
        bool arranging;
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButton button;
        QStringList lines;
    };
    const Case cases[] = {
        {"arranging off", false, Qt::ControlModifier, Qt::LeftButton, {QStringLiteral("sc:2")}},
        {"Ctrl and Shift",
         true,
         Qt::ControlModifier | Qt::ShiftModifier,
         Qt::LeftButton,
         {QStringLiteral("sc:2")}},
        {"no Ctrl", true, Qt::NoModifier, Qt::LeftButton, {QStringLiteral("sc:2")}},
        {"right button", true, Qt::ControlModifier, Qt::RightButton, {}},
    };
    for (const Case& c : cases) {
        receptionSettings().setDragArrangingEnabled(c.arranging);
        // The sent lines pile up, so they are emptied before each press to compare only what this
        // one sends.
        clearLines();
        // A click where it was pressed, so an ordinary press clicks the button.
        drag(scene2, QPoint(0, 0), c.modifiers, c.button);
        EXPECT_EQ(scene2->pos(), from) << c.name;
        EXPECT_EQ(lines(), c.lines) << c.name;
        // The project starts with no place for this button, so an empty field shows that nothing
        // was written.
        EXPECT_TRUE(held("BX2").isEmpty()) << c.name;
    }
}

// The two axes are judged separately: one that would leave the panel is ignored while the other
// still moves and is stored.
TEST_F(DeskArrangingTest, EachAxisStaysInsideThePanel) {
    QWidget* panel = desk()->centralWidget();
    auto* off = control<QPushButton>(QStringLiteral("Command3_0"));
    const QPoint from = off->pos();
    // Past the right edge: only the vertical move applies.
    drag(off, QPoint(panel->width(), -30));
    EXPECT_EQ(off->pos(), QPoint(from.x(), from.y() - 30));
    // The refused axis writes nothing, not even its unchanged place, so the field stays empty and
    // the design place goes on applying.
    EXPECT_TRUE(held("BX0").isEmpty());
    EXPECT_EQ(held("BY0"), twipsText(from.y() - 30));
    // To the very left edge: 0.
    auto* list = control<QListWidget>(QStringLiteral("LstChannel"));
    // The list is brought up through its setting and a layout before it is dragged.
    receptionSettings().setChannelOption(ChannelOption::ShowChannelSelector, true);
    desk()->refreshOptions();
    // The press goes to the viewport, the child that receives the mouse in a scrolling widget.
    // Moving by minus its own x lands the list exactly on 0, the lowest place still allowed.
    drag(list->viewport(), QPoint(-list->x(), 0));
    EXPECT_EQ(list->x(), 0);
    EXPECT_EQ(held("ChannelX"), "0");
}

TEST_F(DeskArrangingTest, TheGridLogoAndLabelsWriteTheirFields) {
    struct Case {
        const char* control;
        // The widget that receives the mouse, which need not be the one that moves: the grid is
        // dragged by the viewport of its table view.
        QWidget* source;
        const char* leftField;
        const char* topField;
    };
    auto* grid = control<RoomGrid>(QStringLiteral("DBGrid1"));
    auto* logo = control<QWidget>(QStringLiteral("Image1"));
    auto* label = control<QWidget>(QStringLiteral("lblScene_2"));
    // Shown directly, without the setting that would bring it up, so that it can take part in the
    // drag.
    label->show();
    const Case cases[] = {
        {"DBGrid1", grid->view()->viewport(), "GridX", "GridY"},
        {"Image1", logo, "LogoX", "LogoY"},
        {"lblScene_2", label, "S2SeparateTxtX", "S2SeparateTxtY"},
    };
    for (const Case& c : cases) {
        QWidget* element = control<QWidget>(QString::fromLatin1(c.control));
        const QPoint from = element->pos();
        drag(c.source, QPoint(15, 10));
        EXPECT_EQ(element->pos(), from + QPoint(15, 10)) << c.control;
        EXPECT_EQ(held(c.leftField), twipsText(from.x() + 15)) << c.control;
        EXPECT_EQ(held(c.topField), twipsText(from.y() + 10)) << c.control;
    }
    // Dragging these elements sends nothing; in particular, a press on the grid's rows must not
    // choose a room.
    EXPECT_TRUE(lines().isEmpty());
}

// Presses and releases by hand instead of calling drag(), because the pressed picture has to be
// looked at in between.
TEST_F(DeskArrangingTest, ADraggedDownPictureWritesItsPlaceAndStopsOnRelease) {
    putPicture(QStringLiteral("button_down_down.gif"), Qt::green);
    putPicture(QStringLiteral("button_down_up.gif"), Qt::blue);
    apply({{"BtnControl", "127"}});
    auto* down = control<PictureButton>(QStringLiteral("Image2_1"));
    QTest::mousePress(down, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    // The pressed picture appears even though this press starts a drag.
    EXPECT_EQ(pictureColour(down), QColor(Qt::green));
    QTest::mouseMove(down, QPoint(25, 5));
    // The move went 20 pixels to the right and the picture followed, so the pointer is over its
    // point (5, 5) again.
    QTest::mouseRelease(down, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    processPendingEvents();
    EXPECT_EQ(pictureColour(down), QColor(Qt::blue));
    EXPECT_EQ(held("BXD"), twipsText(down->x()));
    EXPECT_EQ(held("BYD"), twipsText(down->y()));
    // Only the stop: the drag's press sent no "com 2".
    EXPECT_EQ(lines(), QStringList{QStringLiteral("com 15")});
}

// The sixteen sliders form one column led by the master: a channel slider answers a Ctrl press
// with a message, while dragging the master takes the others along.
TEST_F(DeskArrangingTest, TheMasterSliderCarriesTheColumnAndChannelSlidersRefuse) {
    auto* master = control<FaderSlider>(QStringLiteral("Slider1_0"));
    auto* channel3 = control<FaderSlider>(QStringLiteral("Slider1_3"));
    master->show();
    channel3->show();
    QTest::mousePress(channel3, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    QTest::mouseRelease(channel3, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    // An ASSERT, because the next lines read the first message and there must be one.
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown().constFirst().text, "Move the top slider");
    EXPECT_EQ(env.messages.shown().constFirst().icon, MessageIcon::Information);
    EXPECT_TRUE(lines().isEmpty());

    drag(master, QPoint(-60, 15));
    EXPECT_EQ(held("SliMastX"), twipsText(master->x()));
    EXPECT_EQ(held("SliMastY"), twipsText(master->y()));
    for (int k = 1; k <= 15; ++k) {
        auto* slider = control<FaderSlider>(QStringLiteral("Slider1_%1").arg(k));
        EXPECT_TRUE(slider->isVisible()) << k;
        // Each offset is converted from the whole distance, 300 * k twips, so rounding to pixels
        // does not add up down the column. Slider 2, for example, sits 600 twips below the master.
        EXPECT_EQ(slider->pos(), master->pos() + QPoint(0, twipsToPixels(300 * k))) << k;
    }
    EXPECT_EQ(lines(), QStringList()) << "carrying the column moves no level";
}

// Resizing by hand is stored only while the main window is showing, the same condition that makes
// the border sizable.
TEST_F(DeskArrangingTest, AResizeWritesTheSizeOnlyBesideTheMainWindow) {
    ReceptionDesk* shown = desk();
    shown->resize(700, 400);
    processPendingEvents();
    EXPECT_EQ(held("FormWidth"), twipsText(shown->frameGeometry().width()));
    EXPECT_EQ(held("FormHeight"), twipsText(shown->frameGeometry().height()));
    mainWindow()->hide();
    // Emptied first, since the earlier resize filled it; otherwise a second write could not be
    // told from the old value.
    receptionSettings().setText(QStringLiteral("FormWidth"), QString());
    shown->resize(650, 380);
    processPendingEvents();
    EXPECT_TRUE(held("FormWidth").isEmpty());
}

}  // namespace
}  // namespace kestal::test
