/*
 * Links the Objective connector to the dialogs of this program: each request of the connector goes
 * straight to the static Browse of the matching form, and the string that form answers is handed
 * back unchanged.
 */
#include "forms/dms/ObjectiveBrowseWindows.h"

#include "connectors/objective/Objective70_Code.h"
#include "forms/dms/ObjectiveBrowse_Form.h"
#include "forms/dms/ObjectiveGroupUserBrowse_Form.h"
#include "forms/dms/ObjectiveWorkflowBrowse_Form.h"

namespace {

class ObjectiveBrowseWindows final : public Objective70_Code::BrowseWindows
{
public:
    QString browseFolders(QWidget* owner, int32_t fieldIndex, const QString& version) override
    {
        return ObjectiveBrowse_Form::Browse(owner, fieldIndex, version);
    }
    QString browseGroupsOrUsers(QWidget* owner, int32_t fieldIndex, const QString& version) override
    {
        return ObjectiveGroupUserBrowse_Form::Browse(owner, fieldIndex, version);
    }
    QString browseWorkflows(QWidget* owner, int32_t fieldIndex) override
    {
        return ObjectiveWorkflowBrowse_Form::Browse(owner, fieldIndex);
    }
};

} // namespace

void InstallObjectiveBrowseWindows()
{
    // The connector is given a bare pointer, so the object must outlive this call.
    static ObjectiveBrowseWindows windows;
    Objective70_Code::SetBrowseWindows(&windows);
}
