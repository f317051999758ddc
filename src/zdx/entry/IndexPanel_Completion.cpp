// The index panel around a field's zone: the barcode value the field is bound to, the zone
// read by the field's recognition type (barcode, internal OCR or the second engine, ICR,
// OMR) with the Discover presentation, the completion of the value (date, time,
// extraction, lookup list, sequence number, hidden fields) and the browse button.

#include "foundation/Common_Functions_Text.h"
#include "zdx/entry/IndexPanel.h"
#include "capture/Image_Code_PagesAsSeen.h"
#include "connectors/meridio/Meridio_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "connectors/qas/QAS_Code.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "connectors/worksite/WorkSite8X_Code.h"
#include "forms/dms/WorkSite8XOtherLookup_Form.h"

#include "forms/Form_Code_Lists.h"
#include "forms/Form_Code_TextBoxes.h"
#include "forms/Form_Code_Windows.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "indexing/IndexingGlobals.h"
#include "indexing/ValueCompletion.h"
#include "indexing/ViewPositioning.h"
#include "indexing/ZoneCapture.h"
#include "recognition/BCR_Code.h"
#include "recognition/BarcodeGlobals.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_Failures.h"
#include "recognition/OCR_Code_ICR.h"
#include "recognition/OCR_Code_OMR.h"
#include "recognition/OCR_Code_SecondEngine.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "settings/ZDX_TemplatePages.h"
#include "zdx/model/ZDX_Code_Lookups.h"
#include "zdx/model/ZDX_ZdxFields.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <cmath>
#include <optional>

namespace {

// Errors logged from this file carry this module name, and the steps of value completion pass
// "ProcessField" as procedure, so a log entry points to the step's role rather than to the C++
// method it stands in.
const QString kIndexPanelCompletionModule = QStringLiteral("Main_Form");

// Runs one step of completing a field's value on screen, logging its error under the
// procedure's name; the next step runs. The operator sees and checks the value; the document
// is written by Submit, whose steps are checked.
template <typename Fn> void panelCompletionStep(const QString& procedure, Fn&& fn)
{
    TrapAndGoOn(kIndexPanelCompletionModule, procedure, std::forward<Fn>(fn));
}

// The key a lookup list was built by: its statement and the values bound to it.
QString panelCompletionLookupKey(const ZDX_Code::ODBCStatement& statement)
{
    // The line break keeps neighbouring values apart: the values "1" and "23" give "\n1\n23",
    // while "12" and "3" give "\n12\n3". Without a separator both would end in "123" and two
    // different lookups would share one key.
    QString key = statement.sql;
    for (const QVariant& v : statement.values)
        key += u'\n' + v.toString();
    return key;
}

} // namespace

// Copies the field's six barcode flags and the six values found on the pages into plain structures
// and lets ValueCompletion choose between them. False means no barcode value applies and the field
// is left untouched. On true the value has passed ValidateZone and is already in the field, so the
// caller has nothing more to write.
bool IndexPanel::barcodeValue(int32_t i, ZDX_Field_Class& f)
{
    ValueCompletion::BarcodeBinding b;
    b.useBarcode = f.UseBarcode();
    b.useBarcode2 = f.UseBarcode2();
    b.useDoc2Barcode = f.UseDoc2Barcode();
    b.useDoc2Barcode2 = f.UseDoc2Barcode2();
    b.useBatchHeaderBarcode = f.UseBatchHeaderBarcode();
    b.useBatchHeaderBarcode2 = f.UseBatchHeaderBarcode2();
    const BarcodeGlobals& g = Barcodes();
    // The initializer is positional: the six values have to stand in the order in which
    // FoundBarcodeValues declares its members. Swapping two of them still compiles and would fill
    // fields from the wrong barcode.
    const ValueCompletion::FoundBarcodeValues found{
        g.FoundBarcodeMaskValue,   g.FoundBarcodeMask2Value,           g.FoundBarcode2MaskValue,
        g.FoundBarcode2Mask2Value, g.FoundBatchHeaderBarcodeMaskValue, g.FoundBatchHeaderBarcodeMask2Value};
    QString value;
    if (!ValueCompletion::BarcodeDerivedValue(b, found, &value)) return false;
    setFieldValue(i, OCR_Code::ValidateZone(f, value));
    return true;
}

