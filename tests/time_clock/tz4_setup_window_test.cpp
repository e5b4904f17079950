// The window "TZ4 Setup" against the simulated clock on a pty pair and a loopback web server: the
// refresh's queries and what they fill, a silent clock, the setting lines, the time zone in the
// project, and the firmware download handed to the firmware window.
#include "tz4_setup_window.h"
#include "clock_window_test.h"
#include "common/settings.h"
#include "common/wait.h"
#include "common/wall_clock.h"
#include "common/window_registry.h"
#include "database_test_support.h"
#include "hex_fixture.h"
#include "holiday_view_window.h"
#include "maintenance/bootloader_window.h"
#include "maintenance/latest_versions.h"
#include "maintenance/web_settings.h"
#include "shell/device_identity.h"
#include "sim_clock_setup.h"
#include "support/clipped_text.h"
#include "support/loopback_http_server.h"
#include "support/stub_windows.h"
#include "support/test_signing_key.h"
#include "support/user_gestures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace kestal::test {
namespace {

const QString kVersionsPath = QStringLiteral("/software/Versions.csv");
const QString kFileName = QStringLiteral("TZ4_V153e.hex");
const QString kFilePath = QStringLiteral("/software/TZ4/TZ4_V153e.hex");
const QString kSignaturePath = kFilePath + QStringLiteral(".sig");
const QString kCommunicationFailure =
    QStringLiteral("Communication Failure.  Check COMM port and try again.");
const QStringList kRefreshQueries{"Ver", "time", "cal", "lat", "adj", "dst", "st 1"};

class Tz4SetupTest : public ClockWindowTest<Tz4SetupWindow, showTz4SetupWindow, ClockOverPty> {
  protected:
    Tz4SetupTest() {
        // Loopback answers may take a while on a busy machine, and only the pty's bytes are counted: time
        // waits the whole grace.
        env.clock.setGraceMs(1000);
        env.clock.setCountedTraffic(nullptr);
        setSetting(QString::fromLatin1(kWebServerUrlKey), server.baseUrl());
        server.serve(kVersionsPath, QByteArray("TZ4,1,5,3\r\n"));
        key.install();
        gLatestTz4Version = 0;
        setLocalDateTimeSource([] { return QDateTime(QDate(2031, 3, 4), QTime(7, 5, 9)); });
        setZone(QStringLiteral("1"));
    }
    ~Tz4SetupTest() override {
        unloadAllWindows();
        setLocalDateTimeSource({});
        gLatestTz4Version = 0;
    }

    void setZone(const QString& zone) {
        sqliteQuery(project.database(), QStringLiteral("UPDATE Config SET TimeZone = '%1';").arg(zone));
    }
    QString storedZone() const {
        return sqliteQuery(project.database(), QStringLiteral("SELECT TimeZone FROM Config;")).trimmed();
    }

    QString text(const QString& name) const { return control<QLineEdit>(name)->text(); }

    // Makes `widget` the active window and lets what its activation starts run to its end.
    void activate(QWidget* widget) {
        widget->show();
        widget->activateWindow();
        waitFor([widget] { return QGuiApplication::focusWindow() == widget->windowHandle(); }, 1000);
        settle();
    }
    // Opens the window as the menu does: its activation refreshes.
    Tz4SetupWindow* open() {
        showTz4SetupWindow();
        waitFor([this] { return QGuiApplication::focusWindow() == window()->windowHandle(); }, 1000);
        settle();
        return window();
    }
    void settle() {
        processPendingEvents();
        waitFor([this] { return !window() || !window()->isBusy(); }, 120000);
        processPendingEvents();
    }

    QStringList linesSent() const { return sim.receivedLines(); }

