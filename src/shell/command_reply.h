#pragma once
// One command line sent to the interface and the reply line that completes after it. The last reply
// line is cleared before the send, so an older reply never passes for this command's. None of the
// commands sent so ("VER", "HO:", "ST", "ST 1", "FAC") is answered with a status report or a packet:
// such a line, which a device sends whenever it speaks, is neither the answer nor hides it.
#include "link/command_channel.h"
#include "link/link_state.h"

#include <QString>
#include <QStringView>

namespace kestal {

class CommandReply {
  public:
    // Clears the last line and the prompt flag, then sends the line with its carriage return.
    explicit CommandReply(QStringView command) {
        gLastLine.clear();
        linesBefore_ = gLinesCompleted;
        promptsBefore_ = interfacePromptCount();
        gReplyReceived = false;
        sendCommandLine(command);
    }
    // The interface answered a line since the send.
    bool answered() const { return !interfaceLinesSince(linesBefore_).isEmpty(); }
    // The interface's prompt came since the send.
    bool prompted() const { return interfacePromptSince(promptsBefore_); }
    // The interface's last reply line completed since the send, or empty.
    QString line() const {
        const QStringList lines = interfaceLinesSince(linesBefore_);
        return lines.isEmpty() ? QString() : lines.last();
    }

  private:
    quint64 linesBefore_ = 0;
    quint64 promptsBefore_ = 0;
};

}  // namespace kestal
