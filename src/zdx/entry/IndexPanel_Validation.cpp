// The index panel's field check, its skip and blank tests, the OMR group hit counts, the
// spelling correction with the spelling dialog, and the two navigation buttons. The rules
// themselves are in indexing/FieldValidation; this side reads the fields, runs the checks
// that need a dictionary or a data source, and moves the panel.

#include "zdx/entry/IndexPanel.h"

#include "forms/Spelling_Dialog.h"
#include "foundation/Debug_Code.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "indexing/FieldValidation.h"
#include "indexing/IndexingGlobals.h"
#include "recognition/Dictionary_Code.h"
#include "recognition/SpellingDict_Class.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "zdx/model/ZDX_Code_Dictionary.h"
#include "zdx/model/ZDX_Code_Lookups.h"
#include "zdx/model/ZDX_ZdxFields.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace {

// Checks field values and moves the operator between fields according to the outcome.
// NextZone_Button_Click leads: it runs IsFieldValueValid on the current field, then the OMR groups
// that end there, and either goes back to the failing field or walks on to the next one that needs
// the operator. The checks share Indexing().FieldValidationMessage for their reason, and
// m_panelFieldIndex holds the panel's place while a walk lets events run. m_gate has to be reset
// before a ProcessField that is meant to do its work. Raises in the checks are trapped and turned
// into a failed check.
const QString kIndexPanelValidationModule = QStringLiteral("Main_Form");


} // namespace

// Copies the settings into a plain structure for the rules. The value is not part of it: callers
// pass FieldValue beside it. It is built anew for each call, so a changed setting counts at once.
FieldValidation::Field IndexPanel::validationField(ZDX_Field_Class& f) const
{
    FieldValidation::Field v;
    v.name = f.Name();
    v.isMandatory = f.IsMandatory();
    v.isNumeric = f.IsNumeric();
    v.isDate = f.IsDate();
    v.format = f.Format();
    v.dateMask = f.DateMask();
    v.minLength = f.MinLength();
    v.maxLength = f.MaxLength();
    v.rangeFrom = f.RangeFrom();
    v.rangeTo = f.RangeTo();
    v.fillZeros = f.FillZeros();
    v.blankValue = f.BlankValue();
    v.ignoreBasedOnField = f.IgnoreBasedOnField();
    v.ignoreWhenFieldIsBlank = f.IgnoreWhenFieldIsBlank();
    v.useFieldAsFilename = f.UseFieldAsFilename();
    v.useFieldAsSubdirectoryName = f.UseFieldAsSubdirectoryName();
    v.useZoneAsOMRZone = f.UseZoneAsOMRZone();
    v.hitValue = f.HitValue();
    v.missValue = f.MissValue();
    v.validationError = f.ValidationError();
    v.autoMoveToNextField = f.AutoMoveToNextField();
    v.autoSubmitDocument = f.AutoSubmitDocument();
    v.partnerOffset = f.PartnerOffset();
    v.hideFieldFromOperator = f.HideFieldFromOperator();
    v.browsesDocuShare = f.BrowseDocushareFolder() || f.AppendDocushareFile();
    return v;
}

// Supplies the current value and the blank value of the field that the ignore setting points to,
// for CanSkipField.
FieldValidation::IgnoreSource IndexPanel::ignoreSourceOf(ZDX_Field_Class& f) const
{
    FieldValidation::IgnoreSource s;
    const int32_t n = f.IgnoreBasedOnField();
    ZDX_Class* z = zdx();
    // The setting counts fields from 1, the panel from 0, so a setting of 3 reads box 2. Zero or a
    // number beyond the last field leaves the source at its defaults.
    if (n >= 1 && z && n <= z->Fields().Count()) {
        s.value = FieldValue(n - 1);
        s.blankValue = z->Fields().item_index(n - 1)->BlankValue();
    }
    return s;
}

bool IndexPanel::IsFieldValueBlank(ZDX_Field_Class& field) const
{
    return FieldValidation::IsFieldValueBlank(validationField(field), FieldValue(field.Index()));
}