// Reads one rectangle of the viewed page with the reader chosen by type: 1 barcode, 2 OCR, 3 ICR,
// 4 OMR. The raw text is returned and nothing is written to the box; readZone and CmdDoOCR_Click
// do that. The caller must set *questionableOut beforehand, because an unknown type returns empty
// text without touching it. A read that can't take place returns an empty string with the flag
// raised, so an empty result alone doesn't tell a blank zone from a failed one.
QString IndexPanel::readRect(int32_t i, ZDX_Field_Class& f, const ZoneRect& r, int32_t type, bool discover,
                             bool* questionableOut)
{
    ZDX_Class& z = *zdx();
    const int32_t page = m_host.panelViewedPage();
    QString file = m_host.panelWorkingFile();
    ImageControl& work = m_host.panelWorkImage();
    // ActiveZonePage counts from 1 and the collection from 0. When there is no such template page,
    // both resolutions go to the readers as 0.
    auto templ = z.TemplatePages().item_index(Recognition().ActiveZonePage - 1);
    const int32_t hr = templ ? templ->HorizontalResolution() : 0;
    const int32_t vr = templ ? templ->VerticalResolution() : 0;
    // The readers get a null pointer when the page was not aligned, so they can tell "no
    // alignment" from an alignment that happens to shift nothing. The barcode read takes no
    // alignment.
    const OCR_Code::PageAlignment* alignment = m_pageAlignment.aligned ? &m_pageAlignment : nullptr;
    const int32_t mode = OCR_Code::IndexPanelMode;
    const bool internalEngine = f.OCREngine() == 0;
    QString text;
    bool questionable = false;
    // A zone wholly beside the page (the page cut short, the zone pushed off) has nothing
    // to read: the clamped zone at the page's edge would give another field's words.
    if (i >= 0 && i < m_zoneOffPage.size() && m_zoneOffPage[i] && type >= 1 && type <= 4) {
        const QSize size = m_host.panelPageSize();
        Debug_Code::LogError(kIndexPanelCompletionModule, QStringLiteral("ProcessField"),
                             QStringLiteral("Field %1: its zone lies outside page %2 of %3 (%4 x %5 pixels).")
                                 .arg(i + 1)
                                 .arg(page)
                                 .arg(file)
                                 .arg(size.width())
                                 .arg(size.height()));
        OCR_Code::ReportZoneReadFailure(type == 4 ? OCR_Code::ZoneReadKind::Marks
                                                  : OCR_Code::ZoneReadKind::Text);
        *questionableOut = true;
        return QString();
    }
    // A field hidden from the operator reads the pages as the operator sees them: nothing a
    // black-out covers goes into a value no one looks at. A shown field reads the page
    // itself; its value is there for the operator to see and correct.
    std::optional<Image_Code::TiffAsSeen> seen;
    if (f.HideFieldFromOperator() && type >= 1 && type <= 4) {
        seen.emplace(file);
        QString why;
        // When the covered copy can't be made, the read is given up and flagged. Falling back to
        // the working file would put blacked-out content into a value the operator doesn't see.
        if (!seen->make(&why)) {
            Debug_Code::LogError(kIndexPanelCompletionModule, QStringLiteral("ProcessField"),
                                 QStringLiteral("Field %1: %2").arg(i + 1).arg(why));
            OCR_Code::ReportZoneReadFailure(type == 4 ? OCR_Code::ZoneReadKind::Marks
                                                      : OCR_Code::ZoneReadKind::Text);
            *questionableOut = true;
            return QString();
        }
        file = seen->path();
    }
    switch (type) {
    case 2:
        // These results are shared globals, so they are reset before the read; otherwise the row
        // count and word confidence of an earlier field could be taken for this one's.
        OCR_Code::ZoneReading().ZoneRowsRead = 0;
        OCR_Code::ZoneReading().ZoneRowsComplete = QStringLiteral("False");
        Recognition().WordConfidence = -1;
        if (internalEngine) {
            // Only a Discover read with the internal engine clears the word table. presentDiscover
            // later offers the words from it, so words left over from another field must not
            // remain there.
            if (discover) OCRWordTable().clearAndSize(1000);
            text = OCR_Code::DoOCR_Internal(work, z, i, mode, file, page, r.Left, r.Top, r.Right, r.Bottom,
                                            hr, vr, nullptr, discover, alignment);
        } else {
            letEventsRun();
            text = OCR_Code::DoOCR_OP(work, nullptr, z, i, mode, file, page, r.Left, r.Top, r.Right, r.Bottom,
                                      hr, vr, f.OCREngine(), nullptr, alignment);
        }
        questionable = f.ValidationError();
        break;
    case 3:
        text = OCR_Code::DoICR(work, z, i, mode, file, page, r.Left, r.Top, r.Right, r.Bottom, hr, vr,
                               nullptr, alignment);
        questionable = f.ValidationError();
        break;
    case 1: {
        BCR_Code::ZoneRead read;
        read.pageFile = file;
        read.pageNumber = page;
        read.mode = mode;
        read.zone = QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
        read.field = BCR_Code::ZoneBarcodeSettings::fromField(f);
        // The barcode reader hands back its own doubt flag, whereas the other three types take it
        // from the field's ValidationError after the read.
        text = BCR_Code::DoBCR(read, &questionable);
        break;
    }
    case 4:
        text = OCR_Code::DoOMR(work, z, i, mode, file, page, r.Left, r.Top, r.Right, r.Bottom, hr, vr,
                               nullptr, alignment);
        questionable = f.ValidationError();
        break;
    default:
        return text;
    }
    // Values read on a page whose registration points disagree are all for the operator.
    if (m_pageAlignment.pointsDisagree()) questionable = true;
    *questionableOut = questionable;
    return text;
}

