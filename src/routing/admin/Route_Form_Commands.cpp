// The Routing Admin window's route commands: the restriction modes, New, Copy and Delete,
// Save, Close, Explorer, the folder browse buttons, File Types and the barcode settings.
#include "forms/BarcodeSettings_Form.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_TextBoxes.h"
#include "forms/ImportFileType_Form.h"
#include "forms/ItemDelete.h"
#include "forms/ItemNamePrompt.h"
#include "forms/OpenOnDesktop.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "routing/admin/Route_Form.h"
#include "routing/admin/Route_Form_Parts.h"
#include "routing/engine/RoutingGlobals.h"
#include "settings/ItemNameRules.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/Routing_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

#include <optional>

using RouteFormParts::kModule;
using RouteFormParts::kPositionKey;

void Route_Form::ShowRestricted(int32_t mode)
{
    m_restriction = mode;
    if (mode == 0) {
        cmbRoutingName->setEnabled(false);
    } else if (mode == 1 || mode == 2) {
        for (QPushButton* b : {New_Button, Copy_Button, Delete_Button, cmdSave})
            b->hide();
        cmbRoutingName->setEnabled(mode == 2);
        for (QGroupBox* frame : std::as_const(fraRouteOptions))
            frame->setEnabled(false);
    }
    ShowModal(*this);
}

// ---- Save -----------------------------------------------------------------------------------

bool Route_Form::ConfirmFolderRuleCleanup()
{
    // A Folder route keeps only "UNMATCHED": asked first when it has other rules.
    if (!RouteEditable()) return true;
    Route_Class* route = nullptr;
    TrapAndGoOn(kModule, QStringLiteral("cmdSave_Click"), [&] { route = RequireSettings().CurrentRoute(); });
    if (RouteType_OptionButton[2]->isChecked() && route && route->RoutingRules().Count() >= 2) {
        if (MsgBox(QStringLiteral(
                       "Only the 'Unmatched' rule will be saved when using Folder based routing\r\n\r\n"
                       "Delete other rules?"),
                   MsgBoxStyle::OKCancel + MsgBoxStyle::Question,
                   QStringLiteral("Delete unsed rules?")) == MsgBoxResult::Cancel)
            return false;
        // The first rule is shown in the rule editor; its unsaved changes are dropped.
        if (cmbRoutingRule && cmbRoutingRule->count() > 0) {
            cmbRoutingRule->setCurrentIndex(0);
            ShowSelectedRule();
        }
    }
    return true;
}

void Route_Form::cmdSave_Click()
{
    if (!ConfirmFolderRuleCleanup()) return;
    {
        const ScreenPointer::Scope busy;
        QThread::msleep(100);
        // A route that was not stored keeps the operator's edits on screen: the list is not
        // filled again over them, and the rule list stays locked while the rule is unsaved.
        if (!SaveRouteAndPosition()) {
            EnableRuleButtons(m_ruleSaveError.isEmpty());
            return;
        }
        FillRouteList();
    }
    EnableRuleButtons(true);
}

bool Route_Form::SaveRouteAndPosition()
{
    const bool saved = SaveRoutingName(cmbRoutingName->currentText());
    // Only the window's place on the screen: a failure to keep it is logged and passed over.
    TrapAndGoOn(kModule, QStringLiteral("SaveRouteAndPosition"),
                [&] { FormControls_Code::SaveFormPosition(*this, kPositionKey); });
    return saved;
}

// ---- New, Copy, Delete ----------------------------------------------------------------------

void Route_Form::AddRoute(const QString& copyFromName)
{
    const QString proc = QStringLiteral("AddRoute");
    cmdSaveRule_Click();
    // A rule whose edits are on screen only (a text the settings file cannot hold) stays there:
    // no other route is shown over it.
    if (m_ruleTextRefused) return;
    QStringList names;
    TrapAndGoOn(kModule, proc, [&] { names = RequireUserSettings().Routes().names(); });
    const QString proposal =
        copyFromName.isEmpty() ? QString() : ItemNameRules::ProposeCopyName(copyFromName, names);
    const QString name = ItemNamePrompt::AskNewItemName(
        this, QStringLiteral("Enter a Routing Type name for these settings"),
        QStringLiteral("Save Routing Type As"), proposal, QStringLiteral("Route"), names, {},
        RouteFormParts::kRouteFileNameExtraBytes);
    if (name.isEmpty()) return;

    std::optional<ScreenPointer::Scope> busy(std::in_place);
    Err::clear(); // the reason told is this save's, never an earlier error's
    const bool added =
        TrapOr(kModule, proc, false, [&] { return RequireUserSettings().Routes().AddNew(name, copyFromName); });
    if (!added) {
        // Not in the settings file: not in the list either; the route shown stays.
        const QString reason = Err::current().description;
        TrapAndGoOn(kModule, proc, [&] {
            Routing_Collection& routes = RequireUserSettings().Routes();
            if (routes.Contains(name))
                DropResult(routes.Remove(name, false), "taking it out of memory writes nothing");
        });
        busy.reset();
        SettingsBinding::TellNotSaved(QStringLiteral("Route ") + name,
                                      reason.isEmpty() ? QStringLiteral("the settings file was not written") : reason);
        return;
    }
    TrapAndGoOn(kModule, proc, [&] {
        {
            const QSignalBlocker quiet(cmbRoutingName);
            cmbRoutingName->addItem(name);
            cmbRoutingName->setCurrentIndex(cmbRoutingName->count() - 1);
        }
        cmbRoutingName_Click();
    });
}

