/*
 * Opens the designer window on the ZDX last used, moves between ZDXs through the list, and adds,
 * copies, deletes, saves or abandons them. Code that changes the selection goes through
 * selectZDXEntry, which runs ZDX_ComboBox_Click: it settles unsaved edits, records the new name in
 * the user settings and then loads the ZDX. Both switching and adding ask SavedZDXChanges first,
 * and a Yes there takes the same ValidateAndSaveZDX path as ApplyChanges. The flags
 * mbRevertingSelection and mbAddingZDX steer nested runs of the list handler. Failures are caught
 * by the Trap helpers and worded from the last recorded error.
 */
#include "zdx/designer/ZDX_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/InputBox_Dialog.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "settings/ItemNameRules.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Collection.h"
#include "settings/ZDX_Fields_Collection.h"
#include "zdx/designer/CustomOutput_Rules.h"
#include "zdx/designer/ZDXDesignerGlobals.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kZDXFormModule = QStringLiteral("ZDX_Form");
const QString kPositionKey = QStringLiteral("AdminZDX");
constexpr int kFieldsTab = 2;

// The reason the last trapped step gave, or a plain one when it gave none.
QString failureReason(const QString& plain)
{
    // The error record outlives the step that set it, so callers clear it before the step they
    // report on; otherwise an older reason would be shown for a new failure.
    const QString why = Err::current().description.trimmed();
    return why.isEmpty() ? plain : why;
}

} // namespace

// The outer loop climbs from the box through its parents; for each one the inner loop finds the
// nearest enclosing tab widget. A page is not a direct child of its QTabWidget, because Qt keeps a
// stacked widget between them, so looking at the immediate parent would miss it.
void ShowBoxOnItsTab(QWidget* box)
{
    // Every tab page on the way up is brought to the front, so the box can be seen.
    for (QWidget* w = box; w; w = w->parentWidget())
        for (QWidget* up = w->parentWidget(); up; up = up->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
                // indexOf gives -1 for a widget that is merely somewhere inside a page, so the tab
                // changes just when the climb has reached the page itself.
                if (tabs->indexOf(w) >= 0) tabs->setCurrentWidget(w);
                break;
            }
    box->setFocus();
}

// The controls must exist before connectInterlocks and the loading step use them. The lists are
// filled before the last ZDX is looked up, since the lookup searches the filled list.
ZDX_Form::ZDX_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZDX_Form"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - ZDX Admin"));
    const ScreenPointer::Scope busy;
    buildWindow();
    connectInterlocks();
    // Showing the stored values: a step that failed is logged and the window opens as it can.
    TrapAndGoOn(kZDXFormModule, QStringLiteral("Form_Load"), [&] {
        FormControls_Code::PositionFormFromSettings(*this, kPositionKey, true);
        ZDXDesigner().DebugImagePath.clear();
        UserSettings_Class& user = RequireUserSettings();
        const int tab = user.LastZDXTab();
        // A stored tab number outside the present tabs is ignored and the window stays on its
        // current tab.
        if (tab >= 0 && tab < ZDX_SSTab->count()) ZDX_SSTab->setCurrentIndex(tab);
        fillFixedLists();
        const QString last = user.LastZDXName();
        if (!last.isEmpty()) {
            // MatchFixedString compares the whole text without regard to case. When the stored
            // name is no longer listed the result is -1 and no ZDX is loaded here.
            const int index = ZDX_ComboBox->findText(last, Qt::MatchFixedString);
            if (index >= 0) selectZDXEntry(index);
        }
    });
    // Connected after the stored tab has been restored, so that restoring it does not itself
    // trigger a save.
    connect(ZDX_SSTab, &QTabWidget::currentChanged, this, [this] { SaveLastTab(); });
}

ZDX_Form::~ZDX_Form() = default;

// The result can be null; callers test it before use.
ZDX_Class* ZDX_Form::zdx()
{
    return RequireSettings().CurrentZDX();
}

// Each list is cleared before it is filled, so running this again does not double the entries.
void ZDX_Form::fillFixedLists()
{
    EDRMS_ComboBox->clear();
    EDRMS_ComboBox->addItems({QStringLiteral("(None)"), QStringLiteral("DocuShare"),
                              QStringLiteral("Meridio"), QStringLiteral("Objective"), QStringLiteral("TRIM"),
                              QStringLiteral("WorkSite")});
    ObjectiveVersion_ComboBox->clear();
    ObjectiveVersion_ComboBox->addItems({QStringLiteral("6.3"), QStringLiteral("7.0")});
    ZDX_ComboBox->clear();
    ZDX_ComboBox->addItems(RequireUserSettings().ZDXS().names());
    for (QComboBox* list :
         {DefaultRerouteDataExceptionJobType_ComboBox, DefaultRerouteRegoExceptionJobType_ComboBox}) {
        list->clear();
        list->addItem(QStringLiteral("(None)"));
        list->addItems(JobsSettings_Collection::RouteToNames());
    }
    DefaultViewerImagePosition_ComboBox->clear();
    DefaultViewerImagePosition_ComboBox->addItems(
        {QStringLiteral("Workstation Default"), QStringLiteral("Fit To Window"),
         QStringLiteral("Fit To Width"), QStringLiteral("Top Left Corner"),
         QStringLiteral("Top Right Corner"), QStringLiteral("Bottom Left Corner"),
         QStringLiteral("Bottom Right Corner")});
}

