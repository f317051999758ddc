#pragma once
// The shared progress window of long operations: a caption, a progress bar, "1 of N"
// page labels and, for the two operations that can be stopped, a Cancel button.
//
// One window serves every caller. instance() loads it on first reference (the load
// shows it); unload() closes and deletes it, and the next reference loads a new one.
// mnMax and mcCaption are read when the window loads and return to 0 and empty at
// every unload, so each use starts from the defaults. A caller that changes them while
// the window is still loaded calls applyMaxAndCaption() to bring the window up to date.

#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

class StatusDisplay_Form : public QWidget
{
    Q_OBJECT
public:
    // Bar maximum taken at load; 0 leaves the bar's own maximum.
    static int32_t mnMax;
    // Caption taken at load; empty gives kDefaultCaption.
    static QString mcCaption;

    static const QString kDefaultCaption;     // "Rotating Document(s) ... Please Wait"
    static const QString kPdfConversionText;  // Cancel stops the OCR of the text layer
    static const QString kPreparingPagesText; // Cancel stops profiling
    static const QString kWindowKey;          // "StatusDisplay": key of the stored position
    static constexpr int kCancelHeightTwips = 1605;
    static constexpr int kPlainHeightTwips = 1035;
    static constexpr int kWidthTwips = 4800;

    // The shared window, loaded (and so shown) when it is not.
    static StatusDisplay_Form& instance();
    // The shared window while it is loaded, else null.
    static StatusDisplay_Form* loaded();
    // Closes and deletes the shared window when it is loaded.
    static void unload();

    ~StatusDisplay_Form() override;

    // Shows the window, owned by owner when one is given (it then stays above it).
    void showOwnedBy(QWidget* owner);
    // Loading's steps on a loaded window: bar maximum from mnMax, the caption from
    // mcCaption (defaulted), the Cancel button and the height that go with it.
    void applyMaxAndCaption();

    // Twips of the window's screen in pixels (1440 twips to the logical inch).
    int twipsToPixels(int twips) const;

    QProgressBar* prgProgress = nullptr;
    QLabel* lblCurrentPage = nullptr;
    QLabel* lblOf = nullptr;
    QLabel* lblEndPage = nullptr;
    QPushButton* cmdCancelOperation = nullptr;

public Q_SLOTS:
    void cmdCancelOperation_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit StatusDisplay_Form(QWidget* parent = nullptr);
    void Form_Load();
    void Form_QueryUnload();
    void Form_Unload();
    // The one place the window's position is stored when it closes.
    void SaveWindowPosition();

    bool m_unloaded = false;
};
