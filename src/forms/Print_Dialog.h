#pragma once
// The print window ("Print"): which pages of the working document, the whole page or the
// part visible in the viewer, and which annotations, on the printer the operator chose.
// "&Print" asks the printer dialog, checks the range, prints and closes; "&Cancel" closes.
//
// What it needs of the main window comes in a PrintDialogLink. Shown modally
// (ShowModal); its place is kept under "PrintDialog".

#include "capture/Image_Code_Print.h"
#include "platform/annotate/AnnotationModel.h"

#include <QDialog>
#include <QList>

#include <cstdint>
#include <functional>

class PagePrinter;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct CurrentDocumentState;

struct PrintDialogLink
{
    CurrentDocumentState* document = nullptr; // IsBusy, mnViewedPage
    QString workingFile;                      // the multi-page TIFF shown
    bool viewerHasImage = false;
    Image_Code::PrintView view; // the viewer, for "As Zoomed"
    // The annotations a page prints with: all of its saved layers, or (displayed) those
    // the viewer shows; the page in the viewer gives the viewer's annotations. Empty:
    // pages print without annotations.
    std::function<AnnotationModel(int32_t page, bool displayed)> annotations;
};

class Print_Dialog : public QDialog
{
    Q_OBJECT
public:
    enum Range { AllPages = 0, CurrentPage = 1, Pages = 2 };
    enum Annotations { NoAnnotations = 0, AllAnnotations = 1, DisplayedAnnotations = 2 };

    explicit Print_Dialog(PrintDialogLink link, QWidget* parent = nullptr);
    void done(int result) override;

    // Selects a range option as a click would.
    void SelectRange(int option);

    // The page printers of the three annotation options.
    [[nodiscard]] bool PrintPagePlain(int32_t page, PagePrinter& printer);
    [[nodiscard]] bool lxPrintAllAnnotations(int32_t page, PagePrinter& printer);
    [[nodiscard]] bool PrintPageAsDisplayed(int32_t page, PagePrinter& printer);

    QGroupBox* fraPrintRange = nullptr;
    QList<QRadioButton*> optRange;
    QLineEdit* txtStartPage = nullptr;
    QLineEdit* txtEndPage = nullptr;
    QGroupBox* fraImageSize = nullptr;
    QList<QRadioButton*> optSize; // "Full Page", "As Zoomed"
    QGroupBox* fraAnnotations = nullptr;
    QList<QRadioButton*> optAnnotations;
    QPushButton* SelectPrinter_Button = nullptr;
    QPushButton* PrinterSetup_Button = nullptr;
    QPushButton* Print_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

    static constexpr const char* PositionKey = "PrintDialog";

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Print_Button_Click();
    void Cancel_Button_Click();
    // The range to print; false (a message shown) when the boxes hold no valid range.
    [[nodiscard]] bool takeRange(int32_t* start, int32_t* end);
    // annotations: NoAnnotations, or the annotations burnt in at 24 bits.
    [[nodiscard]] bool printPage(int32_t page, PagePrinter& printer, bool turnLandscape,
                                 Annotations annotations = NoAnnotations);

    PrintDialogLink m_link;
    int32_t m_pageCount = 0;
};