// A mode other than 0 or 1 restricts nothing. Setting the restrictions and showing the window are
// trapped separately, so a failure in the first returns before the window appears.
void ZDX_Form::ShowRestricted(int32_t mode)
{
    // A window whose restrictions could not be set is not shown unrestricted.
    if (!Trap(kZDXFormModule, QStringLiteral("ShowRestricted"), [&] {
            if (mode == 0) {
                Delete_Button->setVisible(false);
                // Outside "_Default" the operator is held to the current ZDX: the list cannot be
                // changed and no other ZDX can be created.
                if (RequireUserSettings().LastZDXName() != QLatin1String("_Default")) {
                    ZDX_ComboBox->setEnabled(false);
                    New_Button->setVisible(false);
                    Copy_Button->setVisible(false);
                }
            } else if (mode == 1) {
                // Cancel is not in this list, so a read-only window can still be closed with it.
                for (QWidget* w : {static_cast<QWidget*>(New_Button), static_cast<QWidget*>(Copy_Button),
                                   static_cast<QWidget*>(Delete_Button), static_cast<QWidget*>(Apply_Button),
                                   static_cast<QWidget*>(Save_Button)})
                    w->setVisible(false);
                ZDX_ComboBox->setEnabled(false);
                for (QGroupBox* frame : Tab_Frame)
                    frame->setEnabled(false);
            }
        }))
        return;
    TrapQuietlyAndGoOn([&] { ShowModal(*this); });
}

// ---- The ZDX list ------------------------------------------------------------------------

void ZDX_Form::selectZDXEntry(int index)
{
    ZDX_ComboBox->setCurrentIndex(index);
    ZDX_ComboBox_Click();
}

// Settles the edits of the ZDX being left before switching. For example, with "A" in use the
// operator picks "B" and answers Cancel: mbRevertingSelection is set, selectZDXEntry puts the list
// back on "A", the nested run clears the flag and returns, and the outer run stops with "A" still
// recorded and nothing reloaded.
void ZDX_Form::ZDX_ComboBox_Click()
{
    const QString proc = QStringLiteral("ZDX_ComboBox_Click");
    if (mbRevertingSelection) {
        mbRevertingSelection = false;
        return;
    }
    TrapAndGoOn(kZDXFormModule, proc, [&] {
        const ScreenPointer::Scope busy;
        // Closes an open cell editor first, so that what was typed there is settled before the ZDX
        // is checked for changes.
        EndGridEdit();
        UserSettings_Class& user = RequireUserSettings();
        const QString last = user.LastZDXName();
        const QString chosen = ZDX_ComboBox->currentText();
        // No question is asked when the old name has left the collection, as after a deletion, or
        // while AddZDX is selecting its new entry, since AddZDX has already asked.
        if (chosen != last && user.ZDXS().Contains(last) && !mbAddingZDX) {
            if (!SavedZDXChanges()) mbRevertingSelection = true;
        }
        if (mbRevertingSelection) {
            selectZDXEntry(ZDX_ComboBox->findText(last, Qt::MatchFixedString));
            return;
        }
        // The name must change after the question, because SavedZDXChanges names the ZDX being
        // left by reading LastZDXName.
        user.setLastZDXName(chosen);
        Load_ZDX();
        // The chosen ZDX is the one indexing uses: a choice that was not stored is told.
        Err::clear();
        if (!user.Save(false))
            SettingsBinding::TellNotSaved(
                QStringLiteral("The choice of ZDX ") + chosen,
                failureReason(QStringLiteral("the settings file could not be written")));
    });
    // The button is not visible in a read-only window, nor while the constructor runs before the
    // window is shown; the focus is then left alone.
    if (Apply_Button->isVisible()) Apply_Button->setFocus();
}

