// The Upload Admin window's preview of an index file's first row ("Show" / "Hide"), its
// check against the mapping, the ODBC field tokens and the clearing of input-field rows.
#include "upload/admin/Upload_Form.h"

#include "connectors/common/UploadGlobals.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/MsgBox.h"
#include "foundation/PopCSVFile_Class.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "upload/UploadMappingCheck.h"
#include "upload/admin/Upload_FormSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

using namespace UploadFormSupport;

namespace {

// Blue marks a box that shows a value of the previewed row; red marks the "(no data)" text of a
// field the row does not reach.
const QString kBlueText = QStringLiteral("color: blue;");
const QString kRedText = QStringLiteral("color: red;");

// Lets the ODBC preview keep single-line and multi-line editors in one list. Null or another kind
// of widget matches neither cast and gives an empty text.
QString boxText(const QWidget* box)
{
    if (auto* line = qobject_cast<const QLineEdit*>(box)) return line->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(box)) return plain->toPlainText();
    return QString();
}

void setBoxText(QWidget* box, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) plain->setPlainText(text);
}

} // namespace

bool Upload_Form::PreviewShown() const
{
    return m_previewShown;
}

// Works as a toggle on m_previewShown: a shown preview is hidden, otherwise the file is checked
// and the panel on screen decides which preview runs. The delimiter is stored in a trapped step of
// its own, so an error there does not stop the toggle.
void Upload_Form::cmdShow_Click()
{
    const QString proc = QStringLiteral("cmdShow_Click");
    TrapAndGoOn(kUploadFormModule, proc, [&] {
        if (FieldDelimiter_TextBox->text().isEmpty()) FieldDelimiter_TextBox->setText(QStringLiteral(","));
        // lxLoadData takes the delimiter from the upload and not from the box, so it has to be
        // stored before the row is read.
        if (Upload_Class* upload = RequireSettings().CurrentUpload())
            upload->setFieldDelimiter(FieldDelimiter_TextBox->text());
    });
    if (m_previewShown) {
        HidePreview();
        return;
    }
    TrapAndGoOn(kUploadFormModule, proc, [&] {
        const QString file = txtInputFile->text();
        if (file.trimmed().isEmpty()) {
            MsgBox(QStringLiteral("Please select an input file first!"), MsgBoxStyle::Critical);
            return;
        }
        if (!QFileInfo::exists(file)) {
            MsgBox(QStringLiteral("Unable to open file ") + file, MsgBoxStyle::Critical);
            return;
        }
        // The preview reads the file the box names.
        UploadState().UploadInputFile = file;
        // The visible panel decides, not the destination list: while the second ODBC pass is
        // switched in, the list still names the main destination.
        if (OdbcFrameShown())
            ShowODBC();
        else
            ShowEDRMS();
    });
}

// Picks the file the preview reads. With "2nd Upload" ticked and the ODBC panel on screen it is
// the input file's name with the suffix "_2"; either condition alone leaves the input file itself.
QString Upload_Form::PreviewFile() const
{
    const QString file = UploadState().UploadInputFile;
    if (SecondaryODBCUpload_CheckBox->isChecked() && OdbcFrameShown())
        return Common_Functions::AddFileNameSuffix(file, QStringLiteral("_2"));
    return file;
}

// Reads the first record into m_previewRow for ShowEDRMS and ShowODBC. False means there is no row
// to show, either because the operator was told the file is unusable or because an error was
// trapped.
bool Upload_Form::lxLoadData()
{
    bool loaded = false;
    TrapAndGoOn(kUploadFormModule, QStringLiteral("lxLoadData"), [&] {
        // Emptied first, so a file that cannot be read does not leave the previous file's values
        // to be shown as its own.
        m_previewRow.clear();
        QString delimiter;
        if (Upload_Class* upload = RequireSettings().CurrentUpload()) delimiter = upload->FieldDelimiter();
        PopCSVFile_Class reader;
        reader.setFileDelimiter(delimiter.isEmpty() ? QStringLiteral(",") : delimiter);
        reader.setIgnoreBlankLines(false);
        const bool read = reader.OpenFile(PreviewFile()) && reader.Read();
        // A first record holding nothing but white space is refused like a file that did not open.
        // The reader is closed before the message boxes, so the file is not held while they wait.
        if (!read || reader.ReadBuffer().trimmed().isEmpty()) {
            reader.CloseFile();
            MsgBox(QStringLiteral("The input file does not contain upload compatable index data"),
                   MsgBoxStyle::Critical);
            MsgBox(QStringLiteral("Invalid Input File Format!"), MsgBoxStyle::Critical);
            return;
        }
        SetStatus(QStringLiteral("Getting field information..."));
        m_previewRow = reader.Data();
        reader.CloseFile();
        loaded = true;
    });
    return loaded;
}