// Both values come from the boxes at the time of the call, so the answer can change when the
// operator edits the other field. The walk therefore asks again for each field it meets.
bool IndexPanel::CanSkipField(ZDX_Field_Class& field) const
{
    return FieldValidation::CanSkipField(validationField(field), FieldValue(field.Index()),
                                         ignoreSourceOf(field));
}

// Runs its steps in order and stops at the first failure, or at a pass that settles the value. A
// step may rewrite the box, so the next one reads FieldValue afresh. spellingError becomes true
// only when the dictionary step finds an unknown word, which tells the caller to open the spelling
// dialog. The last two steps record data and cannot fail the value.
bool IndexPanel::IsFieldValueValid(ZDX_Field_Class& field, bool& spellingError)
{
    const QString proc = QStringLiteral("IsFieldValueValid");
    IndexingGlobals& g = Indexing();
    g.FieldValidationMessage.clear();
    spellingError = false;
    const int32_t i = field.Index();
    bool valid = true;
    bool done = false;
    // A check that could not be made is no pass: the value is held as not valid.
    const auto notChecked = [&] {
        valid = false;
        g.FieldValidationMessage = QStringLiteral("The value could not be validated");
    };
    if (!Trap(kIndexPanelValidationModule, proc, [&] {
            JobSettings_Class* job = CurrentJobIfLoaded();
            const QString before = FieldValue(i);
            const FieldValidation::Check c =
                FieldValidation::CheckValue(validationField(field), before, CanSkipField(field),
                                            job ? job->LastDocuShareBrowseAction() : -1);
            // The adjusted value is written even when the check fails. An unchanged one is left
            // alone, since writing has effects of its own, such as clearing the spelling flag.
            if (c.value != before) setFieldValue(i, c.value);
            if (!c.logNote.isEmpty()) Debug_Code::LogError(kIndexPanelValidationModule, proc, c.logNote);
            valid = c.valid;
            done = c.done;
            if (!valid) g.FieldValidationMessage = c.message;
        }))
        notChecked();
    if (!valid) return false;
    // A settled pass skips everything that follows: spelling, the ODBC query, the growing list and
    // the page number.
    if (done) return true;
    // 11. Spelling, with the change list's words put into the value.
    if (!Trap(kIndexPanelValidationModule, proc, [&] {
            QString value = FieldValue(i);
            const bool known = ZDX_Code::FieldValueIsInDictionary(field, value);
            // The dictionary call may change value in place. The corrected words reach the box
            // even when another word is still unknown.
            if (value != FieldValue(i)) setFieldValue(i, value);
            if (!known) {
                spellingError = true;
                valid = false;
                g.FieldValidationMessage = QStringLiteral("Spelling Error");
            }
        }))
        notChecked();
    if (!valid) return false;
    // 12. ODBC validation: a query is run once for the same text.
    if (!Trap(kIndexPanelValidationModule, proc, [&] {
            // A return inside the lambda ends this step only; with valid still true the check goes
            // on to step 13.
            if (!field.ZDXEnableODBCValidation() || field.ZDXRebuildValidateODBCLookupList() != 4) return;
            ZDX_Class* z = zdx();
            if (!z) return;
            // A list of the wrong size is replaced by empty keys, one for each field. Without this
            // the index below could run past its end.
            if (g.LastODBCValidatedValue.size() != z->Fields().Count())
                g.LastODBCValidatedValue = QStringList(z->Fields().Count(), QString());
            // The box's text is put into the field object first, because the statement is built
            // from the settings and not from the boxes.
            field.setFieldValue(FieldValue(i));
            ZDX_ZdxFields source(*z);
            const ZDX_Code::ODBCStatement statement = ZDX_Code::BuildODBCValidationSQL(source, i);
            QString key = statement.sql;
            // The separator keeps the bound values apart: "12" and "3" would otherwise give the
            // same key as "1" and "23".
            for (const QVariant& v : statement.values)
                key += QChar(0x1f) + v.toString();
            // Failures clear the stored key, so an equal key means that this very query has
            // already passed. A failed value is queried again at the next check.
            if (key == g.LastODBCValidatedValue[i]) return;
            QString rows;
            QStringList rowList;
            ZDX_Code::RunODBCQuery(source, i, rows, statement, true, &rowList);
            // Stored once the query has returned, so a raise does not mark this text as validated.
            g.LastODBCValidatedValue[i] = key;
            if (rows.isEmpty()) {
                g.FieldValidationMessage = QStringLiteral("ODBC Validation Lookup Failed! 0 Rows Found");
                g.LastODBCValidatedValue[i].clear();
                valid = false;
                return;
            }
            // The first row whole: a value may hold the ";" that ends rows in the text.
            const QString first = rowList.value(0);
            // The comparison is exact, so letter case and spaces count. A match also sets done,
            // which ends the check before the list and page number steps.
            if (first == FieldValue(i)) {
                g.FieldValidationMessage.clear();
                done = true;
                return;
            }
            g.FieldValidationMessage =
                QStringLiteral("ODBC Validation Lookup Failed! Returned value = ") + first;
            g.LastODBCValidatedValue[i].clear();
            valid = false;
        }))
        notChecked();
    if (!valid) return false;
    if (done) return true;
    // 13. The list grows by the values the operator keys (a convenience of the list: a
    // failure is logged).
    TrapAndGoOn(kIndexPanelValidationModule, proc, [&] {
        const QString trimmed = FieldValue(i).trimmed();
        if (!field.UpdateList() || trimmed.isEmpty()) return;
        QString list = field.Default();
        if (list.toUpper().contains(trimmed.toUpper())) return;
        // One trailing separator is dropped, so "A;B;" with C added becomes "A;B;C" without an
        // empty item in between.
        if (list.endsWith(u';')) list.chop(1);
        field.setDefault(list + u';' + trimmed);
    });
    // 14. The first page number of audit stamps (a failure is logged; the number stays).
    TrapAndGoOn(kIndexPanelValidationModule, proc, [&] {
        if (!field.UseFieldAsPageNumberOffset()) return;
        bool ok = false;
        const double d = FieldValue(i).trimmed().toDouble(&ok);
        // Text that is no number, or one too large for 32 bits, gives 1; the bound keeps the cast
        // defined. In the default rounding mode halves go to the even number, so 2.5 gives 2 and
        // 3.5 gives 4.
        g.PageNumberOffset = ok && std::isfinite(d) && std::abs(d) < 2147483647.0
                                 ? static_cast<int32_t>(std::nearbyint(d))
                                 : 1;
    });
    return true;
}