// True means the caller may leave the current ZDX. That holds when nothing changed, when Yes led
// to a completed save, and when No led to a successful reload or there was no ZDX to reload.
// Cancel, a failed save, a failed reload or a trapped error gives false.
bool ZDX_Form::SavedZDXChanges()
{
    bool goOn = true;
    // A question that could not be settled keeps the window on the ZDX with its edits.
    if (!Trap(kZDXFormModule, QStringLiteral("SavedZDXChanges"), [&] {
            if (!ZDX_NeedsSaving()) return;
            UserSettings_Class& user = RequireUserSettings();
            const int answer =
                MsgBox(user.LastZDXName() + QStringLiteral(" has changed. Save Changes?"),
                       MsgBoxStyle::YesNoCancel | MsgBoxStyle::Question, QStringLiteral("Save ZDX Changes?"));
            if (answer == MsgBoxResult::Yes) {
                // A refused or failed save has already told the operator why, so the false result
                // is passed on without another message.
                goOn = ValidateAndSaveZDX();
            } else if (answer == MsgBoxResult::No) {
                const ScreenPointer::Scope busy;
                // The edits are dropped by reading the stored ZDX again; when it cannot be read
                // the edits would stay in the ZDX in use, so the window stays on it.
                ZDX_Class* current = zdx();
                if (current && !current->Load()) {
                    MsgBox(
                        user.LastZDXName() +
                            QStringLiteral(" could not be read again from the settings file; its changes are "
                                           "still on screen."),
                        MsgBoxStyle::Exclamation);
                    goOn = false;
                }
            } else {
                goOn = false;
            }
        }))
        goOn = false;
    return goOn;
}

// An empty copyFromName makes a new ZDX without a source; otherwise the source's name is the basis
// of the proposed name. The entry joins the list after the collection has accepted it, then it is
// selected, which loads it, and finally saved.
void ZDX_Form::AddZDX(const QString& copyFromName)
{
    QString what = QStringLiteral("The new ZDX");
    Err::clear();
    if (!Trap(kZDXFormModule, QStringLiteral("AddZDX"), [&] {
            // Asked before the name is requested, because selecting the new entry replaces the ZDX
            // now on screen.
            if (!SavedZDXChanges()) return;
            ZDX_Collection& zdxs = RequireUserSettings().ZDXS();
            const QString proposal = copyFromName.isEmpty()
                                         ? QString()
                                         : ItemNameRules::ProposeCopyName(copyFromName, zdxs.names());
            const QString name = ItemNameRules::CleanTypedName(
                InputBox(this, QStringLiteral("Enter a ZDX name for these settings"),
                         QStringLiteral("Save ZDX As"), proposal));
            // An empty name ends the command without a message.
            if (name.isEmpty()) return;
            if (const QString problem = ItemNameRules::NameProblem(QStringLiteral("ZDX"), name, zdxs.names());
                !problem.isEmpty()) {
                MsgBox(problem, MsgBoxStyle::Exclamation);
                return;
            }
            const ScreenPointer::Scope busy;
            // Cleared again because the steps above may have left a reason that has nothing to do
            // with AddNew.
            Err::clear();
            if (!zdxs.AddNew(name, copyFromName)) {
                SettingsBinding::TellNotSaved(
                    QStringLiteral("ZDX ") + name,
                    failureReason(QStringLiteral("the settings file could not be written")));
                return;
            }
            ZDX_ComboBox->addItem(name);
            mbAddingZDX = true;
            // addItem appends, so the new entry is the last one: with 4 entries after the
            // addition, index 3 is selected.
            selectZDXEntry(ZDX_ComboBox->count() - 1);
            mbAddingZDX = false;
            // From here on a trapped failure is reported under the new ZDX's own name instead of
            // the general wording.
            what = QStringLiteral("ZDX ") + name;
            QString reason;
            if (!SaveZDX(&reason)) SettingsBinding::TellNotSaved(what, reason);
        }))
        SettingsBinding::TellNotSaved(what, failureReason(QString()));
    // Repeated outside the trap: an error during the selection skips the reset above, and a flag
    // left set would make later switches skip the question about unsaved changes.
    mbAddingZDX = false;
}

void ZDX_Form::Delete_Button_Click()
{
    const QString name = ZDX_ComboBox->currentText();
    if (name == QLatin1String("_Default")) {
        MsgBox(QStringLiteral("You are not allowed to delete the default entry from the list"),
               MsgBoxStyle::Exclamation);
        return;
    }
    if (name.isEmpty()) return;
    // The second button, No, is the default, so pressing Enter does not delete.
    if (MsgBox(QStringLiteral("Are you sure you want to delete ZDX ") + name + QStringLiteral("?"),
               MsgBoxStyle::YesNo | MsgBoxStyle::DefaultButton2) != MsgBoxResult::Yes)
        return;
    const ScreenPointer::Scope busy;
    Err::clear();
    // A deletion that was not written leaves the ZDX in the list, as it is in the file.
    if (!TrapOr(kZDXFormModule, QStringLiteral("Delete_Button_Click"), false,
                [&] { return RequireUserSettings().ZDXS().Remove(name, true); })) {
        SettingsBinding::TellNotSaved(QStringLiteral("ZDX ") + name,
                                      failureReason(QStringLiteral("the settings file could not be written")),
                                      true);
        return;
    }
    TrapQuietlyAndGoOn([&] {
        const int index = ZDX_ComboBox->currentIndex();
        ZDX_ComboBox->removeItem(index);
        // The removed ZDX asks nothing: its name is no longer in the collection.
        if (ZDX_ComboBox->count() > 0) selectZDXEntry(std::max(index - 1, 0));
    });
}

