/*
 * Lets the operator choose pages, image size and annotation layers of the working file, then sends
 * the pages one at a time to the shared printer. The constructor builds the controls and counts
 * the pages; SelectRange keeps the page boxes and size options in step with the chosen range.
 * Print_Button_Click asks the printer dialog, takes the range from takeRange and runs the page
 * loop through one of three thin wrappers, which all end in printPage. That method reads the page,
 * burns marks into the image in memory, fits it to the sheet and draws it. Failures travel back as
 * false, and the first one ends the loop.
 */
#include "forms/Print_Dialog.h"

#include "forms/DialogButtons.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_KeyFilters.h"
#include "foundation/CurrentDocumentState.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationPainter.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"
#include "platform/print/PagePrinter.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kPrintModule = QStringLiteral("Print_Dialog");

// The owner must be the group box: radio buttons exclude one another among siblings of the same
// parent, so this is what keeps range, size and annotation choices independent.
QRadioButton* printOption(QWidget* owner, const QString& name, const char* caption)
{
    auto* option = new QRadioButton(QString::fromLatin1(caption), owner);
    option->setObjectName(name);
    return option;
}

// An unsigned whole number, or -1.
int32_t unsignedNumber(const QString& text)
{
    // Blank text, letters or a minus sign make toUInt fail and give -1. So does a number that fits
    // uint but not int32_t, such as 3000000000. Zero is returned as 0, and takeRange rejects it
    // with its own message.
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok);
    return ok && value <= uint(INT32_MAX) ? int32_t(value) : -1;
}
} // namespace

