#pragma once
// The key tables every stored item kind declares. One line per key gives its
// property name, stored key, type, built-in default and options; from that line the
// kind gets its accessors and its load, save, copy and compare (SettingsObject).
//
//   #define WIDGET_KEYS(X)   (one line per key, joined with backslashes)
//       X(Long, Density, "Density", 300, KeyOptions())
//       X(String, PaperSize, "PaperSize", "A4", KeyOptions())
//       X(Boolean, Flag, "Flag", false, KeyOptions().indexed(3))
//       X(Long, Engine, "Engine", 0, KeyOptions().upgradedFrom(&OldEngineKeys))
//
//   class Widget_Class : public SettingsObject {
//       VELMORA_SETTINGS_KEYS(Widget_Class, WIDGET_KEYS)
//   };
//
// gives Density() / setDensity(v), PaperSize() / setPaperSize(v), Flag(i) / setFlag(v, i),
// the enum Key_Density, ... and the table keyEntries().

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <span>

enum class KeyType { Boolean, Long, Double, String, Encrypted };

// An older stored form of a key: keys of the item's own section that held the value in
// earlier versions. When the first of them is stored and the key itself is not, a read
// from the store takes the value from their stored texts (in the order of keys; "" for a
// missing one) and caches it under the key, so it reaches the file at the next save. Every
// read from the store removes the old keys from the cached section.
struct OlderKeyForm
{
    std::span<const char* const> keys;
    QVariant (*value)(const QStringList& texts);
};

// What sets a key apart from the common read and write rule.
struct KeyOptions
{
    int16_t indexCount = 0;                  // > 0: an indexed property; the key gets the index appended
    const char* defaultsKey = nullptr;       // the defaults read uses this key instead
    const char* section = nullptr;           // a fixed section instead of the item's own
    bool noDefaultsSection = false;          // no defaults read; the key is always written
    const OlderKeyForm* olderForm = nullptr; // upgraded from older keys when read from the store
    // Indexed keys of one group are loaded, saved and copied index by index (every key of
    // the group at index 0, then at index 1, ...), at the place of the group's first key.
    const char* indexGroup = nullptr;
    // > 1: the first indexes each keep a defaults entry of their own (the key and the
    // index); every later index shares the entry of the last of them.
    int16_t defaultsEntries = 0;
    // The defaults read does not add a missing defaults key to the defaults section.
    bool defaultsNotCreated = false;

    constexpr KeyOptions indexed(int16_t n) const
    {
        KeyOptions o = *this;
        o.indexCount = n;
        return o;
    }
    constexpr KeyOptions defaultsUnder(const char* key) const
    {
        KeyOptions o = *this;
        o.defaultsKey = key;
        return o;
    }
    constexpr KeyOptions inSection(const char* s) const
    {
        KeyOptions o = *this;
        o.section = s;
        return o;
    }
    constexpr KeyOptions alwaysStored() const
    {
        KeyOptions o = *this;
        o.noDefaultsSection = true;
        return o;
    }
    constexpr KeyOptions upgradedFrom(const OlderKeyForm* form) const
    {
        KeyOptions o = *this;
        o.olderForm = form;
        return o;
    }
    constexpr KeyOptions inIndexGroup(const char* group) const
    {
        KeyOptions o = *this;
        o.indexGroup = group;
        return o;
    }
    constexpr KeyOptions defaultsReadOnly() const
    {
        KeyOptions o = *this;
        o.defaultsNotCreated = true;
        return o;
    }
    constexpr KeyOptions ownDefaultsFor(int16_t indexes) const
    {
        KeyOptions o = *this;
        o.defaultsEntries = indexes;
        return o;
    }
};

struct KeyEntry
{
    const char* property;
    const char* key;
    KeyType type;
    QVariant builtInDefault; // bool, int32_t, double or QString by type
    KeyOptions options;

    int count() const { return options.indexCount > 0 ? options.indexCount : 1; }
};

template <KeyType T> struct KeyTraits;
template <> struct KeyTraits<KeyType::Boolean>
{
    using value_type = bool;
    [[nodiscard]] static bool from(const QVariant& v) { return v.toBool(); }
};
template <> struct KeyTraits<KeyType::Long>
{
    using value_type = int32_t;
    static int32_t from(const QVariant& v) { return v.toInt(); }
};
template <> struct KeyTraits<KeyType::Double>
{
    using value_type = double;
    static double from(const QVariant& v) { return v.toDouble(); }
};
template <> struct KeyTraits<KeyType::String>
{
    using value_type = QString;
    static QString from(const QVariant& v) { return v.toString(); }
};
template <> struct KeyTraits<KeyType::Encrypted> : KeyTraits<KeyType::String>
{
};

// The built-in default of a table line as the QVariant of its type.
template <KeyType T, typename V> QVariant keyDefault(const V& v)
{
    if constexpr (T == KeyType::String || T == KeyType::Encrypted)
        return QVariant(QString::fromUtf8(v));
    else
        return QVariant::fromValue(static_cast<typename KeyTraits<T>::value_type>(v));
}

#define VELMORA_KEY_ENUM(Type, Name, Key, Default, Options) Key_##Name,
#define VELMORA_KEY_ENTRY(Type, Name, Key, Default, Options)                                                  \
    KeyEntry{#Name, Key, KeyType::Type, keyDefault<KeyType::Type>(Default), Options},
#define VELMORA_KEY_ACCESSORS(Type, Name, Key, Default, Options)                                             \
    KeyTraits<KeyType::Type>::value_type Name(int32_t index = 0)                                             \
    {                                                                                                        \
        return KeyTraits<KeyType::Type>::from(value(Key_##Name, index));                                     \
    }                                                                                                        \
    void set##Name(const KeyTraits<KeyType::Type>::value_type& v, int32_t index = 0)                         \
    {                                                                                                        \
        setValue(Key_##Name, QVariant::fromValue(v), index);                                                 \
    }

// Declares, inside a SettingsObject subclass, the key enum, the key table and one
// accessor pair per key.
#define VELMORA_SETTINGS_KEYS(ClassName, KEYS)                                                               \
public:                                                                                                      \
    enum KeyId : int { KEYS(VELMORA_KEY_ENUM) KeyCount };                                                    \
    static std::span<const KeyEntry> keyEntries()                                                            \
    {                                                                                                        \
        static const KeyEntry entries[] = {KEYS(VELMORA_KEY_ENTRY)};                                         \
        return entries;                                                                                      \
    }                                                                                                        \
    KEYS(VELMORA_KEY_ACCESSORS)                                                                              \
private:
