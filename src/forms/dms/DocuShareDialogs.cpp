#include "forms/dms/DocuShareDialogs.h"

#include "connectors/docushare/Docushare_Code.h"
#include "forms/dms/AppendToDocushareFile_Form.h"
#include "forms/dms/DocuShareSaveAction_Form.h"

namespace {

class DocuShareWindows : public Docushare_Code::Windows
{
public:
    void chooseSaveAction(QWidget* owner, int32_t fieldIndex) override
    {
        DocuShareSaveAction_Form form(owner);
        form.ShowDialog(fieldIndex);
    }
    QString pickDocument(QWidget* owner) override
    {
        AppendToDocushareFile_Form form(owner);
        return form.Pick();
    }
};

} // namespace

int32_t DocuShareDialogs::ShowProfileDialog(const QString& path, QWidget* parent,
                                            const DocuShareViewerLink& viewer)
{
    Docushare30_Form form(parent, viewer);
    const int32_t outcome = form.ShowForm(path);
    form.Unload();
    return outcome;
}

void InstallDocuShareWindows()
{
    static DocuShareWindows windows;
    Docushare_Code::SetWindows(&windows);
}
