/*
 * Wraps a hex image transfer in a progress session: the shared flag is set, the session opens, a
 * callback moves the bar before each block, and the session is ended before the result is
 * returned.
 */
#include "bridge_image_dialog.h"

#include "bridge_image_transfer.h"
#include "link/link_state.h"
#include "link/uploading_session.h"

namespace kestal {

namespace {

// The returned function refers to the session and the steps without copying them, so both must
// outlive the transfer.
std::function<void(int)> showingProgress(UploadingSession& session, const ImageDialogSteps& steps) {
    session.begin(steps.caption, steps.maximum);
    session.setValue(0);
    return [&session, &steps](int k) { session.setValue(steps.barValue ? steps.barValue(k) : k); };
}

}  // namespace

bool uploadImageInDialog(QWidget* window, const bridge_memory::Area& area, const QString& image,
                         const ImageDialogSteps& steps, const QString& cutNotice) {
    gTransferOk = true;
    UploadingSession session(window);
    const std::function<void(int)> showProgress = showingProgress(session, steps);
    const bool uploaded = uploadHexImage(area, image, [&](int k) {
        // Block k is about to go: the ones before it are in, and the area is now partly new.
        if (k > 0)
            session.setCutNotice(cutNotice);
        showProgress(k);
    });
    session.end();
    return uploaded;
}

std::optional<QString> readImageInDialog(QWidget* window, const bridge_memory::Area& area,
                                         const ImageDialogSteps& steps) {
    gTransferOk = true;
    UploadingSession session(window);
    std::optional<QString> image = readHexImage(area, showingProgress(session, steps));
    // A Cancel after the last block's test can still leave a complete image, which is dropped
    // here.
    if (!gTransferOk)
        image.reset();
    session.end();
    return image;
}

}  // namespace kestal
