/*
 * Checks that a window's controls grow and shrink with it in proportion. A layout is first
 * recorded in twips with saveFormLayout; after that, each call of resizeFormControls places the
 * controls anew from that record and the window's present size. The record and the window's
 * designed size are globals, so a test has to clear them when it is done. A record holds the
 * object name split into a name and an array index.
 */
#include "form_layout.h"
#include "form_line.h"

#include "common/twips.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <map>

using namespace kestal;

namespace {

// A window of 200 x 100 pixels (3000 x 1500 twips) with a button, a control array of two check boxes,
// a line, a label inside a frame and a spin box (whose own inner parts are not controls).
class FormLayoutTest : public ::testing::Test {
  protected:
    FormLayoutTest() {
        window.resize(200, 100);
        // Creation order matters: the recording test expects the records in this order.
        place<QPushButton>("Command1", &window, {10, 20, 30, 40});
        place<QCheckBox>("Check1_0", &window, {5, 5, 10, 10});
        place<QCheckBox>("Check1_1", &window, {25, 5, 10, 10});
        auto* frame = place<QFrame>("Frame1", &window, {100, 40, 60, 40});
        place<QLabel>("Label1", frame, {3, 3, 20, 10});
        place<QSpinBox>("Spin1", &window, {170, 10, 30, 20});
        // A composite control whose named parts its own layout places.
        auto* composite = place<QWidget>("Data1", &window, {0, 80, 100, 20});
        auto* part = new QLabel(composite);
        part->setObjectName(QStringLiteral("Caption"));
        (new QHBoxLayout(composite))->addWidget(part);
        new QWidget(&window);  // unnamed: not a control
        // Takes its end points in twips, unlike the pixel rectangles above: 150 is 10 pixels.
        line = new FormLine(QStringLiteral("Line1"), 150, 300, 1500, 300, &window);
    }
    ~FormLayoutTest() override {
        // Left in place, this record would make the next window scale from this one's design, and
        // the test that expects nothing to move would fail.
        gControlLayouts.clear();
        gLayoutFormHeight = gLayoutFormWidth = 0;
    }
    // The parent owns the control; the object name is what makes it a control for the recording.
    template <class W>
    W* place(const char* name, QWidget* parent, QRect geometry) {
        auto* control = new W(parent);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(geometry);
        return control;
    }
    QRect geometryOf(const char* name) const {
        return window.findChild<QWidget*>(QString::fromLatin1(name))->geometry();
    }
    QList<double> lineEnds() const { return {line->x1(), line->y1(), line->x2(), line->y2()}; }

