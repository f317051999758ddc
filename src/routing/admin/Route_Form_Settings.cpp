// PLACEHOLDER: replaced by the settings tabs (the helper owning this file deletes this line).
#include "forms/FormControls_Code.h"
#include "foundation/Trap.h"
#include "routing/admin/Route_Form.h"
#include "routing/admin/Route_Form_Parts.h"
#include "settings/Route_Class.h"
#include "settings/Routing_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

using RouteFormParts::kModule;
using RouteFormParts::kPositionKey;

void Route_Form::buildImportTab(QGroupBox*) {}
void Route_Form::buildEnhancementTab(QGroupBox*) {}
void Route_Form::buildProcessingTab(QGroupBox* frame)
{
    auto* layout = new QGridLayout(frame);
    layout->addWidget(buildHistoryPanel(frame), 0, 0);
}
void Route_Form::buildLoggingTab(QGroupBox* frame)
{
    auto* logging = new QGridLayout(frame);
    txtAuditPath = new QLineEdit(frame);
    txtAuditPath->setObjectName(QStringLiteral("txtAuditPath"));
    logging->addWidget(txtAuditPath, 0, 1);
    txtErrorPath = new QLineEdit(frame);
    txtErrorPath->setObjectName(QStringLiteral("txtErrorPath"));
    logging->addWidget(txtErrorPath, 1, 1);
}
void Route_Form::buildFaxingTab(QGroupBox*) {}
void Route_Form::connectRouteControls() {}

void Route_Form::RestoreForm()
{
    Trap(kModule, QStringLiteral("RestoreForm"),
         [&] { FormControls_Code::PositionFormFromSettings(*this, kPositionKey, true); });
}

bool Route_Form::LoadRoute()
{
    return Trap(kModule, QStringLiteral("LoadRoute"), [&] {
        Route_Class* route = RequireSettings().CurrentRoute();
        if (!route) return;
        txtAuditPath->setText(route->AuditPath());
        txtErrorPath->setText(route->ErrorPath());
    });
}

void Route_Form::SaveRoutingName(const QString& name)
{
    const QString proc = QStringLiteral("SaveRoutingName");
    Route_Class* route = nullptr;
    Trap(kModule, proc, [&] { route = RequireUserSettings().Routes().Item(name).get(); });
    if (!route) return;
    Trap(kModule, proc, [&] { route->setAuditPath(txtAuditPath->text().trimmed()); });
    Trap(kModule, proc, [&] { route->setErrorPath(txtErrorPath->text().trimmed()); });
    Trap(kModule, proc, [&] { route->Save(); });
}