// Gathers what the operator set in each mapping row of the shown destination and lets
// CheckPreviewRow compare it with m_previewRow, so lxLoadData must have run. A destination without
// a mapping family, or a trapped error, counts as not passed and gives no message from here.
bool Upload_Form::lxValidateData(bool showMessages)
{
    return TrapOr(kUploadFormModule, QStringLiteral("lxValidateData"), false, [&] {
        const QString destination = ShownDestination();
        const MappingFamily* family = nullptr;
        for (const MappingFamily& f : m_families)
            if (f.destination == destination) family = &f;
        if (!family) return false;
        QList<Upload_Code::MappingCheckRow> rows;
        for (int i = 0; i < kMappingRows; ++i) {
            Upload_Code::MappingCheckRow row;
            // Both "nothing selected" (-1) and the blank first entry (0) become 0, meaning no
            // input field; entry 3 stays 3, the third value of the row.
            row.inputField = std::max(cmbInputFieldList[i]->currentIndex(), 0);
            row.name = family->nameText(i);
            // A matched family must carry both a type list and a length list with kMappingRows
            // entries, because they are used here without a test.
            row.type = family->types->at(i)->currentText();
            row.length = family->lengths->at(i)->text();
            row.dateMask = Common_Functions::IndexFileDateMask(PreviewFile(), row.inputField);
            rows << row;
        }
        QStringList messages;
        const bool passed = Upload_Code::CheckPreviewRow(
            m_previewRow, rows, family->familyWord, destination == QLatin1String("DocuShare"), &messages);
        if (showMessages)
            for (const QString& message : messages)
                MsgBox(message, MsgBoxStyle::Critical);
        return passed;
    });
}

// Shows the row's values in place of the input-field selectors. The values appear even when the
// check fails, so the operator can compare them with the messages.
void Upload_Form::ShowEDRMS()
{
    TrapAndGoOn(kUploadFormModule, QStringLiteral("ShowEDRMS"), [&] {
        if (!lxLoadData()) return;
        const bool passed = lxValidateData(true);
        // A failed check leaves Run and Stop disabled. Hiding the preview does not enable them
        // again; a later preview that passes or cmbEDRMSType_Click does.
        cmdRun->setEnabled(passed);
        cmdStop->setEnabled(cmdRun->isEnabled());
        for (int i = 0; i < kMappingRows; ++i) {
            const int k = cmbInputFieldList[i]->currentIndex();
            if (k <= 0) continue;
            QLineEdit* value = txtInputFieldList[i];
            // Entry 0 is blank, so entry k stands for value k - 1. With a row of two values, k = 2
            // shows the second value, while k = 3 gives 2 < 2, which is false, and "(no data)".
            const bool has = k - 1 < m_previewRow.size();
            value->setText(has ? m_previewRow.at(k - 1) : QStringLiteral("(no data)"));
            value->setStyleSheet(has ? kBlueText : kRedText);
            // Hiding the selector keeps its current entry, so the mapping can still be read from
            // it while the value stands in its place.
            cmbInputFieldList[i]->setVisible(false);
            value->setVisible(true);
        }
        cmdShow->setText(QStringLiteral("Hide"));
        m_previewShown = true;
    });
}

// Fills the field tokens in the three ODBC texts with the row's values, keeping the texts as typed
// for HidePreview to put back.
void Upload_Form::ShowODBC()
{
    TrapAndGoOn(kUploadFormModule, QStringLiteral("ShowODBC"), [&] {
        // cmdShow_Click tested the input file itself; the second pass reads the suffixed file,
        // which needs its own test.
        if (SecondaryODBCUpload_CheckBox->isChecked() && !QFileInfo::exists(PreviewFile())) {
            MsgBox(QStringLiteral("Unable to open file ") + PreviewFile(), MsgBoxStyle::Critical);
            return;
        }
        if (!lxLoadData()) return;
        // There are no mapping rows to check here, so a row that could be loaded is enough to
        // allow a run.
        cmdRun->setEnabled(true);
        cmdStop->setEnabled(true);
        cmdInsertField->setEnabled(false);
        cmdShow->setText(QStringLiteral("Hide"));
        m_previewShown = true;
        // HidePreview lists the same boxes in the same order and restores by position, so the two
        // lists must be changed together.
        const QList<QWidget*> boxes = {txtODBCSQLStatement, txtODBCCopyToPath, Run_Command_TextBox};
        m_keptOdbcTexts.clear();
        // The texts of the whole list are kept before the first one is replaced, so an error
        // halfway through the replacing can still be undone.
        for (QWidget* box : boxes)
            m_keptOdbcTexts << boxText(box);
        for (QWidget* box : boxes) {
            QString text = boxText(box);
            // The closing ">>" is part of the search, so <<IF1>> does not match inside <<IF12>>.
            // With three values, <<IF2>> becomes the second one and <<IF4>> stays as typed.
            for (int k = 1; k <= m_previewRow.size(); ++k)
                text.replace(QStringLiteral("<<IF") + QString::number(k) + QStringLiteral(">>"),
                             m_previewRow.at(k - 1), Qt::CaseInsensitive);
            setBoxText(box, text);
            box->setStyleSheet(kBlueText);
        }
    });
}

