#pragma once
// The TRIM profile dialogs as profiling shows them: the TRIM Context dialog (TRIM50_Form) or
// the TRIM 4.3 dialog (TRIM_Form) is loaded, shown for the document at path (ShowForm) and
// unloaded again. The window layer calls this for the profiling destinations, which cannot
// reach the forms themselves.

#include <QString>

#include <cstdint>

class QWidget;

namespace TrimDialogs {

// TRIM50_Form (trimContext) or TRIM_Form: loaded, ShowForm(path), unloaded. The outcome
// 0 failed, 1 filed, 2 not filed.
int32_t ShowProfileDialog(bool trimContext, const QString& path, QWidget* parent);

// The two halves ShowProfileDialog chooses between, each beside its own dialog: the TRIM
// Context profile (TrimDialogs_Context.cpp) and the TRIM 4.3 profile (TrimDialogs_43.cpp).
// Same outcomes as above.
int32_t ShowTrimContextProfile(const QString& path, QWidget* parent);
int32_t ShowTrim43Profile(const QString& path, QWidget* parent);

} // namespace TrimDialogs
