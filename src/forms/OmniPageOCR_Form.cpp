/*
 * Runs the second OCR engine over a chosen range of pages and collects its text in an editable box
 * until the operator accepts or rejects it. Show() loads the window, waits, and makes sure the
 * unload step has run. A run checks the range, writes the cleaned pages to a work copy, gives that
 * to the engine and appends the text found in the global recognition state. m_running blocks a
 * second run and closing during one; m_unloaded keeps the closing steps from being done twice.
 * Accept and Reject both leave through unload(), which saves the options before the dialog ends.
 */
#include "forms/OmniPageOCR_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/InternalOCR_Form.h"
#include "forms/OcrPageRange.h"
#include "forms/OcrWindowResults.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/AppError.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_AdHoc.h"
#include "recognition/OCR_Code_SecondEngine.h"
#include "recognition/OCR_Code_Services.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
const QString kOmniPageOCRModule = QStringLiteral("OmniPageOCR_Form");

// A binding step trapped and logged under the window's routine; a failing step leaves the
// next ones to run. *failed (when given) is set by a step that failed: a save with one is no
// save.
SettingsBinding::Guard omniStep(const QString& proc, bool* failed = nullptr)
{
    return [proc, failed](const std::function<void()>& step) {
        if (!Trap(kOmniPageOCRModule, proc, step) && failed) *failed = true;
    };
}
// One flag for the whole program, not for each window: Form_Load sets it, Form_QueryUnload clears
// it and sets it again when the options could not be saved.
bool g_omniPageFormOpen = false;

QCheckBox* omniOption(QWidget* parent, const QString& caption, const QString& name)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QPushButton* omniButton(QWidget* parent, const QString& caption, const QString& name)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // No button here is made the default either, so Enter in a page box doesn't start a run or
    // close the window.
    button->setAutoDefault(false);
    return button;
}
} // namespace

// Builds the controls and connections; the file name, page numbers and saved options are filled in
// by Form_Load when Show() is called.
OmniPageOCR_Form::OmniPageOCR_Form(const QString& fileToOcr, QWidget* parent)
    : QDialog(parent), m_file(fileToOcr)
{
    setObjectName(QStringLiteral("OmniPageOCR_Form"));
    const QString name = QCoreApplication::applicationName();
    setWindowTitle((name.isEmpty() ? QStringLiteral("Velmora") : name) + QStringLiteral(" - OCR Document"));

    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setReadOnly(true);
    // One validator, owned by the dialog, serves both page boxes. It keeps out signs and letters
    // but lets an empty box and "0" through, which OcrPageRange::Check refuses later.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    txtStartPage = new QLineEdit(this);
    txtStartPage->setObjectName(QStringLiteral("txtStartPage"));
    txtEndPage = new QLineEdit(this);
    txtEndPage->setObjectName(QStringLiteral("txtEndPage"));
    for (QLineEdit* box : {txtStartPage, txtEndPage}) {
        box->setValidator(digits);
        box->setMaximumWidth(70);
    }
    txtResult = new QPlainTextEdit(this);
    txtResult->setObjectName(QStringLiteral("txtResult"));
    txtResult->setMinimumSize(460, 260);

    chkDeskew = omniOption(this, QStringLiteral("Deskew"), QStringLiteral("chkDeskew"));
    chkDespeckleFine =
        omniOption(this, QStringLiteral("Despeckle (1x1)"), QStringLiteral("chkDespeckleFine"));
    chkDespeckleRough =
        omniOption(this, QStringLiteral("Despeckle (3x3)"), QStringLiteral("chkDespeckleRough"));
    chkNegate = omniOption(this, QStringLiteral("Negate"), QStringLiteral("chkNegate"));
    chkAutoZone = omniOption(this, QStringLiteral("Auto Zone"), QStringLiteral("chkAutoZone"));
    chkVerify = omniOption(this, QStringLiteral("Verify"), QStringLiteral("chkVerify"));

    cmdOCR = omniButton(this, QStringLiteral("&OCR"), QStringLiteral("cmdOCR"));
    cmdCleanText = omniButton(this, QStringLiteral("Clean &Text"), QStringLiteral("cmdCleanText"));
    cmdEraseText = omniButton(this, QStringLiteral("&Erase Text"), QStringLiteral("cmdEraseText"));
    cmdClipboard = omniButton(this, QStringLiteral("&Clipboard "), QStringLiteral("cmdClipboard"));
    cmdAccept = omniButton(this, QStringLiteral("&Accept"), QStringLiteral("cmdAccept"));
    cmdReject = omniButton(this, QStringLiteral("&Reject"), QStringLiteral("cmdReject"));

    auto* fileRow = new QHBoxLayout;
    auto* fileLabel = new QLabel(QStringLiteral("File to OCR"), this);
    fileLabel->setBuddy(txtFile);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(txtFile, 1);
    fileRow->addWidget(new QLabel(QStringLiteral("Pages"), this));
    fileRow->addWidget(txtStartPage);
    fileRow->addWidget(new QLabel(QStringLiteral("to"), this));
    fileRow->addWidget(txtEndPage);

    auto* options = new QGroupBox(this);
    auto* optionLayout = new QVBoxLayout(options);
    for (QCheckBox* box : {chkDeskew, chkDespeckleFine, chkDespeckleRough, chkNegate, chkAutoZone, chkVerify})
        optionLayout->addWidget(box);
    optionLayout->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(txtResult, 1);
    middle->addWidget(options);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdOCR, cmdCleanText, cmdEraseText, cmdClipboard, cmdAccept, cmdReject})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    connect(cmdOCR, &QPushButton::clicked, this, [this] { cmdOCR_Click(); });
    connect(cmdCleanText, &QPushButton::clicked, this,
            [this] { txtResult->setPlainText(OCR_Code::CleanOCRText(txtResult->toPlainText())); });
    connect(cmdEraseText, &QPushButton::clicked, this, [this] { txtResult->clear(); });
    connect(cmdClipboard, &QPushButton::clicked, this, [this] { cmdClipboard_Click(); });
    connect(cmdAccept, &QPushButton::clicked, this, [this] { cmdAccept_Click(); });
    connect(cmdReject, &QPushButton::clicked, this, [this] { cmdReject_Click(); });
    // The run's options bound to the user's settings of this engine: shown on opening, kept
    // on closing.
    m_bindings = {
        SettingsBinding::Check(chkDeskew, UserSettings_Class::Key_OCR2Deskew),
        SettingsBinding::Check(chkAutoZone, UserSettings_Class::Key_OCR2AutoZone),
    };
}

