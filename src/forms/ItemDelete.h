#pragma once
// The Delete button of the windows that keep a list of named settings (job types, barcode
// sheets, upload types): the built-in "_Default" entry is refused, any other asks first.

#include <QString>

namespace ItemDelete {

// True when the item may go: not "_Default" (without regard to case; the refusal is shown)
// and the operator answered Yes to "Are you sure you want to delete " + kind + " " + name + "?"
// (asked with the question icon unless questionIcon is false).
bool ConfirmItemDelete(const QString& kind, const QString& name, bool questionIcon = true);

} // namespace ItemDelete