    QString firmwareFolder() const { return env.programFolder.filePath(QStringLiteral("firmware")); }
    QString firmwareFile() const { return QDir(firmwareFolder()).filePath(kFileName); }
    QStringList firmwareFiles() const {
        return QDir(firmwareFolder())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // An earlier download, signed, in its place.
    void keepEarlierFile(const QByteArray& bytes) {
        QDir().mkpath(firmwareFolder());
        for (const auto& [path, content] :
             {std::pair{firmwareFile(), bytes}, {firmwareFile() + ".sig", key.sign(bytes)}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
    }
    void serveSigned(const QByteArray& file) {
        server.serve(kFilePath, file);
        server.serve(kSignaturePath, key.sign(file));
    }
    BootloaderWindow* firmwareWindow() const { return WindowRegistry::loaded<BootloaderWindow>(); }
    // Clicks "Upgrade" and waits until the download has ended one way or the other.
    void upgrade() {
        const qsizetype messagesBefore = env.messages.shown().size();
        control<QPushButton>(QStringLiteral("cmdGetCode"))->click();
        waitFor([&] { return !window()->isDownloading(); }, 20000);
        waitFor([&] { return firmwareWindow() || env.messages.shown().size() > messagesBefore; }, 2000);
    }

    sim::SimClockSetup clock{sim};
    LoopbackHttpServer server;
    TestSigningKey key;
};

TEST_F(Tz4SetupTest, ActivationRefreshesFromTheClock) {
    Tz4SetupWindow* setup = open();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->objectName(), "TZ4Setup");
    EXPECT_EQ(setup->windowTitle(), "TZ4 Setup");
    EXPECT_EQ(linesSent(), kRefreshQueries);
    EXPECT_TRUE(env.messages.shown().isEmpty()) << env.messages.texts().join('|').toStdString();

    EXPECT_EQ(control<QLabel>("Label7")->text(), "Latest version = 1.05.03");
    EXPECT_EQ(text("Text1"), " 1.05.00");
    EXPECT_EQ(text("Text2_0"), "09");
    EXPECT_EQ(text("Text2_1"), "30");
    EXPECT_EQ(text("Text3_0"), "17");
    EXPECT_EQ(text("Text3_1"), "12");
    EXPECT_EQ(text("Text3_2"), "2026");
    EXPECT_EQ(text("Text4"), "51");
    EXPECT_EQ(text("Text6"), "-30");
    // The compensation stands for 22.5 degrees east in zone +1.
    EXPECT_EQ(text("Text5"), "22.5");
    EXPECT_TRUE(control<QCheckBox>("Check1")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("Check2")->isChecked());
    EXPECT_EQ(control<QLabel>("Label8")->text(), "Dawn time 07:45");
    EXPECT_EQ(control<QLabel>("Label9")->text(), "Dusk time 16:05");
    EXPECT_TRUE(control<QLabel>("Label8")->isVisible());
    EXPECT_TRUE(control<QLabel>("Label9")->isVisible());
    EXPECT_EQ(control<QComboBox>("Combo1")->currentText(), "UTC +1");
    EXPECT_EQ(control<QPushButton>("Command1")->text(), "Set  TZ4 to PC Time and Date");
    EXPECT_EQ(control<QGroupBox>("Frame1")->title(), "Time and  Date");
    EXPECT_EQ(clippedTexts(setup), QStringList());
    setup->grab().save(QStringLiteral("/tmp/tz4_setup.png"));

    // The clock's changed values come back with "Refresh"; one bit of "dst" each.
    clock.settings.dst = 2;
    clock.settings.latitude = -34;
    sim.clearReceived();
    control<QPushButton>("cmdRefresh")->click();
    settle();
    EXPECT_EQ(linesSent(), kRefreshQueries);
    EXPECT_TRUE(control<QCheckBox>("Check1")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("Check2")->isChecked());
    EXPECT_EQ(text("Text4"), "-34");
}

TEST_F(Tz4SetupTest, RepliesTheWindowCannotSplitLeaveItsBoxes) {
    sim.addCommandHandler([](const QString& line) -> std::optional<QString> {
        const QString command = line.trimmed().toUpper();
        if (command == "VER")
            return QStringLiteral("KIVO TZ4");
        if (command == "TIME" || command == "CAL" || command == "LAT")
            return QStringLiteral("?");
        if (command == "ST 1")
            return QStringLiteral("SUN 17/12");
        return std::nullopt;
    });
    Tz4SetupWindow* setup = open();
    EXPECT_EQ(linesSent(), kRefreshQueries);
    // No version in the reply: the version found when the clock was detected.
    EXPECT_EQ(text("Text1"), "1.05.00");
    EXPECT_EQ(text("Text2_0"), "");
    EXPECT_EQ(text("Text3_2"), "");
    EXPECT_EQ(text("Text4"), "0");
    EXPECT_FALSE(control<QLabel>("Label8")->isVisible());
    EXPECT_EQ(control<QLabel>("Label8")->text(), "");
    EXPECT_TRUE(setup->isVisible());
}

TEST_F(Tz4SetupTest, WithoutAClockOnlyNotDetectedIsShown) {
    gTimeClockPresent = false;
    server.serve(kVersionsPath, QByteArray("TZ4,1,0,0\r\n"));
    open();
    EXPECT_EQ(text("Text1"), "Not detected");
    EXPECT_EQ(control<QLabel>("Label7")->text(), "");
    EXPECT_TRUE(linesSent().isEmpty());
    EXPECT_EQ(server.requestsFor(kVersionsPath).size(), 1);
}

TEST_F(Tz4SetupTest, ASilentClockGivesOneMessagePerQueryAndThenRests) {
    // Each silent line waits its deadline: time may jump soon after the line, at once when nothing is on
    // its way across the pty.
    env.clock.setGraceMs(kGraceMs);
    env.clock.setCountedTraffic(&traffic);
    sim.setFault(sim::Fault::Silence);
    // While the sequence waits, its buttons take no press.
    QStringList enabledWhileWaiting;
    env.messages.onShow = [&](const MessageRequest&) {
        for (const char* name : {"cmdRefresh", "Command1", "Command2", "cmdGetCode"}) {
            if (control<QPushButton>(QString::fromLatin1(name))->isEnabled())
                enabledWhileWaiting << QString::fromLatin1(name);
        }
        window()->command1Click();
        window()->refresh();
    };
    open();
    EXPECT_EQ(linesSent(), kRefreshQueries);
    EXPECT_EQ(env.messages.texts(), QStringList(7, kCommunicationFailure));
    EXPECT_EQ(env.messages.shown().first().title, "Communication Failure");
    EXPECT_TRUE(enabledWhileWaiting.isEmpty()) << enabledWhileWaiting.join(',').toStdString();
    // Nothing read is taken for an answer.
    EXPECT_EQ(text("Text2_0"), "");
    EXPECT_EQ(text("Text4"), "0");

    // The window rests once the messages are closed...
    env.messages.onShow = nullptr;
    env.clock.advance(60000);
    processPendingEvents();
    EXPECT_EQ(linesSent().size(), 7);
    EXPECT_TRUE(control<QPushButton>("cmdRefresh")->isEnabled());
    // Coming back from a dialog (a window of no form, as a message box is) is no activation.
    QWidget dialog;
    activate(&dialog);
    activate(window());
    EXPECT_EQ(linesSent().size(), 7);

    // ...and coming back from another of the program's windows refreshes again.
    sim.clearFaults();
    sim.clearReceived();
    activate(WindowRegistry::instance<HolidayViewWindow>());
    activate(window());
    EXPECT_EQ(linesSent(), kRefreshQueries);
}

// A clock whose every answer comes 12 s after its query: the first query is told as failed, and an
// answer that comes in time for a later query is the one to a query before it, so it fills no box: the
// rest of the refresh reads as unanswered, as with a silent clock.
TEST_F(Tz4SetupTest, AnswersLaterThanTheirDeadlineFillNoLaterQuerysBox) {
    env.clock.setCountedTraffic(&traffic);
    sim.setFault(sim::Fault::LatePrompt, 12000);
    open();
    EXPECT_EQ(linesSent(), kRefreshQueries);
    // The queries that waited out their deadline are told; the first one did.
    const QStringList told = env.messages.texts();
    EXPECT_FALSE(told.isEmpty());
    EXPECT_EQ(told, QStringList(told.size(), kCommunicationFailure));
    EXPECT_EQ(text("Text2_0"), "");
    EXPECT_EQ(text("Text3_0"), "");
    EXPECT_EQ(text("Text4"), "0") << "not the day of the clock's date";
    EXPECT_EQ(text("Text6"), "0") << "not the clock's latitude";
    EXPECT_FALSE(control<QLabel>("Label8")->isVisible());
    EXPECT_EQ(clippedTexts(window()), QStringList());
}

TEST_F(Tz4SetupTest, SetTimeAndLocationSendParsedNumbers) {
    Tz4SetupWindow* setup = open();
    sim.clearReceived();
    control<QCheckBox>("Check2")->setChecked(false);
    control<QPushButton>("Command1")->click();
    settle();
    EXPECT_EQ(linesSent(),
              (QStringList{"hr 07", "min 05", "sec 09", "day 04", "month 03", "year 31", "DST=2"}));
    EXPECT_EQ(clock.settings.hour, 7);
    EXPECT_EQ(clock.settings.year, 31);
    EXPECT_EQ(clock.settings.dst, 2);
    EXPECT_FALSE(control<QLabel>("Label8")->isVisible());

    // The box texts become numbers: -33.9 goes out as -34; the compensation is worked out first.
    sim.clearReceived();
    control<QLineEdit>("Text4")->setText("-33.9");
    control<QLineEdit>("Text5")->setText(" 7.5 ");
    control<QPushButton>("Command2")->click();
    settle();
    EXPECT_EQ(text("Text6"), "30");
    EXPECT_EQ(text("Text5"), "7.5");
    EXPECT_EQ(linesSent(), (QStringList{"LAT=-34", "adj=30"}));
    EXPECT_EQ(clock.settings.latitude, -34);
    EXPECT_EQ(clock.settings.compensation, 30);

    // The ends of the ranges go out as they are.
    sim.clearReceived();
    control<QLineEdit>("Text4")->setText("90");
    control<QLineEdit>("Text5")->setText("-180");
    control<QPushButton>("Command2")->click();
    settle();
    EXPECT_EQ(linesSent(), (QStringList{"LAT=90", "adj=780"}));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_TRUE(setup->isVisible());

    // A text that only starts with a number, or a number outside the box's range (also one too large to
    // hold), is refused: nothing reaches the clock, neither that number nor one cut to the line's end.
    for (const auto& [latitude, longitude, box] :
         {std::tuple{"1;DST=3", "0", "Latitude"}, std::tuple{"1e30", "0", "Latitude"},
          std::tuple{"0", "-1e400", "Longitude"}, std::tuple{"99999999999999999999", "0", "Latitude"},
          std::tuple{"90.5", "0", "Latitude"}, std::tuple{"0", "181", "Longitude"}}) {
        SCOPED_TRACE(latitude + std::string(" ") + longitude);
        sim.clearReceived();
        env.messages.clear();
        control<QLineEdit>("Text4")->setText(QString::fromLatin1(latitude));
        control<QLineEdit>("Text5")->setText(QString::fromLatin1(longitude));
        control<QPushButton>("Command2")->click();
        settle();
        EXPECT_TRUE(linesSent().isEmpty());
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(box) == "Latitude"
                                                        ? "Latitude must be a number from -90 to 90."
                                                        : "Longitude must be a number from -180 to 180."});
    }
}

TEST_F(Tz4SetupTest, LocationTextThatIsNoNumberIsRefusedAndNothingIsSent) {
    const auto noNumber = [](const char* box) {
        const QString name = QString::fromLatin1(box);
        if (name == "Time Zone")
            return QStringLiteral("Time Zone must be a whole number from -12 to 12.");
        const QString range = name == "Latitude"    ? QStringLiteral("-90 to 90")
                              : name == "Longitude" ? QStringLiteral("-180 to 180")
                                                    : QStringLiteral("-1440 to 1440");
        return QStringLiteral("%1 must be a number from %2.").arg(name, range);
    };
    const auto retype = [this](const char* name, const char* typed) {
        auto* box = control<QLineEdit>(QString::fromLatin1(name));
        box->setFocus();
        box->selectAll();
        if (*typed == '\0')
            QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromLatin1(typed));
    };
    struct Case {
        bool clockPresent;
        const char* latitude;
        const char* longitude;
        const char* refused;
    };
    const Case cases[] = {
        {true, "abc", "7.5", "Latitude"},    {false, "abc", "7.5", "Latitude"},
        {true, "", "7.5", "Latitude"},       {true, "-", "7.5", "Latitude"},
        {true, "51", "abc", "Longitude"},    {true, "51", "", "Longitude"},
        {false, "51", "E", "Longitude"},     {true, "0x20", "7.5", "Latitude"},
        {true, " 12abc", "7.5", "Latitude"}, {true, "51", "7.5E", "Longitude"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.latitude) + " / " + c.longitude + (c.clockPresent ? "" : " not detected"));
        gTimeClockPresent = c.clockPresent;
        open();
        EXPECT_EQ(text("Text1"), c.clockPresent ? " 1.05.00" : "Not detected");
        const QString compensation = text("Text6");
        retype("Text4", c.latitude);
        retype("Text5", c.longitude);
        sim.clearReceived();
        env.messages.clear();
        QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
        settle();
        EXPECT_EQ(linesSent(), QStringList());
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown().constFirst().text, noNumber(c.refused));
        EXPECT_EQ(env.messages.shown().constFirst().title, QStringLiteral("Location"));
        EXPECT_EQ(env.messages.shown().constFirst().icon, MessageIcon::Exclamation);
        EXPECT_EQ(text("Text6"), compensation);
        unloadAllWindows();
    }

    // Enter in a longitude that is no number works nothing out.
    gTimeClockPresent = true;
    open();
    sim.clearReceived();
    env.messages.clear();
    retype("Text5", "abc");
    QTest::keyClick(control<QLineEdit>("Text5"), Qt::Key_Return);
    EXPECT_EQ(text("Text6"), "-30");
    EXPECT_EQ(env.messages.texts(), QStringList{noNumber("Longitude")});

    // A compensation that is no number moves no longitude and is not kept.
    env.messages.clear();
    retype("Text6", "x");
    EXPECT_EQ(text("Text5"), "abc");
    retype("Text4", "12");
    EXPECT_EQ(text("Text6"), "-30");
    EXPECT_EQ(env.messages.texts(), QStringList{noNumber("Longitude Compensation")});

    // A zone that is no number is not stored: leaving the box brings the project's zone back.
    env.messages.clear();
    retype("Text7", "abc");
    EXPECT_EQ(storedZone(), "1");
    retype("Text4", "13");
    EXPECT_EQ(text("Text7"), "1");
    EXPECT_EQ(control<QComboBox>("Combo1")->currentText(), "UTC +1");
    EXPECT_EQ(storedZone(), "1");
    EXPECT_EQ(env.messages.texts(), QStringList{noNumber("Time Zone")});
    EXPECT_EQ(linesSent(), QStringList());
}

