/*
 * Checks the words of a field's value against a spelling dictionary and applies the dictionary's
 * change list on the way. FieldValueIsInDictionary gets the dictionary from the provider, which
 * has to be set beforehand, splits the value at blanks, settles the words from left to right and
 * joins them again. ReplacementInPlace tells it when a replacement already stands in the text. The
 * provider is one object shared by the whole process.
 */
#include "zdx/model/ZDX_Code_Dictionary.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "settings/ZDX_Field_Class.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {
const QString kZDXCodeDictionaryModule = QStringLiteral("ZDX_Code");

ZDX_Code::SpellingDictionaryProvider& provider()
{
    static ZDX_Code::SpellingDictionaryProvider p;
    return p;
}

// Enough for any real change list: a few replacements per word of the value.
int replacementLimit(qsizetype words)
{
    // The word count is capped before the cast to int: 3 words allow 32 replacements, 10000 or
    // more allow 80008.
    return int(std::min<qsizetype>(words, 10000)) * 8 + 8;
}
} // namespace

namespace ZDX_Code {
void setSpellingDictionaryProvider(SpellingDictionaryProvider p)
{
    provider() = std::move(p);
}

bool FieldValueIsInDictionary(ZDX_Field_Class& field, QString& panelValue)
{
    const QString procedure = QStringLiteral("FieldValueIsInDictionary");
    const QString dictionaryName = field.DictionaryName();
    // These early answers leave SpellChecked as it was.
    if (dictionaryName.compare(QStringLiteral("None"), Qt::CaseInsensitive) == 0 ||
        panelValue.trimmed().isEmpty() || field.SpellChecked())
        return true;

    bool result = false;
    const bool ran = Trap(kZDXCodeDictionaryModule, procedure, [&] {
        ZDX_SpellingDictionary* dictionary = provider() ? provider()(dictionaryName) : nullptr;
        if (!dictionary)
            Err::raise(Err::RefusedOperation, kZDXCodeDictionaryModule,
                       QStringLiteral("The spelling dictionary ") + dictionaryName +
                           QStringLiteral(" is not available"));
        // The split keeps empty parts, so runs of blanks come back unchanged from the join; the
        // loop passes over the empty words.
        QStringList words = panelValue.split(u' ');
        result = true;
        int replacements = 0;
        const int limit = replacementLimit(words.size());
        bool runaway = false;
        for (qsizetype i = 0; i < words.size() && result; ++i) {
            // The words the change list has put at this place so far.
            QSet<QString> taken;
            // A replacement is itself looked up on the next turn, so chains of changes are
            // followed until one of the conditions below ends them.
            while (!words[i].isEmpty()) {
                const QString word = words[i];
                const bool contained = dictionary->Contains(word);
                const QString change = dictionary->ChangeWord(word);
                if (change.isEmpty() || taken.contains(change.toLower()) ||
                    ReplacementInPlace(words, i, change)) {
                    // The verdict belongs to the word that finally stands here; a word not in the
                    // dictionary also ends the outer loop.
                    result = contained;
                    break;
                }
                // The set of taken words starts anew at each place, so this count over the whole
                // value is what stops a list that keeps adding words.
                if (replacements >= limit) {
                    runaway = true;
                    break;
                }
                taken.insert(word.toLower());
                taken.insert(change.toLower());
                ++replacements;
                words[i] = change;
                // A replacement of several words is split up again: its first word is examined
                // next at this place, the others when i reaches them.
                if (change.contains(u' ')) words = words.join(u' ').split(u' ');
                result = true;
            }
        }
        if (runaway) {
            // A change list whose replacements keep adding the words they replace: the
            // value is left as the operator wrote it and reported as not checked.
            Debug_Code::LogMessage(QStringLiteral("The change list of the spelling dictionary ") +
                                       dictionaryName + QStringLiteral(" keeps replacing the words of ") +
                                       panelValue + QStringLiteral("; the value was left as it was"),
                                   Debug_Code::Warning);
            result = false;
            return;
        }
        const QString joined = words.join(u' ');
        if (joined != panelValue) panelValue = joined;
    });
    // The result may already be true when an error ends the lambda, so false is returned instead.
    if (!ran) return false;
    field.setSpellChecked(result);
    return result;
}

bool ReplacementInPlace(const QStringList& words, qsizetype k, const QString& replacement)
{
    if (k < 0 || k >= words.size()) return false;
    const QStringList parts = replacement.split(u' ');
    // The word may occur more than once in the replacement, so each position is tried as its
    // place. With "Acme Pty Ltd", k = 1 and "Pty Ltd", j = 0 gives start 1 and the two words
    // match; with "Acme Pty" the replacement would run past the end, so it is not in place.
    for (qsizetype j = 0; j < parts.size(); ++j) {
        if (parts[j] != words[k]) continue;
        const qsizetype start = k - j;
        if (start < 0 || start + parts.size() > words.size()) continue;
        if (words.mid(start, parts.size()) == parts) return true;
    }
    return false;
}
} // namespace ZDX_Code
