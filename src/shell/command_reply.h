#pragma once
// One command line sent to the interface and the reply line that completes after it. The last reply
// line is cleared before the send, so an older reply never passes for this command's.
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
        gReplyReceived = false;
        sendCommandLine(command);
    }
    // A reply line was completed since the send.
    bool answered() const { return gLinesCompleted != linesBefore_; }
    // The last reply line completed since the send, or empty.
    QString line() const { return answered() ? gLastLine : QString(); }

  private:
    quint64 linesBefore_ = 0;
};

}  // namespace kestal