// ---- OMR groups -------------------------------------------------------------------------

QList<int32_t> IndexPanel::GetOMRGroupsEndingAtField(int32_t fieldIndex) const
{
    QList<int32_t> groups;
    ZDX_Class* z = zdx();
    if (!z) return groups;
    for (int32_t g = 0; g < z->OMRGroups().Count(); ++g) {
        const QList<int32_t> members = z->OMRGroups().item_index(g)->Members();
        // Members are field numbers from 1, so a group of 4, 5 and 6 ends at field index 5. A
        // group without members ends nowhere.
        if (!members.isEmpty() && members.last() == fieldIndex + 1) groups << g;
    }
    return groups;
}

// Returns the field to go back to for the first failing group, or -1 when none fails. Later groups
// are not looked at after a failure, so the message belongs to the field returned.
int32_t IndexPanel::CheckOMRGroupsEndingAtField(int32_t fieldIndex)
{
    GroupHitsInvalid = false;
    for (int32_t g : GetOMRGroupsEndingAtField(fieldIndex)) {
        // The focus is left alone here, since the caller moves it after showing the caption.
        const int32_t failing = ValidateOMRGroupHits(g, false);
        if (failing >= 0) {
            GroupHitsInvalid = true;
            return failing;
        }
    }
    return -1;
}

// Returns -1 for a group that passes, otherwise the field index the check reports. The shared
// message is written on failure alone, so a pass leaves an earlier message standing.
int32_t IndexPanel::ValidateOMRGroupHits(int32_t groupIndex, bool focusFirstMember)
{
    ZDX_Class* z = zdx();
    if (!z) return -1;
    QStringList values;
    for (int32_t i = 0; i < fieldCount(); ++i)
        values << FieldValue(i);
    int32_t first = -1;
    const QString message = FieldValidation::OMRGroupCheck(*z, groupIndex, values, &first);
    if (message.isEmpty()) return -1;
    Indexing().FieldValidationMessage = message;
    if (focusFirstMember) {
        m_gate.reset();
        focusAndProcess(first);
    }
    return first;
}

// ---- Spelling ---------------------------------------------------------------------------

bool IndexPanel::ProcessSpellingError(ZDX_Field_Class& field)
{
    const int32_t i = field.Index();
    // Without a dictionary, without text or with a value already settled there is nothing to ask,
    // and the field counts as passed. False is returned only when the operator cancels.
    if (field.DictionaryName().compare(QLatin1String("None"), Qt::CaseInsensitive) == 0 ||
        FieldValue(i).trimmed().isEmpty() || field.SpellChecked())
        return true;
    SpellingDict_Class* dictionary = Dictionary_Code::SpellingDictionary(field.DictionaryName());
    // The hooks hold this dialog by reference, so it has to last until SpellingWalk has returned.
    Spelling_Dialog dialog(this);
    FieldValidation::SpellingHooks hooks;
    hooks.contains = [dictionary](const QString& word) {
        return dictionary->Contains(word, true, false, true);
    };
    hooks.changeWord = [dictionary](const QString& word) { return dictionary->ChangeWord(word, true); };
    hooks.ask = [&dialog, dictionary](const QString& word) {
        dialog.ShowDialog(dictionary, word);
        FieldValidation::SpellingReply reply;
        // Cancel is tested before Ignore. Whatever is neither counts as a change, and the
        // replacement word is read in that case alone.
        if (dialog.UserCancelled())
            reply.answer = FieldValidation::SpellingAnswer::Cancel;
        else if (dialog.IgnoringWord())
            reply.answer = FieldValidation::SpellingAnswer::Ignore;
        else {
            reply.answer = FieldValidation::SpellingAnswer::Change;
            reply.changeTo = dialog.ChangeTo();
        }
        return reply;
    };
    hooks.rewrite = [this, i](const QString& value) { setFieldValue(i, value); };
    const FieldValidation::SpellingResult r = FieldValidation::SpellingWalk(FieldValue(i), hooks);
    // After a cancel the final value is not written, so the box keeps whatever the rewrite hook
    // last put there.
    if (!r.cancelled) setFieldValue(i, r.value);
    // Writing the value clears the flag (a changed value is checked again): set it last.
    field.setSpellChecked(!r.cancelled);
    return !r.cancelled;
}

// ---- Navigation -------------------------------------------------------------------------

// The focus the panel gives counts as a request for the field; the processing that
// follows is the one that works.
void IndexPanel::focusAndProcess(int32_t i)
{
    focusBox(i);
    m_gate.reset();
    ProcessField(i);
}