OmniPageOCR_Form::~OmniPageOCR_Form()
{
    // After a finished unload the flag is already cleared and may belong to a newer window, so it
    // is left alone then.
    if (!m_unloaded) g_omniPageFormOpen = false;
}

bool OmniPageOCR_Form::OCRFormOpen()
{
    // Either engine's window counts as open, so callers need to ask just one of them.
    return g_omniPageFormOpen || InternalOCR_Form::OCRFormOpen();
}

QString OmniPageOCR_Form::WorkCopyPath()
{
    // The name is fixed, so each run uses the same file; cmdOCR_Click deletes it before and after
    // its work.
    return QDir(RequireUserSettings().CachePath()).filePath(QStringLiteral("omnipageocr.tif"));
}

void OmniPageOCR_Form::Show()
{
    Form_Load();
    ShowModal(*this);
    // Closed without its own unload: a failed save was told, there is no window left to keep.
    if (!m_unloaded) DropResult(Form_QueryUnload(), "the window is gone; a failed save was told");
}

void OmniPageOCR_Form::Form_Load()
{
    TrapAndGoOn(kOmniPageOCRModule, QStringLiteral("Form_Load"), [this] {
        FormControls_Code::PositionFormFromSettings(*this, QLatin1StringView(PositionKey), false);
        g_omniPageFormOpen = true;
        txtFile->setText(m_file);
        txtStartPage->setText(QStringLiteral("1"));
        // Text from an earlier window no longer counts once this one opens; Accept makes it
        // available again.
        Startup().OCRTextAvailable = false;
        bool noneSelected = false;
        m_pageCount = OcrPageRange::PagesToRead(m_file, &noneSelected);
        // With nothing selected the page count is 0 and Reject is the one button left to use.
        if (noneSelected)
            for (QPushButton* b : {cmdOCR, cmdCleanText, cmdEraseText, cmdClipboard, cmdAccept})
                b->setEnabled(false);
        txtEndPage->setText(QString::number(m_pageCount));
        // Each binding is loaded under its own trap, so one bad setting doesn't stop the others
        // from being shown.
        SettingsBinding::LoadAll(m_bindings, RequireUserSettings(), omniStep(QStringLiteral("Form_Load")));
    });
}

// Returns false when an option could not be saved, with both flags put back as for an open window.
// A position that could not be saved is no reason to stay open.
bool OmniPageOCR_Form::Form_QueryUnload()
{
    m_unloaded = true;
    g_omniPageFormOpen = false;
    TrapAndGoOn(kOmniPageOCRModule, QStringLiteral("Form_QueryUnload"),
                [this] { FormControls_Code::SaveFormPosition(*this, QLatin1StringView(PositionKey)); });
    // The options are the operator's: one that could not be stored keeps the window open.
    Err::clear();
    bool failed = false;
    SettingsBinding::SaveAll(m_bindings, RequireUserSettings(), omniStep(QStringLiteral("Form_QueryUnload"), &failed));
    if (!failed) return true;
    m_unloaded = false;
    g_omniPageFormOpen = true;
    // The error was cleared before the options were saved, so this description can't be one left
    // over from saving the position.
    SettingsBinding::TellNotSaved(QStringLiteral("The OCR options"), Err::current().description);
    return false;
}