// The automatic read of a field: it checks the gate, has readRect do the reading, then places the
// text in one of three ways. A Discover read goes to presentDiscover, a box without list items
// takes the text directly, and a box with items has the matching item selected. A value already in
// the field is kept, which is why a barcode value or an operator's entry isn't overwritten here.
void IndexPanel::readZone(int32_t i, ZDX_Field_Class& f, const ZoneRect& r)
{
    // Cleared ahead of the gate, so the percentages of an earlier OMR field don't linger when this
    // field turns out not to be read at all.
    OCR_Code::OMRFillPercentText().clear();
    const int32_t type = f.RecognitionType();
    // The gate: a machine-read field without a value, a zone, the OCR button on, not yet
    // passed by an automatic move.
    if (type == 0 || !FieldValue(i).isEmpty()) return;
    if (!CmdDoOCR->isEnabled() || f.isProcessed()) return;
    // A zone beside the page is clamped to nothing or a strip: the reader says why it
    // reads nothing.
    const bool beside = i >= 0 && i < m_zoneOffPage.size() && m_zoneOffPage[i];
    // An empty or inverted rectangle ends the read silently, except for a zone beside the page.
    // That one goes on to readRect, which logs the reason and reports the failure.
    if (!beside && (r.Right - r.Left < 1 || r.Bottom - r.Top < 1)) return;
    Indexing().OCRFieldIndex = i;
    OCR_Code::ZoneReading().OCRFieldIndex = i;
    letEventsRun();

    bool questionable = false;
    QString text = readRect(i, f, r, type, f.UseDiscover(), &questionable);
    if (type < 1 || type > 4) return;
    const bool internalEngine = f.OCREngine() == 0;

    // A Discover read: "left,top,right,bottom||value".
    QRect found;
    bool hasBox = false;
    if (type == 2 && internalEngine && f.UseDiscover()) {
        // Example: "120,40,260,62||INV 7" gives a box with left 120, top 40, right 260 and bottom
        // 62, and the value "INV 7". If the part before the bars doesn't hold four numbers' worth
        // of commas, the value is still used but without a box. If the text doesn't split into
        // exactly two parts, for instance because the value itself contains "||", the whole string
        // is trimmed and kept as the value.
        const QStringList parts = text.split(QStringLiteral("||"));
        if (parts.size() == 2) {
            const QStringList c = parts[0].split(u',');
            if (c.size() == 4) {
                found = QRect(QPoint(c[0].trimmed().toInt(), c[1].trimmed().toInt()),
                              QPoint(c[2].trimmed().toInt(), c[3].trimmed().toInt()));
                hasBox = true;
            }
            text = parts[1].trimmed();
        } else {
            text = text.trimmed();
        }
    }
    // The parsed box is used on this path only. A field not marked as an OCR zone goes on below
    // with the bare value, and its outline stays where it is.
    if (type == 2 && internalEngine && f.UseZoneAsOCRZone() && f.UseDiscover()) {
        presentDiscover(i, f, r, text, hasBox ? &found : nullptr);
        return;
    }
    // Plain setting: the corrected text, or the list item it names.
    text = OCR_Code::ValidateZone(f, text);
    QComboBox& box = *ZoneValue_ComboBox[i];
    if (box.count() == 0) {
        setFieldValue(i, text);
        // Two separate reasons mark the field for the operator: the reader had doubts, or the
        // corrected text doesn't fit the validation mask. The flag is only raised here, so one set
        // earlier stands.
        if (questionable || !OCR_Code::FitsValidationMask(f, text)) f.setValidationError(true);
        return;
    }
    bool selected = false;
    if (!TrapQuietly([&] {
            selected = Form_Code::SelectComboItem(box, text, QString(), f.AcceptNonListEntry() ? 0 : -1,
                                                  TextCompare);
        }))
        selected = true; // a failure inside the selection clears the flag too
    if (selected) f.setValidationError(false);
    // Selecting an item changes the box; this copies what the box now shows into the field object,
    // so that the two agree whether or not an item was selected.
    f.setFieldValue(FieldValue(i));
}

