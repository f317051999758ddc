/*
 * Shows one OCR word at a time over its page image and lets the operator change it, drop it or
 * stop the reading. Show() starts on the live word, held in the run's state, and the arrow buttons
 * step through the stored entries of the word table; m_position tells which of the two the text
 * box holds, and Accept writes to that place. InitControls and RefreshControls load the two kinds
 * of word and share showImage. The answer goes back as text and flags in the shared state, not as
 * the dialog's result code, and each ending passes through finish().
 */
#include "forms/OCRCorrections_Form.h"

#include "forms/FormControls_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"
#include "recognition/OCR_Code_PageHandlers.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kOCRCorrectionsModule = QStringLiteral("OCRCorrections_Form");

// Rounds to the nearest integer, halves to even.
int32_t roundEven(double value)
{
    // Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int32_t>(std::nearbyint(value));
}

QPushButton* correctionsButton(QWidget* parent, const QString& caption, const QString& name)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Without this a focused arrow button would take over the Enter key from Accept_Button, the
    // dialog's default.
    button->setAutoDefault(false);
    return button;
}

QString correctionsTitle()
{
    const QString name = QCoreApplication::applicationName();
    return (name.isEmpty() ? QStringLiteral("Velmora") : name) + QStringLiteral(" - OCR Corrections");
}
} // namespace

