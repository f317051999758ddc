#pragma once
// An ordered collection of items with positions from 1 and optional unique text
// keys compared without regard to case. Items are QVariant values.
//
// A position or key that names no item raises an AppError: 9 (subscript out of
// range) for a position, 5 (invalid procedure call) for a key; adding a key that is
// already used raises 457.

#include "foundation/AppError.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>

class Collection
{
public:
    static constexpr int32_t ErrSubscriptOutOfRange = Err::SubscriptOutOfRange;
    static constexpr int32_t ErrKeyAlreadyUsed = Err::KeyAlreadyUsed;

    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }

    // Adds an item at the end. An empty key means the item has no key.
    void Add(const QVariant& item, const QString& key = QString());

    QVariant Item(int32_t position) const;
    QVariant Item(const QString& key) const;

    [[nodiscard]] bool HasKey(const QString& key) const { return indexOfKey(key) >= 0; }
    [[nodiscard]] bool HasPosition(int32_t position) const { return position >= 1 && position <= Count(); }

    void Remove(int32_t position);
    void Remove(const QString& key);

private:
    struct Entry
    {
        QVariant item;
        QString key;
    };
    // 0-based index of the entry holding the key, or -1.
    qsizetype indexOfKey(const QString& key) const;

    QList<Entry> m_entries;
};