    QWidget window;
    FormLine* line;
};

TEST_F(FormLayoutTest, RecordsEveryNamedControlInTwips) {
    saveFormLayout(&window);
    EXPECT_EQ(gLayoutFormWidth, 3000);
    EXPECT_EQ(gLayoutFormHeight, 1500);
    QStringList names;
    for (const ControlLayout& record : std::as_const(gControlLayouts))
        names.append(record.Name + QLatin1Char('/') + QString::number(record.Index));
    // A control outside an array has index -1. Label1 follows Frame1 because a container's
    // children come right after it; Caption, the unnamed widget and the spin box's inner parts are
    // absent.
    EXPECT_EQ(names, QStringList({"Command1/-1", "Check1/0", "Check1/1", "Frame1/-1", "Label1/-1", "Spin1/-1",
                                  "Data1/-1", "Line1/-1"}));
    // A pixel is 15 twips here, so 10, 20, 30, 40 become 150, 300, 450, 600. The end points stay 0
    // for a control, as Left and Width do for a line.
    const ControlLayout& button = gControlLayouts[0];
    EXPECT_EQ(std::tuple(button.Left, button.Top, button.Width, button.Height, button.X1, button.Y2),
              std::tuple(150, 300, 450, 600, 0, 0));
    const ControlLayout& lineRecord = gControlLayouts.last();
    EXPECT_EQ(std::tuple(lineRecord.Left, lineRecord.Width, lineRecord.X1, lineRecord.Y1, lineRecord.X2,
                         lineRecord.Y2),
              std::tuple(0, 0, 150, 300, 1500, 300));
}

struct ResizeCase {
    QSize windowSize;
    std::map<std::string, QRect> controls;
    QList<double> lineEnds;  // twips: X1, Y1, X2, Y2
};

TEST_F(FormLayoutTest, ControlsFollowTheWindowInProportion) {
    saveFormLayout(&window);
    // Applied one after the other: each size is scaled from the recorded layout, so the way back to the
    // designed size restores it exactly. Halves of a pixel go to the even neighbour (2.5 -> 2, 7.5 -> 8).
    const ResizeCase cases[] = {
        {{400, 100},
         {{"Command1", {20, 20, 60, 40}},
          {"Check1_0", {10, 5, 20, 10}},
          {"Check1_1", {50, 5, 20, 10}},
          {"Label1", {6, 3, 40, 10}}},
         {300, 300, 3000, 300}},
        {{100, 50},
         {{"Command1", {5, 10, 15, 20}},
          {"Check1_0", {2, 2, 5, 5}},
          {"Check1_1", {12, 2, 5, 5}},
          {"Label1", {2, 2, 10, 5}}},
         {75, 150, 750, 150}},
        {{300, 100},
         {{"Command1", {15, 20, 45, 40}},
          {"Check1_0", {8, 5, 15, 10}},
          {"Check1_1", {38, 5, 15, 10}},
          {"Frame1", {150, 40, 90, 40}}},
         {225, 300, 2250, 300}},
        {{200, 100},
         {{"Command1", {10, 20, 30, 40}},
          {"Check1_0", {5, 5, 10, 10}},
          {"Check1_1", {25, 5, 10, 10}},
          {"Frame1", {100, 40, 60, 40}},
          {"Label1", {3, 3, 20, 10}},
          {"Spin1", {170, 10, 30, 20}}},
         {150, 300, 1500, 300}},
    };
    for (const ResizeCase& c : cases) {
        window.resize(c.windowSize);
        resizeFormControls(&window);
        // At width 300 the ratio is 1.5, so the 25 of Check1_1 becomes 37.5 and then 38. Label1
        // scales within its frame: its 3 becomes 6 at width 400.
        for (const auto& [name, geometry] : c.controls)
            EXPECT_EQ(geometryOf(name.c_str()), geometry) << name << " at " << c.windowSize.width();
        EXPECT_EQ(lineEnds(), c.lineEnds) << c.windowSize.width();
    }
    EXPECT_EQ(gLayoutWidthRatio, 1.0);
    EXPECT_EQ(gLayoutHeightRatio, 1.0);
}

TEST_F(FormLayoutTest, ALineIsPlacedThroughItsEndPoints) {
    saveFormLayout(&window);
    window.resize(400, 200);
    resizeFormControls(&window);
    EXPECT_EQ(lineEnds(), QList<double>({300, 600, 3000, 600}));
    // The rectangle takes in both corner points: 300 and 3000 twips are pixels 20 and 200, 600
    // twips is pixel 40, so the line is one pixel high.
    EXPECT_EQ(line->geometry(), QRect(QPoint(20, 40), QPoint(200, 40)));
}

// A window laid out for a wider font: its controls were placed from twips grown by the scale factor.
TEST(FormLayoutScaled, ResizesStartFromTheRecordedDesign) {
    setTwipsScaleFactor(1.4552);
    QWidget window;
    window.resize(twipsToPixels(3000), twipsToPixels(1500));
    const std::pair<const char*, QRect> designed[] = {{"Command1", {150, 300, 450, 600}},
                                                      {"Label4", {1380, 300, 1212, 252}},
                                                      {"Text5", {180, 360, 615, 285}}};
    for (const auto& [name, twips] : designed) {
        auto* control = new QWidget(&window);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(twipsToPixels(twips.x()), twipsToPixels(twips.y()), twipsToPixels(twips.width()),
                             twipsToPixels(twips.height()));
    }
    const auto positions = [&window] {
        QList<QRect> placed;
        for (const QWidget* control : window.findChildren<QWidget*>())
            placed.append(control->geometry());
        return placed;
    };
    const QList<QRect> asDesigned = positions();
    saveFormLayout(&window);
    // The design's twips are recorded, as closely as whole pixels tell them, not the pixels themselves.
    const double halfPixel = kTwipsPerPixel / twipsScaleFactor() / 2;
    // A pixel now covers about 10.3 twips, so rounding to whole pixels can shift a value by about
    // 5.2 at most.
    EXPECT_NEAR(gLayoutFormWidth, 3000, halfPixel);
    EXPECT_NEAR(gLayoutFormHeight, 1500, halfPixel);
    EXPECT_NEAR(gControlLayouts[1].Left, 1380, halfPixel);
    EXPECT_NEAR(gControlLayouts[1].Width, 1212, halfPixel);

    window.resize(window.width() * 3 / 2, window.height());
    resizeFormControls(&window);
    const QList<QRect> wider = positions();
    EXPECT_NE(wider, asDesigned);
    // Goes by way of a quite different size before the 3/2 width comes back: equal positions show
    // that no rounding error builds up from one resize to the next.
    window.resize(window.width() / 2, window.height() * 2);
    resizeFormControls(&window);
    window.resize(twipsToPixels(3000) * 3 / 2, twipsToPixels(1500));
    resizeFormControls(&window);
    EXPECT_EQ(positions(), wider);
    window.resize(twipsToPixels(3000), twipsToPixels(1500));
    resizeFormControls(&window);
    EXPECT_EQ(positions(), asDesigned);

    // No fixture cleans up after this test, so it resets the globals itself, and the scale factor
    // too, since the other tests reckon with 200 pixels for 3000 twips.
    gControlLayouts.clear();
    gLayoutFormHeight = gLayoutFormWidth = 0;
    setTwipsScaleFactor(1);
}

TEST_F(FormLayoutTest, NothingMovesBeforeALayoutIsRecorded) {
    window.resize(400, 200);
    // With no records the call has to leave the controls and the line alone, though the window has
    // doubled.
    resizeFormControls(&window);
    EXPECT_EQ(geometryOf("Command1"), QRect(10, 20, 30, 40));
    EXPECT_EQ(lineEnds(), QList<double>({150, 300, 1500, 300}));
}

TEST(ControlName, AnArrayElementIsTheNameAndItsIndex) {
    const std::tuple<const char*, const char*, int> cases[] = {
        {"Check1_7", "Check1", 7}, {"Text2", "Text2", -1},     {"DILSW1_0", "DILSW1", 0},
        {"cmd_x", "cmd_x", -1},    {"Label_", "Label_", -1},   {"_3", "_3", -1},
        {"a_b_12", "a_b", 12},     {"Text_-1", "Text_-1", -1},
    };
    for (const auto& [objectName, name, index] : cases) {
        // The split is at the last underscore and needs digits behind it and a name before it:
        // a_b_12 gives a_b and 12, while _3 and Text_-1 stay whole with index -1.
        const ControlName split = splitControlName(QString::fromLatin1(objectName));
        EXPECT_EQ(split.Name, QString::fromLatin1(name)) << objectName;
        EXPECT_EQ(split.Index, index) << objectName;
    }
}

}  // namespace
