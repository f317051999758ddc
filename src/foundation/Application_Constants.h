#pragma once
// Fixed lists the editors offer: the special (system) field names of index records
// and the spelling dictionary languages. Each list is built on first use and kept.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace Application_Constants {

// "(Output File Name)", "(Operator Name)", "(Date Processed)", "(Time Processed)",
// "(Pages Processed)", "(Import File Name)", "(Import Path Name)", "(Computer Name)"
// at the indexes 0 to 7.
const QStringList& GetSpecialFieldNames();
// The special field name of that index; empty for an index outside 0 to 7.
QString GetSpecialFieldName(int32_t index);

// "Custom", "Dutch", "English AUS", "English UK", "English US", "French", "None".
const QStringList& GetDictionaryLanguages();

} // namespace Application_Constants
