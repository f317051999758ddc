/*
 * Keeps the entries in one list, in the order they were added. A position is checked and shifted
 * to a 0-based index, while a key is searched for from the front. Removing an entry moves the
 * later ones down one position, but their keys still find them.
 */
#include "foundation/Collection.h"

#include "foundation/AppError.h"

namespace {
const QString kSource = QStringLiteral("Collection");

[[noreturn]] void raiseBadPosition()
{
    Err::raise(Collection::ErrSubscriptOutOfRange, kSource, QStringLiteral("Subscript out of range"));
}

[[noreturn]] void raiseBadKey()
{
    Err::raise(Err::InvalidProcedureCall, kSource, QStringLiteral("Invalid procedure call or argument"));
}
} // namespace

void Collection::Add(const QVariant& item, const QString& key)
{
    // Checked before the append, so a refused key leaves the list unchanged.
    if (!key.isEmpty() && HasKey(key))
        Err::raise(ErrKeyAlreadyUsed, kSource,
                   QStringLiteral("This key is already associated with an element of this collection"));
    m_entries.push_back(Entry{item, key});
}

QVariant Collection::Item(int32_t position) const
{
    if (!HasPosition(position)) raiseBadPosition();
    // Position 1 is index 0; position Count() is the last entry.
    return m_entries[position - 1].item;
}

QVariant Collection::Item(const QString& key) const
{
    const qsizetype i = indexOfKey(key);
    if (i < 0) raiseBadKey();
    return m_entries[i].item;
}

void Collection::Remove(int32_t position)
{
    if (!HasPosition(position)) raiseBadPosition();
    m_entries.removeAt(position - 1);
}

void Collection::Remove(const QString& key)
{
    const qsizetype i = indexOfKey(key);
    if (i < 0) raiseBadKey();
    m_entries.removeAt(i);
}

qsizetype Collection::indexOfKey(const QString& key) const
{
    // An empty key marks an unkeyed item, so it finds nothing.
    if (key.isEmpty()) return -1;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].key.isEmpty() && m_entries[i].key.compare(key, Qt::CaseInsensitive) == 0) return i;
    return -1;
}
