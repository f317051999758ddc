#pragma once
// The Delete button of the windows that keep a list of named settings (job types, barcode
// sheets, upload types, routes and their rules): the built-in entry ("_Default", a route's
// "UNMATCHED") is refused, any other asks first.

#include <QString>

namespace ItemDelete {

// True when the item may go: not "_Default" (without regard to case; the refusal is shown)
// and the operator answered Yes to "Are you sure you want to delete " + kind + " " + name + "?"
// (asked with the question icon unless questionIcon is false).
[[nodiscard]] bool ConfirmItemDelete(const QString& kind, const QString& name, bool questionIcon = true);

// True when name is the built-in entry (compared as cs says): "You are not allowed to delete
// the default entry from the list" is shown.
[[nodiscard]] bool RefusedAsBuiltIn(const QString& name, const QString& builtInName,
                                    Qt::CaseSensitivity cs = Qt::CaseSensitive);

// The question with OK and Cancel and the exclamation icon; true on OK.
[[nodiscard]] bool ConfirmedWithOk(const QString& question, bool cancelIsDefault);

} // namespace ItemDelete
