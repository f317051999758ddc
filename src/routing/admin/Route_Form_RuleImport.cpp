// PLACEHOLDER: replaced by rule import (the helper owning this file deletes this line).
#include "routing/admin/Route_Form.h"

void Route_Form::cmdImportRulesList_Click() {}
bool Route_Form::ImportRuleLine(const QString&)
{
    return false;
}