// Shows the outcome of a Discover read, with the words found offered in the drop-down, and then
// moves the outline from the search area to the words themselves. It relies on the word table that
// readRect filled just before; box is null when the reader gave no position, and then the zone
// stays unchanged.
void IndexPanel::presentDiscover(int32_t i, ZDX_Field_Class& f, const ZoneRect& r, const QString& text,
                                 const QRect* box)
{
    QComboBox& combo = *ZoneValue_ComboBox[i];
    const OCRWordTableRecord& table = OCRWordTable();
    auto addWords = [&] {
        // Words are taken from index 1 on; slot 0 is passed over. The table is sized ahead of the
        // read, so unused slots come up blank and are skipped.
        for (int k = 1; k < table.OCRWordText.size(); ++k) {
            const QString w = table.OCRWordText[k].trimmed();
            if (w.isEmpty()) continue;
            combo.addItem(w);
        }
    };
    if (f.DisplayOCRWordList()) {
        addWords();
        // MatchFixedString compares the whole item without regard to case, so "Total" matches an
        // item "TOTAL"; the box then gets the text as read, not the item's spelling. Text made of
        // several words may match no single item, and then the field's value is left alone and the
        // operator picks from the list.
        if (combo.findText(text, Qt::MatchFixedString) >= 0) {
            setFieldValue(i, text);
            letEventsRun();
        }
        fraCover->hide();
    } else {
        // The corrected value is added after the words, so it can be chosen again from the list
        // even if the operator tries another word first.
        if (f.TargetReturnType() == 0) addWords();
        const QString corrected = OCR_Code::ValidateZone(f, text);
        combo.addItem(corrected);
        setFieldValue(i, corrected);
    }
    // The outline moves onto the words found; the field's zone is taken from there next time.
    if (FieldValue(i).isEmpty() || !box) return;
    // The box is measured in the resized zone image, so its coordinates are scaled back by the
    // resize percentage; 0 means not resized and counts as 100, which also avoids dividing by
    // zero. The fixed amounts leave a margin of 20 left, 30 above, 50 right and 20 below. With
    // r.Left 400, h 150 and a box from 300 to 450, Left becomes 400 + 200 - 20 = 580 and Right 400
    // + 300 + 50 = 750.
    const double h = f.ResizeZoneHorizontally() == 0 ? 100.0 : f.ResizeZoneHorizontally();
    const double v = f.ResizeZoneVertically() == 0 ? 100.0 : f.ResizeZoneVertically();
    ZoneRect moved;
    moved.Left = Common_Functions::RoundHalfEven(r.Left + box->left() * 100.0 / h - 20);
    moved.Top = Common_Functions::RoundHalfEven(r.Top + box->top() * 100.0 / v - 30);
    moved.Right = Common_Functions::RoundHalfEven(r.Left + (box->right()) * 100.0 / h + 50);
    moved.Bottom = Common_Functions::RoundHalfEven(r.Top + (box->bottom()) * 100.0 / v + 20);
    m_scaled[i] = moved;
    m_host.panelClearOutline();
    letEventsRun();
    // ZoneRect's right and bottom lie one past the last pixel, while a QRect built from two points
    // includes both. Taking off 1 keeps the width: 580 to 750 is drawn as 580 to 749, which is 170
    // pixels. CmdDoOCR_Click adds the 1 back when it reads the outline.
    m_host.panelShowOutline(QRect(QPoint(moved.Left, moved.Top), QPoint(moved.Right - 1, moved.Bottom - 1)));
}