void OmniPageOCR_Form::cmdOCR_Click()
{
    // A run can let further events in, such as another click while words are being verified; the
    // flag turns that click away.
    if (m_running) return;
    const QString file = txtFile->text();
    // A folder or a missing path is refused here, before any earlier text is touched.
    if (!QFileInfo(file).isFile()) {
        MsgBox(QStringLiteral("Unable to OCR ") + file, MsgBoxStyle::Critical);
        return;
    }
    if (!OcrPageRange::Check(*txtStartPage, *txtEndPage, m_pageCount)) return;
    const qlonglong startPage = txtStartPage->text().toLongLong(), endPage = txtEndPage->text().toLongLong();
    // The question comes up only when there is text. No empties the box before the run starts; Yes
    // leaves it, and the new text goes after it.
    if (!txtResult->toPlainText().isEmpty() &&
        MsgBox(QStringLiteral("Do you want to append to the existing text? (Yes to append, No to overwrite)"),
               MsgBoxStyle::YesNo) == MsgBoxResult::No)
        txtResult->clear();
    Common_Functions::DeleteFileIfExists(RequireUserSettings().OCRPageFile(QStringLiteral("txt")));

    // Only the chosen pages, cleaned as the boxes ask, go to the engine.
    OCR_Code::SecondEngineCleanup cleanup;
    // Check has held both numbers to the page count, which came from a 32-bit value, so the casts
    // lose nothing.
    cleanup.startPage = static_cast<int32_t>(startPage);
    cleanup.endPage = static_cast<int32_t>(endPage);
    // Empty without a batch-scanning job, when the page numbers count the file's own pages.
    cleanup.filePages = OcrPageRange::FilePages();
    cleanup.deskew = chkDeskew->isChecked();
    cleanup.despeckleFine = chkDespeckleFine->isChecked();
    cleanup.despeckleRough = chkDespeckleRough->isChecked();
    cleanup.negate = chkNegate->isChecked();
    const QString workCopy = WorkCopyPath();
    // Clears away a copy left by an earlier run, so the engine can't be given old pages.
    Common_Functions::DeleteFileIfExists(workCopy);
    m_running = true;
    if (OCR_Code::SecondEngineCleanupPages(file, workCopy, cleanup)) {
        JobSettings_Class* job = CurrentJobIfLoaded();
        // Engine and zoning come from the loaded job. Without a job the engine is 1 and zoning is
        // on; zoning is off just when a job says so.
        const int32_t engine = job ? job->OCREngine() : 1;
        const int32_t autoZone = job && !job->AutoZone() ? 0 : 1;
        if (PDF_Code::TiffToTextUsingOmnipage(workCopy, workCopy, 0, engine, chkVerify->isChecked(), true,
                                              autoZone)) {
            // A cursor of its own, moved to the end, adds the text there whatever the operator has
            // selected in the box. No separator is put between old and new text.
            QTextCursor cursor(txtResult->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(Recognition().OCRText);
        }
    } else {
        // Told when the cleaned copy could not be made; when the engine itself returns false, no
        // text is added and this window shows no message.
        MsgBox(QStringLiteral("Unable to OCR ") + file, MsgBoxStyle::Critical);
    }
    // Both branches come here: the window may be closed again and the work copy is removed.
    m_running = false;
    Common_Functions::DeleteFileIfExists(workCopy);
}

void OmniPageOCR_Form::cmdAccept_Click()
{
    // Text not kept keeps the window open with it.
    if (!OcrWindowResults::Accept(txtResult->toPlainText(), kOmniPageOCRModule, QStringLiteral("cmdAccept_Click")))
        return;
    // The text is already written and marked done at this point, so an option that can't be saved
    // keeps the window open without undoing the Accept.
    unload(QDialog::Accepted);
}

void OmniPageOCR_Form::cmdReject_Click()
{
    // Marked before unloading, so the document counts as not read even if the window has to stay
    // open.
    OcrWindowResults::Reject();
    unload(QDialog::Rejected);
}

void OmniPageOCR_Form::cmdClipboard_Click()
{
    OcrWindowResults::CopyToClipboard(txtResult->toPlainText(), kOmniPageOCRModule,
                                      QStringLiteral("cmdClipboard_Click"));
}

void OmniPageOCR_Form::reject()
{
    // Escape and the close box are ignored during a run; otherwise they act as the Reject button
    // does.
    if (m_running) return;
    cmdReject_Click();
}

void OmniPageOCR_Form::unload(int result)
{
    // An unload that has already succeeded is not repeated, and one that fails returns before
    // done(), leaving the window and its text in place.
    if (!m_unloaded && !Form_QueryUnload()) return;
    done(result);
}