Print_Dialog::Print_Dialog(PrintDialogLink link, QWidget* parent) : QDialog(parent), m_link(std::move(link))
{
    setObjectName(kPrintModule);
    setWindowTitle(QStringLiteral("Print"));
    auto* layout = new QGridLayout(this);

    fraPrintRange = new QGroupBox(QStringLiteral("Print Range"), this);
    fraPrintRange->setObjectName(QStringLiteral("fraPrintRange"));
    auto* range = new QGridLayout(fraPrintRange);
    const char* rangeCaptions[] = {"All Pages", "Current Page", "Pages"};
    for (int i = 0; i < 3; ++i) {
        // The position in optRange must equal the Range value, because the lists are indexed with
        // the enum and the same number goes to SelectRange.
        QRadioButton* option = printOption(fraPrintRange, QStringLiteral("optRange_%1").arg(i), rangeCaptions[i]);
        optRange << option;
        range->addWidget(option, i, 0);
        // clicked comes from the user's click and not from setChecked, so the setChecked call
        // inside SelectRange does not call it again.
        connect(option, &QRadioButton::clicked, this, [this, i] { SelectRange(i); });
    }
    txtStartPage = new QLineEdit(QStringLiteral("1"), fraPrintRange);
    txtStartPage->setObjectName(QStringLiteral("txtStartPage"));
    txtEndPage = new QLineEdit(QStringLiteral("1"), fraPrintRange);
    txtEndPage->setObjectName(QStringLiteral("txtEndPage"));
    for (QLineEdit* box : {txtStartPage, txtEndPage}) {
        box->setMaximumWidth(60);
        box->installEventFilter(this);
    }
    auto* pages = new QHBoxLayout;
    pages->addWidget(txtStartPage);
    pages->addWidget(new QLabel(QStringLiteral("To"), fraPrintRange));
    pages->addWidget(txtEndPage);
    pages->addStretch();
    range->addLayout(pages, 2, 1);

    fraImageSize = new QGroupBox(QStringLiteral("Image Size"), this);
    fraImageSize->setObjectName(QStringLiteral("fraImageSize"));
    auto* size = new QVBoxLayout(fraImageSize);
    optSize << printOption(fraImageSize, QStringLiteral("optSize_0"), "Full Page")
            << printOption(fraImageSize, QStringLiteral("optSize_1"), "As Zoomed");
    for (QRadioButton* o : optSize) size->addWidget(o);

    fraAnnotations = new QGroupBox(QStringLiteral("Annotation Layers"), this);
    fraAnnotations->setObjectName(QStringLiteral("fraAnnotations"));
    auto* annotations = new QVBoxLayout(fraAnnotations);
    // The order must follow the Annotations enum, whose values index this list.
    optAnnotations << printOption(fraAnnotations, QStringLiteral("optAnnotations_0"), "No Annotations")
                   << printOption(fraAnnotations, QStringLiteral("optAnnotations_1"), "All Annotations")
                   << printOption(fraAnnotations, QStringLiteral("optAnnotations_2"), "Displayed Annotations");
    for (QRadioButton* o : optAnnotations) annotations->addWidget(o);

    auto* side = new QVBoxLayout;
    SelectPrinter_Button = new QPushButton(QStringLiteral("&Select Printer"), this);
    SelectPrinter_Button->setObjectName(QStringLiteral("SelectPrinter_Button"));
    PrinterSetup_Button = new QPushButton(QStringLiteral("Printer Setup"), this);
    PrinterSetup_Button->setObjectName(QStringLiteral("PrinterSetup_Button"));
    side->addWidget(SelectPrinter_Button);
    side->addWidget(PrinterSetup_Button);
    side->addStretch();

    layout->addWidget(fraPrintRange, 0, 0);
    layout->addWidget(fraImageSize, 1, 0);
    layout->addWidget(fraAnnotations, 2, 0);
    layout->addLayout(side, 0, 1, 3, 1);
    const DialogButtons buttons = MakeDialogButtons(this, QStringLiteral("&Print"), QStringLiteral("Print_Button"));
    Print_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    layout->addLayout(buttons.row, 3, 0, 1, 2);
    connect(Print_Button, &QPushButton::clicked, this, &Print_Dialog::Print_Button_Click);
    connect(Cancel_Button, &QPushButton::clicked, this, &Print_Dialog::Cancel_Button_Click);
    // The printer's own choice and set-up; what they fail at is not the print run's.
    connect(SelectPrinter_Button, &QPushButton::clicked, this, [this] {
        // The dialog works on the same shared printer object that Print_Button_Click offers later,
        // so a choice made here is already in place there. Its result is not needed.
        QPrintDialog dialog(&PagePrinter::printer(), this);
        ShowModal(dialog);
    });
    connect(PrinterSetup_Button, &QPushButton::clicked, this, [this] {
        QPageSetupDialog dialog(&PagePrinter::printer(), this);
        ShowModal(dialog);
    });

    // setChecked does not run SelectRange, so the state that goes with All Pages is set by hand
    // here: size options fixed on Full Page and page boxes disabled.
    optRange[AllPages]->setChecked(true);
    optSize[0]->setChecked(true);
    optAnnotations[AllAnnotations]->setChecked(true);
    for (QRadioButton* o : optSize) o->setEnabled(false);
    txtStartPage->setEnabled(false);
    txtEndPage->setEnabled(false);

    TrapAndGoOn(kPrintModule, QStringLiteral("Form_Load"), [this] {
        FormControls_Code::PositionFormFromSettings(*this, QLatin1StringView(PositionKey), false);
        if (Startup().IsBatchMode)
            for (QRadioButton* o : optAnnotations) o->setEnabled(false);
        // The hidden groups keep their defaults, so such a request prints all pages at full page
        // size.
        if (Startup().PrintRequested) {
            // A print request from outside: which annotations only.
            optAnnotations[DisplayedAnnotations]->hide();
            fraPrintRange->hide();
            fraImageSize->hide();
        }
        // This count is kept for the life of the window: SelectRange fills the end box from it and
        // takeRange limits typed pages to it. All Pages counts the file again when printing
        // starts.
        m_pageCount = ImageFiles::pageCount(m_link.workingFile);
        txtStartPage->setText(QStringLiteral("1"));
        txtEndPage->setText(QString::number(m_pageCount));
    });
}

// Both accept and reject end here, so the window's place is saved whether the operator printed or
// cancelled.
void Print_Dialog::done(int result)
{
    TrapAndGoOn(kPrintModule, QStringLiteral("Form_Unload"),
         [this] { FormControls_Code::SaveFormPosition(*this, QLatin1StringView(PositionKey)); });
    QDialog::done(result);
}

// Returning true swallows the key, so a character for which FilterKeyDigits gives 0 does not reach
// the box. Keys without text, such as the arrows, pass through. Text can also arrive without a key
// press, for example from the context menu's paste, so takeRange still has to check the boxes.
bool Print_Dialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == txtStartPage || watched == txtEndPage)) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty()) return Form_Code::FilterKeyDigits(text.at(0).unicode(), true) == 0;
    }
    return QDialog::eventFilter(watched, event);
}

