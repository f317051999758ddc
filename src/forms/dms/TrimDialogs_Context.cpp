/*
 * Shows the form for one document, keeping its outcome before Unload runs.
 */
#include "forms/dms/TrimDialogs.h"

#include "forms/dms/TRIM50_Form.h"

int32_t TrimDialogs::ShowTrimContextProfile(const QString& path, QWidget* parent)
{
    TRIM50_Form form(parent);
    const int32_t outcome = form.ShowForm(path);
    form.Unload();
    return outcome;
}
