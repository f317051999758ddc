/*
 * Finds fields by name and fills up short rows in a result held in memory.
 */
#include "platform/db/DbRecordset.h"

namespace Db {
Recordset::Recordset(const QStringList& names, const QList<QMetaType>& types)
    : m_null(false), m_names(names), m_types(types)
{
}

int Recordset::fieldIndex(const QString& name) const
{
    // Of two fields with the same name the first is found.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant Recordset::value(int r, const QString& field) const
{
    const int i = fieldIndex(field);
    if (i < 0 || r < 0 || r >= m_rows.size()) return QVariant();
    return m_rows[r].value(i);
}

void Recordset::appendRow(const QVariantList& values)
{
    QVariantList row = values;
    // Short rows are padded with null values; longer ones keep their extra values.
    while (row.size() < m_names.size())
        row.append(QVariant());
    m_rows.append(row);
}
} // namespace Db