// Checks the field in hand, then either returns to the failing field or walks on. It can be
// entered again during its own walk, because letEventsRun and ProcessField may lead to another
// navigation, so state in members is read again after such calls.
void IndexPanel::NextZone_Button_Click()
{
    const QString proc = QStringLiteral("NextZone_Button_Click");
    ZDX_Class* z = zdx();
    const int32_t count = fieldCount();
    if (!z || m_panelFieldIndex > count || count == 0) return;
    NextZone_Button->setEnabled(false);
    // A disabled button marks a navigation in progress. When Previous is disabled its walk is
    // still running, and this one gives way; PreviousZone_Button_Click makes the same test the
    // other way round.
    if (!PreviousZone_Button->isEnabled()) {
        NextZone_Button->setEnabled(true);
        return;
    }
    // Set up after the test above, so each later exit, including the early return in the walk,
    // enables the button again.
    const auto reenable = qScopeGuard([this] { NextZone_Button->setEnabled(true); });
    const ScreenPointer::Scope hourglass; // for the length of the navigation
    IndexingGlobals& g = Indexing();
    StartupGlobals& s = Startup();
    m_gate.reset();
    // The index may stand one past the last field: with 5 fields an index of 5 is taken as field
    // 4.
    const int32_t here = std::min(m_panelFieldIndex, count - 1);
    auto field = z->Fields().item_index(here);

    // 4. The field in hand, then the OMR groups that end at it.
    int32_t failing = -1;
    bool spellingError = false;
    DropResult(Trap(kIndexPanelValidationModule, proc,
                    [&] {
                        failing = here;
                        if (!IsFieldValueValid(*field, spellingError)) return;
                        // With automatic rerouting on and a job type named for it, the group check
                        // is left out and a valid field passes at once.
                        if (z->AutoRerouteExceptionsOnSubmit() &&
                            !z->DefaultRerouteDataExceptionJobType().isEmpty())
                            failing = -1;
                        else
                            failing = CheckOMRGroupsEndingAtField(here);
                    }),
               "failing is set to this field first, so a raise keeps it failing");
    // Declared outside the loop because step 8 needs it. A break leaves k on the field where the
    // walk ended, so k equal to count means that no field broke it off.
    int32_t k = here + 1;
    if (failing >= 0) {
        // 5. Back to the failing field with its message (showing).
        TrapAndGoOn(kIndexPanelValidationModule, proc, [&] {
            ShowFieldCaption(failing, g.FieldValidationMessage, m_currentGroupName);
            focusAndProcess(failing);
        });
        m_gate.reset();
        m_fieldProcessingActive = false;
        // A spelling error comes from the field in hand, so failing is that same field here. The
        // dialog opens after the caption and focus are back on it.
        if (spellingError) {
            TrapAndGoOn(kIndexPanelValidationModule, proc, [&] {
                // After a cancel the field is not processed again and its message stays.
                if (!ProcessSpellingError(*field)) return;
                // Processed once more with the corrected value (the gate opened again).
                m_gate.reset();
                g.FieldValidationMessage.clear();
                ProcessField(failing);
            });
        }
    } else {
        // 6. The field passed (showing).
        TrapAndGoOn(kIndexPanelValidationModule, proc, [&] {
            // A hidden field that can be skipped stays off the screen, except in the first
            // document of a batch.
            if (field->HideFieldFromOperator() && !s.FirstDocumentOfBatch && CanSkipField(*field)) return;
            ShowFieldCaption(here, QString(), m_currentGroupName);
            if (field->HideFieldFromOperator()) ShowField(here);
        });
        // 7. The walk to the next field that needs the operator.
        if (Submit_Button->isEnabled()) {
            // The two flags differ: stopped ends the loop, while reachedEnd decides whether Submit
            // gets the focus. A field shown in passing clears reachedEnd without stopping the
            // walk.
            bool reachedEnd = true;
            bool stopped = false;
            // Cleared before the loop and tested in its condition, so processing a field on the
            // way can end the walk by setting it.
            g.FieldAwaitsOperator = false;
            auto stopAt = [&](int32_t i) {
                // The index moves before the events run, so a handler among them already sees the
                // new field as the current one.
                m_panelFieldIndex = i;
                letEventsRun();
                auto f = z->Fields().item_index(i);
                if (!(f->HideFieldFromOperator() && !s.FirstDocumentOfBatch && CanSkipField(*f))) {
                    ShowFieldCaption(i, QString(), FindOMRGroupOfField(i));
                    ShowField(i);
                }
                focusAndProcess(i);
                reachedEnd = false;
                stopped = true;
            };
            // Events and processing can also hide the frame, which ends the walk.
            for (; k < count && m_frame.isVisibleTo(m_frame.window()) && !g.FieldAwaitsOperator && !stopped;
                 ++k) {
                auto f = z->Fields().item_index(k);
                // A search for problems passes over fields without an error mark.
                if (IsSearchingForProblemZones() && !f->ValidationError()) continue;
                if (f->HideFieldFromOperator() && boxVisible(k) && CanSkipField(*f)) {
                    // A field that depends on another and can now be skipped goes back to its
                    // blank value, so text entered earlier does not stay behind in a hidden box.
                    if (FieldValue(k) != f->BlankValue() && f->IgnoreBasedOnField() >= 1)
                        setFieldValue(k, f->BlankValue());
                    HideFieldControls(k, true);
                }
                // A field without a box on screen is processed in passing and does not take the
                // focus.
                if (!boxVisible(k)) {
                    const int32_t after = m_panelFieldIndex + 1;
                    if (after < count && z->Fields().item_index(after)->ValidationError()) continue;
                    SearchingForProblemZones = false;
                    m_panelFieldIndex = k;
                    letEventsRun();
                    if (!(f->HideFieldFromOperator() && !s.FirstDocumentOfBatch && CanSkipField(*f))) {
                        ShowFieldCaption(k, QString(), FindOMRGroupOfField(k));
                        if (f->HideFieldFromOperator()) {
                            ShowField(k);
                            reachedEnd = false;
                        }
                    }
                    ProcessField(k);
                    m_gate.release();
                    // Processing moved on by itself (a walk of its own has already stopped
                    // further on): this walk ends rather than pull the operator back.
                    if (m_panelFieldIndex > k) {
                        reachedEnd = false;
                        break;
                    }
                    continue;
                }
                if (IsSearchingForProblemZones()) {
                    // The mark is removed on arrival, so the next search goes on to another
                    // problem instead of stopping here again. The search itself ends with this
                    // stop.
                    f->setValidationError(false);
                    SearchingForProblemZones = false;
                    stopAt(k);
                    break;
                }
                if (m_frame.property("foreColour").toInt() != 255 && SearchingForProblemZones &&
                    m_problemSearchAtSubmit && z->OMRGroups().FieldIsFirst(k + 1)) {
                    // The single shot fires 100 ms later, outside this walk. Returning here skips
                    // step 8, so Submit is neither focused nor clicked now.
                    m_submitTimer.setSingleShot(true);
                    m_submitTimer.setInterval(100);
                    m_submitTimer.start();
                    return;
                }
                stopAt(k);
                break;
            }
            // 8. After the walk (showing; a submit clicked here runs its own checked steps).
            TrapAndGoOn(kIndexPanelValidationModule, proc, [&] {
                auto last = z->Fields().item_index(count - 1);
                // A hidden last field has no box to go with a caption, so the title is emptied
                // once the walk has run past the end.
                if (k >= count && last->HideFieldFromOperator() && !boxVisible(count - 1))
                    m_frame.setTitle(QString());
                // Nothing on the way needed the operator, so Submit gets the focus, and the flag
                // notes that the search has come as far as Submit.
                if (reachedEnd && Submit_Button->isVisibleTo(window())) {
                    m_problemSearchAtSubmit = true;
                    Submit_Button->setFocus(Qt::OtherFocusReason);
                }
                // The automatic click needs a walk past the last field and a frame still on
                // screen. An active timer holds it back, so the two do not both fire for one
                // document.
                if (k >= count && m_frame.isVisibleTo(m_frame.window()) && last->AutoSubmitDocument() &&
                    !m_submitTimer.isActive())
                    Submit_Button->click();
            });
        }
    }
}