// ---- Apply, OK and Cancel ----------------------------------------------------------------

bool ZDX_Form::ValidateAndSaveZDX()
{
    bool saved = false;
    const ScreenPointer::Scope busy;
    Cancel_Button->setEnabled(false);
    QString what = QStringLiteral("ZDX");
    Err::clear();
    const bool ran = Trap(kZDXFormModule, QStringLiteral("ValidateAndSaveZDX"), [&] {
        ZDX_Class* current = zdx();
        if (!current) return;
        what = QStringLiteral("ZDX ") + current->name();
        // A text the settings file cannot hold is refused before anything is taken or written
        // (a cell being edited counts with what it holds now).
        EndGridEdit();
        if (SettingsBinding::RefuseUnstorableBox(this, {Zone_Grid}, ShowBoxOnItsTab)) return;
        // One call drops at most one row, so it repeats until there is nothing to drop: two blank
        // rows at the end take two calls, and a third returns false. Left in place, they would be
        // taken as fields by the next step.
        while (RemoveSecondLastRowIfBlank()) {
        }
        if (!ApplyAllRowData()) {
            SettingsBinding::TellNotSaved(what,
                                          failureReason(QStringLiteral("the field rows could not be taken")));
            return;
        }
        // Tests the ZDX's field objects, not the grid, so it must follow ApplyAllRowData to see
        // the names just typed.
        if (current->Fields().HasInvalidFieldName()) {
            MsgBox(QStringLiteral("All fields must be named before this ZDX can be saved"),
                   MsgBoxStyle::Exclamation, QStringLiteral("Velmora"));
            return;
        }
        QString reason;
        if (!SaveZDX(&reason)) {
            SettingsBinding::TellNotSaved(what, reason);
            return;
        }
        SaveLastTab();
        saved = true;
    });
    // The early returns above still count as having run, so this message appears just for an error
    // that interrupted the step, and no failure is reported twice.
    if (!ran) SettingsBinding::TellNotSaved(what, failureReason(QString()));
    // Outside the trap, so the button becomes usable again even after an interrupted save.
    Cancel_Button->setEnabled(true);
    return saved;
}

// The upload mark is set after a successful save; a refused or failed one leaves it as it was.
bool ZDX_Form::ApplyChanges()
{
    if (!ValidateAndSaveZDX()) return false;
    ZDXDesigner().ZDXChangedForUpload = true;
    return true;
}

void ZDX_Form::Cancel_Button_Click()
{
    // The stored ZDX is read again over the edits held in it; when it cannot be read the
    // operator is told that the edits are still in use until the next start.
    const bool reread = TrapOr(kZDXFormModule, QStringLiteral("Cancel_Button_Click"), false, [&] {
        const ScreenPointer::Scope busy;
        ZDX_Class* current = zdx();
        // Having no current ZDX counts as success, as there are no edits to undo.
        return !current || current->Load();
    });
    if (!reread)
        MsgBox(
            QStringLiteral("The ZDX could not be read again from the settings file: its changes stay in use "
                           "until Velmora starts again, though they were not saved."),
            MsgBoxStyle::Exclamation);
    // The window closes even when the reload failed. QDialog::reject ends in done, which also
    // stores the window position.
    reject();
}

void ZDX_Form::SaveLastTab()
{
    // The tab the window opens on next: a preference of the window's look.
    TrapAndGoOn(kZDXFormModule, QStringLiteral("SaveLastTab"), [&] {
        UserSettings_Class& user = RequireUserSettings();
        const AutoModeScope<UserSettings_Class> autoSave(user, false, true);
        user.setLastZDXTab(ZDX_SSTab->currentIndex());
    });
}

// The position is stored before QDialog::done hides the window, and the flag keeps a second call
// from storing it again. The flag is set before the attempt, so a failed one is not repeated, and
// the window closes either way.
void ZDX_Form::done(int result)
{
    if (!m_positionSaved) {
        m_positionSaved = true;
        TrapAndGoOn(kZDXFormModule, QStringLiteral("Form_Unload"),
                    [&] { FormControls_Code::SaveFormPosition(*this, kPositionKey); });
    }
    QDialog::done(result);
}
