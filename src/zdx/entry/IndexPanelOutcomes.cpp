// How indexing of a document ends: Submit (values checked, zone images captured, output
// values, PDF texts, the second profiling pass, what carries to the next document), Route
// and Delete, Halt, ZDX Email and ZDX Print. The plain parts are in indexing/DocumentOutcome.

#include "zdx/entry/IndexPanel.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "indexing/DocumentOutcome.h"
#include "indexing/FieldValidation.h"
#include "indexing/IndexingGlobals.h"
#include "indexing/ZoneCapture.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Collection.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"

#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

namespace {
const QString kIndexPanelOutcomesModule = QStringLiteral("Main_Form");

// Building the panel again clears every field's per-batch sequence flag; for the next
// document of the same batch the flags are kept, so a per-batch sequence number goes up
// once per batch and not with every document.
template <typename Fn> void keepBatchSequenceFlags(ZDX_Class* z, Fn&& rebuild)
{
    QList<bool> flags;
    if (z)
        for (int32_t i = 0; i < z->Fields().Count(); ++i)
            flags << z->Fields().item_index(i)->BatchSequenceUpdated();
    rebuild();
    if (z)
        for (int32_t i = 0; i < z->Fields().Count() && i < flags.size(); ++i)
            if (flags[i]) z->Fields().item_index(i)->setBatchSequenceUpdated(true);
}
} // namespace