TEST_F(Tz4SetupTest, EnterInTheLongitudeWorksOutTheCompensation) {
    open();
    struct Case {
        const char* longitude;
        const char* zone;
        const char* compensation;
        const char* longitudeShown;
    };
    for (const Case& c : {Case{"-0.12", "0", "1", "-0.25"}, Case{"7.5", "1", "30", "7.5"},
                          Case{"-3.7", "0", "15", "-3.75"}}) {
        auto* zone = control<QLineEdit>("Text7");
        zone->setText(QString::fromLatin1(c.zone));
        auto* longitude = control<QLineEdit>("Text5");
        longitude->setText(QString::fromLatin1(c.longitude));
        longitude->setFocus();
        QTest::keyClick(longitude, Qt::Key_Return);
        EXPECT_EQ(text("Text6"), c.compensation) << c.longitude;
        EXPECT_EQ(text("Text5"), c.longitudeShown) << c.longitude;
    }
    // Typing the compensation shows the longitude it stands for.
    auto* compensation = control<QLineEdit>("Text6");
    compensation->selectAll();
    QTest::keyClicks(compensation, "-60");
    EXPECT_EQ(text("Text5"), "15");
}

// A project without a zone shows "UTC"; clicking into the zone box and leaving it without typing stores
// nothing, and typing a zone there stores it.
TEST_F(Tz4SetupTest, LeavingTheZoneBoxUntypedStoresNothing) {
    setZone(QString());
    open();
    auto* box = control<QLineEdit>("Text7");
    EXPECT_EQ(box->text(), "0");
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(storedZone(), "");
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, "2");
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(storedZone(), "2");
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
}