void Print_Dialog::SelectRange(int option)
{
    if (option < 0 || option > 2) return;
    optRange[option]->setChecked(true);
    const int32_t current = m_link.document ? m_link.document->mnViewedPage : 1;
    // As Zoomed needs a picture in the viewer and a range other than All Pages. When either is
    // missing, the choice falls back to Full Page, so a disabled option does not stay selected.
    const bool sizes = option != AllPages && m_link.viewerHasImage;
    for (QRadioButton* o : optSize) o->setEnabled(sizes);
    if (!sizes) optSize[0]->setChecked(true);
    switch (option) {
    case AllPages:
        txtStartPage->setText(QStringLiteral("1"));
        txtEndPage->setText(QString::number(m_pageCount));
        break;
    case CurrentPage:
        txtStartPage->setText(QString::number(current));
        txtEndPage->setText(QString::number(current));
        break;
    default:
        txtStartPage->setText(QStringLiteral("1"));
        txtEndPage->setText(QString::number(m_pageCount));
        break;
    }
    // For the other two ranges the boxes only show what will print; takeRange does not read them
    // then. Choosing Pages again resets them to the first and last page.
    txtStartPage->setEnabled(option == Pages);
    txtEndPage->setEnabled(option == Pages);
}

// Blank boxes are filled first, then both are parsed, limited to the page count, and checked for
// zero and for order. With 10 pages, 3 to 99 becomes 3 to 10, and 12 to 15 becomes 10 to 10.
// Corrections are written back to the boxes so the operator sees them. The outputs are set only
// when true is returned.
bool Print_Dialog::takeRange(int32_t* start, int32_t* end)
{
    const int32_t current = m_link.document ? m_link.document->mnViewedPage : 1;
    if (optRange[AllPages]->isChecked()) {
        *start = 1;
        *end = ImageFiles::pageCount(m_link.workingFile);
        return true;
    }
    if (!optRange[Pages]->isChecked()) {
        *start = *end = current;
        return true;
    }
    const auto fillBlank = [](QLineEdit* blank, QLineEdit* other) {
        if (!blank->text().trimmed().isEmpty()) return;
        // A blank box takes the other box's number, or 1 if that is unusable. Start goes first:
        // blank and 4 gives 4 to 4, while two blanks give start 1, which end then copies.
        blank->setText(unsignedNumber(other->text()) >= 0 ? other->text().trimmed() : QStringLiteral("1"));
    };
    fillBlank(txtStartPage, txtEndPage);
    fillBlank(txtEndPage, txtStartPage);
    int32_t first = unsignedNumber(txtStartPage->text());
    int32_t last = unsignedNumber(txtEndPage->text());
    if (first < 0) {
        MsgBox(QStringLiteral("Invalid Start Page Specified! Must be a positive number"));
        return false;
    }
    if (last < 0) {
        MsgBox(QStringLiteral("Invalid End Page Specified! Must be a positive number"));
        return false;
    }
    if (first > m_pageCount) {
        first = m_pageCount;
        txtStartPage->setText(QString::number(first));
    }
    if (last > m_pageCount) {
        last = m_pageCount;
        txtEndPage->setText(QString::number(last));
    }
    // This comes after the limiting, so a page count of 0, which pulls both numbers down to 0, is
    // also stopped here.
    if (first == 0 || last == 0) {
        MsgBox(QStringLiteral("Invalid page number 0 specified! Page numbers start at 1"));
        return false;
    }
    // Equal numbers pass and print a single page.
    if (last < first) {
        MsgBox(QStringLiteral("Invalid page range specified! Start page must be less than end page"));
        return false;
    }
    *start = first;
    *end = last;
    return true;
}

void Print_Dialog::Print_Button_Click()
{
    {
        QPrintDialog dialog(&PagePrinter::printer(), this);
        // Cancelling the printer dialog returns to this window with nothing printed and the
        // choices kept.
        if (ShowModal(dialog) != QDialog::Accepted) return;
    }
    int32_t start = 0, end = 0;
    {
        const ScreenPointer::Scope hourglass;
        // A refused range leaves the window open for correction. The hourglass ends with this
        // block, before accept closes the window.
        if (!takeRange(&start, &end)) return;
        PagePrinter printer;
        QString error;
        if (!printer.begin(&error)) {
            Debug_Code::LogError(kPrintModule, QStringLiteral("Print_Button_Click"), error);
            MsgBox(error, MsgBoxStyle::Critical);
        } else {
            // A page that did not print stops the printout; the operator hears which.
            int32_t stoppedAt = 0;
            // newPage runs only between pages, so no blank sheet follows the last one: for 2 to 4
            // it is called after 2 and after 3. If the call after 3 fails, page 4 is reported as
            // the stopping point. Pages start at 1, which leaves 0 in stoppedAt to mean that
            // nothing stopped.
            for (int32_t page = start; page <= end; ++page) {
                bool ok = false;
                if (optAnnotations[NoAnnotations]->isChecked())
                    ok = PrintPagePlain(page, printer);
                else if (optAnnotations[AllAnnotations]->isChecked())
                    ok = lxPrintAllAnnotations(page, printer);
                else
                    ok = PrintPageAsDisplayed(page, printer);
                QCoreApplication::processEvents();
                if (!ok) {
                    stoppedAt = page;
                    break;
                }
                if (page < end && !printer.newPage(&error)) {
                    Debug_Code::LogError(kPrintModule, QStringLiteral("Print_Button_Click"), error);
                    stoppedAt = page + 1;
                    break;
                }
            }
            // The job is ended even after a stopped page, because begin succeeded. If both go
            // wrong, the operator hears about the page and the failed end is only logged.
            const bool ended = printer.end();
            if (!ended)
                Debug_Code::LogError(kPrintModule, QStringLiteral("Print_Button_Click"),
                                     QStringLiteral("The printout could not be finished"));
            if (stoppedAt > 0)
                MsgBox(QStringLiteral("Printing stopped at page %1 (pages %2 to %3 were asked for).").arg(stoppedAt).arg(start).arg(end),
                       MsgBoxStyle::Critical);
            else if (!ended)
                MsgBox(QStringLiteral("The printout could not be finished."), MsgBoxStyle::Critical);
        }
    }
    // Reached after failures too: once the range was accepted, the window closes whatever the
    // printer did.
    accept();
}