// Brings back the selectors and the ODBC texts. It does nothing when no preview is shown, so other
// routines call it freely before they load, switch or save.
void Upload_Form::HidePreview()
{
    if (!m_previewShown) return;
    TrapAndGoOn(kUploadFormModule, QStringLiteral("cmdShow_Click"), [&] {
        HideRowValues();
        cmdShow->setText(QStringLiteral("Show"));
        // Texts are kept by the ODBC preview alone; after a mapping preview the list is empty and
        // the boxes must not be touched.
        if (!m_keptOdbcTexts.isEmpty()) {
            const QList<QWidget*> boxes = {txtODBCSQLStatement, txtODBCCopyToPath, Run_Command_TextBox};
            for (int i = 0; i < boxes.size(); ++i) {
                setBoxText(boxes[i], m_keptOdbcTexts.value(i));
                boxes[i]->setStyleSheet(txtInputFile->styleSheet());
            }
            m_keptOdbcTexts.clear();
        }
    });
    // Dropped outside the trapped step, so the next press of the button shows a preview again even
    // if part of the restoring failed.
    m_previewShown = false;
}

// ---- ODBC field tokens --------------------------------------------------------------------

void Upload_Form::cmdInsertField_Click()
{
    if (cmbZDXFieldNo->currentIndex() < 0) {
        MsgBox(QStringLiteral("Please select an Input Field Number from the list"), MsgBoxStyle::Exclamation);
        return;
    }
    // eventFilter remembers the box that last had the focus, since pressing the button can take
    // the focus away. During a preview nothing is inserted, because HidePreview would overwrite it
    // with the kept text.
    if (m_previewShown || !m_tokenTarget || !m_tokenTarget->isEnabled()) return;
    InsertFieldIntoTextBox(m_tokenTarget, cmbZDXFieldNo->currentText().toInt(), true);
}

void Upload_Form::InsertFieldIntoTextBox(QWidget* box, int32_t fieldNumber, bool focus)
{
    TrapAndGoOn(kUploadFormModule, QStringLiteral("InsertFieldIntoTextBox"), [&] {
        // Must stay the exact form ShowODBC searches for, such as <<IF7>> for field 7.
        const QString token = QStringLiteral("<<IF") + QString::number(fieldNumber) + QStringLiteral(">>");
        if (auto* line = qobject_cast<QLineEdit*>(box)) {
            const int caret = line->cursorPosition();
            const QString text = line->text();
            line->setText(text.left(caret) + token + text.mid(caret));
            // setText moves the caret to the end, so it is set again behind the token: caret 4
            // plus the 7 characters of <<IF7>> gives 11.
            line->setCursorPosition(caret + static_cast<int>(token.size()));
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
            QTextCursor cursor = plain->textCursor();
            // insertText would replace selected text; with the selection dropped the token is
            // added at the caret. The cursor is a copy, so it has to be handed back to the box.
            cursor.clearSelection();
            cursor.insertText(token);
            plain->setTextCursor(cursor);
        }
        if (focus) box->setFocus();
    });
}

// ---- Clearing input-field rows ------------------------------------------------------------

void Upload_Form::cmdClearFields_Click(int32_t row)
{
    if (MsgBox(QStringLiteral("Are you sure you want to clear this index field settings?"),
               MsgBoxStyle::YesNo) != MsgBoxResult::Yes)
        return;
    TrapAndGoOn(kUploadFormModule, QStringLiteral("cmdClearFields_Click"), [&] {
        cmbInputFieldList[row]->setCurrentIndex(0);
        // Rows 0 to 2 lose just their input field; from row 3 on, the DocuShare name, type, length
        // and mandatory flag go as well.
        if (row >= 3) {
            cmbDSFieldName[row]->setCurrentIndex(cmbDSFieldName[row]->count() > 0 ? 0 : -1);
            cmbDSFieldName[row]->setEditText(cmbDSFieldName[row]->itemText(0));
            cmbDSFieldType[row]->setCurrentIndex(cmbDSFieldType[row]->count() > 0 ? 0 : -1);
            txtDSFieldLength[row]->clear();
            chkDSFieldMandatory[row]->setChecked(false);
            txtInputFieldList[row]->clear();
        }
    });
    // The cleared row is stored at once, as Apply stores it; a save that did not happen is
    // told by Apply, and the cleared row stays on screen.
    DropResult(ApplyUploadSettings(), "Apply tells the operator itself");
}

void Upload_Form::cmdClear_Click()
{
    if (MsgBox(QStringLiteral("Are you sure you want to clear all these settings?"), MsgBoxStyle::YesNo) !=
        MsgBoxResult::Yes)
        return;
    TrapAndGoOn(kUploadFormModule, QStringLiteral("cmdClear_Click"), [&] {
        QStringList entries{QString()};
        for (int k = 1; k <= 35; ++k)
            entries << QStringLiteral("Field") + QString::number(k);
        // Starts at row 1: row 0 is the FilePath mapping, which ApplyUploadSettings refuses to
        // leave blank.
        for (int i = 1; i < kMappingRows; ++i) {
            cmbInputFieldList[i]->clear();
            cmbInputFieldList[i]->addItems(entries);
            // Filling an empty list selects its first entry, so the selection is taken away
            // explicitly. The change stays on screen until it is applied.
            cmbInputFieldList[i]->setCurrentIndex(-1);
        }
    });
}
