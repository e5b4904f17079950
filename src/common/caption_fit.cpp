/*
 * Measures the visible captions of a window against their controls and puts the whole text of a
 * cut one into the tool tip. shownCaptions walks the window's descendants and hands each to the
 * measuring function for its kind, which works from the control's current style and font.
 * keepCutCaptionsReadable installs one application-wide event filter; a show or resize of a window
 * queues a single check for a later turn of the event loop, which runs showCutCaptionsAsToolTips.
 * The pending and allowed marks are dynamic properties on the widgets themselves.
 */
#include "caption_fit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace kestal {

namespace {

constexpr char kCutCaptionAllowed[] = "kestalCutCaptionAllowed";
constexpr char kCaptionCheckPending[] = "kestalCaptionCheckPending";
// A content width far above any minimum a style imposes on a control, so that what the style adds to
// it is its margins alone.
constexpr int kProbeWidth = 10000;

// The text as shown where "&" marks an access key: "&Add" shows "Add", "&&" shows "&".
QString withoutAccessKeys(const QString& text) {
    // The character after a marker is copied without being looked at, which turns "A&&B" into
    // "A&B". A lone "&" at the very end marks nothing and stays.
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

bool isRichText(const QLabel* label) {
    return label->textFormat() == Qt::RichText ||
           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

ShownCaption labelCaption(const QLabel* label) {
    ShownCaption caption{label, label->text(), true};
    const QFontMetrics metrics = label->fontMetrics();
    const int margin = label->margin();
    QRect area = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label->indent();
    // A negative indent is QLabel's default and means it works one out itself: half the width of
    // an "x" when it has a frame, otherwise none.
    if (indent < 0)
        indent = label->frameWidth() > 0 ? metrics.horizontalAdvance(u'x') / 2 : 0;
    // The indent applies only at the edge the text is aligned to, so a centred caption loses no
    // width to it.
    if (label->alignment() & (Qt::AlignLeft | Qt::AlignRight))
        area.setWidth(area.width() - indent);

    QSize needed;
    if (isRichText(label)) {
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(label->font());
        document.setHtml(label->text());
        caption.text = document.toPlainText();
        needed = document.size().toSize();
    } else {
        // QLabel treats "&" as a marker only when it has a buddy; without one the character is
        // drawn and must be measured.
        const bool accessKeys = label->buddy() != nullptr;
        if (accessKeys)
            caption.text = withoutAccessKeys(caption.text);
        needed = metrics.size(accessKeys ? Qt::TextShowMnemonic : 0, label->text());
    }
    if (label->wordWrap()) {
        // Lines break between words: every word must fit the width, and all lines the height.
        int widestWord = 0;
        for (const QString& word :
             caption.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
        // heightForWidth includes the label's margins and frame, so it is compared with the full
        // height and not with the area.
        caption.fits = widestWord <= area.width() && label->heightForWidth(label->width()) <= label->height();
    } else {
        caption.fits = needed.width() <= area.width() && needed.height() <= area.height();
    }
    return caption;
}

QStyle::ContentsType buttonContents(const QAbstractButton* button) {
    if (qobject_cast<const QCheckBox*>(button))
        return QStyle::CT_CheckBox;
    if (qobject_cast<const QRadioButton*>(button))
        return QStyle::CT_RadioButton;
    return QStyle::CT_PushButton;
}

ShownCaption buttonCaption(const QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->menu())
            option.features |= QStyleOptionButton::HasMenu;
        if (push->autoDefault() || push->isDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
    }
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    int content = text.width();
    // The 4 is the gap QPushButton itself adds beside an icon in its size hint.
    if (!option.icon.isNull())
        content += option.iconSize.width() + 4;
    // For a probe of 10000 the style may answer 10016, so the margins are 16; asked with the real
    // text, it could return its minimum button width instead. A text 60 wide then needs 76 pixels,
    // and with a 16 pixel icon 60 + 20 + 16 = 96.
    const int margins =
        button->style()
            ->sizeFromContents(buttonContents(button), &option, QSize(kProbeWidth, text.height()), button)
            .width() -
        kProbeWidth;
    return {button, withoutAccessKeys(button->text()),
            content + margins <= button->width() && text.height() <= button->height()};
}

ShownCaption groupBoxCaption(const QGroupBox* box) {
    // QGroupBox fills its own option with these values, but its initStyleOption is protected, so
    // they are repeated here. They must match for the style to report the title where it is drawn.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    if (box->isCheckable())
        title |= box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box);
    // The style leaves the same margin on the far side of the title as before it.
    const int margin = std::max(0, title.left());
    return {box, withoutAccessKeys(box->title()), title.width() + 2 * margin <= box->width()};
}

void appendHeaderCaptions(const QAbstractItemView* view, QList<ShownCaption>& captions) {
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    // A table view also has a vertical header, skipped below. Only direct children are taken,
    // because shownCaptions visits a view nested inside this one for itself.
    for (const QHeaderView* header : view->findChildren<QHeaderView*>(Qt::FindDirectChildrenOnly)) {
        if (header->orientation() != Qt::Horizontal || !header->isVisibleTo(view))
            continue;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString text = model->headerData(section, Qt::Horizontal).toString();
            if (text.isEmpty())
                continue;
            QStyleOptionHeader option;
            option.initFrom(header);
            option.section = section;
            option.text = text;
            option.orientation = Qt::Horizontal;
            option.textAlignment = header->defaultAlignment();
            const QVariant font = model->headerData(section, Qt::Horizontal, Qt::FontRole);
            if (font.canConvert<QFont>())
                option.fontMetrics = QFontMetrics(font.value<QFont>());
            // The style reserves room for the sort arrow, so the sorted column needs more width
            // than the same caption elsewhere. The arrow names look reversed but follow
            // QHeaderView, which also maps ascending to SortDown.
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
                option.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder
                                           ? QStyleOptionHeader::SortDown
                                           : QStyleOptionHeader::SortUp;
            const int needed =
                header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
            captions.append({view, text, needed <= header->sectionSize(section)});
        }
    }
}

// The tool tip starts with the whole text, followed by the tool tip the control had.
void showWholeTextAsToolTip(QWidget* control, const QString& text) {
    // The test for the text lets the check run repeatedly: "Room" over the tip "Renames it" gives
    // the two on separate lines, and the next resize finds "Room" there and changes nothing.
    const QString toolTip = control->toolTip();
    if (!toolTip.contains(text))
        control->setToolTip(toolTip.isEmpty() ? text : text + u'\n' + toolTip);
}

// A tool button that shows only its icon or arrow keeps its text for the tool tip.
bool showsText(const QAbstractButton* button) {
    const auto* tool = qobject_cast<const QToolButton*>(button);
    return !button->text().isEmpty() && !(tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly);
}

bool isShown(const QWidget* control, const QWidget* window) {
    // findChildren also returns the contents of dialogs owned by the window, which have a window()
    // of their own. isVisibleTo does not ask whether the window itself is showing, so a hidden
    // window can be measured too.
    return control->window() == window && control->isVisibleTo(window);
}

class CutCaptionWatcher : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Resize) && watched->isWidgetType())
            scheduleCheck(static_cast<QWidget*>(watched));
        return false;
    }

  private:
    // Once the window's layouts have placed its controls, and once for many events in a row.
    static void scheduleCheck(QWidget* window) {
        if (!window->isWindow() || window->windowType() == Qt::ToolTip || window->windowType() == Qt::Popup ||
            window->property(kCaptionCheckPending).toBool())
            return;
        window->setProperty(kCaptionCheckPending, true);
        // The window is also the timer's context: if it is destroyed first, the call is dropped
        // and the captured pointer is not used. The pending mark is cleared before the check, so a
        // resize that arrives from then on queues a new one.
        QTimer::singleShot(0, window, [window] {
            window->setProperty(kCaptionCheckPending, QVariant());
            if (window->isVisible())
                showCutCaptionsAsToolTips(window);
        });
    }
};

}  // namespace