// Goes back to the nearest earlier field whose box is visible. Unlike Next it does not check the
// value being left, so an invalid field does not hold the operator back.
void IndexPanel::PreviousZone_Button_Click()
{
    const ScreenPointer::Scope hourglass; // for the length of the navigation
    PreviousZone_Button->setEnabled(false);
    if (!NextZone_Button->isEnabled()) {
        PreviousZone_Button->setEnabled(true);
        return;
    }
    const auto reenable = qScopeGuard([this] { PreviousZone_Button->setEnabled(true); });
    TrapAndGoOn(kIndexPanelValidationModule, QStringLiteral("PreviousZone_Button_Click"), [&] {
        ZDX_Class* z = zdx();
        if (!z) return;
        m_gate.reset();
        // A message from the field being left must not show up at the one arrived at.
        Indexing().FieldValidationMessage.clear();
        // From index 3 the search starts at 2, and from one past the end of 5 fields it starts at
        // 4. At index 0 the loop does not run and the panel stays where it is.
        for (int32_t k = std::min(m_panelFieldIndex, fieldCount()) - 1; k >= 0; --k) {
            m_panelFieldIndex = k;
            if (!boxVisible(k)) continue;
            // All controls are hidden before one field is shown, so nothing of the field just left
            // remains on screen.
            HideAllFieldControls();
            ShowField(k);
            // The group name is looked up first because the caption is built with it.
            m_currentGroupName = FindOMRGroupOfField(k);
            ShowFieldCaption(k, QString(), m_currentGroupName);
            focusAndProcess(k);
            return;
        }
    });
}
