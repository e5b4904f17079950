#include "design_font.h"

#include "caption_fit.h"
#include "settings.h"
#include "twips.h"
#include "windows1252.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

namespace kestal {

namespace {

constexpr double kMinimumPointSize = 6;
constexpr double kMaximumPointSize = 36;
// The steps in which a font too large for the screen is made smaller.
constexpr double kPointStep = 0.25;
constexpr int kDesignDotsPerInch = 96;
constexpr double kInchesPerMetre = 1 / 0.0254;
// The design font's average character width at 8 points on a 96-dots-per-inch screen, for a machine
// that has no font of its metrics to measure.
constexpr double kDesignAverageCharWidth = 6.412;
const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// The families a window may name for one kind of font, and what stands in for them, best first. The
// first `metricCompatible` stand-ins have the widths of the fonts the windows were designed with.
struct FontKind {
    QStringList names;
    QStringList standIns;
    int metricCompatible;
    QFont::StyleHint hint;
};

const FontKind& sansSerif() {
    static const FontKind kind{{"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2",
                                "Arial", "Helvetica", "Liberation Sans", "Arimo"},
                               {"Liberation Sans", "Arimo", "Arial", "Helvetica", "Nimbus Sans",
                                "Nimbus Sans L", "FreeSans", "DejaVu Sans"},
                               6,
                               QFont::SansSerif};
    return kind;
}

const FontKind& fixedPitch() {
    static const FontKind kind{
        {"Fixedsys", "Terminal", "Courier", "Courier New", "Lucida Console", "Liberation Mono", "Cousine"},
        {"Liberation Mono", "Cousine", "Courier New", "Nimbus Mono PS", "FreeMono", "DejaVu Sans Mono"},
        5,
        QFont::TypeWriter};
    return kind;
}

const FontKind& serif() {
    static const FontKind kind{
        {"Times New Roman", "Times", "MS Serif", "Liberation Serif", "Tinos"},
        {"Liberation Serif", "Tinos", "Times New Roman", "Nimbus Roman", "FreeSerif", "DejaVu Serif"},
        5,
        QFont::Serif};
    return kind;
}

const FontKind& kindOf(const QString& family) {
    for (const FontKind* kind : {&fixedPitch(), &serif()}) {
        if (kind->names.contains(family, Qt::CaseInsensitive))
            return *kind;
    }
    return sansSerif();
}

// The program's font size in points (the design size until the design font is applied).
double gProgramPointSize = kDesignPointSize;

void reportStandIn(const QString& wanted, const QString& used) {
    static QSet<QString> reported;
    const QString key = wanted + u'\n' + used;
    if (reported.contains(key))
        return;
    reported.insert(key);
    qWarning(
        "The font \"%s\" and fonts of its widths are not installed; \"%s\" is used instead "
        "(Debian's fonts-liberation2 has fonts of the right widths).",
        qUtf8Printable(wanted), qUtf8Printable(used));
}

// The family to draw `family` in, or empty when the machine has no font of its kind.
QString installedFamily(const QString& family) {
    const FontKind& kind = kindOf(family);
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        return family;
    for (qsizetype i = 0; i < kind.standIns.size(); ++i) {
        if (!QFontDatabase::hasFamily(kind.standIns[i]))
            continue;
        if (i >= kind.metricCompatible)
            reportStandIn(family.isEmpty() ? kind.standIns.first() : family, kind.standIns[i]);
        return kind.standIns[i];
    }
    return QString();
}

// The design font's average character width at the design size on a screen of the design's resolution.
double designAverageCharWidth() {
    const FontKind& kind = sansSerif();
    for (qsizetype i = 0; i < kind.metricCompatible; ++i) {
        if (!QFontDatabase::hasFamily(kind.standIns[i]))
            continue;
        QImage screen(1, 1, QImage::Format_ARGB32);
        const int dotsPerMetre = qRound(kDesignDotsPerInch * kInchesPerMetre);
        screen.setDotsPerMeterX(dotsPerMetre);
        screen.setDotsPerMeterY(dotsPerMetre);
        QFont font(kind.standIns[i]);
        font.setPointSizeF(kDesignPointSize);
        return QFontMetricsF(font, &screen).horizontalAdvance(kAlphabet) / kAlphabet.size();
    }
    return kDesignAverageCharWidth;
}

// A fixed-pitch font at `points`: the first of the named family (when installed), its installed
// stand-ins and the system's fixed font that draws every listing character in one width. Qt's own
// fixed-pitch flag is neither asked nor requested: it calls some evenly spaced fonts proportional (Noto
// Sans Mono), and a request for a fixed pitch then passes them over for another family.
QFont fixedPitchFont(const QString& family, double points) {
    const FontKind& kind = fixedPitch();
    QList<QFont> candidates;
    const auto add = [&](QFont font) {
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSizeF(points);
        candidates.append(font);
    };
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        add(QFont(family));
    for (const QString& standIn : kind.standIns) {
        if (QFontDatabase::hasFamily(standIn))
            add(QFont(standIn));
    }
    add(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const auto even = std::find_if(candidates.cbegin(), candidates.cend(), [](const QFont& candidate) {
        return unevenCharacters(candidate, listingCharacters()).isEmpty();
    });
    if (even == candidates.cend())
        qWarning("No installed font draws every character in one width; listings may not line up.");
    const QFont& chosen = even == candidates.cend() ? candidates.first() : *even;
    const qsizetype standIn = kind.standIns.indexOf(chosen.family());
    if (chosen.family() != family && (standIn < 0 || standIn >= kind.metricCompatible))
        reportStandIn(family.isEmpty() ? kind.standIns.first() : family, QFontInfo(chosen).family());
    return chosen;
}

}  // namespace

const QString& listingCharacters() {
    static const QString characters = [] {
        QString printable;
        for (int code = 0x20; code <= 0xFF; ++code) {
            const QChar c = windows1252ToUnicode(uchar(code));
            if (c.isPrint() && c != QChar::ReplacementCharacter)
                printable.append(c);
        }
        return printable;
    }();
    return characters;
}

QString unevenCharacters(const QFont& font, QStringView text) {
    const QFontMetricsF metrics(font);
    QString uneven;
    std::optional<qreal> width;
    for (const QChar c : text) {
        if (!c.isPrint() || uneven.contains(c))
            continue;
        const qreal advance = metrics.horizontalAdvance(c);
        if (!width)
            width = advance;
        else if (advance != *width)
            uneven.append(c);
    }
    return uneven;
}

double configuredFontPointSize() {
    bool ok = false;
    const double points = setting(QString::fromLatin1(kFontSizeSetting), kDesignPointSize).toDouble(&ok);
    if (!ok)
        return kDesignPointSize;
    return std::clamp(points, kMinimumPointSize, kMaximumPointSize);
}

QFont designFont(const QString& family, double designPointSize) {
    const double points = designPointSize * gProgramPointSize / kDesignPointSize;
    const FontKind& kind = kindOf(family);
    if (kind.hint == QFont::TypeWriter)
        return fixedPitchFont(family, points);
    const QString installed = installedFamily(family);
    QFont font;
    if (installed.isEmpty()) {
        reportStandIn(family.isEmpty() ? kind.standIns.first() : family, QFontInfo(font).family());
    } else {
        font = QFont(installed);
    }
    font.setStyleHint(kind.hint);
    font.setFixedPitch(false);
    font.setPointSizeF(points);
    return font;
}

double averageCharWidth(const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(kAlphabet) / kAlphabet.size();
}

double twipsScaleFactorFor(const QFont& font) {
    return std::max(1.0, averageCharWidth(font) / designAverageCharWidth());
}

double largestFactorFor(const QSize& room) {
    const double factor = std::min(double(room.width()) / kLargestDesignWindow.width(),
                                   double(room.height()) / kLargestDesignWindow.height());
    return std::max(1.0, factor);
}

double applyDesignFont(double pointSize, const QSize& room) {
    const double asked = std::clamp(pointSize, kMinimumPointSize, kMaximumPointSize);
    gProgramPointSize = asked;
    const double factor = twipsScaleFactorFor(designFont());
    const double limit = room.isValid() ? largestFactorFor(room) : factor;
    if (factor > limit) {
        // The text's width follows its size closely: start near the size that fits, then adjust.
        const auto factorAt = [](double points) {
            gProgramPointSize = points;
            return twipsScaleFactorFor(designFont());
        };
        double points =
            std::max(kMinimumPointSize, std::floor(asked * limit / factor / kPointStep) * kPointStep);
        while (points + kPointStep <= asked && factorAt(points + kPointStep) <= limit)
            points += kPointStep;
        while (points > kMinimumPointSize && factorAt(points) > limit)
            points = std::max(kMinimumPointSize, points - kPointStep);
        gProgramPointSize = points;
        qWarning(
            "At %g points the largest windows would not fit the screen (a window has %d x %d pixels); the "
            "text is drawn at %g points instead.",
            asked, room.width(), room.height(), gProgramPointSize);
    }
    QApplication::setFont(designFont());
    setTwipsScaleFactor(twipsScaleFactorFor(QApplication::font()));
    keepCutCaptionsReadable();
    return twipsScaleFactor();
}

}  // namespace kestal