// Keeps references to the run's state and table, so both must outlive the dialog.
OCRCorrections_Form::OCRCorrections_Form(RecognitionGlobals& state, OCRWordTableRecord& table,
                                         QWidget* parent)
    : QDialog(parent), m_state(state), m_table(table)
{
    setObjectName(QStringLiteral("OCRCorrections_Form"));
    setWindowTitle(correctionsTitle());
    picOCRZones = new QScrollArea(this);
    picOCRZones->setObjectName(QStringLiteral("picOCRZones"));
    picOCRZones->setMinimumSize(560, 220);
    // Made without a parent because setWidget() below hands its ownership to the scroll area.
    picOCRZonesImage = new QLabel;
    picOCRZonesImage->setObjectName(QStringLiteral("picOCRZonesImage"));
    picOCRZones->setWidget(picOCRZonesImage);
    txtOCRText = new QLineEdit(this);
    txtOCRText->setObjectName(QStringLiteral("txtOCRText"));
    QFont big = txtOCRText->font();
    big.setPointSize(big.pointSize() + 4);
    txtOCRText->setFont(big);

    cmdFirstWord = correctionsButton(this, QStringLiteral("<<"), QStringLiteral("cmdFirstWord"));
    cmdPrevQuestWord = correctionsButton(this, QStringLiteral("<?"), QStringLiteral("cmdPrevQuestWord"));
    cmdPrevWord = correctionsButton(this, QStringLiteral("<"), QStringLiteral("cmdPrevWord"));
    cmdNextWord = correctionsButton(this, QStringLiteral(">"), QStringLiteral("cmdNextWord"));
    cmdNextQuestWord = correctionsButton(this, QStringLiteral(">?"), QStringLiteral("cmdNextQuestWord"));
    cmdLastWord = correctionsButton(this, QStringLiteral(">>"), QStringLiteral("cmdLastWord"));
    Accept_Button = correctionsButton(this, QStringLiteral("&Accept"), QStringLiteral("Accept_Button"));
    Accept_Button->setDefault(true);
    AcceptAll_Button =
        correctionsButton(this, QStringLiteral("&Accept All"), QStringLiteral("AcceptAll_Button"));
    Erase_Button = correctionsButton(this, QStringLiteral("&Erase"), QStringLiteral("Erase_Button"));
    Discard_Button = correctionsButton(this, QStringLiteral("&Discard"), QStringLiteral("Discard_Button"));
    SkipPage_Button =
        correctionsButton(this, QStringLiteral("&Skip Page OCR"), QStringLiteral("SkipPage_Button"));
    SkipAll_Button =
        correctionsButton(this, QStringLiteral("Skip All OCR"), QStringLiteral("SkipAll_Button"));
    Cancel_Button = correctionsButton(this, QStringLiteral("&Cancel"), QStringLiteral("Cancel_Button"));

    auto* navigation = new QHBoxLayout;
    for (QPushButton* b : {cmdFirstWord, cmdPrevQuestWord, cmdPrevWord})
        navigation->addWidget(b);
    navigation->addWidget(txtOCRText, 1);
    for (QPushButton* b : {cmdNextWord, cmdNextQuestWord, cmdLastWord})
        navigation->addWidget(b);
    auto* ending = new QHBoxLayout;
    for (QPushButton* b : {Accept_Button, AcceptAll_Button, Erase_Button, Discard_Button, SkipPage_Button,
                           SkipAll_Button, Cancel_Button})
        ending->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picOCRZones, 1);
    layout->addLayout(navigation);
    layout->addLayout(ending);

    // Of these seven buttons Erase alone leaves the window open; the others end in finish(),
    // Accept when its trapped step succeeds.
    connect(Accept_Button, &QPushButton::clicked, this, [this] { Accept_Button_Click(false); });
    connect(AcceptAll_Button, &QPushButton::clicked, this, [this] { Accept_Button_Click(true); });
    connect(Erase_Button, &QPushButton::clicked, this, [this] { Erase_Button_Click(); });
    connect(Discard_Button, &QPushButton::clicked, this, [this] { Discard_Button_Click(); });
    connect(SkipPage_Button, &QPushButton::clicked, this, [this] { SkipPage_Button_Click(); });
    connect(SkipAll_Button, &QPushButton::clicked, this, [this] { SkipAll_Button_Click(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { Cancel_Button_Click(); });
    connect(cmdFirstWord, &QPushButton::clicked, this, [this] { cmdFirstWord_Click(); });
    connect(cmdPrevWord, &QPushButton::clicked, this, [this] { cmdPrevWord_Click(); });
    connect(cmdNextWord, &QPushButton::clicked, this, [this] { cmdNextWord_Click(); });
    connect(cmdLastWord, &QPushButton::clicked, this, [this] { cmdLastWord_Click(); });
    connect(cmdPrevQuestWord, &QPushButton::clicked, this, [this] { cmdPrevQuestWord_Click(); });
    connect(cmdNextQuestWord, &QPushButton::clicked, this, [this] { cmdNextQuestWord_Click(); });
}

OCRCorrections_Form::~OCRCorrections_Form() = default;

void OCRCorrections_Form::Install()
{
    // The handler builds a new form for each call and drops it when Show() returns; the caller
    // finds the answer in state and table.
    OCR_Code::SetCorrectionsDialog([](RecognitionGlobals& state, OCRWordTableRecord& table) {
        OCRCorrections_Form form(state, table, QApplication::activeWindow());
        form.Show();
    });
}

void OCRCorrections_Form::Show()
{
    // The saved position is a convenience: its failure is trapped apart, so the word is still
    // loaded and shown.
    TrapAndGoOn(kOCRCorrectionsModule, QStringLiteral("Form_Load"), [this] {
        FormControls_Code::PositionFormFromSettings(*this, QLatin1StringView(PositionKey), false);
    });
    InitControls();
    ShowModal(*this);
}

// The navigation treats this value as one past the last stored entry, with entries numbered from
// 1: a count of 4 means words 1, 2 and 3 can be reached.
int32_t OCRCorrections_Form::storedCount() const
{
    return m_table.OCRWordCount;
}

// Index 0 and anything past the end of the flag list count as not questionable; both bounds are
// tested before the list is read.
bool OCRCorrections_Form::questionable(int32_t entry) const
{
    return entry >= 1 && entry < m_table.OCRWordQuestionable.size() &&
           m_table.OCRWordQuestionable[entry] != 0;
}

void OCRCorrections_Form::setBackButtons(bool enabled)
{
    for (QPushButton* b : {cmdPrevWord, cmdPrevQuestWord, cmdFirstWord})
        b->setEnabled(enabled);
}

void OCRCorrections_Form::setForwardButtons(bool enabled)
{
    for (QPushButton* b : {cmdNextWord, cmdNextQuestWord, cmdLastWord})
        b->setEnabled(enabled);
}

// Reads the page afresh for each word, so an earlier word's frame is never left on it. scrollX and
// scrollY are in pixels of the half-size picture, while frame is in full-size pixels.
void OCRCorrections_Form::showImage(const QRect& frame, int32_t scrollX, int32_t scrollY)
{
    m_frame = frame;
    const QString file =
        QDir(RequireUserSettings().CachePath()).filePath(QStringLiteral("VelmoraOCRZone.tif"));
    PixImage page;
    QString error;
    QImage image;
    // A page number below 1 is read as page 1. RGB32 lets the yellow be painted on black-and-white
    // and palette pages; a page that can't be read leaves the image null and the picture empty.
    if (ImageFiles::readPage(file, std::max(m_state.OCRVerifyPageNumber, 1), &page, nullptr, &error))
        image = page.toQImage().convertToFormat(QImage::Format_RGB32);
    if (!image.isNull()) {
        // The word framed in yellow, half see-through so the word stays legible.
        QPainter painter(&image);
        const QColor yellow(255, 255, 0);
        painter.fillRect(frame, QColor(255, 255, 0, 90));
        // The line grows with the page so that it survives the halving: a page 2480 pixels wide
        // gets 6, shown as about 3, and a page of 600 gets the minimum of 2.
        painter.setPen(QPen(yellow, std::max(2, image.width() / 400)));
        painter.drawRect(frame);
        // The painter must let go of the image before the scaled copy replaces it.
        painter.end();
        // Shown at 50 %.
        image = image.scaled(image.width() / 2, image.height() / 2, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    picOCRZonesImage->setPixmap(QPixmap::fromImage(image));
    // The scroll ranges follow the label's size and setValue() clamps to them, so the label is
    // resized first.
    picOCRZonesImage->adjustSize();
    picOCRZones->horizontalScrollBar()->setValue(scrollX);
    picOCRZones->verticalScrollBar()->setValue(scrollY);
}

// Loads the live word, also when the operator comes back to it from stored entries; the text is
// taken from OCRWordToStore again, so typing that was not accepted is gone.
void OCRCorrections_Form::InitControls()
{
    TrapAndGoOn(kOCRCorrectionsModule, QStringLiteral("Init Controls"), [this] {
        const RecognitionGlobals& s = m_state;
        m_position = -1;
        // The live word runs from its first character's left edge to its last character's right
        // edge. With top 100 and height 50 the frame goes from 90 to 155.
        const QRect frame(QPoint(s.CurrentWordLeft, roundEven(s.CurrentWordTop - s.CurrentWordHeight * 0.2)),
                          QPoint(s.LastCharLeft + s.LastCharWidth,
                                 roundEven(s.CurrentWordTop + s.CurrentWordHeight * 1.1)));
        // Brings the word into view in the half-size picture. With top 100 and height 50 the
        // vertical value is 90 / 2 - 25 = 20; a negative result is clamped to 0 by the scroll bar.
        showImage(frame, roundEven((s.LastCharLeft - s.CurrentWordWidth) / 2.2),
                  roundEven((s.CurrentWordTop - s.CurrentWordHeight * 0.2) / 2 - s.CurrentWordHeight / 2.0));
        txtOCRText->setText(s.OCRWordToStore);
        // The live word is the end of the sequence, so nothing lies ahead of it.
        setForwardButtons(false);
        // Back only when a word is stored to go back to.
        setBackButtons(storedCount() > 1);
        Accept_Button->setFocus();
    });
}

void OCRCorrections_Form::RefreshControls(int32_t entry)
{
    TrapAndGoOn(kOCRCorrectionsModule, QStringLiteral("Refresh Controls"), [&] {
        // These returns leave the word now shown and m_position as they are: an index outside the
        // table or an entry without a width or height has no frame to draw.
        if (entry < 1 || entry > m_table.upperBound()) return;
        if (m_table.OCRWordWidth[entry].isEmpty() || m_table.OCRWordHeight[entry].isEmpty()) return;
        const int32_t left = m_table.OCRWordLeft[entry].toInt();
        const int32_t top = m_table.OCRWordTop[entry].toInt();
        const int32_t width = m_table.OCRWordWidth[entry].toInt();
        const int32_t height = m_table.OCRWordHeight[entry].toInt();
        // Stored words have no last character to measure, so the right edge is the width plus a
        // tenth: left 200 and width 100 end at 310. Top 100 and height 50 give 90 to 145.
        const QRect frame(QPoint(left, roundEven(top - 0.2 * height)),
                          QPoint(roundEven(left + 1.1 * width), roundEven(top + 0.9 * height)));
        showImage(frame, roundEven((left - width) / 2.2), roundEven(top / 2.0 - height / 2.0));
        txtOCRText->setText(m_table.OCRWordText[entry]);
        // Set after picture and text are loaded, because Accept uses it to choose where the text
        // is written.
        m_position = entry;
        setBackButtons(entry != 1);
        // Forward stays open even on the last stored entry, since the live word comes after it.
        setForwardButtons(true);
        Accept_Button->setFocus();
    });
}

void OCRCorrections_Form::cmdFirstWord_Click()
{
    TrapAndGoOn(kOCRCorrectionsModule, QStringLiteral("cmdFirstWord_Click"), [this] { RefreshControls(1); });
}

void OCRCorrections_Form::cmdPrevWord_Click()
{
    TrapAndGoOn(kOCRCorrectionsModule, QStringLiteral("cmdPrevWord_Click"), [this] {
        // From the live word the step starts at the count: with a count of 4 it lands on entry 3.
        // Entry 1 is the lower stop.
        const int32_t p = m_position == -1 ? storedCount() : m_position;
        RefreshControls(std::max(p - 1, 1));
    });
}

void OCRCorrections_Form::cmdNextWord_Click()
{
    TrapAndGoOn(kOCRCorrectionsModule, QStringLiteral("cmdNextWord_Click"), [this] {
        if (m_position == -1) return;
        // With a count of 4, entry 2 moves to 3, and entry 3 moves on to the live word.
        if (m_position + 1 < storedCount())
            RefreshControls(m_position + 1);
        else
            InitControls();
    });
}

void OCRCorrections_Form::cmdLastWord_Click()
{
    // The last word is the live one, not the last stored entry.
    InitControls();
}

void OCRCorrections_Form::cmdPrevQuestWord_Click()
{
    TrapAndGoOn(kOCRCorrectionsModule, QStringLiteral("cmdPrevQuestWord_Click"), [this] {
        const int32_t p = m_position == -1 ? storedCount() : m_position;
        // Searches backwards from the word before the current one. With a count of 6 and entries 2
        // and 4 questionable, the live word leads to 4 and then to 2; a further click finds none
        // and changes nothing.
        for (int32_t i = p - 1; i >= 1; --i)
            if (questionable(i)) {
                RefreshControls(i);
                return;
            }
    });
}

void OCRCorrections_Form::cmdNextQuestWord_Click()
{
    TrapAndGoOn(kOCRCorrectionsModule, QStringLiteral("cmdNextQuestWord_Click"), [this] {
        if (m_position == -1) return;
        for (int32_t i = m_position + 1; i < storedCount(); ++i)
            if (questionable(i)) {
                RefreshControls(i);
                return;
            }
        // No questionable entry is left ahead, so the search ends on the live word.
        InitControls();
    });
}

void OCRCorrections_Form::Accept_Button_Click(bool acceptAll)
{
    // A correction that could not be taken keeps the window open with it (the trap logged why).
    if (!Trap(kOCRCorrectionsModule, QStringLiteral("Accept_Button_Click"), [&] {
        if (acceptAll) m_state.AcceptAllOCRWords = true;
        const QString text = txtOCRText->text().trimmed();
        if (m_position == -1) {
            // The live word carries one trailing space as its separator: "cat" is handed back as
            // "cat ", and an empty box as a single space.
            m_state.OCRWordToStore = text + QStringLiteral(" ");
        } else if (m_position >= 1 && m_position <= m_table.upperBound()) {
            // A stored entry is replaced without a trailing space and without any character of
            // code 1. The live word stays as it was read, though the window closes here too.
            QString stored = text;
            stored.remove(QChar(1));
            m_table.OCRWordText[m_position] = stored;
        }
        m_state.SkipPageOCR = false;
    }))
        return;
    finish(QDialog::Accepted);
}

void OCRCorrections_Form::Erase_Button_Click()
{
    // Leaves the window open for new typing. Accepting at once trims this space, so a stored entry
    // becomes empty.
    txtOCRText->setText(QStringLiteral(" "));
    txtOCRText->setFocus();
}

void OCRCorrections_Form::Discard_Button_Click()
{
    m_state.SkipPageOCR = false;
    // An empty OCRWordToStore drops the live word, unlike accepting an empty box, which hands back
    // one space.
    m_state.OCRWordToStore.clear();
    finish(QDialog::Accepted);
}

void OCRCorrections_Form::SkipPage_Button_Click()
{
    // The page's remaining OCR is given up through this flag; Accept and Discard set it back to
    // false.
    m_state.SkipPageOCR = true;
    m_state.OCRCurrentWord.clear();
    finish(QDialog::Accepted);
}

void OCRCorrections_Form::SkipAll_Button_Click()
{
    // Sets CancelOCR without OCRAborted, which is what tells this ending from Cancel; the stored
    // words keep their count.
    m_state.CancelOCR = true;
    m_state.OCRCurrentWord.clear();
    finish(QDialog::Accepted);
}

void OCRCorrections_Form::Cancel_Button_Click()
{
    m_state.OCRAborted = true;
    m_state.CancelOCR = true;
    m_state.OCRCurrentWord.clear();
    // Cancel also gives up the words stored so far by setting the table's count to zero, and drops
    // a pending line end.
    m_table.OCRWordCount = 0;
    m_state.LineEndPending = false;
    finish(QDialog::Rejected);
}

void OCRCorrections_Form::reject()
{
    // Bypasses the base class's reject() so that the window position is saved here as well; the
    // run's state is left untouched.
    finish(QDialog::Rejected);
}

void OCRCorrections_Form::finish(int result)
{
    // Saved before done() hides the window; a failure is trapped so that it can't keep the dialog
    // open.
    TrapAndGoOn(kOCRCorrectionsModule, QStringLiteral("Form_QueryUnload"),
                [this] { FormControls_Code::SaveFormPosition(*this, QLatin1StringView(PositionKey)); });
    done(result);
}
