#include "link_comeback.h"

#include "link_hooks.h"
#include "link_state.h"
#include "owed_replies.h"
#include "reply_wait.h"

namespace kestal {

LinkComeback::LinkComeback()
    : replyReceived_(gReplyReceived),
      lineReady_(gLineReady),
      lastLine_(gLastLine),
      previousLine_(gPreviousLine),
      lastLineLength_(gLastLineLength),
      linesCompleted_(gLinesCompleted) {
    forgetOwedReplies();
}

void LinkComeback::readdress(const std::function<void(const QByteArray&)>& writeRaw) {
    noteLinesSent(1);
    writeRaw(QByteArrayLiteral("\r"));
    callHook(linkHooks().activateMainWindow);
    awaitOwedReplies();
    // A Cancel answered meanwhile still ends the sender's wait, as it ends any wait.
    gReplyReceived = replyReceived_ || isTransferCancelled();
    gLineReady = lineReady_;
    gLastLine = lastLine_;
    gPreviousLine = previousLine_;
    gLastLineLength = lastLineLength_;
    // Waiters compare this count with the one they noted before their send: the comeback's lines are
    // not counted as lines completed since.
    gLinesCompleted = linesCompleted_;
}

void LinkComeback::noteKeptText(const QByteArray& text) {
    noteLinesSent(static_cast<int>(text.count('\r')));
}

}  // namespace kestal
