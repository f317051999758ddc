#pragma once
// How a job splits a batch into documents, and the one number that stores it: the job's
// FixedPageCount is a page count above 0 ("Fixed Page Count"), 0 for separator pages and
// -1 for barcodes. The option indexes are those of the job editor's method options.

#include <QString>

#include <cstdint>
#include <optional>

namespace JobEditorRules {

enum class SeparationMethod : int32_t {
    None = -1, // a stored count below -1: no option is set
    FixedPageCount = 0,
    SeparatorPages = 1,
    Barcode = 2,
};

// The method a stored count stands for.
SeparationMethod MethodOfCount(int32_t fixedPageCount);

// The count box's text when a method is chosen: the job's count (when above 0) or "1" for
// a fixed count, "0" for separator pages, "-1" for barcodes.
QString CountTextForMethod(SeparationMethod method, int32_t jobFixedPageCount);

struct StoredSeparation
{
    int32_t fixedPageCount = 0;
    bool useFixedPageCount = false;
};

// What a save stores: without batch scanning 0 and False; with it by the method, a fixed
// count from the box when it holds a whole number above 0, else 1. Nothing (the job keeps
// its values) when batch scanning is on and no method is set.
std::optional<StoredSeparation> SeparationToStore(bool batchScanning, SeparationMethod method,
                                                  const QString& countText);

} // namespace JobEditorRules
