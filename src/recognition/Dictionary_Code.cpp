#include "recognition/Dictionary_Code.h"

#include "foundation/Trap.h"
#include "recognition/OCR_Code_Page.h"
#include "recognition/SpellingDict_Class.h"

#include <memory>
#include <utility>
#include <vector>

namespace {
const QString kDictionaryCodeModule = QStringLiteral("Dictionary_Code");

// The cache in the order the names were first asked for; keys compared without regard to case.
struct CacheEntry
{
    QString name;
    std::unique_ptr<SpellingDict_Class> dictionary;
};
std::vector<CacheEntry>& cache()
{
    static std::vector<CacheEntry> entries;
    return entries;
}
Dictionary_Code::SpellingDictionaryEventsSetter& eventsSetter()
{
    static Dictionary_Code::SpellingDictionaryEventsSetter setter;
    return setter;
}
void pointEventsAt(SpellingDict_Class* dictionary)
{
    if (eventsSetter()) eventsSetter()(dictionary);
}
} // namespace

namespace Dictionary_Code {

SpellingDict_Class* SpellingDictionary(const QString& name)
{
    for (const CacheEntry& entry : cache())
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0) return entry.dictionary.get();
    auto dictionary = std::make_unique<SpellingDict_Class>();
    SpellingDict_Class* result = dictionary.get();
    Trap(kDictionaryCodeModule, QStringLiteral("SpellingDictionary"), [&] {
        pointEventsAt(result);
        result->LoadFromStandardDictionary(name, OCR_Code::OCRProgramFolder());
    });
    pointEventsAt(nullptr);
    cache().push_back(CacheEntry{name, std::move(dictionary)});
    return result;
}

void SaveSpellingDictionaries()
{
    std::vector<CacheEntry> entries = std::exchange(cache(), {});
    for (CacheEntry& entry : entries) {
        Trap(kDictionaryCodeModule, QStringLiteral("SaveSpellingDictionaries"), [&] {
            pointEventsAt(entry.dictionary.get());
            entry.dictionary->Save();
        });
    }
    pointEventsAt(nullptr);
}

void setSpellingDictionaryEvents(SpellingDictionaryEventsSetter setter)
{
    eventsSetter() = std::move(setter);
}

} // namespace Dictionary_Code
