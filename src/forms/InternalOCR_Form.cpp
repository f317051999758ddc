/*
 * Runs the modal window in which the operator reads pages of one file into an editable results
 * box, then accepts or rejects the text. The constructor builds the controls and bindings; Show()
 * fills them, blocks in the modal loop and makes up for a missed unload. A run copies the controls
 * into an options object and gives the engine two callbacks that write back into the window. The
 * buttons that close the window go through unload(), which calls Form_QueryUnload() to store
 * position and options before done(). m_running makes a close request a cancel request, and
 * m_unloaded keeps a successful unload from being repeated.
 */
#include "forms/InternalOCR_Form.h"

#include "forms/FormControls_Code.h"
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
#include "recognition/OCR_Code_Services.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
const QString kInternalOCRModule = QStringLiteral("InternalOCR_Form");

// A binding step trapped and logged under the window's routine; a failing step leaves the
// next ones to run. *failed (when given) is set by a step that failed: a save with one is no
// save.
SettingsBinding::Guard ocrStep(const QString& proc, bool* failed = nullptr)
{
    // failed is captured as a pointer, so the flag must outlive the guard. It is only ever set to
    // true here, so the caller has to start it at false.
    return [proc, failed](const std::function<void()>& step) {
        // The order of the two operands matters: Trap() has to come first, or a guard made without
        // a flag, as on loading, would not run its step at all.
        if (!Trap(kInternalOCRModule, proc, step) && failed) *failed = true;
    };
}
// One flag for the whole process, not one for each window. Form_Load() sets it, Form_QueryUnload()
// clears it and sets it again when the options could not be stored, and the destructor clears it
// for a window that never unloaded.
bool g_ocrFormOpen = false;

QString internalOcrTitle()
{
    // An application without a name gets a fixed one, so the title does not begin with the dash.
    const QString name = QCoreApplication::applicationName();
    return (name.isEmpty() ? QStringLiteral("Velmora") : name) + QStringLiteral(" - OCR Document");
}

QCheckBox* optionBox(QWidget* parent, const QString& caption, const QString& name)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QPushButton* ocrButton(QWidget* parent, const QString& caption, const QString& name)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Qt makes push buttons in a dialog auto-default. Switched off, Enter in a page box does not
    // press one of these buttons.
    button->setAutoDefault(false);
    return button;
}
} // namespace