TEST_F(Tz4SetupTest, TheZoneListFollowsTheProjectBothWays) {
    struct Case {
        const char* stored;
        const char* shown;
        const char* kept;
    };
    for (const Case& c : {Case{"-5", "UTC -5", "-5"}, Case{"13", "UTC", "0"}, Case{"", "UTC", "0"},
                          Case{"12", "UTC +12", "12"}}) {
        setZone(QString::fromLatin1(c.stored));
        open();
        EXPECT_EQ(control<QComboBox>("Combo1")->currentText(), c.shown) << c.stored;
        EXPECT_EQ(text("Text7"), c.kept) << c.stored;
        // Shown, not stored: the project keeps its own until the user chooses a zone.
        EXPECT_EQ(storedZone(), QString::fromLatin1(c.stored)) << c.stored;
        unloadAllWindows();
    }

    setZone(QStringLiteral("0"));
    open();
    // A zone picked in the list is stored at once.
    auto* zones = control<QComboBox>("Combo1");
    zones->setFocus();
    QTest::keyClick(zones, Qt::Key_Down);
    EXPECT_EQ(zones->currentText(), "UTC +1");
    EXPECT_EQ(text("Text7"), "1");
    EXPECT_EQ(storedZone(), "1");
    // A zone typed into the box selects its entry; leaving the box stores it.
    auto* box = control<QLineEdit>("Text7");
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "-3");
    EXPECT_EQ(zones->currentText(), "UTC -3");
    EXPECT_EQ(storedZone(), "1");
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(storedZone(), "-3");
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// As a user retypes a box: Ctrl+A, Backspace, the text, then Tab or a click on "Update Location Data".
// A zone outside the list, a latitude or longitude that only starts with a number, or none at all, is
// refused naming the box and its range; the project keeps its zone, the list shows it, and nothing
// reaches the clock.
TEST_F(Tz4SetupTest, AZoneOutsideTheListOrAPartNumberIsRefusedAndNothingIsSent) {
    Tz4SetupWindow* setup = open();
    EXPECT_EQ(clippedTexts(setup), QStringList());
    const auto retype = [this](const char* name, const char* typed) {
        retypeBox(control<QLineEdit>(QString::fromLatin1(name)), QString::fromLatin1(typed));
    };
    auto* zones = control<QComboBox>("Combo1");
    auto* zone = control<QLineEdit>("Text7");
    const QString zoneRefusal = QStringLiteral("Time Zone must be a whole number from -12 to 12.");
    for (const char* typed : {"99", "13", "-13", "0.5", "1abc", "0x2", ""}) {
        SCOPED_TRACE(typed);
        retype("Text4", "51");
        retype("Text5", "7.5");
        retype("Text7", typed);
        EXPECT_EQ(storedZone(), "1");
        sim.clearReceived();
        env.messages.clear();
        QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
        settle();
        EXPECT_EQ(env.messages.texts(), QStringList{zoneRefusal});
        EXPECT_EQ(linesSent(), QStringList());
        EXPECT_EQ(storedZone(), "1");
        EXPECT_EQ(zone->text(), "1");
        EXPECT_EQ(zones->currentText(), "UTC +1");
        EXPECT_TRUE(zone->hasFocus()) << "the refused box keeps the focus";
    }
    for (const auto& [name, typed, refusal] :
         {std::tuple{"Text4", "0x20", "Latitude must be a number from -90 to 90."},
          std::tuple{"Text4", " 12abc", "Latitude must be a number from -90 to 90."},
          std::tuple{"Text4", "", "Latitude must be a number from -90 to 90."},
          std::tuple{"Text4", "91", "Latitude must be a number from -90 to 90."},
          std::tuple{"Text5", "7.5E", "Longitude must be a number from -180 to 180."},
          std::tuple{"Text5", "", "Longitude must be a number from -180 to 180."}}) {
        SCOPED_TRACE(std::string(name) + " " + typed);
        retype("Text4", "51");
        retype("Text5", "7.5");
        retype(name, typed);
        QTest::keyClick(control<QLineEdit>(QString::fromLatin1(name)), Qt::Key_Tab);
        sim.clearReceived();
        env.messages.clear();
        QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
        settle();
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(refusal)});
        EXPECT_EQ(linesSent(), QStringList());
    }
    // A zone of the list, left with Tab, is the project's; the update then sends what the boxes show.
    retype("Text4", "51");
    retype("Text5", "7.5");
    retype("Text7", "2");
    QTest::keyClick(zone, Qt::Key_Tab);
    EXPECT_EQ(storedZone(), "2");
    EXPECT_EQ(zones->currentText(), "UTC +2");
    sim.clearReceived();
    env.messages.clear();
    QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
    settle();
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(linesSent(), (QStringList{"LAT=51", "adj=90"}));
}

