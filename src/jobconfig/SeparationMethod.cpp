/*
 * Translates between the one stored page count and the separation method shown in the editor, in
 * both directions. MethodOfCount and CountTextForMethod fill the editor, and SeparationToStore
 * turns its state back into the stored pair.
 */
#include "jobconfig/SeparationMethod.h"

namespace JobEditorRules {

SeparationMethod MethodOfCount(int32_t fixedPageCount)
{
    if (fixedPageCount > 0) return SeparationMethod::FixedPageCount;
    if (fixedPageCount == 0) return SeparationMethod::SeparatorPages;
    if (fixedPageCount == -1) return SeparationMethod::Barcode;
    // What is left is below -1, such as -2.
    return SeparationMethod::None;
}

QString CountTextForMethod(SeparationMethod method, int32_t jobFixedPageCount)
{
    switch (method) {
    case SeparationMethod::FixedPageCount:
        return jobFixedPageCount > 0 ? QString::number(jobFixedPageCount) : QStringLiteral("1");
    case SeparationMethod::SeparatorPages:
        return QStringLiteral("0");
    case SeparationMethod::Barcode:
        return QStringLiteral("-1");
    case SeparationMethod::None:
        break;
    }
    // Without a method the job's own number is shown unchanged.
    return QString::number(jobFixedPageCount);
}

std::optional<StoredSeparation> SeparationToStore(bool batchScanning, SeparationMethod method,
                                                  const QString& countText)
{
    if (!batchScanning) return StoredSeparation{0, false};
    switch (method) {
    case SeparationMethod::SeparatorPages:
        return StoredSeparation{0, false};
    case SeparationMethod::FixedPageCount: {
        // Text that is no whole number leaves this false, so "abc" and "0" both store 1, while " 3
        // " stores 3.
        bool whole = false;
        const int32_t count = countText.trimmed().toInt(&whole);
        return StoredSeparation{whole && count > 0 ? count : 1, true};
    }
    case SeparationMethod::Barcode:
        return StoredSeparation{-1, true};
    case SeparationMethod::None:
        break;
    }
    // No value tells the caller to leave the job's stored pair alone.
    return std::nullopt;
}

} // namespace JobEditorRules