void IndexPanel::connectOutcomes()
{
    connect(Submit_Button, &QPushButton::clicked, this, [this] { Submit_Button_Click(); });
    connect(Halt_Button, &QPushButton::clicked, this, [this] { Halt_Button_Click(); });
    connect(cmdRoute, &QPushButton::clicked, this, [this] { cmdRoute_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdZDXEmail, &QPushButton::clicked, this, [this] { cmdZDXEmail_Click(); });
    connect(cmdZDXPrint, &QPushButton::clicked, this, [this] { cmdZDXPrint_Click(); });
    m_submitTimer.setSingleShot(true);
    connect(&m_submitTimer, &QTimer::timeout, this, [this] { Submit_Timer_Timer(); });
}

QString IndexPanel::Remove_Output_Characters(const QString& value, int32_t fieldIndex) const
{
    ZDX_Class* z = zdx();
    if (!z || fieldIndex < 0 || fieldIndex >= z->Fields().Count()) return value;
    return DocumentOutcome::RemoveOutputCharacters(*z->Fields().item_index(fieldIndex), value);
}

// Every field in order; at the first failure the panel stands on that field with the
// message in its caption and processes it again. Until the full field validation is in
// place this checks mandatory fields only.
bool IndexPanel::checkFieldsForOutcome()
{
    ZDX_Class* z = zdx();
    if (!z) return false;
    IndexingGlobals& g = Indexing();
    const bool firstDocument = Startup().FirstDocumentOfBatch;
    for (int32_t i = 0; i < fieldCount(); ++i) {
        ZDX_Field_Class& f = *z->Fields().item_index(i);
        // Every field through the field check; a spelling error goes to the spelling dialog
        // and the value is checked again with the operator's words.
        QString message;
        if (!FieldWalk::IgnoreRuleApplies(walkField(i))) {
            bool spelling = false;
            bool valid = IsFieldValueValid(f, spelling);
            if (!valid && spelling && ProcessSpellingError(f)) valid = IsFieldValueValid(f, spelling);
            if (!valid)
                message = g.FieldValidationMessage.isEmpty() ? QStringLiteral("Invalid value")
                                                             : g.FieldValidationMessage;
        }
        if (!message.isEmpty()) {
            g.FieldValidationMessage = message;
            m_currentGroupName = FindOMRGroupOfField(i);
            HideAllFieldControls();
            ShowField(i);
            m_panelFieldIndex = i;
            ShowFieldCaption(i, g.FieldValidationMessage, m_currentGroupName);
            m_gate.reset();
            ProcessField(i);
            if (i < ZoneValue_ComboBox.size()) ZoneValue_ComboBox[i]->setFocus(Qt::OtherFocusReason);
            // Processing may have moved on; the caption keeps the message of the field.
            ShowFieldCaption(i, message, m_currentGroupName);
            return false;
        }
        g.FieldValidationMessage.clear();
        if (i == m_panelFieldIndex && !(f.HideFieldFromOperator() && !firstDocument && CanSkipField(f)))
            ShowFieldCaption(i, QString(), FindOMRGroupOfField(i));
    }
    return true;
}

bool IndexPanel::checkOMRGroupsForOutcome()
{
    ZDX_Class* z = zdx();
    if (!z) return false;
    if (z->AutoRerouteExceptionsOnSubmit() && !z->DefaultRerouteDataExceptionJobType().isEmpty()) return true;
    QStringList values;
    for (int32_t i = 0; i < fieldCount(); ++i)
        values << FieldValue(i);
    for (int32_t gi = 0; gi < z->OMRGroups().Count(); ++gi) {
        int32_t first = -1;
        const QString message = FieldValidation::OMRGroupCheck(*z, gi, values, &first);
        if (message.isEmpty()) continue;
        Indexing().FieldValidationMessage = message;
        if (first >= 0 && first < fieldCount()) {
            m_currentGroupName = z->OMRGroups().item_index(gi)->GroupName();
            HideAllFieldControls();
            ShowField(first);
            m_panelFieldIndex = first;
            ShowFieldCaption(first, message, m_currentGroupName);
            focusBox(first);
        }
        return false;
    }
    return true;
}

void IndexPanel::tellNotSubmitted(const QString& why)
{
    Debug_Code::LogError(kIndexPanelOutcomesModule, QStringLiteral("Submit_Button_Click"),
                         QStringLiteral("The document was not submitted: ") + why);
    MsgBox(QStringLiteral("The document was not submitted: ") + why +
               QStringLiteral(".\r\nIt is still in the panel with its values."),
           MsgBoxStyle::Exclamation);
}

void IndexPanel::tellSequencesNotAdvanced()
{
    MsgBox(
        QStringLiteral("The sequence numbers of this ZDX could not be advanced after the document; check the "
                       "numbers of the next document."),
        MsgBoxStyle::Exclamation);
}

void IndexPanel::Submit_Timer_Timer()
{
    m_submitTimer.stop();
    Debug_Code::LogMessage(QStringLiteral("Submit T-Event Initiated"), 8);
    Submit_Button_Click();
}

void IndexPanel::Submit_Button_Click()
{
    const QString proc = QStringLiteral("Submit_Button_Click");
    if (Startup().IndexingBusy) return;
    ZDX_Class* z = zdx();
    if (!z) return;
    IndexingGlobals& g = Indexing();
    StartupGlobals& s = Startup();
    ProfilingGlobals& p = Profiling();
    // 1. The zone as the operator last drew or moved it (shown state; a failure is logged).
    TrapAndGoOn(kIndexPanelOutcomesModule, proc, [&] {
        QRect outline;
        if (m_host.panelOutline(outline) && g.CurrentFieldIndex >= 0 && g.CurrentFieldIndex < m_scaled.size())
            m_scaled[g.CurrentFieldIndex] =
                ZoneRect{outline.left(), outline.right() + 1, outline.top(), outline.bottom() + 1};
        m_host.panelClearOutline();
    });
    // 2. Values and OMR groups.
    if (!checkFieldsForOutcome()) return;
    if (!checkOMRGroupsForOutcome()) return;
    // 3. Zone images.
    const QString cache = RequireUserSettings().CachePath();
    for (int32_t i = 0; i < fieldCount(); ++i) {
        ZDX_Field_Class& f = *z->Fields().item_index(i);
        if (!f.UseZoneAsImage() || f.ZoneRight() == 0 || f.ZoneBottom() == 0) continue;
        QString error;
        const bool captured = ZoneCapture::CaptureZone(
            m_host.panelWorkImage(), m_host.panelWorkingFile(),
            DocumentOutcome::ZoneImageFile(cache, i + 1, f.ZoneImageOutputType()),
            std::max(1, f.ZonePageNumber()), QString::number(f.ZoneLeft()), QString::number(f.ZoneTop()),
            QString::number(f.ZoneRight()), QString::number(f.ZoneBottom()), f.ZoneImageOutputType(), &error);
        if (!captured) {
            Debug_Code::LogMessage(QStringLiteral("Zone %1 not captured: %2").arg(i + 1).arg(error), 1);
            MsgBox(QStringLiteral("Failed to capture image of zone ") + QString::number(i + 1),
                   MsgBoxStyle::Critical);
            return;
        }
    }
    // 4. Output values, retained values and the values handed to the output.
    // A document whose values could not all be taken is not written: it stays in the panel.
    QStringList values, outputValues;
    if (!Trap(kIndexPanelOutcomesModule, proc, [&] {
            const QDateTime now = QDateTime::currentDateTime();
            for (int32_t i = 0; i < fieldCount(); ++i) {
                ZDX_Field_Class& f = *z->Fields().item_index(i);
                const QString value = FieldValue(i);
                values << value;
                outputValues << DocumentOutcome::OutputValue(f, value, now);
                if (f.FieldValue() != value) f.setFieldValue(value);
                f.setRetainedValue(f.Retain() ? value : QString());
                f.setZDXValue(value);
            }
        })) {
        tellNotSubmitted(QStringLiteral("its field values could not be taken"));
        return;
    }
    // 5. PDF keywords and bookmark, part of the output.
    if (!Trap(kIndexPanelOutcomesModule, proc,
              [&] { DocumentOutcome::AppendPdfTexts(*z, outputValues, s.PdfKeywords, s.PdfBookmark); })) {
        tellNotSubmitted(QStringLiteral("its PDF keywords and bookmark could not be made"));
        return;
    }
    // 6. The second pass writes the output and the index files.
    m_host.panelSaveView();
    p.DocumentIndexed = true;
    Output().IndexOutcome = IndexOutcomeCode::Submit;
    p.ExceptionFieldIndexes = g.ExceptionFieldIndexes;
    p.RouteReason = 0;
    p.ZDXDocumentDone = false;
    Submit_Button->setEnabled(false);
    // Whether the output was written is ZDXDocumentDone, which a failure leaves false: the
    // document then stays in the panel below.
    DropResult(Trap(kIndexPanelOutcomesModule, proc,
                    [&] {
                        DropResult(m_host.panelStartProfiling(false),
                                   "a refusal leaves ZDXDocumentDone false, as a failure does");
                    }),
               "ZDXDocumentDone says whether the output was written; a failure leaves it false");
    if (Output().ProfileAborted) {
        Output().ProfileAborted = false;
        Submit_Button->setEnabled(true);
        return;
    }
    // Values carried to the next document (retained, global): a failure is logged and the next
    // document starts without them.
    TrapAndGoOn(kIndexPanelOutcomesModule, proc,
                [&] { DocumentOutcome::CarryValues(*z, values, p.SavedPageCount, g.GlobalFieldVariables); });
    m_host.panelRestoreView();
    if (p.ZDXDocumentDone) {
        nextDocumentAfterOutput();
    } else {
        if (!Trap(kIndexPanelOutcomesModule, proc, [&] {
                DropResult(DocumentOutcome::AdvanceSequences(*z, false),
                           "its result says whether hidden fields are cleared, only when a document is done");
            }))
            tellSequencesNotAdvanced();
        // The document stays in the panel: profiling did not finish its output.
        p.DocumentIndexed = false;
        Submit_Button->setEnabled(true);
    }
}

void IndexPanel::nextDocumentAfterOutput()
{
    const QString proc = QStringLiteral("Submit_Button_Click");
    Indexing().LoadedZonePage = 0;
    // Sequence numbers the operator relies on: when they could not be advanced, he is told.
    if (!Trap(kIndexPanelOutcomesModule, proc, [&] {
            if (ZDX_Class* z = zdx())
                if (DocumentOutcome::AdvanceSequences(*z, true)) Startup().FirstDocumentOfBatch = false;
        }))
        tellSequencesNotAdvanced();
    // The next document's panel (showing).
    TrapAndGoOn(kIndexPanelOutcomesModule, proc, [&] {
        JobSettings_Class* job = CurrentJobIfLoaded();
        if (job && RequireUserSettings().ZDXS().Contains(job->ZDXName()) &&
            m_frame.isVisibleTo(m_frame.window()))
            keepBatchSequenceFlags(zdx(), [&] { SelectZDX(job->ZDXName(), true); });
    });
}

void IndexPanel::cmdRoute_Click()
{
    ZDX_Class* z = zdx();
    if (!z) return;
    if (z->RunFieldValidationFirst() && (!checkFieldsForOutcome() || !checkOMRGroupsForOutcome())) return;
    RouteOrDelete(IndexOutcomeCode::Route, 0);
}

void IndexPanel::cmdDelete_Click()
{
    ZDX_Class* z = zdx();
    if (!z) return;
    if (z->RunFieldValidationFirst() && (!checkFieldsForOutcome() || !checkOMRGroupsForOutcome())) return;
    if (MsgBox(QStringLiteral("Are you sure you really want to delete this image?"), MsgBoxStyle::YesNo) !=
        MsgBoxResult::Yes)
        return;
    RouteOrDelete(IndexOutcomeCode::Delete, 0);
}

void IndexPanel::RouteOrDelete(int32_t outcome, int32_t routeReason)
{
    const QString proc = QStringLiteral("RouteOrDelete");
    ProfilingGlobals& p = Profiling();
    TrapAndGoOn(kIndexPanelOutcomesModule, proc, [&] { m_host.panelClearOutline(); });
    p.DocumentIndexed = true;
    Output().IndexOutcome = outcome;
    p.RouteReason = routeReason;
    p.ExceptionFieldIndexes = Indexing().ExceptionFieldIndexes;
    p.ZDXDocumentDone = false;
    DropResult(Trap(kIndexPanelOutcomesModule, proc,
                    [&] {
                        DropResult(m_host.panelStartProfiling(true),
                                   "a refusal leaves ZDXDocumentDone false, as a failure does");
                    }),
               "ZDXDocumentDone says whether the route or delete was made; a failure leaves it false");
    if (p.ZDXDocumentDone) {
        Indexing().LoadedZonePage = 0;
        JobSettings_Class* job = CurrentJobIfLoaded();
        // The next document's panel (showing).
        TrapAndGoOn(kIndexPanelOutcomesModule, proc, [&] {
            if (job && m_frame.isVisibleTo(m_frame.window()))
                keepBatchSequenceFlags(zdx(), [&] { SelectZDX(job->ZDXName(), true); });
        });
        // Starting the next document on its own: a failure is logged and the operator starts it.
        if (job && (job->UseAutoProfiling() || job->AutoStartJob()))
            TrapAndGoOn(kIndexPanelOutcomesModule, proc, [&] {
                DropResult(m_host.panelStartProfiling(false),
                           "a refused automatic start leaves the next document for the operator to start");
            });
    } else {
        // Nothing happened to the document (the operator cancelled the route, or the
        // step failed): it stays in the panel.
        p.DocumentIndexed = false;
        Submit_Button->setEnabled(true);
    }
}

void IndexPanel::Halt_Button_Click()
{
    const QString proc = QStringLiteral("Halt_Button_Click");
    // Leaving the panel: each step is logged when it fails and the next still runs.
    TrapAndGoOn(kIndexPanelOutcomesModule, proc, [&] { m_host.panelClearOutline(); });
    TrapAndGoOn(kIndexPanelOutcomesModule, proc, [&] {
        IndexingGlobals& g = Indexing();
        g.LastODBCLookupKey = QStringList(fieldCount(), QString());
        g.LastODBCValidatedValue = QStringList(fieldCount(), QString());
    });
    TrapAndGoOn(kIndexPanelOutcomesModule, proc, [&] {
        m_submitTimer.stop();
        m_loadTimer.stop();
        m_frame.setVisible(false);
        Profiling().DocumentIndexed = false;
        Output().IndexOutcome = IndexOutcomeCode::Halt;
        m_host.panelStopProfileTimer();
        m_host.panelHeightChanged(0);
    });
    TrapAndGoOn(kIndexPanelOutcomesModule, proc, [&] { m_host.panelHalted(); });
}

void IndexPanel::cmdZDXEmail_Click()
{
    UserSettings_Class& user = RequireUserSettings();
    if (user.UseSMTPEmail() && !user.SMTPConfigured()) {
        Startup().EmailAfterProfile = false;
        MsgBox(QStringLiteral("Please configure your Admin->Options form Email tab settings first"),
               MsgBoxStyle::OKOnly);
        return;
    }
    ProfilingGlobals& p = Profiling();
    p.DocumentIndexed = true;
    Output().IndexOutcome = IndexOutcomeCode::Email;
    p.ZDXDocumentDone = false;
    DropResult(Trap(kIndexPanelOutcomesModule, QStringLiteral("cmdZDXEmail_Click"),
                    [&] {
                        DropResult(m_host.panelStartProfiling(true),
                                   "a refusal leaves ZDXDocumentDone false, as a failure does");
                    }),
               "ZDXDocumentDone says whether the e-mail was made; a failure leaves it false");
    if (!p.ZDXDocumentDone) p.DocumentIndexed = false;
}

void IndexPanel::cmdZDXPrint_Click()
{
    Err::clear();
    if (!Trap(kIndexPanelOutcomesModule, QStringLiteral("cmdZDXPrint_Click"), [&] { m_host.panelPrint(); })) {
        const QString why = Err::current().description.trimmed();
        MsgBox(QStringLiteral("The document could not be printed") +
                   (why.isEmpty() ? QString() : QStringLiteral(": ") + why) + u'.',
               MsgBoxStyle::Exclamation);
    }
}