TEST_F(Tz4SetupTest, UpgradeStoresTheSignedFileAndHandsItToTheFirmwareWindow) {
    keepEarlierFile(QByteArray(100000, 'x'));
    const QByteArray firmware = scrambledProgram(64);
    serveSigned(firmware);
    open();
    upgrade();
    ASSERT_NE(firmwareWindow(), nullptr);
    EXPECT_TRUE(firmwareWindow()->isVisible());
    EXPECT_TRUE(env.messages.shown().isEmpty()) << env.messages.texts().join('|').toStdString();
    EXPECT_EQ(readFile(firmwareFile()), firmware);
    EXPECT_EQ(firmwareFiles(), (QStringList{kFileName, kFileName + ".sig"}));

    const QList<HttpRequest> requests = server.requestsFor(kFilePath);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("User-Agent"), "KESTAL Firmware Downloader");
    EXPECT_EQ(requests[0].header("Accept"), "*.*, */*");
    EXPECT_TRUE(requests[0].hasHeader("Referer"));
    EXPECT_EQ(requests[0].header("Referer"), "");
    EXPECT_EQ(server.requestsFor(kSignaturePath).size(), 1);

    BootloaderWindow* bootloader = firmwareWindow();
    for (const char* hidden : {"chkUpgradeAll", "cmdUpgradeBridge", "cmdUpgradeCan"})
        EXPECT_FALSE(bootloader->findChild<QWidget*>(QString::fromLatin1(hidden))->isVisible()) << hidden;
    EXPECT_TRUE(bootloader->findChild<QWidget*>(QStringLiteral("Command2"))->isVisible());
    EXPECT_EQ(bootloader->filePath(), firmwareFile());
    EXPECT_EQ(bootloader->statusText(), "Data Loaded (Checksum OK)");
}

