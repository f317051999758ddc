#pragma once
// The main window: page view, thumbnails, toolbars, status bar, job-button panel and
// index panel, and the working document it shows.

#include <QMainWindow>

class PageView;
class QGroupBox;

class Main_Form : public QMainWindow
{
    Q_OBJECT
public:
    explicit Main_Form(QWidget* parent = nullptr);
    ~Main_Form() override;

    // The loaded main window, or null when none is loaded.
    static Main_Form* instance();

    // True while a document is shown (thumbnail box 0 is visible).
    bool isDocumentLoaded() const;

    PageView* picImage = nullptr; // the page view
    QGroupBox* fraZDX = nullptr;  // the index panel
};