// Runs the completion steps in a fixed order, each trapped by itself, so an error in one is logged
// and the following ones still run. Order matters because a later step sees and may replace what
// an earlier one wrote: extraction starts from the value the date or time step left, and a
// sequence number of 1 or more overrides whatever stands in the field by then.
void IndexPanel::completeValue(int32_t i, ZDX_Field_Class& f)
{
    const QString proc = QStringLiteral("ProcessField");
    // 1. and 2. Today's date, the current time.
    panelCompletionStep(proc, [&] {
        if (f.IsDate() && f.UseTodaysDate())
            setFieldValue(i, ValueCompletion::FormatWithDateMask(f.Format(), QDateTime::currentDateTime()));
    });
    panelCompletionStep(proc, [&] {
        if (f.IsNumeric() && f.UseCurrentTime() && ValueCompletion::IsTimeFormat(f.Format()))
            setFieldValue(i, ValueCompletion::CurrentTimeText(QTime::currentTime()));
    });
    // 3. Extraction.
    panelCompletionStep(proc, [&] { ExtractValueFromPreviousField(i); });
    // 4. The lookup list.
    panelCompletionStep(proc, [&] {
        if (!f.ZDXEnableODBCLookup()) return;
        QComboBox& box = *ZoneValue_ComboBox[i];
        ZDX_Class& z = *zdx();
        // Only setting 4 rebuilds the list here, since its statement depends on the values of
        // other fields. With other settings the items already in the box are used as they are, and
        // just the single-item rule at the end of this step applies.
        if (f.ZDXRebuildODBCLookupList() == 4) {
            ZDX_ZdxFields source(z);
            const ZDX_Code::ODBCStatement statement = ZDX_Code::BuildODBCLookupSQL(source, i);
            Debug_Code::LogMessage(QStringLiteral("Performing ODBC lookup using placeholder field value(s)"),
                                   8);
            // The rows one by one: a value holding a ";" (the rows' end mark in the result
            // text) is one item, not two pieces of it.
            QString result;
            QStringList rows;
            ZDX_Code::RunODBCQuery(source, i, result, statement, false, &rows);
            const QStringList items = ValueCompletion::LookupListItems(rows);
            // Saved first because clearing an editable combo box also empties its text, and adding
            // items to an empty one makes the first item current. Setting the index to -1 undoes
            // that choice and empties the text again, so the saved text has to be put back after
            // it, not before.
            const QString before = FieldValue(i);
            box.clear();
            box.addItems(items);
            if (items.isEmpty()) {
                Debug_Code::LogMessage(QStringLiteral("Zero rows returned by ODBC query"), 8);
                box.addItem(QString());
            }
            box.setCurrentIndex(-1);
            box.setEditText(before);
            fraCover->setVisible(fieldCount() == 1);
            IndexingGlobals& g = Indexing();
            // Records which statement and values this list was built from. A field without a slot
            // in the key list is simply not recorded.
            if (i < g.LastODBCLookupKey.size()) g.LastODBCLookupKey[i] = panelCompletionLookupKey(statement);
            const QString retained = f.RetainedValue();
            Debug_Code::LogMessage(QStringLiteral("retained value ") + retained, 8);
            if (!retained.isEmpty()) {
                // The retained value is reused only when the new list contains it; one that the
                // current lookup no longer returns isn't carried over, and the text saved above
                // stays.
                const int found = ValueCompletion::RetainedItemIndex(items, retained);
                for (int k = 0; k < items.size() && (found < 0 || k <= found); ++k)
                    Debug_Code::LogMessage(QStringLiteral("comparing to list value ") + box.currentText(), 8);
                if (found >= 0) {
                    Debug_Code::LogMessage(QStringLiteral("reusing retained value ") + retained, 8);
                    setFieldValue(i, retained);
                }
            }
        }
        // A sole item is chosen for the operator and replaces the text put back above. This also
        // covers a query without rows: its one blank item is selected, so the field ends up empty
        // instead of keeping a value the lookup didn't confirm.
        if (box.count() == 1) {
            box.setCurrentIndex(0);
            f.setFieldValue(box.currentText());
        }
    });
    // 5. The sequence number.
    panelCompletionStep(proc, [&] {
        if (f.FieldSequenceNumber() >= 1)
            setFieldValue(i, OCR_Code::ValidateZone(f, QString::number(f.FieldSequenceNumber())));
    });
    // 6. Hidden fields.
    panelCompletionStep(proc, [&] {
        IndexingGlobals& g = Indexing();
        // A hidden field that can't be skipped has to be filled by someone, so it is shown after
        // all. ShowField must follow HideAllFieldControls, or the field would be hidden again.
        // FieldAwaitsOperator becomes true on this path alone; both a skippable hidden field and
        // an ordinary shown field set it to false.
        if (f.HideFieldFromOperator() && !CanSkipField(f)) {
            HideAllFieldControls();
            ShowField(i);
            g.FieldAwaitsOperator = true;
            return;
        }
        if (f.HideFieldFromOperator()) {
            if (f.AutoSubmitDocument()) HideAllFieldControls();
            m_frame.setTitle(QString());
        }
        g.FieldAwaitsOperator = false;
    });
}

