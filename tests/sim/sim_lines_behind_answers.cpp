/*
 * Produces the extra bytes that follow an interface answer, from one rule at a time: a fixed line
 * or random noise. Setting a rule replaces the former one and restarts the count, and after() then
 * decides for each answer whether the rule adds a framed line.
 */
#include "sim_lines_behind_answers.h"

#include "sim_installation.h"

namespace kestal::sim {

namespace {

constexpr int kLongestNoise = 16;

bool follows(SimLinesBehindAnswers::Behind behind, SimLinesBehindAnswers::Answer answer) {
    using Behind = SimLinesBehindAnswers::Behind;
    using Answer = SimLinesBehindAnswers::Answer;
    // For a one-sided rule the two comparisons must agree: Ok with Ok is false == false, so it
    // follows.
    return behind == Behind::Both || (behind == Behind::DataPrompt) == (answer == Answer::DataPrompt);
}

}  // namespace

QString SimLinesBehindAnswers::packetText(uint32_t address, const QByteArray& data) {
    return QStringLiteral("*%1,%2,%3")
        .arg(address, 0, 16)
        .arg(data.size())
        .arg(QString::fromLatin1(data.toHex().toUpper()));
}

void SimLinesBehindAnswers::putLine(Behind behind, const QString& line) {
    rule_ = Rule{behind, line, 100};
    linesPut_ = 0;
}

void SimLinesBehindAnswers::putNoise(Behind behind, int percent, uint32_t seed) {
    rule_ = Rule{behind, std::nullopt, percent};
    random_.seed(seed);
    linesPut_ = 0;
}

QByteArray SimLinesBehindAnswers::noiseFrame() {
    // Printable characters apart from the prompt, which would end the line early.
    QString text;
    const int length = 1 + int(random_() % kLongestNoise);
    while (text.size() < length) {
        const char c = char('!' + random_() % ('~' - '!' + 1));
        if (c != '>')
            text += QLatin1Char(c);
    }
    return framedReply(text);
}

QByteArray SimLinesBehindAnswers::after(Answer answer) {
    if (!rule_ || !follows(rule_->behind, answer))
        return {};
    if (rule_->line) {
        ++linesPut_;
        return framedReply(*rule_->line);
    }
    // The draw is 0 to 99, so 0 percent never adds a frame and 100 always does. Answers the rule
    // does not follow use no draw, which keeps the sequence repeatable.
    if (int(random_() % 100) >= rule_->percent)
        return {};
    ++linesPut_;
    return noiseFrame();
}

}  // namespace kestal::sim
