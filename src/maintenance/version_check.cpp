/*
 * Fetches the version list, stores the numbers it names and offers the upgrade when the program's
 * own number is lower. checkLatest() drives it: it cancels a fetch still running, waits in
 * fetchVersionList(), then evaluates the lines in order, storing each value before comparing.
 * Events run during the wait, so a second check can begin inside the first; gRunningFetch tells
 * the older one that it was replaced. The fetched text and the opener of the upgrade window are
 * kept for the whole program.
 */
#include "version_check.h"

#include "common/message_box.h"
#include "common/program_version.h"
#include "common/wait.h"
#include "common/windows1252.h"
#include "latest_versions.h"
#include "version_list.h"
#include "web_request.h"
#include "web_settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace kestal {

namespace {

QString gWebText;
std::function<void()> gWebUpgradeOpener;
// The fetch in progress; a new check cancels it.
QPointer<QNetworkReply> gRunningFetch;

// How a fetch ended. Cancelled is passed over in silence, while Unreachable and Failed each have
// their own message in showFailure().
struct FetchResult {
    enum class Kind { Text, Unreachable, Failed, Cancelled } kind = Kind::Failed;
    QString text;  // the list, or the failure's description
};

FetchResult fetchVersionList() {
    QNetworkReply* reply =
        networkAccess().get(webRequest(webAddress(QStringLiteral("/software/Versions.csv"))));
    gRunningFetch = reply;
    bool done = false;
    bool tooLarge = false;
    // These handlers write to locals of this function by reference, so they must be disconnected
    // before it returns; if the reply is deleted first, its connections go with it.
    QObject::connect(reply, &QNetworkReply::finished, [&done] { done = true; });
    QObject::connect(reply, &QNetworkReply::downloadProgress,
                     [&tooLarge, reply](qint64 received, qint64 total) {
                         // The announced size counts as well as the received one, so an oversized
                         // list is stopped early; an unknown total is -1 and does not trip this.
                         // The flag is set before abort(), which emits signals itself, so the
                         // abort happens once.
                         if ((received > kMaxVersionListBytes || total > kMaxVersionListBytes) && !tooLarge) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    // The reply can be deleted while events run, so the wait watches it through a guarded pointer
    // and the code below touches it only if it still exists.
    const QPointer<QNetworkReply> alive(reply);
    const bool answered = waitFor([&done, &alive] { return done || !alive; }, kVersionListTimeoutMs);
    if (!alive)
        return {FetchResult::Kind::Cancelled, {}};
    reply->disconnect();
    // Deletion waits for the event loop, so the reply can still be read down to the end of this
    // function.
    reply->deleteLater();
    // A newer check has set the pointer to null or to its own reply. Leaving here keeps this older
    // fetch from clearing the pointer that now belongs to the newer one.
    if (gRunningFetch != reply)
        return {FetchResult::Kind::Cancelled, {}};
    gRunningFetch = nullptr;
    if (!answered) {
        reply->abort();
        return {FetchResult::Kind::Unreachable, {}};
    }
    // Asked before the error code, because our own abort() also reports OperationCanceledError and
    // the oversized list would otherwise pass silently as cancelled.
    if (tooLarge)
        return {FetchResult::Kind::Failed, QStringLiteral("The version list is too large")};
    // Qt reports an error for an HTTP failure too, so the status is asked first for its more exact
    // text. A status of 0 goes on to the error checks.
    const int status = httpStatus(*reply);
    if (status != 0 && !isSuccessStatus(status))
        return {FetchResult::Kind::Failed, httpStatusText(*reply)};
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return {FetchResult::Kind::Cancelled, {}};
    if (reply->error() != QNetworkReply::NoError) {
        if (isUnreachable(reply->error()))
            return {FetchResult::Kind::Unreachable, {}};
        return {FetchResult::Kind::Failed, reply->errorString()};
    }
    return {FetchResult::Kind::Text, fromWindows1252(reply->readAll())};
}

void showFailure(const FetchResult& result) {
    if (result.kind == FetchResult::Kind::Unreachable) {
        showMessage(QStringLiteral("Unable to contact the Kivo server.  Make sure you are connected to the "
                                   "internet and try again."),
                    MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Communication Trouble"));
        return;
    }
    showMessage(QStringLiteral("Cannot connect to the Kivo Server (") + result.text +
                    QStringLiteral(").  Please check your internet connection and try again."),
                MessageButtons::Ok, MessageIcon::Information);
}

// Uses the same scale as versionNumber(), so the two can be compared: 5.12.3 gives 50000 + 1200 +
// 3 = 51203. The order holds while minor and revision stay below 100; 1.100.0 would equal 2.0.0.
qint32 runningVersionNumber(const ProgramVersion& running) {
    return running.major * 10000 + running.minor * 100 + running.revision;
}

void compareWithRunningProgram(const VersionLine& line) {
    const ProgramVersion running = programVersion();
    // Relies on checkLatest() having stored the list's value just before the call. A program newer
    // than the list also counts as the latest.
    if (runningVersionNumber(running) >= gLatestProgramVersion) {
        showMessage(QStringLiteral("You are running the latest version."), MessageButtons::Ok,
                    MessageIcon::Information, QStringLiteral("VersionCheck"));
        return;
    }
    // The first arg() call fills %1 to %3 with the list's fields as written there; each later call
    // fills the lowest place still open.
    const QString offer = QStringLiteral(
                              "A new version is available V%1.%2.%3.  \r"
                              "You are currently running V%4.%5.%6.\r"
                              "Would you like to upgrade?")
                              .arg(line.major, line.minor, line.revision)
                              .arg(running.major)
                              .arg(running.minor)
                              .arg(running.revision);
    if (showMessage(offer, MessageButtons::YesNo, MessageIcon::Question, QStringLiteral("Version Check")) ==
            MessageAnswer::Yes &&
        gWebUpgradeOpener)
        gWebUpgradeOpener();
}

}  // namespace

void checkLatest(bool showErrors, bool fetchOnly) {
    gWebText.clear();
    // True only when this check was started from an event handled during another check's wait.
    if (gRunningFetch) {
        // Its waiter sees the cancel and ends quietly.
        QNetworkReply* running = gRunningFetch;
        gRunningFetch = nullptr;
        running->abort();
    }
    const FetchResult fetched = fetchVersionList();
    if (fetched.kind == FetchResult::Kind::Cancelled)
        return;
    if (fetched.kind != FetchResult::Kind::Text) {
        if (showErrors)
            showFailure(fetched);
        return;
    }
    gWebText = fetched.text;
    // A check that compares needs the program's line with a version a release can have; an answer
    // without one (an error page, an empty or foreign list) is no list of versions.
    const FetchResult noVersionList{FetchResult::Kind::Unreachable, {}};
    bool programCompared = false;
    // The lines come from the local result, not from gWebText, which another check may clear while
    // a message box is open.
    for (const QString& text : versionListLines(fetched.text)) {
        const VersionLine line = evaluateVersionLine(text);
        if (line.kind == VersionLine::Kind::Ignored)
            continue;
        const bool compares = line.key == VersionListKey::Program && !fetchOnly;
        // Covers fields that are not numbers and negative versions alike. When only fetching, the
        // program's line skips this test and is treated like the others.
        if (compares && !isReleaseVersion(line)) {
            if (showErrors)
                showFailure(noVersionList);
            return;
        }
        if (line.kind == VersionLine::Kind::Failed) {
            if (showErrors)
                showFailure({FetchResult::Kind::Failed, line.failure});
            return;
        }
        // A key that appears twice keeps the value of its later line.
        latestVersionOf(line.key) = line.value;
        if (compares) {
            programCompared = true;
            compareWithRunningProgram(line);
        }
    }
    // Reached when the list was read to its end but had no line for the program.
    if (!fetchOnly && !programCompared && showErrors)
        showFailure(noVersionList);
}

QString txtWeb() {
    return gWebText;
}

void setWebUpgradeOpener(std::function<void()> opener) {
    gWebUpgradeOpener = std::move(opener);
}

}  // namespace kestal