// Gathers the field's extraction settings, the values of all fields and the names of the input
// file, and leaves the computation to ValueCompletion::ExtractValue. Only the outcome is applied
// here. An index out of range or an unloaded ZDX is ignored.
void IndexPanel::ExtractValueFromPreviousField(int32_t fieldIndex)
{
    ZDX_Class* z = zdx();
    if (!z || fieldIndex < 0 || fieldIndex >= fieldCount()) return;
    auto f = z->Fields().item_index(fieldIndex);
    ValueCompletion::ExtractionSettings s;
    s.previousValueField = f->PreviousValueField();
    s.splitDelimiter = f->SplitDelimiter();
    s.extractItem = f->ExtractItem();
    s.windowTitle = f->ZDXWindowTitle();
    s.fillZeros = f->FillZeros() != 0;
    s.maskStartColumn = f->MaskStartColumn1();
    s.maskEndColumn = f->MaskEndColumn1();
    s.keepLeftOf = f->KeepLeftOf();
    s.keepRightOf = f->KeepRightOf();
    ValueCompletion::ExtractionContext c;
    for (int32_t k = 0; k < fieldCount(); ++k)
        c.fieldValues << FieldValue(k);
    const StartupGlobals& st = Startup();
    c.inputFileName = st.InputFileName;
    c.inputFileBaseName = st.InputFileBaseName;
    c.inputSubFolder = st.InputSubFolder;
    c.openedFilePath = st.OpenedFilePath;
    // Without a loaded job the default input directory keeps its initial value, and extraction
    // goes on without it.
    if (JobSettings_Class* job = CurrentJobIfLoaded()) c.defInputDirectory = job->DefInputDirectory();
    // The window search is passed in as a callback, which keeps the desktop lookup and its logging
    // out of the extraction code. An empty title means that no window matched.
    c.findWindowTitle = [](const QString& pattern) {
        Debug_Code::LogMessage(QStringLiteral("Searching for window title like ") + pattern, 8);
        const QString title = Form_Code::FindWindowTitleLike(pattern);
        if (title.isEmpty())
            Debug_Code::LogMessage(QStringLiteral("Not found: ") + pattern, 4);
        else
            Debug_Code::LogMessage(QStringLiteral("Found: ") + title, 8);
        return title;
    };
    const ValueCompletion::ExtractionResult r = ValueCompletion::ExtractValue(s, FieldValue(fieldIndex), c);
    // The value is written before the failure check, so whatever a failed extraction returns still
    // reaches the field. The comparison spares the box a needless write when nothing changed.
    if (r.value != FieldValue(fieldIndex)) setFieldValue(fieldIndex, r.value);
    if (r.failed) {
        Debug_Code::LogError(kIndexPanelCompletionModule, QStringLiteral("ProcessField"), r.error);
        return;
    }
    if (r.clearValidationError) f->setValidationError(false);
    if (r.validate) setFieldValue(fieldIndex, OCR_Code::ValidateZone(*f, r.value));
}

// Opens the one browse that the field's settings call for. The tests form a chain in which the
// first match wins, so a field with both a database search and a TRIM browse gets the database
// search. A branch sets handled only when a value was written; after a cancelled browse the field,
// the focus and the last-button flag stay as they were.
void IndexPanel::cmdBrowseFolder_Click(int32_t index)
{
    ZDX_Class* z = zdx();
    if (!z || index < 0 || index >= fieldCount() || index >= ZoneValue_ComboBox.size()) return;
    bool& busy = Startup().IndexingBusy;
    busy = true;
    // The guard clears the busy flag on each way out, including the early return of the DocuShare
    // branch and an exception from one of the dialogs. Without it the OCR button's handler, which
    // returns at once while the flag is set, would stop responding.
    const auto clearBusy = qScopeGuard([&busy] { busy = false; });
    auto f = z->Fields().item_index(index);
    bool handled = false;
    const bool docuShare = f->BrowseDocushareFolder() || f->PrependDocushareFile() || f->AppendDocushareFile() ||
                           f->ReplaceDocushareFile() || f->CreateDocushareFolder();
    if (f->ZDXEnableODBCLookup() && f->ZDXRebuildODBCLookupList() == 5) {
        // The database search window; a cancelled search leaves the value as it was.
        QString value;
        if (m_host.panelDatabaseSearch(index, value)) {
            setFieldValue(index, value);
            handled = true;
        }
    } else if (docuShare) {
        // The DocuShare browse writes the field itself; the field is then processed again.
        browseDocuShare(index);
        return;
    } else if (f->TRIMBrowseButtonType() > 0) {
        // The TRIM look-up writes its choice; one that keeps the field changes nothing.
        if (const std::optional<QString> value = TRIM_Code::BrowseTRIM(index, window())) {
            setFieldValue(index, *value);
            handled = true;
        }
    } else if (f->QAS_BrowseType() > 0) {
        // The address picked in the QAS search window, its lines joined.
        if (const std::optional<QString> value = QAS_Code::LookupQASAddress(index)) {
            setFieldValue(index, *value);
            handled = true;
        }
    } else if (f->WorkSite8XBrowseButtonType() > 0) {
        // The WorkSite folder browse (type 1) or the lookup window (custom attribute, user,
        // class); a folder picked or an id chosen fills the field.
        const std::optional<QString> value =
            f->WorkSite8XBrowseButtonType() == 1
                ? WorkSite8X_Code::BrowseWorkSiteFolder(index, window())
                : std::optional<QString>(WorkSite8XOtherLookup_Form::ShowDialog(
                      index, [this](int32_t i) { return FieldValue(i); }, window()));
        // The lookup window returns a plain string, so an empty string from it has to count as no
        // choice, just like the empty optional of the folder browse.
        if (value && !value->isEmpty()) {
            setFieldValue(index, *value);
            handled = true;
        }
    } else if (f->ObjectiveBrowseButtonType() > 0) {
        // The Objective choosers write their choice; a closed one keeps the field.
        if (const std::optional<QString> value = Objective70_Code::BrowseObjective(index, window())) {
            setFieldValue(index, *value);
            handled = true;
        }
    } else if (f->MeridioBrowseType() > 0) {
        // The Meridio category, keyword or container browse writes the field and its partner.
        const Meridio_Code::FieldValues current{FieldValue(index), PartnerFieldValue(index)};
        // An error in the browse is logged and yields an empty optional, which then looks the same
        // as a cancelled browse: neither the field nor its partner changes.
        const auto chosen = TrapOr(kIndexPanelCompletionModule, QStringLiteral("cmdBrowseFolder_Click"),
                                   std::optional<Meridio_Code::FieldValues>(),
                                   [&] { return Meridio_Code::BrowseMeridio(*z, *f, current); });
        if (chosen) {
            setFieldValue(index, chosen->field);
            if (f->PartnerOffset() > 0) setPartnerFieldValue(index, chosen->partner);
            handled = true;
        }
    } else if (f->UseBrowseDialogDirectoryName()) {
        JobSettings_Class* job = CurrentJobIfLoaded();
        const QString output = job ? job->DefOutputDirectory() : QString();
        QString chosen;
        if (Form_Code::FolderDialogForString(chosen, output, QString(),
                                             QStringLiteral("Select Output Directory"), window())) {
            QString value, reason;
            // The chosen folder is turned into a value relative to the job's output directory.
            // When that isn't possible, the operator is shown the reason and the field keeps its
            // value.
            if (ValueCompletion::BrowsedSubFolder(output, chosen, &value, &reason)) {
                setFieldValue(index, value);
                handled = true;
            } else {
                MsgBox(reason, MsgBoxStyle::Exclamation);
            }
        }
    }
    if (!handled) return;
    letEventsRun();
    TrapQuietlyAndGoOn([&] {
        focusBox(index);
        // Leaves the text unselected after focusing, so that the next key typed doesn't replace
        // the value just chosen.
        if (QLineEdit* edit = ZoneValue_ComboBox[index]->lineEdit()) edit->setSelection(0, 0);
    });
    mbLastZDXWasDSBrowseButton = false;
}

