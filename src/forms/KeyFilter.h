#pragma once
// A key filter installed on one text box: every typed character goes through the filter
// first (the character code, and the box for filters that look at its text and caret) and
// is dropped when the filter returns 0. Keys that type no character (arrows, Home) pass, and
// so do Enter and Escape, which the window's default and cancel buttons take.
// The filters of Form_Code_KeyFilters.h fit as they are:
//
//   InstallKeyFilter(box, [](int32_t key, QLineEdit&) { return Form_Code::FilterKeyDigits(key, true); });

#include <cstdint>
#include <functional>

class QLineEdit;

using KeyFilterFunction = std::function<int32_t(int32_t key, QLineEdit& box)>;

// The filter lives as long as the box; a filter installed later on the same box runs first.
void InstallKeyFilter(QLineEdit* box, KeyFilterFunction filter);
