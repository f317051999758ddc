/*
 * Reads one search condition from left to right and tests texts against it. ReadQuery moves a
 * single Reader over the query, so each step starts where the last one stopped: field, operator,
 * value, then nothing but blanks. The first step that fails ends the reading with a reason.
 * Query::matches then applies a condition that was read to one text at a time.
 */
#include "platform/dms/objective/ObjectiveQuery.h"

namespace Objective::Detail {

namespace {

struct Reader
{
    // Held by reference, so the query text must outlive the Reader.
    const QString& text;
    qsizetype at = 0;

    void skipBlanks()
    {
        while (at < text.size() && text[at].isSpace())
            ++at;
    }
    [[nodiscard]] bool atEnd() const { return at >= text.size(); }
    // A double-quoted piece without escapes (field names and quoted operators).
    [[nodiscard]] bool quoted(QString* piece)
    {
        if (atEnd() || text[at] != u'"') return false;
        const qsizetype close = text.indexOf(u'"', at + 1);
        // Without a closing quote the reader has not moved yet, so a failed call leaves "at" on
        // the opening quote.
        if (close < 0) return false;
        *piece = text.mid(at + 1, close - at - 1);
        at = close + 1;
        return true;
    }
    // Bare words up to the next double quote.
    QString bare()
    {
        const qsizetype start = at;
        while (!atEnd() && text[at] != u'"')
            ++at;
        return text.mid(start, at - start).trimmed();
    }
    // The value: from its opening quote to the closing one or the end, with escapes.
    void value(QString* out)
    {
        // Skipped unchecked: ReadQuery has already made sure that a double quote stands here.
        ++at; // the opening quote
        while (!atEnd()) {
            const QChar c = text[at];
            if (c == u'"') {
                ++at;
                return;
            }
            // For a\"b" the value is a"b: the escaped quote is taken together with its backslash
            // and does not end the value. A backslash that is the last character of the query has
            // no partner and is kept as it is.
            if (c == u'\\' && at + 1 < text.size() && (text[at + 1] == u'"' || text[at + 1] == u'\\')) {
                *out += text[at + 1];
                at += 2;
                continue;
            }
            *out += c;
            ++at;
        }
    }
};

[[nodiscard]] bool fieldNamed(const QString& name, QueryField* field)
{
    static const struct
    {
        const char* name;
        QueryField field;
    } kFields[] = {{"name", QueryField::Name},
                   {"file number", QueryField::FileNumber},
                   {"parent folder", QueryField::ParentFolder},
                   {"parent group", QueryField::ParentGroup},
                   {"object id", QueryField::ObjectId}};
    for (const auto& f : kFields)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) {
            *field = f.field;
            return true;
        }
    return false;
}

[[nodiscard]] bool operatorNamed(const QString& name, QueryOperator* op)
{
    // Inner runs of blanks shrink to one, so "is   exactly" is still read as "is exactly". Field
    // names get no such treatment.
    const QString words = name.simplified();
    if (words.compare(QLatin1String("is"), Qt::CaseInsensitive) == 0)
        *op = QueryOperator::Is;
    else if (words.compare(QLatin1String("is exactly"), Qt::CaseInsensitive) == 0)
        *op = QueryOperator::IsExactly;
    else if (words.compare(QLatin1String("begins"), Qt::CaseInsensitive) == 0)
        *op = QueryOperator::Begins;
    else
        return false;
    return true;
}

} // namespace

bool Query::matches(const QString& text) const
{
    const bool isId = field == QueryField::ParentFolder || field == QueryField::ParentGroup ||
                      field == QueryField::ObjectId;
    const Qt::CaseSensitivity cs = isId ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (op) {
    case QueryOperator::Is:
        return value.isEmpty() || text.compare(value, cs) == 0;
    case QueryOperator::IsExactly:
        return text == value;
    // An empty prefix matches every text, as an empty "is" does, while an empty "is exactly"
    // matches only an empty text.
    case QueryOperator::Begins:
        return text.startsWith(value, cs);
    }
    return false;
}

bool ReadQuery(const QString& text, Query* query, QString* error)
{
    const auto refuse = [&](const QString& why) {
        if (error) *error = QStringLiteral("The query ") + text + QStringLiteral(" cannot be read: ") + why;
        return false;
    };
    Reader r{text};
    r.skipBlanks();
    QString fieldName;
    if (!r.quoted(&fieldName)) return refuse(QStringLiteral("it does not begin with a double-quoted field name"));
    // Filled apart from *query, which is written only after the whole text was read, so a refused
    // query leaves the caller's object as it was.
    Query q;
    if (!fieldNamed(fieldName, &q.field)) return refuse(QStringLiteral("no field is named ") + fieldName);
    r.skipBlanks();
    QString opName;
    if (!r.atEnd() && r.text[r.at] == u'"') {
        // A quoted operator, or no operator at all before the value.
        const qsizetype before = r.at;
        // For "name" "Smith" the quoted piece reads well but is no operator. Going back and
        // clearing it makes the refusal say that the operator is missing, not that Smith is an
        // unknown one.
        if (!r.quoted(&opName) || !operatorNamed(opName, &q.op)) {
            r.at = before;
            opName.clear();
        }
    } else {
        opName = r.bare();
    }
    if (opName.isEmpty()) return refuse(QStringLiteral("it has no operator"));
    if (!operatorNamed(opName, &q.op)) return refuse(QStringLiteral("no operator is named ") + opName);
    r.skipBlanks();
    if (r.atEnd() || r.text[r.at] != u'"') return refuse(QStringLiteral("its value does not begin with a double quote"));
    r.value(&q.value);
    r.skipBlanks();
    if (!r.atEnd()) return refuse(QStringLiteral("text follows its value"));
    *query = q;
    return true;
}

} // namespace Objective::Detail