// Collects the field's zone, its OMR group, the page's size and resolution and the view settings,
// then lets ViewPositioning decide how to move the view. The group positioned last is kept between
// calls and handed in again, so the decision can take into account that the view already stands on
// that group. Nothing happens when there is no view port.
void IndexPanel::positionView(int32_t i, ZDX_Field_Class& f, const ZoneRect& r, bool)
{
    ViewPositioning::ViewPort* view = m_host.panelViewPort();
    if (!view) return;
    ZDX_Class& z = *zdx();
    ViewPositioning::Field field;
    field.hasZone = f.ZoneRight() != 0 || f.ZoneBottom() != 0;
    field.hideZone = f.HideZoneFromOperator();
    field.useDiscover = f.UseDiscover();
    field.showSearchBorder = f.ShowSearchBorder();
    field.templateLeft = f.ZoneLeft();
    // The groups refer to fields by numbers counted from 1, hence i + 1. A field in no group gives
    // a null pointer and keeps the group members at their defaults.
    if (auto group = z.OMRGroups().item_index(z.OMRGroups().IndexOfFirstGroupToReferenceField(i + 1))) {
        field.inGroup = true;
        field.groupLeft = group->GroupZoneLeft();
        field.groupTop = group->GroupZoneTop();
        field.groupBottom = group->GroupZoneBottom();
    }
    ViewPositioning::Context c;
    c.defaultPosition = z.DefaultViewerImagePosition();
    if (UserSettings_Class* user = UserSettingsIfLoaded()) c.fitToWindow = user->FitToWindow();
    c.keepViewForReroute = z.AutoRerouteExceptionsOnSubmit() && z.HideZDXZonesDuringProcessing() &&
                           !z.DefaultRerouteDataExceptionJobType().isEmpty();
    c.zone = r;
    const QSize size = m_host.panelPageSize();
    c.pageWidth = size.width();
    c.pageHeight = size.height();
    const QPointF res = m_host.panelPageResolution();
    // A resolution that is unknown or zero is not copied, so the context's own defaults remain in
    // use.
    if (res.x() > 0) c.resX = res.x();
    if (res.y() > 0) c.resY = res.y();
    c.currentGroup = m_currentGroupName;
    c.lastPositionedGroup = m_lastPositionedGroupName;
    panelCompletionStep(QStringLiteral("ProcessField"), [&] {
        m_lastPositionedGroupName = ViewPositioning::Position(field, c, *view).lastPositionedGroup;
    });
    letEventsRun();
}

