#pragma once
// The window "Holiday Viewer": the time clock's holiday recording one page at a time. The page list
// names the 128 pages, each labelled with the day and time of its first recorded entry once viewed in
// this run; choosing a page reads it from the clock and lists its 32 entries. It only reads.
#include <QWidget>

class QLabel;
class QListWidget;

namespace kestal {

class HolidayViewWindow : public QWidget {
    Q_OBJECT
  public:
    explicit HolidayViewWindow(QWidget* parent = nullptr);
    ~HolidayViewWindow() override;

    // Reads the page of page-list line `line` and lists its entries; nothing while a page is read.
    void viewPage(int line);
    // Refills the page list with the labels gathered, keeping its selection.
    void updateBlockList();

    bool blockListReady() const { return blockListReady_; }

  private:
    void buildControls();
    void lineChanged(int line);

    bool blockListReady_ = false;
    QLabel* label1_ = nullptr;
    QListWidget* list1_ = nullptr;
    QLabel* label2_ = nullptr;
    QListWidget* list2_ = nullptr;
    QLabel* label3_ = nullptr;
};

// The page labels gathered in this run (they outlive the window), one per page-list line.
const QStringList& holidayBlockLabels();
// Forgets the gathered labels, as in a program just started (tests).
void forgetHolidayBlockLabels();

// Time Clock > Holiday: shows the window (created on first use).
void showHolidayViewWindow();

}  // namespace kestal
