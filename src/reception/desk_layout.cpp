/*
 * Translates the reception settings into an ordered list of assignments without touching a widget.
 * receptionLayout reads the settings through a LayoutBuilder, which collects the entries, and
 * helpers add those for the buttons and scene labels. Window entries come first, then titles, logo
 * or background, buttons, grid, channel list, colours, labels and sliders. Some settings are
 * tested before they are added and others are passed on as they are, so the choice of builder
 * method decides whether a zero or empty setting leaves the element alone. deskPixels converts
 * such lengths for whoever applies the list.
 */
#include "desk_layout.h"

#include "common/twips.h"
#include "reception_settings.h"

#include <cmath>

namespace kestal {

namespace {

// The largest width or height a window can take, in pixels.
constexpr double kLargestPixels = 16777215;

// Indexed by the number of the button option, so the entries must keep the order of the options up
// to Scene4.
constexpr std::array<const char*, 5> kButtonTextFields = {"Offtxt", "sc1txt", "sc2txt", "sc3txt", "sc4txt"};

QString field(const char* name) {
    return QString::fromLatin1(name);
}

// Collects assignments in call order. It holds the settings by reference, so they must outlive it.
class LayoutBuilder {
  public:
    explicit LayoutBuilder(const ReceptionSettings& settings) : settings_(settings) {}

    // The value stays an invalid QVariant for properties that are a plain instruction, such as
    // ReleasedLook and FillClientArea.
    void set(const QString& element, DeskProperty property, QVariant value = {}) {
        assignments_.append({element, property, std::move(value)});
    }
    // A place or size setting applies only when above 0.
    void setPositive(const QString& element, DeskProperty property, const QString& name) {
        // Zero, negative and NaN values all fail this test, and no assignment is made.
        if (const double value = settings_.number(name); value > 0)
            set(element, property, value);
    }
    // An empty title adds nothing, so the element keeps the caption it has.
    void setIfNotEmpty(const QString& element, DeskProperty property, const QString& name) {
        if (const QString text = settings_.text(name); !text.isEmpty())
            set(element, property, text);
    }
    // Unlike setPositive, this passes both icon measures on untested, so a 0 also goes into the
    // list.
    void setSize(const QString& element) {
        set(element, DeskProperty::Width, settings_.number(QStringLiteral("IconWidth")));
        set(element, DeskProperty::Height, settings_.number(QStringLiteral("IconHeight")));
    }

    // Moves the list out, so it is the last call on a builder.
    QList<DeskAssignment> take() { return std::move(assignments_); }