InternalOCR_Form::InternalOCR_Form(const QString& fileToOcr, QWidget* parent)
    : QDialog(parent), m_file(fileToOcr)
{
    setObjectName(QStringLiteral("InternalOCR_Form"));
    setWindowTitle(internalOcrTitle());

    FilePath_TextBox = new QLineEdit(this);
    FilePath_TextBox->setObjectName(QStringLiteral("FilePath_TextBox"));
    FilePath_TextBox->setReadOnly(true);
    // Digits only; backspace and tab keep working.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    StartPage_TextBox = new QLineEdit(this);
    StartPage_TextBox->setObjectName(QStringLiteral("StartPage_TextBox"));
    // The pattern also accepts an empty box and any number of digits, so it does not keep the
    // pages in range. That is left to OcrPageRange::Check() when a run is started.
    StartPage_TextBox->setValidator(digits);
    EndPage_TextBox = new QLineEdit(this);
    EndPage_TextBox->setObjectName(QStringLiteral("EndPage_TextBox"));
    EndPage_TextBox->setValidator(digits);
    for (QLineEdit* box : {StartPage_TextBox, EndPage_TextBox})
        box->setMaximumWidth(70);

    // Left editable: the operator may correct the text by hand, and Clean Text, Clipboard and
    // Accept take what the box holds at that moment, not what the engine delivered.
    OCRResults_TextBox = new QPlainTextEdit(this);
    OCRResults_TextBox->setObjectName(QStringLiteral("OCRResults_TextBox"));
    OCRResults_TextBox->setMinimumSize(460, 260);

    Deskew_CheckBox = optionBox(this, QStringLiteral("Deskew"), QStringLiteral("Deskew_CheckBox"));
    DespeckleFine_CheckBox =
        optionBox(this, QStringLiteral("Despeckle (1x1)"), QStringLiteral("DespeckleFine_CheckBox"));
    DespeckleRough_CheckBox =
        optionBox(this, QStringLiteral("Despeckle (3x3)"), QStringLiteral("DespeckleRough_CheckBox"));
    Negate_CheckBox = optionBox(this, QStringLiteral("Negate"), QStringLiteral("Negate_CheckBox"));
    RemoveBlackBorder_CheckBox =
        optionBox(this, QStringLiteral("Remove Black Border"), QStringLiteral("RemoveBlackBorder_CheckBox"));
    AutoZone_CheckBox = optionBox(this, QStringLiteral("Auto Zone"), QStringLiteral("AutoZone_CheckBox"));
    Verify_CheckBox = optionBox(this, QStringLiteral("Verify"), QStringLiteral("Verify_CheckBox"));

    OCRConfidence_HScrollBar = new QSlider(Qt::Horizontal, this);
    OCRConfidence_HScrollBar->setObjectName(QStringLiteral("OCRConfidence_HScrollBar"));
    OCRConfidence_HScrollBar->setRange(0, 100);
    OCRConfidence_TextBox = new QLineEdit(this);
    OCRConfidence_TextBox->setObjectName(QStringLiteral("OCRConfidence_TextBox"));
    OCRConfidence_TextBox->setReadOnly(true);
    OCRConfidence_TextBox->setMaximumWidth(50);
    ProgressUpdate_Label = new QLabel(this);
    ProgressUpdate_Label->setObjectName(QStringLiteral("ProgressUpdate_Label"));
    ProgressUpdate_Label->setMinimumWidth(200);

    OCR_Button = ocrButton(this, QStringLiteral("&OCR"), QStringLiteral("OCR_Button"));
    CleanText_Button = ocrButton(this, QStringLiteral("Clean &Text"), QStringLiteral("CleanText_Button"));
    EraseText_Button = ocrButton(this, QStringLiteral("&Erase Text"), QStringLiteral("EraseText_Button"));
    CopyToClipboard_Button =
        ocrButton(this, QStringLiteral("&Clipboard "), QStringLiteral("CopyToClipboard_Button"));
    Accept_Button = ocrButton(this, QStringLiteral("&Accept"), QStringLiteral("Accept_Button"));
    Reject_Button = ocrButton(this, QStringLiteral("&Reject"), QStringLiteral("Reject_Button"));

    auto* fileRow = new QHBoxLayout;
    auto* fileLabel = new QLabel(QStringLiteral("File to OCR"), this);
    fileLabel->setBuddy(FilePath_TextBox);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(FilePath_TextBox, 1);
    fileRow->addWidget(new QLabel(QStringLiteral("Pages"), this));
    fileRow->addWidget(StartPage_TextBox);
    fileRow->addWidget(new QLabel(QStringLiteral("to"), this));
    fileRow->addWidget(EndPage_TextBox);

    auto* options = new QGroupBox(this);
    auto* optionLayout = new QVBoxLayout(options);
    for (QCheckBox* box : {Deskew_CheckBox, DespeckleFine_CheckBox, DespeckleRough_CheckBox, Negate_CheckBox,
                           RemoveBlackBorder_CheckBox, AutoZone_CheckBox, Verify_CheckBox})
        optionLayout->addWidget(box);
    optionLayout->addWidget(new QLabel(QStringLiteral("OCR Confidence"), this));
    auto* confidenceRow = new QHBoxLayout;
    confidenceRow->addWidget(OCRConfidence_HScrollBar, 1);
    confidenceRow->addWidget(OCRConfidence_TextBox);
    optionLayout->addLayout(confidenceRow);
    optionLayout->addStretch(1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(OCRResults_TextBox, 1);
    middle->addWidget(options);

    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(new QLabel(QStringLiteral("Progress: "), this));
    progressRow->addWidget(ProgressUpdate_Label, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {OCR_Button, CleanText_Button, EraseText_Button, CopyToClipboard_Button,
                           Accept_Button, Reject_Button})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(middle, 1);
    layout->addLayout(progressRow);
    layout->addLayout(buttons);

    // valueChanged comes only when the value really changes, so this alone does not fill the
    // number box on opening; Form_Load() writes it once itself.
    connect(OCRConfidence_HScrollBar, &QSlider::valueChanged, this,
            [this](int value) { OCRConfidence_TextBox->setText(QString::number(value)); });
    connect(OCR_Button, &QPushButton::clicked, this, [this] { OCR_Button_Click(); });
    connect(CleanText_Button, &QPushButton::clicked, this, [this] {
        OCRResults_TextBox->setPlainText(OCR_Code::CleanOCRText(OCRResults_TextBox->toPlainText()));
    });
    connect(EraseText_Button, &QPushButton::clicked, this, [this] { OCRResults_TextBox->clear(); });
    connect(CopyToClipboard_Button, &QPushButton::clicked, this, [this] { CopyToClipboard_Button_Click(); });
    connect(Accept_Button, &QPushButton::clicked, this, [this] { Accept_Button_Click(); });
    connect(Reject_Button, &QPushButton::clicked, this, [this] { Reject_Button_Click(); });
    // Comes after the controls are created because the bindings keep pointers to them. Nothing is
    // read from the settings yet; Form_Load() does that.
    bindSettings();
}

void InternalOCR_Form::bindSettings()
{
    using U = UserSettings_Class;
    // The confidence threshold is shown within the bar's 0 to 100.
    SettingsControlBinding confidence = SettingsBinding::Custom(
        OCRConfidence_HScrollBar,
        [this](SettingsObject& o) {
            // A stored 130 is shown as 100 and a stored -5 as 0, and closing the window then
            // stores the shown value. A setting that is no number reads as 0.
            OCRConfidence_HScrollBar->setValue(
                std::clamp<int>(o.value(U::Key_OCR1ConfidenceThreshold).toInt(), 0, 100));
        },
        [this](SettingsObject& o) {
            o.setValue(U::Key_OCR1ConfidenceThreshold, QVariant(int32_t(OCRConfidence_HScrollBar->value())));
        });
    // Only these four are remembered between openings. Both despeckle boxes, Negate and Remove
    // Black Border have no binding, so they start unticked in each new window.
    m_bindings = {
        SettingsBinding::Check(Deskew_CheckBox, U::Key_OCR1Deskew),
        SettingsBinding::Check(AutoZone_CheckBox, U::Key_OCR1AutoZone),
        SettingsBinding::Check(Verify_CheckBox, U::Key_OCR1Verify),
        confidence,
    };
}

InternalOCR_Form::~InternalOCR_Form()
{
    // After a completed unload this window has already cleared the flag, so a flag that is set now
    // would belong to another window and must stay.
    if (!m_unloaded && g_ocrFormOpen) g_ocrFormOpen = false;
}

bool InternalOCR_Form::OCRFormOpen()
{
    return g_ocrFormOpen;
}

QString InternalOCR_Form::AdHocOCRTextPath()
{
    return QDir(RequireUserSettings().CachePath()).filePath(QStringLiteral("ocroutput.txt"));
}

void InternalOCR_Form::Show()
{
    // Filled before the modal loop starts, since ShowModal() does not return until the window is
    // closed.
    Form_Load();
    ShowModal(*this);
    // Closed without its own unload: a failed save was told, there is no window left to keep.
    if (!m_unloaded) DropResult(Form_QueryUnload(), "the window is gone; a failed save was told");
}

void InternalOCR_Form::Form_Load()
{
    // The whole load is one trapped step: an exception skips the lines after it, and Show() still
    // opens the window with what was filled so far. The bindings have a guard for each step, so
    // one bad option does not hold back the others.
    TrapAndGoOn(kInternalOCRModule, QStringLiteral("Form_Load"), [this] {
        FormControls_Code::PositionFormFromSettings(*this, QLatin1StringView(PositionKey), false);
        g_ocrFormOpen = true;
        FilePath_TextBox->setText(m_file);
        StartPage_TextBox->setText(QStringLiteral("1"));
        Startup().OCRTextAvailable = false;
        bool noneSelected = false;
        // The count is both the proposed last page and the limit later given to
        // OcrPageRange::Check(). With a count of 12 the boxes read 1 to 12.
        m_pageCount = OcrPageRange::PagesToRead(m_file, &noneSelected);
        // Reject stays enabled so that the window can be left. With OCR_Button disabled RunOCR()
        // cannot start, and so its enabling of all buttons at the end cannot undo this.
        if (noneSelected)
            for (QPushButton* b :
                 {OCR_Button, CleanText_Button, EraseText_Button, CopyToClipboard_Button, Accept_Button})
                b->setEnabled(false);
        EndPage_TextBox->setText(QString::number(m_pageCount));
        SettingsBinding::LoadAll(m_bindings, RequireUserSettings(), ocrStep(QStringLiteral("Form_Load")));
        // Needed when the stored threshold is 0: the slider already stands at 0, no valueChanged
        // is sent, and the number box would stay empty.
        OCRConfidence_TextBox->setText(QString::number(OCRConfidence_HScrollBar->value()));
        OCRResults_TextBox->clear();
    });
}

bool InternalOCR_Form::Form_QueryUnload()
{
    // Both marks are set before anything is stored and are taken back below if the options fail. A
    // position that cannot be saved does not keep the window open.
    m_unloaded = true;
    g_ocrFormOpen = false;
    TrapAndGoOn(kInternalOCRModule, QStringLiteral("Form_QueryUnload"),
                [this] { FormControls_Code::SaveFormPosition(*this, QLatin1StringView(PositionKey)); });
    // The options are the operator's: one that could not be stored keeps the window open.
    Err::clear();
    bool failed = false;
    SettingsBinding::SaveAll(m_bindings, RequireUserSettings(), ocrStep(QStringLiteral("Form_QueryUnload"), &failed));
    if (!failed) return true;
    // The window is still loaded after all. With m_unloaded false again, the next attempt to close
    // repeats the save instead of skipping it.
    m_unloaded = false;
    g_ocrFormOpen = true;
    SettingsBinding::TellNotSaved(QStringLiteral("The OCR options"), Err::current().description);
    return false;
}

void InternalOCR_Form::OCR_Button_Click()
{
    // Guards against a second start while a run is still inside RunAdHocOCR().
    if (m_running) return;
    const QString file = FilePath_TextBox->text();
    if (!QFileInfo(file).isFile()) {
        MsgBox(QStringLiteral("Unable to OCR ") + file, MsgBoxStyle::Critical);
        return;
    }
    // The file and the page range are checked before anything is cleared or deleted, so a refused
    // start leaves the earlier text as it was.
    if (!OcrPageRange::Check(*StartPage_TextBox, *EndPage_TextBox, m_pageCount)) return;
    if (!OCRResults_TextBox->toPlainText().isEmpty()) {
        if (MsgBox(QStringLiteral(
                       "Do you want to append to the existing text? (Yes to append, No to overwrite)"),
                   MsgBoxStyle::YesNo) == MsgBoxResult::No) {
            // The word count is reset together with the text. On Yes both stay, and the new text
            // follows the old.
            OCRResults_TextBox->clear();
            OCRWordTable().OCRWordCount = 0;
        }
    }
    // Removed before the run, so that no page text of an earlier run is left under this name.
    Common_Functions::DeleteFileIfExists(RequireUserSettings().OCRPageFile(QStringLiteral("txt")));
    // Disabling only keeps the operator from typing; the run still inserts its text, because it
    // writes through the document.
    OCRResults_TextBox->setEnabled(false);
    // The threshold goes to the user settings at the start of a run as well, not just on closing,
    // and RunOCR() also passes it in the options.
    RequireUserSettings().setOCR1ConfidenceThreshold(OCRConfidence_HScrollBar->value());
    RunOCR(file);
    OCRResults_TextBox->setEnabled(true);
}

void InternalOCR_Form::RunOCR(const QString& file)
{
    // A copy of the controls at the start. The check boxes stay enabled during the run, but
    // ticking one then does not change these options.
    OCR_Code::AdHocOptions options;
    options.startPage = StartPage_TextBox->text().toInt();
    options.endPage = EndPage_TextBox->text().toInt();
    options.filePages = OcrPageRange::FilePages();
    options.deskew = Deskew_CheckBox->isChecked();
    options.despeckleFine = DespeckleFine_CheckBox->isChecked();
    options.despeckleRough = DespeckleRough_CheckBox->isChecked();
    options.negate = Negate_CheckBox->isChecked();
    options.removeBlackBorder = RemoveBlackBorder_CheckBox->isChecked();
    options.autoZone = AutoZone_CheckBox->isChecked();
    options.verify = Verify_CheckBox->isChecked();
    options.confidenceThreshold = OCRConfidence_HScrollBar->value();
    OCR_Code::AdHocSink sink;
    // A cursor of its own on the document leaves the operator's cursor and selection alone, and
    // going to the end each time is what makes appending work.
    sink.insertText = [this](const QString& text) {
        QTextCursor cursor(OCRResults_TextBox->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    };
    sink.progress = [this](const QString& text) { ProgressUpdate_Label->setText(text); };
    // While the engine runs only the close box (which stops the run) and the corrections
    // dialog act: the buttons wait for the run's end.
    const QList<QPushButton*> buttons = {
        OCR_Button, CleanText_Button, EraseText_Button, CopyToClipboard_Button, Accept_Button, Reject_Button};
    for (QPushButton* b : buttons)
        b->setEnabled(false);
    // Must be set for exactly the length of the call: reject() reads it to choose between
    // cancelling the run and closing the window.
    m_running = true;
    const OCR_Code::AdHocRunResult result = OCR_Code::RunAdHocOCR(file, options, sink);
    m_running = false;
    for (QPushButton* b : buttons)
        b->setEnabled(true);
    // A completed run shows its text from the top. NotTiff and Failed close the window as
    // rejected. Any other result leaves it open with the text received so far.
    if (result == OCR_Code::AdHocRunResult::Completed) {
        OCRResults_TextBox->moveCursor(QTextCursor::Start);
    } else if (result == OCR_Code::AdHocRunResult::NotTiff || result == OCR_Code::AdHocRunResult::Failed) {
        unload(QDialog::Rejected);
    }
}

void InternalOCR_Form::Accept_Button_Click()
{
    // Text not kept keeps the window open with it.
    if (!OcrWindowResults::Accept(OCRResults_TextBox->toPlainText(), kInternalOCRModule,
                             QStringLiteral("Accept_Button_Click")))
        return;
    // The text is kept before the options are stored. If the options fail, the window stays open
    // and another Accept goes through both steps again.
    unload(QDialog::Accepted);
}

void InternalOCR_Form::Reject_Button_Click()
{
    OcrWindowResults::Reject();
    unload(QDialog::Rejected);
}

void InternalOCR_Form::CopyToClipboard_Button_Click()
{
    OcrWindowResults::CopyToClipboard(OCRResults_TextBox->toPlainText(), kInternalOCRModule,
                                      QStringLiteral("CopyToClipboard_Button_Click"));
}

void InternalOCR_Form::reject()
{
    // Returning without closing keeps the window alive while the run still calls back into it. The
    // operator closes it again once the run has ended.
    if (m_running) {
        // Stops the run at the next line; the run says so itself.
        Recognition().CancelOCR = true;
        return;
    }
    Reject_Button_Click();
}

void InternalOCR_Form::unload(int result)
{
    // An already unloaded window is not stored twice, and a refused unload leaves it open. As
    // m_unloaded is true once done() ends the modal loop, Show() does not unload it again.
    if (!m_unloaded && !Form_QueryUnload()) return;
    done(result);
}