// Reads the rectangle the operator has drawn into the current field, replacing its value. Unlike
// readZone it doesn't stop at a field that is already filled, and it takes the type from the
// field's zone flags. All the checks come before the busy flag is set, so an early return can't
// leave it standing; the window is disabled during the read because events may still run inside
// it.
void IndexPanel::CmdDoOCR_Click()
{
    bool& busy = Startup().IndexingBusy;
    if (busy) return;
    ZDX_Class* z = zdx();
    const int32_t c = Indexing().CurrentFieldIndex;
    if (!z || c < 0 || c >= fieldCount() || c >= ZoneValue_ComboBox.size()) return;
    QRect drawn;
    if (!m_host.panelOutline(drawn)) return;
    busy = true;
    const ScreenPointer::Scope hourglass;
    window()->setEnabled(false);
    const auto restore = qScopeGuard([&busy, this] {
        window()->setEnabled(true);
        busy = false;
    });
    // A trial read of the drawn zone into the box on screen: a failure is logged.
    TrapAndGoOn(kIndexPanelCompletionModule, QStringLiteral("CmdDoOCR_Click"), [&] {
        // The drawn rectangle becomes the field's zone, in the page's own pixels.
        const QPointF res = m_host.panelPageResolution();
        const double k = res.x() > 0 && res.y() > 0 ? res.y() / res.x() : 1.0;
        ZoneRect r;
        r.Left = Common_Functions::RoundHalfEven(drawn.left() * k);
        r.Top = Common_Functions::RoundHalfEven(drawn.top() * k);
        // QRect's right and bottom are the last pixels inside, so 1 is added to get the exclusive
        // edge ZoneRect uses. With k at 1, a rectangle drawn from 100 to 299 gives Left 100 and
        // Right 300, a width of 200.
        r.Right = Common_Functions::RoundHalfEven((drawn.right() + 1) * k);
        r.Bottom = Common_Functions::RoundHalfEven((drawn.bottom() + 1) * k);
        // Stored before the type is known: the drawn zone stays with the field even if none of its
        // zone flags is set and nothing is read.
        m_scaled[c] = r;
        auto f = z->Fields().item_index(c);
        // The first flag set, in the order OCR, ICR, barcode, OMR.
        const int32_t type = f->UseZoneAsOCRZone()   ? 2
                             : f->UseZoneAsICRZone() ? 3
                             : f->UseZoneAsBCRZone() ? 1
                             : f->UseZoneAsOMRZone() ? 4
                                                     : 0;
        if (type == 0) return;
        setFieldValue(c, QString());
        Recognition().WordConfidence = -1;
        Indexing().OCRFieldIndex = c;
        OCR_Code::ZoneReading().OCRFieldIndex = c;
        QComboBox& box = *ZoneValue_ComboBox[c];
        // An OCR read drops the old list, so the count below is 0 and the text goes in directly.
        // ICR and barcode fields keep their items, and the text read has to select one of them.
        if (type == 2) {
            box.clear();
            box.clearEditText();
            fraCover->show();
        }
        bool questionable = false;
        // Discover is off here, so the reader returns plain text with no coordinates in front, and
        // the word table is left alone.
        const QString text = OCR_Code::ValidateZone(*f, readRect(c, *f, r, type, false, &questionable));
        if (type == 4 || box.count() == 0) {
            setFieldValue(c, text);
            if (questionable || !OCR_Code::FitsValidationMask(*f, text)) f->setValidationError(true);
            return;
        }
        if (Form_Code::SelectComboItem(box, text, QString(), f->AcceptNonListEntry() ? 0 : -1, TextCompare))
            f->setValidationError(false);
        f->setFieldValue(FieldValue(c));
    });
    TrapQuietlyAndGoOn([&] {
        focusBox(c);
        if (QLineEdit* edit = ZoneValue_ComboBox[c]->lineEdit()) edit->setSelection(0, 0);
    });
}

// Starts drawing a zone only if none is outlined yet. A field with predefined coordinates normally
// refuses a drawn one; the exception is a Discover field whose search border isn't shown, where
// the operator sees no outline to work with.
void IndexPanel::cmdAddZone_Click()
{
    ZDX_Class* z = zdx();
    const int32_t c = Indexing().CurrentFieldIndex;
    if (!z || c < 0 || c >= fieldCount()) return;
    auto f = z->Fields().item_index(c);
    QRect outline;
    if (m_host.panelOutline(outline)) return;
    const bool predefined = f->ZoneCoordinates();
    if (predefined && !(f->UseDiscover() && !f->ShowSearchBorder())) return;
    m_host.panelStartZoneDrawing();
}

// Passes the request to ZoneCapture with the panel's work image. A failure is logged and returned
// as false without a message on screen, so the caller has to check the result.
bool IndexPanel::CaptureZone(const QString& sourceFile, const QString& imageFile, int32_t pageNumber,
                             const QString& left, const QString& top, const QString& right,
                             const QString& bottom, const QString& outputFormat)
{
    QString error;
    if (ZoneCapture::CaptureZone(m_host.panelWorkImage(), sourceFile, imageFile, pageNumber, left, top, right,
                                 bottom, outputFormat, &error))
        return true;
    Debug_Code::LogError(kIndexPanelCompletionModule, QStringLiteral("CaptureZone"), error);
    return false;
}
