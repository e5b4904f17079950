#pragma once
// Stand-ins for windows of subsystems that are elsewhere or not built yet, where a test needs a loaded
// window of that name (the window registry keys windows by class, and the program finds them by name).
#include <QStringList>
#include <QWidget>

namespace kestal::test {

class ChannelStub : public QWidget {
    Q_OBJECT
  public:
    ChannelStub() { setObjectName(QStringLiteral("Channel")); }
};

class ToolsStub : public QWidget {
    Q_OBJECT
  public:
    ToolsStub() { setObjectName(QStringLiteral("Tools")); }
};

class DiagnosticStub : public QWidget {
    Q_OBJECT
  public:
    DiagnosticStub() { setObjectName(QStringLiteral("Diagnostic")); }
};

class DrawTextStub : public QWidget {
    Q_OBJECT
  public:
    DrawTextStub() { setObjectName(QStringLiteral("frmDrawText")); }
};

// The objectNames of the loaded windows, sorted.
QStringList loadedWindowNames();

// Unloads every loaded window without the quit question and deletes them at once, so the next test
// starts without windows.
void unloadAllWindows();

}  // namespace kestal::test