void Route_Form::Delete_Button_Click()
{
    cmdSaveRule_Click();
    const ScreenPointer::Scope busy;
    const QString name = cmbRoutingName->currentText();
    if (ItemDelete::RefusedAsBuiltIn(name, QStringLiteral("_Default"))) return;
    DeleteRoutingName(name);
}

void Route_Form::DeleteRoutingName(const QString& name)
{
    const QString proc = QStringLiteral("DeleteRoutingName");
    if (!ItemDelete::ConfirmedWithOk(QStringLiteral("Are you sure you want to delete routing type \"") +
                                         name + QStringLiteral("\" and all associated rules ? "),
                                     true))
        return;
    // A delete that was not written leaves the route in the collection and in the list.
    Err::clear(); // the reason told is this delete's, never an earlier error's
    const bool removed =
        TrapOr(kModule, proc, false, [&] { return RequireUserSettings().Routes().Remove(name, true); });
    if (!removed) {
        const QString reason = Err::current().description;
        SettingsBinding::TellNotSaved(QStringLiteral("Route ") + name,
                                      reason.isEmpty() ? QStringLiteral("the settings file was not written") : reason,
                                      true);
        return;
    }
    TrapAndGoOn(kModule, proc, [&] {
        const int removed = cmbRoutingName->currentIndex();
        {
            const QSignalBlocker quiet(cmbRoutingName);
            cmbRoutingName->removeItem(removed);
            cmbRoutingName->setCurrentIndex(removed > 0 ? removed - 1 : 0);
        }
        cmbRoutingName_Click();
    });
}

// ---- Close, Explorer ------------------------------------------------------------------------

void Route_Form::CmdExit_Click()
{
    TrapAndGoOn(kModule, QStringLiteral("CmdExit_Click"), [&] {
        cmdStopRouting_Click();
        unsetCursor();
        ScreenPointer::set(ScreenPointer::Default);
        reject();
    });
}

void Route_Form::done(int result)
{
    // Closing stops routing, then saves the route and the window's place.
    if (!m_positionSaved) {
        // Cancel keeps the window open with the route as it is (routing too), nothing saved.
        if (!ConfirmFolderRuleCleanup()) return;
        if (RoutingState().RoutingActive || Polling_Timer->isActive()) cmdStopRouting_Click();
        // A route that was not stored keeps the window open with the edits, unless the
        // operator chooses to close without them (with nobody to ask, it closes: the log has
        // the failure).
        if (!SaveRouteAndPosition() && !UnattendedMessagesScope::active() &&
            MsgBox(QStringLiteral("The route ") + cmbRoutingName->currentText() +
                       QStringLiteral(" was not saved. Close the window and lose the changes?"),
                   MsgBoxStyle::YesNo + MsgBoxStyle::Exclamation + MsgBoxStyle::DefaultButton2) !=
                MsgBoxResult::Yes)
            return;
        m_positionSaved = true;
    }
    releaseRouteLock();
    QDialog::done(result);
}

void Route_Form::cmdExplorer_Click()
{
    if (Polling_Timer->isActive()) cmdStopRouting_Click();
    // The folder opens in the desktop's file manager.
    DropResult(Form_Code::OpenOnDesktop(txtAuditPath->text()), "OpenOnDesktop tells the operator itself");
}

// ---- Folder browse, file types, barcode settings --------------------------------------------

void Route_Form::BrowseFolderInto(QLineEdit* box, const QString& title)
{
    DropResult(Form_Code::FolderDialogForTextBox(*box, QString(), QString(), title, this),
               "a cancelled choice leaves the box as it was");
}

void Route_Form::FileTypes_Command_Click()
{
    const QString proc = QStringLiteral("FileTypes_Command_Click");
    Route_Class* route = nullptr;
    TrapAndGoOn(kModule, proc, [&] { route = RequireSettings().CurrentRoute(); });
    if (!route) return;
    {
        ImportFileType_Form types(this);
        bool chosen = false;
        TrapAndGoOn(kModule, proc, [&] {
            chosen = types.ShowDialog(route->FilesToImport().split(u'|', Qt::SkipEmptyParts),
                                      route->FilesToDelete().split(u'|', Qt::SkipEmptyParts),
                                      route->TreatUnsupportedFilesAs());
        });
        // The choice goes into the route, stored by the next Save; one the route could not
        // take is said now, while the operator still knows what was chosen.
        if (chosen && !(Trap(kModule, proc, [&] { route->setFilesToImport(types.ImportFiles().join(u'|')); }) &&
                        Trap(kModule, proc, [&] { route->setFilesToDelete(types.DeleteFiles().join(u'|')); }) &&
                        Trap(kModule, proc,
                             [&] { route->setTreatUnsupportedFilesAs(types.ImportUnsupportedAs()); })))
            MsgBox(QStringLiteral("The file types chosen could not all be taken by the route: ") +
                       Err::current().description,
                   MsgBoxStyle::Exclamation);
    }
    QCoreApplication::processEvents();
}

void Route_Form::BarcodeSettings_Click()
{
    TrapAndGoOn(kModule, QStringLiteral("BarcodeSettings_Click"), [&] {
        if (Route_Class* route = RequireSettings().CurrentRoute())
            BarcodeSettings_Form::ShowForRouting(*route, this);
    });
}
