#pragma once
// A text used as a hash key compared without regard to letter case, so that section and
// key look-ups of the settings cache need no lower-case copy of every name they are
// asked for. ASCII names (nearly all of them) are folded in place while hashing.

#include <QHash>
#include <QString>

#include <cstddef>

struct NoCaseKey
{
    QString text;
};

inline bool operator==(const NoCaseKey& a, const NoCaseKey& b) noexcept
{
    return a.text.size() == b.text.size() && a.text.compare(b.text, Qt::CaseInsensitive) == 0;
}

inline size_t qHash(const NoCaseKey& key, size_t seed = 0) noexcept
{
    size_t h = seed ^ 0x9e3779b97f4a7c15ULL;
    auto mix = [&h](char16_t u) { h = (h ^ u) * 0x100000001b3ULL; };
    for (const QChar c : key.text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            // Beyond ASCII: the folded copy of the whole text, as the comparison folds it.
            h = seed ^ 0x9e3779b97f4a7c15ULL;
            for (const QChar f : key.text.toCaseFolded())
                mix(f.unicode());
            return h;
        }
        mix(u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 32) : u);
    }
    return h;
}

struct NoCaseHash
{
    size_t operator()(const NoCaseKey& key) const noexcept { return qHash(key); }
};
