/*
 * Answers message boxes from a text file that is read whole when the object is built. show() takes
 * the next line, looks for it among the buttons the request offers, prints the box with its answer
 * and returns that answer. The same button names serve for matching the script and for the printed
 * line, so the two cannot disagree. An answer that matches no button goes to endProgram_ instead.
 */
#include "scripted_message_boxes.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace kestal {

namespace {

struct AnswerName {
    MessageAnswer answer;
    const char* name;
};
constexpr AnswerName kAnswerNames[] = {
    {MessageAnswer::Ok, "Ok"},       {MessageAnswer::Cancel, "Cancel"}, {MessageAnswer::Abort, "Abort"},
    {MessageAnswer::Retry, "Retry"}, {MessageAnswer::Ignore, "Ignore"}, {MessageAnswer::Yes, "Yes"},
    {MessageAnswer::No, "No"},
};

// The order matters: the first entry is what an empty script line chooses, for instance Yes for
// YesNoCancel. It is also the order in which the buttons are printed.
QList<MessageAnswer> offered(MessageButtons buttons) {
    using A = MessageAnswer;
    switch (buttons) {
        case MessageButtons::Ok:
            return {A::Ok};
        case MessageButtons::OkCancel:
            return {A::Ok, A::Cancel};
        case MessageButtons::AbortRetryIgnore:
            return {A::Abort, A::Retry, A::Ignore};
        case MessageButtons::YesNoCancel:
            return {A::Yes, A::No, A::Cancel};
        case MessageButtons::YesNo:
            return {A::Yes, A::No};
        case MessageButtons::RetryCancel:
            return {A::Retry, A::Cancel};
    }
    // Reached only by a value outside the cases above; it keeps the list from being empty, which
    // show() needs for buttons.first().
    return {A::Ok};
}

QString nameOf(MessageAnswer answer) {
    for (const AnswerName& entry : kAnswerNames) {
        if (entry.answer == answer)
            return QLatin1String(entry.name);
    }
    return QString();
}

const char* iconName(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Critical:
            return "Critical";
        case MessageIcon::Question:
            return "Question";
        case MessageIcon::Exclamation:
            return "Exclamation";
        case MessageIcon::Information:
            return "Information";
        case MessageIcon::None:
            break;
    }
    return "NoIcon";
}

QStringList buttonNames(MessageButtons buttons) {
    QStringList names;
    for (MessageAnswer button : offered(buttons))
        names.append(nameOf(button));
    return names;
}

// A box titled "Warning" with OkCancel, Exclamation and the text "Sure?", answered Ok, gives:
// message box "Warning" Ok/Cancel Exclamation: Sure?  -> Ok. All values go into one arg() call, so
// a "%1" inside the title or text is printed as it stands and not filled in.
QString describeAnswered(const MessageRequest& request, const QString& answer) {
    QString text = request.text;
    text.replace(u'\r', QStringLiteral("\\r"));
    text.replace(u'\n', QStringLiteral("\\n"));
    return QStringLiteral("message box \"%1\" %2 %3: %4  -> %5")
        .arg(request.title, buttonNames(request.buttons).join(u'/'), QLatin1String(iconName(request.icon)),
             text, answer);
}

void print(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    // Flushed at once because the program may end through std::_Exit, which need not write out
    // buffered output.
    std::fflush(stderr);
}

}  // namespace

ScriptedMessageBoxes::ScriptedMessageBoxes(const QString& answersFile, std::function<void(int)> endProgram)
    : endProgram_(std::move(endProgram)) {
    if (!endProgram_)
        endProgram_ = [](int status) { std::_Exit(status); };
    QFile file(answersFile);
    // A file that cannot be opened leaves the list empty, so each box gets its first button.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    // Blank lines are kept, since every line belongs to one box; a line of spaces becomes empty by
    // trimming.
    while (!in.atEnd())
        answers_.append(in.readLine().trimmed());
}

MessageAnswer ScriptedMessageBoxes::show(const MessageRequest& request) {
    const QList<MessageAnswer> buttons = offered(request.buttons);
    const QString wanted = answers_.isEmpty() ? QString() : answers_.takeFirst();
    // Each box uses up one line, so this count is the line's number in the file, starting at 1. It
    // goes on counting after the file has run out.
    const int line = ++answersTaken_;
    std::optional<MessageAnswer> answer;
    if (wanted.isEmpty())
        answer = buttons.first();
    // Case is ignored, so "yes" picks Yes. Only this box's buttons are tried: "Cancel" for a YesNo
    // box leaves the answer unset. An empty line matches no name, so the first button chosen above
    // stands.
    for (MessageAnswer button : buttons) {
        if (nameOf(button).compare(wanted, Qt::CaseInsensitive) == 0)
            answer = button;
    }
    if (!answer) {
        print(describeAnswered(request, wanted + u'?'));
        print(QStringLiteral("%1: line %2 answers \"%3\", which is none of the box's buttons (%4); the "
                             "program ends.")
                  .arg(QLatin1String(kMessageAnswersVariable))
                  .arg(line)
                  .arg(wanted, buttonNames(request.buttons).join(u'/')));
        endProgram_(kUnofferedAnswerStatus);
        return buttons.first();  // only when `endProgram` returned (tests)
    }
    print(describe(request, *answer));
    return *answer;
}

QString ScriptedMessageBoxes::describe(const MessageRequest& request, MessageAnswer answer) {
    return describeAnswered(request, nameOf(answer));
}

}  // namespace kestal
