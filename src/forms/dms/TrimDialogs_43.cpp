#include "forms/dms/TRIM_Form.h"
#include "forms/dms/TrimDialogs.h"

// The TRIM 4.3 profile dialog for one document: loaded, shown, unloaded.
int32_t TrimDialogs::ShowTrim43Profile(const QString& path, QWidget* parent)
{
    TRIM_Form form(parent);
    return form.ShowForm(path);
}