TEST_F(Tz4SetupTest, AFailedDownloadKeepsTheEarlierFile) {
    const QByteArray earlier = scrambledProgram(16);
    const QByteArray firmware = scrambledProgram(64);
    const QString notDownloaded = QStringLiteral("The firmware file TZ4_V153e.hex was not downloaded: ");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString text;
    };
    const Case cases[] = {
        {"error page",
         [&] {
             server.serve(kFilePath, HttpResponse{404, "Not Found", "<html>gone</html>"});
         },
         notDownloaded + "the server answered 404 Not Found."},
        {"wrong signature",
         [&] {
             server.serve(kFilePath, firmware);
             server.serve(kSignaturePath, key.sign(firmware + "\r\n"));
         },
         notDownloaded + "the signature does not match the configured key."},
        {"cut-off body",
         [&] {
             HttpResponse cut{200, "OK", firmware};
             cut.closeAfterBodyBytes = 100;
             server.serve(kFilePath, cut);
             server.serve(kSignaturePath, key.sign(firmware));
         },
         QString()},
        {"dropped connection",
         [&] {
             HttpResponse cut{200, "OK", firmware};
             cut.closeAfterBodyBytes = 100;
             cut.resetAtCut = true;
             server.serve(kFilePath, cut);
         },
         "Error Connecting\r\n\r\n"},
        {"endless body", [&] { server.serve(kFilePath, HttpResponse::endless()); },
         notDownloaded + "the file is too large (more than 4194304 bytes)."},
        {"endless signature",
         [&] {
             server.serve(kFilePath, firmware);
             server.serve(kSignaturePath, HttpResponse::endless());
         },
         notDownloaded +
             "the signature file could not be downloaded: the file is too large (more than 64 bytes)."},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keepEarlierFile(earlier);
        server.serve(kSignaturePath, HttpResponse{404, "Not Found"});
        env.messages.clear();
        c.arrange();
        upgrade();
        ASSERT_EQ(env.messages.shown().size(), 1) << env.messages.texts().join('|').toStdString();
        EXPECT_TRUE(env.messages.shown()[0].text.startsWith(c.text))
            << env.messages.shown()[0].text.toStdString();
        EXPECT_EQ(env.messages.shown()[0].title, "Connection Aborted!");
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
        EXPECT_EQ(readFile(firmwareFile()), earlier);
        EXPECT_EQ(firmwareFiles(), (QStringList{kFileName, kFileName + ".sig"}));
        EXPECT_EQ(firmwareWindow(), nullptr);
    }
}

