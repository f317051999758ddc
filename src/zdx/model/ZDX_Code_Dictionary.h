#pragma once
// The spelling check of a field's value against the dictionary the field names. The
// dictionaries themselves (their words, ignore list and change list) belong to the
// recognition side, which hands them out through the provider.

#include <QString>
#include <QStringList>

#include <functional>

class ZDX_Field_Class;

// What the check asks of a spelling dictionary; letter case is ignored by both.
class ZDX_SpellingDictionary
{
public:
    virtual ~ZDX_SpellingDictionary() = default;
    // True when the word is in the dictionary or its ignore list, or is a number.
    [[nodiscard]] virtual bool Contains(const QString& word) const = 0;
    // The change list's replacement for the word, or "" when it has none.
    virtual QString ChangeWord(const QString& word) const = 0;
};

namespace ZDX_Code {
// The dictionary of that name, or null when there is none.
using SpellingDictionaryProvider = std::function<ZDX_SpellingDictionary*(const QString& name)>;
void setSpellingDictionaryProvider(SpellingDictionaryProvider provider);

// True when every word of panelValue (the field's value in the index panel) is in the
// field's dictionary, with the change list's replacements made in panelValue; also true
// when the field has no dictionary ("None"), the value is blank or it was checked already.
// Sets the field's SpellChecked to the result. A change list that leads back to a word it
// already replaced at a place stops replacing there. Errors (no such dictionary) are
// logged and give false with SpellChecked unchanged.
[[nodiscard]] bool FieldValueIsInDictionary(ZDX_Field_Class& field, QString& panelValue);

// Whether the change list's replacement for words[k] already stands at that place: the
// replacement holds the word and the words around it are the replacement's own, exactly.
// Such a change is not made again, so that an entry that keeps the word ("Pty" -> "Pty
// Ltd") or puts a word before it is made once, however often the value is checked.
[[nodiscard]] bool ReplacementInPlace(const QStringList& words, qsizetype k, const QString& replacement);
} // namespace ZDX_Code
