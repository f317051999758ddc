// PLACEHOLDER: replaced by the rule editor (the helper owning this file deletes this line).
#include "routing/admin/Route_Form.h"

#include <QGroupBox>

void Route_Form::buildRulesTab(QGroupBox*) {}
void Route_Form::connectRuleControls() {}
void Route_Form::EnableRuleButtons(bool) {}
void Route_Form::ShowSelectedRule() {}
QString Route_Form::LoadRuleIntoEditor(const QString&, const QString& ruleName)
{
    return ruleName;
}
void Route_Form::SaveRuleFromEditor(const QString&, const QString&) {}
void Route_Form::cmdSaveRule_Click() {}
void Route_Form::AddRouteRule(const QString&) {}
void Route_Form::cmdDeleteRule_Click() {}
void Route_Form::DeleteRoutingRule(const QString&, const QString&, bool) {}
void Route_Form::cmdOrderRules_Click() {}
