#pragma once
// A result read whole into memory: field names and types, and the rows as values. Also
// serves callers that build a table of their own.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace Db {
class Recordset
{
public:
    Recordset() = default;
    Recordset(const QStringList& names, const QList<QMetaType>& types);

    [[nodiscard]] bool isNull() const { return m_null; }
    const QStringList& fieldNames() const { return m_names; }
    const QList<QMetaType>& fieldTypes() const { return m_types; }
    int fieldCount() const { return int(m_names.size()); }
    // Index of a field by name without regard to case, -1 when there is none.
    int fieldIndex(const QString& name) const;

    int rowCount() const { return int(m_rows.size()); }
    const QVariantList& row(int r) const { return m_rows[r]; }
    QVariant value(int r, const QString& field) const;
    void appendRow(const QVariantList& values);

private:
    bool m_null = true;
    QStringList m_names;
    QList<QMetaType> m_types;
    QList<QVariantList> m_rows;
};
} // namespace Db
