// PLACEHOLDER: replaced by the route commands (the helper owning this file deletes this line).
#include "forms/FormControls_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "routing/admin/Route_Form.h"
#include "routing/admin/Route_Form_Parts.h"
#include "routing/engine/RoutingGlobals.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using RouteFormParts::kModule;
using RouteFormParts::kPositionKey;

void Route_Form::ShowRestricted(int32_t mode)
{
    m_restriction = mode;
    if (mode == 0) {
        cmbRoutingName->setEnabled(false);
    } else if (mode == 1 || mode == 2) {
        cmdSave->hide();
        cmbRoutingName->setEnabled(mode == 2);
        for (QGroupBox* frame : std::as_const(fraRouteOptions))
            frame->setEnabled(false);
    }
    ShowModal(*this);
}

void Route_Form::cmdSave_Click()
{
    SaveRouteAndPosition();
    FillRouteList();
}
void Route_Form::AddRoute(const QString&) {}
void Route_Form::Delete_Button_Click() {}
void Route_Form::DeleteRoutingName(const QString&) {}
void Route_Form::CmdExit_Click()
{
    reject();
}
void Route_Form::cmdExplorer_Click() {}
void Route_Form::FileTypes_Command_Click() {}
void Route_Form::BarcodeSettings_Click() {}
void Route_Form::BrowseFolderInto(QLineEdit*, const QString&) {}

void Route_Form::SaveRouteAndPosition()
{
    SaveRoutingName(cmbRoutingName->currentText());
    Trap(kModule, QStringLiteral("SaveRouteAndPosition"),
         [&] { FormControls_Code::SaveFormPosition(*this, kPositionKey); });
}

void Route_Form::done(int result)
{
    // Closing stops routing first, then saves the route and the window's place.
    if (!m_positionSaved) {
        m_positionSaved = true;
        if (RoutingState().RoutingActive || Polling_Timer->isActive()) cmdStopRouting_Click();
        SaveRouteAndPosition();
    }
    releaseRouteLock();
    QDialog::done(result);
}
