#pragma once
// A busy bus seen through the interface: a line that arrives right behind the interface's "Data?" or
// "OK", in the same read as it. A device's status report, another device's packet, or noise frames (a
// line of random characters) behind a share of the answers, chosen by a fixed seed so that a run can be
// repeated exactly.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <random>

namespace kestal::sim {

class SimLinesBehindAnswers {
  public:
    // Which of the interface's answers a line follows.
    enum class Answer { DataPrompt, Ok };
    enum class Behind { DataPrompt, Ok, Both };

    // `line` (the text of a line, framed as the interface frames its lines) behind every such answer.
    void putLine(Behind behind, const QString& line);
    // A noise frame behind `percent` of such answers, as the generator seeded with `seed` draws them.
    void putNoise(Behind behind, int percent, uint32_t seed);
    void clear() { rule_.reset(); }
    // The text of a packet line from `address` carrying `data`.
    static QString packetText(uint32_t address, const QByteArray& data);

    // What arrives right behind this answer: framed lines, or nothing.
    QByteArray after(Answer answer);
    // How many lines were put behind answers since the rule was set.
    int linesPut() const { return linesPut_; }

  private:
    struct Rule {
        Behind behind = Behind::Both;
        std::optional<QString> line;  // else noise
        int percent = 0;
    };
    QByteArray noiseFrame();

    std::optional<Rule> rule_;
    std::mt19937 random_;
    int linesPut_ = 0;
};

}  // namespace kestal::sim