TEST_F(Tz4SetupTest, ClosingTheWindowMidDownloadLeavesNoPartialFile) {
    const QByteArray earlier = scrambledProgram(16);
    keepEarlierFile(earlier);
    HttpResponse silent;
    silent.silent = true;
    server.serve(kFilePath, silent);
    open();
    control<QPushButton>("cmdGetCode")->click();
    ASSERT_TRUE(waitFor([&] { return !server.requestsFor(kFilePath).isEmpty(); }, 20000));
    ASSERT_TRUE(window()->isDownloading());
    EXPECT_TRUE(WindowRegistry::unload(window()));
    processPendingEvents();
    env.clock.advance(60000);
    processPendingEvents();
    EXPECT_EQ(firmwareFiles(), (QStringList{kFileName, kFileName + ".sig"}));
    EXPECT_EQ(readFile(firmwareFile()), earlier);
    EXPECT_EQ(firmwareWindow(), nullptr);
    EXPECT_TRUE(env.messages.shown().isEmpty()) << env.messages.texts().join('|').toStdString();
}

TEST_F(Tz4SetupTest, NoReleaseAboveVersion10000RequestsNothing) {
    server.serve(kVersionsPath, QByteArray("TZ4,1,0,0\r\n"));
    open();
    EXPECT_EQ(control<QLabel>("Label7")->text(), "");
    control<QPushButton>("cmdGetCode")->click();
    settle();
    processPendingEvents();
    EXPECT_EQ(gLatestTz4Version, 10000);
    EXPECT_TRUE(server.requestsFor(kFilePath).isEmpty());
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(firmwareWindow(), nullptr);
    // The folder is there for the next download.
    EXPECT_TRUE(QFileInfo(firmwareFolder()).isDir());
}

TEST_F(Tz4SetupTest, AFirmwareFolderThatCannotBeMadeIsNamed) {
    QFile blocker(firmwareFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    open();
    control<QPushButton>("cmdGetCode")->click();
    settle();
    EXPECT_EQ(env.messages.texts(),
              QStringList{"Not a directory: " + QDir::toNativeSeparators(firmwareFolder())});
    EXPECT_TRUE(server.requestsFor(kFilePath).isEmpty());
}

}  // namespace
}  // namespace kestal::test
