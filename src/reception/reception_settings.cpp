/*
 * Keeps one row of the reception table in memory as texts by field name, and writes back only what
 * differs from a second copy of those texts. Text edits pass through setText, which cuts, checks
 * and announces them, while the readers interpret the held text at each call. The channel options
 * are also held as a bit mask that has to stay in step with their text. The password travels
 * apart, as a stored value and an optional typed one. The second copy moves forward only after a
 * successful write, so a failed store leaves the edits pending.
 */
#include "reception_settings.h"

#include "common/number_text.h"
#include "common/record_binding.h"
#include "database/project_tables.h"
#include "database/reception_defaults.h"
#include "password_hash.h"

namespace kestal {

namespace {

const QString kTable = QStringLiteral("reception");
const QString kPassword = QStringLiteral("password");
const QString kEnable = QStringLiteral("Enable");
const QString kPassEn = QStringLiteral("PassEn");
const QString kBtnControl = QStringLiteral("BtnControl");
const QString kChannelOptions = QStringLiteral("ChannelOptions");

// The list keeps the columns' order, which the hash would lose; the hash finds a column's type and
// size by name.
struct FieldTable {
    QStringList names;
    QHash<QString, schema::TableColumn> columns;
};

// The settings are the table's columns but the reserved ones nobody reads, and the password, which
// is kept apart.
const FieldTable& fieldTable() {
    // Built on the first call and kept, so the reference that fields() hands out stays valid.
    static const FieldTable table = [] {
        static const QStringList kApart = {QStringLiteral("Type"), QStringLiteral("spare1"),
                                           QStringLiteral("spare2"), QStringLiteral("comment"), kPassword};
        FieldTable result;
        for (const schema::TableSchema& schema : schema::receptionTables()) {
            for (const schema::TableColumn& column : schema.columns) {
                if (kApart.contains(column.name))
                    continue;
                result.names.append(column.name);
                result.columns.insert(column.name, column);
            }
        }
        return result;
    }();
    return table;
}

// What a number field takes. Positions and sizes are whole twips; the largest is far beyond any
// screen and well within what the desk reads.
constexpr qint64 kLargestTwips = 999999;
// The defaults describe an optional position: a whole number from 0 to 999999, or nothing. An
// entry of {} takes them all; the other entries give their values in this member order.
struct NumberRule {
    qint64 low = 0;
    qint64 high = kLargestTwips;
    // Nothing means "not set": the desk then keeps the element's own place or size.
    bool mayBeEmpty = true;
    // The font size takes a fraction.
    bool whole = true;
};

// A field missing from this table counts as free text, since isNumberField and acceptsText both
// look here. A new position or size column is therefore checked only once it has an entry.
const QHash<QString, NumberRule>& numberRules() {
    static const QHash<QString, NumberRule> rules = [] {
        QHash<QString, NumberRule> result;
        const auto add = [&result](const QString& field, NumberRule rule) { result.insert(field, rule); };
        // The desk gives every shown button this size, and the channel list this place and size, even
        // when the text holds no number: nothing there would be 0.
        for (const char* name : {"IconWidth", "IconHeight", "ChannelWidth", "ChannelHeight"})
            add(QString::fromLatin1(name), {1, kLargestTwips, false});
        for (const char* name : {"ChannelX", "ChannelY"})
            add(QString::fromLatin1(name), {0, kLargestTwips, false});
        for (const char* name : {"FormWidth", "FormHeight", "GridWidth", "GridHeight"})
            add(QString::fromLatin1(name), {1, kLargestTwips, true});
        for (const char* name : {"LogoX", "LogoY", "GridX", "GridY", "SliMastX", "SliMastY"})
            add(QString::fromLatin1(name), {});
        // The names come out as BX0 to BX4, BXU and BXD, and the same again with BY.
        for (const char* axis : {"BX", "BY"}) {
            for (const char* button : {"0", "1", "2", "3", "4", "U", "D"})
                add(QString::fromLatin1(axis) + QString::fromLatin1(button), {});
        }
        for (int scene = 1; scene <= 4; ++scene) {
            add(QStringLiteral("S%1SeparateTxtX").arg(scene), {});
            add(QStringLiteral("S%1SeparateTxtY").arg(scene), {});
        }
        // The third value allows an empty text and the fourth drops the whole-number check: 8.5 is
        // accepted, while 0.5 lies below the low end.
        add(QStringLiteral("FontSize"), {1, kLargestTwips, true, false});
        return result;
    }();
    return rules;
}

bool isIntegerField(const QString& field) {
    return fieldTable().columns.value(field).type == schema::ColumnType::Integer;
}

// Null and empty text become the same here, which is why load notes separately whether the
// password was Null.
QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

}  // namespace

ReceptionSettings::ReceptionSettings(QString databasePath, QObject* parent)
    : QObject(parent), databasePath_(std::move(databasePath)) {
    load();
}

ReceptionSettings::~ReceptionSettings() = default;

const QStringList& ReceptionSettings::fields() {
    return fieldTable().names;
}

int ReceptionSettings::fieldSize(const QString& field) {
    return fieldTable().columns.value(field).size;
}

bool ReceptionSettings::isNumberField(const QString& field) {
    return numberRules().contains(field);
}

bool ReceptionSettings::acceptsText(const QString& field, QStringView text) {
    const auto rule = numberRules().constFind(field);
    if (rule == numberRules().cend())
        return true;
    // Blanks alone are refused even where nothing is allowed: for "FormWidth" an empty text
    // passes, but two spaces do not.
    if (text.trimmed().isEmpty())
        return text.isEmpty() && rule->mayBeEmpty;
    if (rule->whole)
        return wholeNumberTextIn(text, rule->low, rule->high).has_value();
    const NumberReading number = readNumberText(text);
    return number.isNumber() && number.value >= double(rule->low) && number.value <= double(rule->high);
}

QString ReceptionSettings::refusalText(const QString& field, const QString& box) {
    const NumberRule rule = numberRules().value(field);
    const QString range = rule.whole ? wholeNumberRefusal(box, rule.low, rule.high)
                                     : numberRefusal(box, double(rule.low), double(rule.high));
    // A required field's sentence is complete as it stands. For the others the closing full stop
    // is cut off, so the message for "FormWidth" ends "from 1 to 999999, or left empty."
    if (!rule.mayBeEmpty)
        return range;
    // The range's sentence goes on: "..., or left empty."
    return range.chopped(1) + QStringLiteral(", or left empty.");
}

void ReceptionSettings::load() {
    QStringList columns = fields();
    // fields() leaves the password out, so its column has to be asked for here.
    columns.append(kPassword);
    row_ = std::make_unique<RecordBinding>(kTable, columns);
    row_->setRowNoun(QStringLiteral("reception settings record"));
    row_->load(databasePath_);
    for (const QString& field : fields())
        texts_.insert(field, textOf(row_->value(field)));
    // Copied before the channel options are spread, so every field starts out equal to its stored
    // text; the one field that spreading may rewrite is brought in line below. With "37" in the
    // row, ticking a box and unticking it again returns to "5" and writes nothing.
    storedTexts_ = texts_;
    const QVariant password = row_->value(kPassword);
    storedPasswordIsNull_ = password.isNull();
    storedPassword_ = textOf(password);
    // The boxes show the field as its five bits ("37" as "5"). That rewrite is how the window shows
    // the row, not an edit: it counts as stored, so only a box the user changes writes the field.
    if (spreadChannelOptions())
        storedTexts_.insert(kChannelOptions, text(kChannelOptions));
}

bool ReceptionSettings::isLoaded() const {
    return row_->isLoaded();
}

QString ReceptionSettings::text(const QString& field) const {
    return texts_.value(field);
}

bool ReceptionSettings::setText(const QString& field, const QString& text) {
    const int size = fieldSize(field);
    // The cut comes before the check, so the rule judges the text that would really be held: at a
    // size of 4, "12345" is judged as "1234".
    const QString held = size > 0 ? text.left(size) : text;
    // The name is checked because replaceText would insert an unknown one into texts_; hasChanges
    // would then see a difference for which store has nothing to write.
    if (!texts_.contains(field) || !acceptsText(field, held))
        return false;
    bool changed = replaceText(field, held);
    // Spreading reads the held text, so it has to follow the replacement. If "5" is held and "37"
    // is set, the boxes already match and the text stays "37", yet the change still counts.
    if (field == kChannelOptions)
        changed |= spreadChannelOptions();
    // Sent once text and boxes agree, so a listener reading either one sees the new state.
    if (changed)
        emit fieldChanged(field);
    // True means accepted, even when the text was already held and no signal went out.
    return true;
}

bool ReceptionSettings::replaceText(const QString& field, const QString& text) {
    QString& held = texts_[field];
    if (held == text)
        return false;
    held = text;
    return true;
}

double ReceptionSettings::number(const QString& field) const {
    return numericValue(text(field));
}

int ReceptionSettings::integer(const QString& field) const {
    return integerSetting(text(field));
}

bool ReceptionSettings::isOn(const QString& field) const {
    return isSwitchOn(text(field));
}

ColourNumber ReceptionSettings::colour(const QString& field) const {
    return colourNumber(text(field));
}

bool ReceptionSettings::startsInReceptionDesk() const {
    return integer(kEnable) > 0;
}

void ReceptionSettings::setStartsInReceptionDesk(bool on) {
    setText(kEnable, on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool ReceptionSettings::passwordProtected() const {
    return integer(kPassEn) > 0;
}

void ReceptionSettings::setPasswordProtected(bool on) {
    setText(kPassEn, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// Decoded from the text at each call, so there is no second copy to keep in step, unlike the
// channel options.
bool ReceptionSettings::buttonOption(ButtonOption option) const {
    return optionBoxes(text(kBtnControl), kButtonOptionCount) & (1 << int(option));
}

void ReceptionSettings::setButtonOption(ButtonOption option, bool on) {
    int boxes = optionBoxes(text(kBtnControl), kButtonOptionCount);
    // The shift binds tighter than the or. FadeButtons is 5, so its bit is 32: switching it on
    // turns "3" into "35", and then switching Off off leaves "34".
    boxes = on ? boxes | 1 << int(option) : boxes & ~(1 << int(option));
    setText(kBtnControl, optionBitsText(boxes));
}

bool ReceptionSettings::channelOption(ChannelOption option) const {
    return channelBoxes_ & (1 << int(option));
}

void ReceptionSettings::setChannelOption(ChannelOption option, bool on) {
    // Works from the mask, so bits beyond the five boxes drop out: with "37" held the mask is 5,
    // and ticking ShowSliders (bit 16) gives "21".
    const int boxes = on ? channelBoxes_ | 1 << int(option) : channelBoxes_ & ~(1 << int(option));
    // A box already in the wanted state leaves the text untouched, even one such as "37".
    if (boxes == channelBoxes_)
        return;
    channelBoxes_ = boxes;
    replaceText(kChannelOptions, optionBitsText(boxes));
    emit fieldChanged(kChannelOptions);
}

bool ReceptionSettings::spreadChannelOptions() {
    // A box that changes rewrites the field from the boxes; a text whose bits the boxes already show
    // stays as it is.
    const int boxes = optionBoxes(text(kChannelOptions), kChannelOptionCount);
    // The mask starts at 0, so on loading a text of "32", which sets none of the five boxes, stays
    // as it is, while "37" is rewritten.
    if (boxes == channelBoxes_)
        return false;
    channelBoxes_ = boxes;
    replaceText(kChannelOptions, optionBitsText(boxes));
    return true;
}

void ReceptionSettings::typePassword(const QString& password) {
    typedPassword_ = password.left(kReceptionPasswordLength);
    // Cleared so that a password typed after a store is written by the next one.
    typedPasswordStored_ = false;
}

bool ReceptionSettings::isReceptionPassword(const QString& entry) const {
    // A typed password takes the stored one's place at once, before any store. Otherwise the
    // stored text decides how it is compared: as a hash if it has that form, else directly.
    if (typedPassword_)
        return equalInConstantTime(entry, *typedPassword_);
    if (isPasswordHash(storedPassword_))
        return matchesPasswordHash(entry, storedPassword_);
    return equalInConstantTime(entry, storedPassword_);
}

std::optional<int> ReceptionSettings::damagedPasswordCount() const {
    // While a typed password is in force the stored text is not consulted, so damage to it is not
    // reported.
    return typedPassword_ ? std::nullopt : damagedPasswordHashCount(storedPassword_);
}

void ReceptionSettings::setDragArrangingEnabled(bool on) {
    if (dragArranging_ == on)
        return;
    dragArranging_ = on;
    emit dragArrangingChanged(on);
}

std::optional<QString> ReceptionSettings::passwordToStore(Store what) const {
    // A typed password is written in both modes, but only once.
    if (typedPassword_ && !typedPasswordStored_)
        return passwordHash(*typedPassword_);
    // A password kept in the clear (the seeded one, an older project) is hashed when the user saves
    // the settings.
    if (what == Store::EditsAndPasswordHash && !storedPasswordIsNull_ && !isPasswordHash(storedPassword_))
        return passwordHash(storedPassword_);
    return std::nullopt;
}

QVariant ReceptionSettings::storedValue(const QString& field) const {
    const QString& text = texts_.value(field);
    // An integer column takes Null for an emptied text, and otherwise the same number that
    // integer() reads from it.
    if (isIntegerField(field))
        return text.isEmpty() ? QVariant() : QVariant(integerSetting(text));
    // An emptied box is stored as empty text, not Null, so the schema check does not fill it again.
    return text.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(text);
}

bool ReceptionSettings::hasChanges(Store what) const {
    // These password conditions repeat those of passwordToStore without computing a hash; a change
    // to one needs the same change in the other.
    if (texts_ != storedTexts_ || (typedPassword_ && !typedPasswordStored_))
        return true;
    return what == Store::EditsAndPasswordHash && !storedPasswordIsNull_ && !isPasswordHash(storedPassword_);
}

StoreResult ReceptionSettings::store(Store what) {
    QList<QPair<QString, QVariant>> changed;
    for (const QString& field : fields()) {
        if (texts_.value(field) != storedTexts_.value(field))
            changed.append({field, storedValue(field)});
    }
    const std::optional<QString> password = passwordToStore(what);
    if (password)
        changed.append({kPassword, *password});
    // Asked before the row's state, so a record whose row was not found reports an error only when
    // there is something to write.
    if (changed.isEmpty())
        return {};
    if (!row_->isLoaded())
        return {false, row_->lastError()};
    if (!row_->setValues(changed))
        return {false, row_->lastError()};
    // Reached only after a successful write; the returns above leave the differences in place for
    // the next store to try again.
    storedTexts_ = texts_;
    if (password) {
        // Holding the hash as the stored password keeps the next store from hashing it again.
        // typedPassword_ stays set and remains the one that entries are compared with.
        storedPassword_ = *password;
        storedPasswordIsNull_ = false;
        typedPasswordStored_ = true;
    }
    return {};
}

}  // namespace kestal
