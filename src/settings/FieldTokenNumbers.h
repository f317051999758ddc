#pragma once
// The field numbers inside placeholder texts. A field is named in a text by its number
// (Index + 1) in three token forms: "<<F" n ">>" (its value), "<<F" n "," fmt ">>" (its
// value as a number in a format) and "<<Z" n ">>" (its zone image). When fields are
// inserted, deleted or moved, these numbers follow the same map as the references
// between fields. Tokens match without regard to case and keep the case they are written
// in; a number is taken as written (leading zeros name no field and are left alone).

#include <QList>
#include <QString>

#include <cstdint>

namespace FieldTokenNumbers {

// Every field token's number x becomes map[x]; a number the map does not reach stays.
QString Renumber(const QString& text, const QList<int32_t>& map);

} // namespace FieldTokenNumbers