QList<ShownCaption> shownCaptions(const QWidget* window) {
    QList<ShownCaption> captions;
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        if (!isShown(control, window))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            if (!label->text().isEmpty())
                captions.append(labelCaption(label));
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            if (showsText(button))
                captions.append(buttonCaption(button));
        } else if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
            if (!box->title().isEmpty())
                captions.append(groupBoxCaption(box));
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(control)) {
            // A QHeaderView is an item view too and reaches this branch as a child of its table,
            // but it has no header below itself and adds nothing.
            appendHeaderCaptions(view, captions);
        }
    }
    return captions;
}

QString controlName(const QWidget* control) {
    if (!control->objectName().isEmpty())
        return control->objectName();
    const QString className = QString::fromLatin1(control->metaObject()->className());
    const QWidget* parent = control->parentWidget();
    // The recursion stops at the first named ancestor: an unnamed QPushButton in an unnamed QFrame
    // of frmMain gives "frmMain/QFrame/QPushButton". Unnamed siblings of one class share a name.
    return parent ? controlName(parent) + QLatin1Char('/') + className : className;
}

void showCutCaptionsAsToolTips(QWidget* window) {
    for (const ShownCaption& caption : shownCaptions(window)) {
        // A column header's tool tip belongs to the model.
        if (caption.fits || qobject_cast<const QAbstractItemView*>(caption.control))
            continue;
        showWholeTextAsToolTip(const_cast<QWidget*>(caption.control), caption.text);
    }
}

void keepCutCaptionsReadable() {
    // The application owns the watcher. When it goes, the QPointer turns null and a later
    // application can get a new one; a call made before the application exists installs nothing.
    static QPointer<CutCaptionWatcher> watcher;
    if (watcher || !qApp)
        return;
    watcher = new CutCaptionWatcher(qApp);
    qApp->installEventFilter(watcher);
}

void fitHeaderCaptions(QHeaderView* header) {
    for (int section = 0; section < header->count(); ++section)
        header->resizeSection(section,
                              std::max(header->sectionSize(section), header->sectionSizeHint(section)));
}

void allowCutCaption(QWidget* control) {
    control->setProperty(kCutCaptionAllowed, true);
    // The text is read once, here, so the caption has to be set before this call.
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(control))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        text = withoutAccessKeys(button->text());
    else if (const auto* box = qobject_cast<const QGroupBox*>(control))
        text = withoutAccessKeys(box->title());
    if (!text.isEmpty())
        showWholeTextAsToolTip(control, text);
}

bool isCutCaptionAllowed(const QWidget* control) {
    return control->property(kCutCaptionAllowed).toBool();
}

}  // namespace kestal
