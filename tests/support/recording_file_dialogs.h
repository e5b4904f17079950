#pragma once
// Answers the program's file dialogs in tests and records what was asked.
#include "common/file_dialog.h"

#include <QList>
#include <functional>

namespace kestal::test {

class RecordingFileDialogs final : public FileDialogService {
  public:
    // Installs itself; the destructor restores the default service.
    RecordingFileDialogs();
    ~RecordingFileDialogs() override;

    FileDialogAnswer show(const FileDialogRequest& request) override;

    // Answers given in order; when they run out, every dialog is cancelled.
    QList<FileDialogAnswer> answers;
    // Runs while a dialog is "up", as a user would act then.
    std::function<void(const FileDialogRequest&)> onShow;

    void choose(const QString& path, int filterIndex = 0) {
        answers.append({FileDialogOutcome::Chosen, path, filterIndex, {}});
    }
    void cancel() { answers.append({FileDialogOutcome::Cancelled, {}, 0, {}}); }
    void fail(const QString& errorText) { answers.append({FileDialogOutcome::Failed, {}, 0, errorText}); }

    const QList<FileDialogRequest>& shown() const { return shown_; }

  private:
    QList<FileDialogRequest> shown_;
};

}  // namespace kestal::test