void Print_Dialog::Cancel_Button_Click()
{
    // Only this button's handler clears IsBusy; printing leaves the flag as it was.
    if (m_link.document) m_link.document->IsBusy = false;
    reject();
}

// Returns false, with the reason logged, as soon as one step fails, so a page is not drawn without
// the marks it should carry.
bool Print_Dialog::printPage(int32_t page, PagePrinter& printer, bool turnLandscape, Annotations annotations)
{
    PixImage pix;
    ImageFiles::PageTags tags;
    QString error;
    if (!ImageFiles::readPage(m_link.workingFile, page, &pix, &tags, &error)) {
        Debug_Code::LogError(kPrintModule, QStringLiteral("PrintPage"), error);
        return false;
    }
    QImage image = pix.toQImage();
    // An empty annotations callback, or a model without layers, skips this burn and the page still
    // prints. The second argument asks for the displayed layers rather than all saved ones.
    if (annotations != NoAnnotations && m_link.annotations) {
        const AnnotationModel model = m_link.annotations(page, annotations == DisplayedAnnotations);
        if (model.layerCount() > 0 &&
            !AnnotationPainter::burn(model, image, AnnotationPainter::BurnDepth::Colour)) {
            Debug_Code::LogError(
                kPrintModule, QStringLiteral("PrintPage"),
                QStringLiteral("The annotations of page %1 could not be burnt in").arg(page));
            return false;
        }
    }
    // Whichever annotations were chosen, a black-out hides its words on paper.
    if (!AnnotationBurn::pageAsSeen(image, tags.value(AnnotationTag::kTiffTag), AnnotationBurn::OutgoingMarks::BlackOuts,
                                    AnnotationPainter::BurnDepth::PageDepth, nullptr, &error)) {
        Debug_Code::LogError(kPrintModule, QStringLiteral("PrintPage"),
                             QStringLiteral("Page %1: %2").arg(page).arg(error));
        return false;
    }
    // Without a view, PreparePrintPage gets nullptr and the full page is printed. The view applies
    // to every page of a range, not just the one in the viewer.
    const bool zoomed = optSize[1]->isChecked() && optSize[1]->isEnabled();
    const Image_Code::PrintedPage sheet = Image_Code::PreparePrintPage(
        image, printer.printableSize(), turnLandscape, zoomed ? &m_link.view : nullptr);
    if (!printer.drawImage(sheet.image, sheet.target, &error)) {
        Debug_Code::LogError(kPrintModule, QStringLiteral("PrintPage"), error);
        return false;
    }
    return true;
}

bool Print_Dialog::PrintPagePlain(int32_t page, PagePrinter& printer)
{
    // The annotations argument defaults to NoAnnotations, so the link's callback is not asked; the
    // black-out step in printPage still runs.
    return printPage(page, printer, true);
}

bool Print_Dialog::lxPrintAllAnnotations(int32_t page, PagePrinter& printer)
{
    // Every layer of the page, burnt in.
    bool ok = false;
    // A page that raised stays not printed (ok false); the trap logged why.
    if (!Trap(kPrintModule, QStringLiteral("lxPrintAllAnnotations"),
              [&] { ok = printPage(page, printer, true, AllAnnotations); }))
        ok = false;
    return ok;
}

bool Print_Dialog::PrintPageAsDisplayed(int32_t page, PagePrinter& printer)
{
    // As displayed: a landscape page is not turned, and prints with the layers shown.
    return printPage(page, printer, false, DisplayedAnnotations);
}
