#pragma once
// The search queries the Objective library stand-in reads (ObjPBSearchObject2): one
// condition made of a field, an operator and a value.
//
//   query    := field operator value
//   field    := a double-quoted field name: "name", "file number", "parent folder",
//               "parent group" or "object id"
//   operator := is, is exactly or begins, double-quoted or bare
//   value    := a double quote, the value, and a closing double quote or the end of the query
//
// Blanks between the three pieces are optional. Inside the value a backslash followed by a
// double quote stands for a double quote and two backslashes for one backslash; any other
// backslash is itself. Nothing may follow the closing quote. Anything else is refused with
// a reason: the reader never guesses, so a query it does not understand matches nothing.

#include <QString>

namespace Objective::Detail {

enum class QueryField { Name, FileNumber, ParentFolder, ParentGroup, ObjectId };
enum class QueryOperator { Is, IsExactly, Begins };

struct Query
{
    QueryField field = QueryField::Name;
    QueryOperator op = QueryOperator::Is;
    QString value;

    // Whether a text of the field matches. Names and file numbers: "is" ignores letter
    // case, "is exactly" does not, "begins" is a prefix ignoring case. Ids are compared
    // exactly ("begins": an exact prefix). An empty "is" value matches every text (the
    // library's way of listing all objects of a type).
    [[nodiscard]] bool matches(const QString& text) const;
};

// Reads a query; false with the reason in *error.
[[nodiscard]] bool ReadQuery(const QString& text, Query* query, QString* error);

} // namespace Objective::Detail