  private:
    const ReceptionSettings& settings_;
    QList<DeskAssignment> assignments_;
};

// Shows the enabled scene and fade buttons as text. The picture forms are hidden in every pass,
// because an earlier layout may have shown them and the two forms share one place.
void layOutTextButtons(const ReceptionSettings& settings, LayoutBuilder& out) {
    for (int i = 0; i <= int(ButtonOption::Scene4); ++i) {
        const QString button = deskElement("Command3", i);
        out.set(deskElement("Image3", i), DeskProperty::Visible, false);
        if (!settings.buttonOption(ButtonOption(i))) {
            out.set(button, DeskProperty::Visible, false);
            // A hidden button needs no caption or size; a later layout that shows it sets both
            // again.
            continue;
        }
        out.set(button, DeskProperty::Visible, true);
        out.set(button, DeskProperty::Caption, settings.text(field(kButtonTextFields[i])));
        out.setSize(button);
    }
    // One option governs both fade buttons: index 0 is Up and index 1 is Down.
    const bool fade = settings.buttonOption(ButtonOption::FadeButtons);
    const std::array<const char*, 2> fadeCaptions = {"Uptxt", "Downtxt"};
    for (int k = 0; k < 2; ++k) {
        const QString button = deskElement("Command1", k);
        out.set(button, DeskProperty::Visible, fade);
        if (fade) {
            out.set(button, DeskProperty::Caption, settings.text(field(fadeCaptions[k])));
            out.setSize(button);
        }
    }
    for (int k = 0; k < 2; ++k)
        out.set(deskElement("Image2", k), DeskProperty::Visible, false);
}

// The counterpart of layOutTextButtons: it hides each text button and shows the picture of the
// same index when its option is on.
void layOutPictureButtons(const ReceptionSettings& settings, LayoutBuilder& out) {
    for (int i = 0; i <= int(ButtonOption::Scene4); ++i) {
        const QString picture = deskElement("Image3", i);
        out.set(deskElement("Command3", i), DeskProperty::Visible, false);
        const bool shown = settings.buttonOption(ButtonOption(i));
        out.set(picture, DeskProperty::Visible, shown);
        if (shown) {
            out.setSize(picture);
            // Gives a newly shown picture its resting look, whatever it displayed before.
            out.set(picture, DeskProperty::ReleasedLook);
        }
    }
    const bool fade = settings.buttonOption(ButtonOption::FadeButtons);
    for (int k = 0; k < 2; ++k) {
        const QString picture = deskElement("Image2", k);
        out.set(deskElement("Command1", k), DeskProperty::Visible, false);
        out.set(picture, DeskProperty::Visible, fade);
        if (fade) {
            out.setSize(picture);
            out.set(picture, DeskProperty::ReleasedLook);
        }
    }
}

// Gives both forms of a button the same place, shown or not, so changing between text and pictures
// keeps it. With i = 2, BX2 sets the left edge of Image3_2 and Command3_2. Left and top are tested
// separately, so one can apply without the other.
void placeButtons(LayoutBuilder& out) {
    for (int i = 0; i <= int(ButtonOption::Scene4); ++i) {
        for (const char* control : {"Image3", "Command3"})
            out.setPositive(deskElement(control, i), DeskProperty::Left, QStringLiteral("BX%1").arg(i));
        for (const char* control : {"Image3", "Command3"})
            out.setPositive(deskElement(control, i), DeskProperty::Top, QStringLiteral("BY%1").arg(i));
    }
    // In step with the control index: BXU and BYU place element 0, BXD and BYD element 1.
    const std::array<const char*, 2> suffixes = {"U", "D"};
    for (int k = 0; k < 2; ++k) {
        for (const char* control : {"Image2", "Command1"})
            out.setPositive(deskElement(control, k), DeskProperty::Left,
                            QStringLiteral("BX") + QLatin1String(suffixes[k]));
        for (const char* control : {"Image2", "Command1"})
            out.setPositive(deskElement(control, k), DeskProperty::Top,
                            QStringLiteral("BY") + QLatin1String(suffixes[k]));
    }
}

// The four labels share one font and colour; only their places are separate, as in S3SeparateTxtX
// for lblScene_3.
void layOutSceneLabels(const ReceptionSettings& settings, LayoutBuilder& out) {
    for (int n = 1; n <= 4; ++n) {
        const QString label = deskElement("lblScene", n);
        out.set(label, DeskProperty::FontName, settings.text(QStringLiteral("FontName")));
        out.setPositive(label, DeskProperty::FontSize, QStringLiteral("FontSize"));
        out.set(label, DeskProperty::Bold, settings.isOn(QStringLiteral("FontBold")));
        out.set(label, DeskProperty::Italic, settings.isOn(QStringLiteral("FontItalic")));
        out.set(label, DeskProperty::Underline, settings.isOn(QStringLiteral("FontUnderline")));
        out.set(label, DeskProperty::StrikeOut, settings.isOn(QStringLiteral("FontStrikeThro")));
        // ColourNumber is a custom type, so it has to be wrapped explicitly to travel in a
        // QVariant.
        out.set(label, DeskProperty::TextColour,
                QVariant::fromValue(settings.colour(QStringLiteral("FontColour"))));
        out.setPositive(label, DeskProperty::Left, QStringLiteral("S%1SeparateTxtX").arg(n));
        out.setPositive(label, DeskProperty::Top, QStringLiteral("S%1SeparateTxtY").arg(n));
    }
}

}  // namespace

// The range is checked in double precision before the conversion to int, since a double too large
// for an int has no defined result there. Negative lengths are accepted down to the same limit, as
// a place may be negative.
std::optional<int> deskPixels(double twips) {
    const double pixels = twips * twipsScaleFactor() / kTwipsPerPixel;
    if (!std::isfinite(pixels) || std::abs(pixels) > kLargestPixels)
        return std::nullopt;
    return twipsToPixels(twips);
}

QList<DeskAssignment> receptionLayout(const ReceptionSettings& settings, bool mainWindowShown) {
    LayoutBuilder out(settings);
    const QString& window = kDeskWindowName;
    // The border is settled before the outer size, which counts the frame.
    out.set(window, DeskProperty::Sizable, mainWindowShown);
    out.setPositive(window, DeskProperty::OuterWidth, QStringLiteral("FormWidth"));
    out.setPositive(window, DeskProperty::OuterHeight, QStringLiteral("FormHeight"));
    out.set(window, DeskProperty::Maximised, settings.buttonOption(ButtonOption::StartFullScreen));

    out.setIfNotEmpty(window, DeskProperty::Caption, QStringLiteral("FormTitle"));
    out.setIfNotEmpty(QStringLiteral("DBGrid1"), DeskProperty::Caption, QStringLiteral("RoomTitle"));
    out.setIfNotEmpty(QStringLiteral("mnuUnlock"), DeskProperty::Caption, QStringLiteral("Unlockitle"));
    out.setIfNotEmpty(QStringLiteral("mnuContact"), DeskProperty::Caption, QStringLiteral("ContactTitle"));
    out.setIfNotEmpty(QStringLiteral("mnuAbout"), DeskProperty::Caption, QStringLiteral("AboutTitle"));

    const QString logo = QStringLiteral("Image1");
    const QString background = QStringLiteral("Image4");
    if (settings.buttonOption(ButtonOption::BackgroundImage)) {
        out.set(logo, DeskProperty::Visible, false);
        out.set(background, DeskProperty::Picture, settings.text(QStringLiteral("BackgroundImage")));
        // Follows the window's size and maximised state in the list, because it measures the
        // client area as it is at that moment.
        out.set(background, DeskProperty::FillClientArea);
        out.set(background, DeskProperty::Visible, true);
    } else {
        out.set(background, DeskProperty::Visible, false);
        out.set(logo, DeskProperty::Visible, true);
    }

    if (settings.buttonOption(ButtonOption::UserDefinedGraphics))
        layOutPictureButtons(settings, out);
    else
        layOutTextButtons(settings, out);
    // Comes after either form is chosen and does not depend on the choice.
    placeButtons(out);

    out.setPositive(logo, DeskProperty::Left, QStringLiteral("LogoX"));
    out.setPositive(logo, DeskProperty::Top, QStringLiteral("LogoY"));

    const QString grid = QStringLiteral("DBGrid1");
    out.setPositive(grid, DeskProperty::Left, QStringLiteral("GridX"));
    out.setPositive(grid, DeskProperty::Top, QStringLiteral("GridY"));
    // The column is narrower than the grid by the margin: a width of 3000 gives a column of 2400.
    // At 600 or less nothing would be left, so the grid is sized and the column width stays as it
    // was.
    if (const double width = settings.number(QStringLiteral("GridWidth")); width > 0) {
        out.set(grid, DeskProperty::Width, width);
        if (width > kDeskGridColumnMarginTwips)
            out.set(grid, DeskProperty::ColumnWidth, width - kDeskGridColumnMarginTwips);
    }
    out.setPositive(grid, DeskProperty::Height, QStringLiteral("GridHeight"));

    // Contact decides whether the menu shows, while ContactTitle only names it; a title alone does
    // not reveal the menu.
    out.set(QStringLiteral("mnuContact"), DeskProperty::Visible,
            !settings.text(QStringLiteral("Contact")).isEmpty());

    // The channel list takes its place and size as they are, without a test.
    const QString list = QStringLiteral("LstChannel");
    out.set(list, DeskProperty::Width, settings.number(QStringLiteral("ChannelWidth")));
    out.set(list, DeskProperty::Height, settings.number(QStringLiteral("ChannelHeight")));
    out.set(list, DeskProperty::Left, settings.number(QStringLiteral("ChannelX")));
    out.set(list, DeskProperty::Top, settings.number(QStringLiteral("ChannelY")));
    out.set(list, DeskProperty::Visible, settings.channelOption(ChannelOption::ShowChannelSelector));

    // Set even while the background hides the logo, so the picture is in place when the logo shows
    // again.
    out.set(logo, DeskProperty::Picture, settings.text(QStringLiteral("CustomIcon")));
    out.set(window, DeskProperty::BackColour,
            QVariant::fromValue(settings.colour(QStringLiteral("backColour"))));
    layOutSceneLabels(settings, out);

    const double sliderLeft = settings.number(QStringLiteral("SliMastX"));
    const double sliderTop = settings.number(QStringLiteral("SliMastY"));
    // Both coordinates must be above 0, or the whole column stays where it is; half a place is not
    // applied.
    if (sliderLeft > 0 && sliderTop > 0) {
        // Slider 0 is the master and the channel sliders hang below it at a fixed pitch. With a
        // top of 1200, slider 3 lies at 1200 + 300 × 3 = 2100.
        for (int k = 0; k <= 15; ++k) {
            const QString slider = deskElement("Slider1", k);
            out.set(slider, DeskProperty::Left, sliderLeft);
            out.set(slider, DeskProperty::Top, sliderTop + kDeskSliderPitchTwips * k);
        }
    }
    return out.take();
}

}  // namespace kestal
