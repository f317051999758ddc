// The query reader of the Objective library stand-in: every form the connectors and the
// choosers send, escaped quotes inside values, and the queries it refuses instead of
// guessing; then how the operators compare.

#include "platform/dms/objective/ObjectiveQuery.h"

#include <gtest/gtest.h>

// Names are brought in one by one inside this file's namespace: the test programs compile
// in unity batches, where a using-directive would meet other stand-ins' names.
namespace ObjectiveQueryTests {

using Objective::Detail::Query;
using Objective::Detail::QueryField;
using Objective::Detail::QueryOperator;
using Objective::Detail::ReadQuery;

TEST(ObjectiveQuery, ReadsEachFormTheProgramSends)
{
    struct Case
    {
        const char* text;
        QueryField field;
        QueryOperator op;
        const char* value;
    };
    const Case cases[] = {
        // A file by its number, the three pieces without blanks between them.
        {R"("file number""is exactly""42")", QueryField::FileNumber, QueryOperator::IsExactly, "42"},
        {R"("file number""is exactly""1-07/123")", QueryField::FileNumber, QueryOperator::IsExactly, "1-07/123"},
        // The children of a folder (6.3 browse): no closing quote.
        {R"("parent folder" is "fA12)", QueryField::ParentFolder, QueryOperator::Is, "fA12"},
        // All groups, and the members of one.
        {R"("object id" begins ")", QueryField::ObjectId, QueryOperator::Begins, ""},
        {R"("parent group" is "gA3)", QueryField::ParentGroup, QueryOperator::Is, "gA3"},
        // All users (the slip owners).
        {R"("name" is ")", QueryField::Name, QueryOperator::Is, ""},
        // Closed values, quoted operators, blanks around the pieces, any case of the words.
        {R"( "Name"  "IS"  "Smith, John" )", QueryField::Name, QueryOperator::Is, "Smith, John"},
        {R"("name" begins "Fin")", QueryField::Name, QueryOperator::Begins, "Fin"},
        // Escaped quotes and backslashes inside a value; any other backslash is itself.
        {R"("name" is exactly "The \"Blue\" File")", QueryField::Name, QueryOperator::IsExactly, R"(The "Blue" File)"},
        {R"("name" is "a\\b\c")", QueryField::Name, QueryOperator::Is, R"(a\b\c)"},
        {R"("file number""is exactly""4\"2)", QueryField::FileNumber, QueryOperator::IsExactly, R"(4"2)"},
    };
    for (const Case& c : cases) {
        Query q;
        QString error;
        ASSERT_TRUE(ReadQuery(QString::fromUtf8(c.text), &q, &error)) << c.text << ": " << error.toStdString();
        EXPECT_EQ(q.field, c.field) << c.text;
        EXPECT_EQ(q.op, c.op) << c.text;
        EXPECT_EQ(q.value, QString::fromUtf8(c.value)) << c.text;
    }
}

TEST(ObjectiveQuery, RefusesWhatItCannotRead)
{
    struct Case
    {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"", "double-quoted field name"},
        {"name is \"x\"", "double-quoted field name"},
        {R"("owner" is "uA1")", "no field is named owner"},
        {R"("name" "x")", "no operator"},
        {R"("name" like "x")", "no operator is named like"},
        {R"("name" is x)", "no operator is named is x"},
        {R"("name" is)", "does not begin with a double quote"},
        // An unescaped quote inside a value ends it early: the rest is refused, never
        // read as a wider or a second condition.
        {R"("file number""is exactly""4"2")", "text follows its value"},
        {R"("name" is "x" or "name" is "y")", "text follows its value"},
        {R"("parent folder" is "fA1" ")", "text follows its value"},
    };
    for (const Case& c : cases) {
        Query q;
        QString error;
        EXPECT_FALSE(ReadQuery(QString::fromUtf8(c.text), &q, &error)) << c.text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.text << ": " << error.toStdString();
    }
}

TEST(ObjectiveQuery, HowTheOperatorsCompare)
{
    struct Case
    {
        QueryField field;
        QueryOperator op;
        const char* value;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {QueryField::Name, QueryOperator::Is, "smith", "Smith", true},
        {QueryField::Name, QueryOperator::Is, "smith", "Smithers", false},
        {QueryField::Name, QueryOperator::Is, "", "anything", true},
        {QueryField::Name, QueryOperator::IsExactly, "smith", "Smith", false},
        {QueryField::Name, QueryOperator::IsExactly, "", "anything", false},
        {QueryField::Name, QueryOperator::Begins, "fin", "Finance", true},
        {QueryField::FileNumber, QueryOperator::IsExactly, "42", "042", false},
        // Ids are compared exactly.
        {QueryField::ParentFolder, QueryOperator::Is, "fA1", "fa1", false},
        {QueryField::ParentFolder, QueryOperator::Is, "fA1", "fA12", false},
        {QueryField::ObjectId, QueryOperator::Begins, "g", "gA1", true},
        {QueryField::ObjectId, QueryOperator::Begins, "g", "GA1", false},
    };
    for (const Case& c : cases) {
        const Query q{c.field, c.op, QString::fromUtf8(c.value)};
        EXPECT_EQ(q.matches(QString::fromUtf8(c.text)), c.matches) << c.value << " / " << c.text;
    }
}

} // namespace ObjectiveQueryTests
