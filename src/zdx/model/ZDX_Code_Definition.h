#pragma once
// Values of a loaded ZDX that no form can have: a template resolution of 0 or of millions
// of dots per inch, negative or inside-out zones, margins and marks, and the stored counts
// the loader could not use. The ZDX is read as it is; these say what the operator should
// correct.

#include <QString>
#include <QStringList>

#include <cstdint>

class ZDX_Class;

namespace ZDX_Code {

// Template resolutions in dots per inch that a page can have.
inline constexpr int32_t kLeastTemplateDpi = 1;
inline constexpr int32_t kMostTemplateDpi = 9600;
[[nodiscard]] bool PlausibleResolution(int32_t dpi);

// One line per implausible value, naming where it is ("template page 2", "field 3
// (Amount)") and the value; empty when there is none. Resolutions are checked only when
// the ZDX has a template.
QStringList ImplausibleValues(ZDX_Class& zdx);

} // namespace ZDX_Code
