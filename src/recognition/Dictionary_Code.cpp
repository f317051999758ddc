#include "recognition/Dictionary_Code.h"

#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "recognition/OCR_Code_Page.h"
#include "recognition/SpellingDict_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QDir>
#include <QFileInfo>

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
    QStringList userWords;       // read from the file of added words
    bool userFileFailed = false; // that file did not load: it is never saved over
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

QString UserDictionaryFolder()
{
    const VelmoraSettings_Class* root = SettingsIfLoaded();
    const QString data = root ? root->CommonDataFolder() : QString();
    return data.isEmpty() ? QString() : FileSystem::BuildPath(data, QStringLiteral("Dictionaries"));
}

namespace {
// The file of words the operator added to a standard dictionary ("" for "NONE").
QString userDictionaryFile(const QString& name)
{
    const QString file = SpellingDict_Class::StandardFileName(name);
    const QString folder = UserDictionaryFolder();
    return file.isEmpty() || folder.isEmpty() ? QString() : FileSystem::BuildPath(folder, file);
}

// Reads the operator's added words over the shipped dictionary.
void readUserWords(CacheEntry& entry)
{
    const QString path = userDictionaryFile(entry.name);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    SpellingDict_Class user;
    user.setDictionaryName(entry.dictionary->DictionaryName());
    user.setFilePath(path);
    if (user.LoadFailed()) {
        entry.userFileFailed = true;
        return;
    }
    SpellingDict_Class& dictionary = *entry.dictionary;
    // "CUSTOM" has no shipped file: its words are all the operator's.
    if (dictionary.RootIndex() == 0 && !dictionary.LoadFailed()) dictionary.StartNew();
    entry.userWords = user.WordList();
    const bool changed = dictionary.HasChanged();
    for (const QString& word : std::as_const(entry.userWords))
        DropResult(dictionary.AddWord(word), "the word stays in userWords, which the save writes back");
    dictionary.setHasChanged(changed);
}

// Writes the words read from the file of added words and those added since; false (logged)
// when they are not all in the file.
[[nodiscard]] bool saveUserWords(CacheEntry& entry)
{
    const QString procedure = QStringLiteral("SaveSpellingDictionaries");
    SpellingDict_Class& dictionary = *entry.dictionary;
    if (!dictionary.HasChanged()) return true;
    const QString path = userDictionaryFile(entry.name);
    if (path.isEmpty()) return true;
    if (entry.userFileFailed) {
        Debug_Code::LogError(kDictionaryCodeModule, procedure,
                             QStringLiteral("The words added to the %1 dictionary are not saved over %2, "
                                            "which did not load")
                                 .arg(dictionary.DictionaryName(), path));
        return false;
    }
    SpellingDict_Class user;
    user.setDictionaryName(dictionary.DictionaryName());
    user.StartNew();
    // A file missing some of the words would put an end to them: it is not written.
    for (const QString& word : entry.userWords + dictionary.AddedWords())
        if (!user.AddWord(word)) {
            Debug_Code::LogError(
                kDictionaryCodeModule, procedure,
                QStringLiteral("The words added to the %1 dictionary are not saved to %2: %3")
                    .arg(dictionary.DictionaryName(), path, user.lastError()));
            return false;
        }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        Debug_Code::LogError(kDictionaryCodeModule, procedure,
                             QStringLiteral("The folder of %1 cannot be made").arg(path));
        return false;
    }
    user.setHasChanged(true);
    QObject::connect(&user, &SpellingDict_Class::Saving, &dictionary, &SpellingDict_Class::Saving);
    QObject::connect(&user, &SpellingDict_Class::Compressing, &dictionary, &SpellingDict_Class::Compressing);
    QObject::connect(&user, &SpellingDict_Class::Compressed, &dictionary, &SpellingDict_Class::Compressed);
    QObject::connect(&user, &SpellingDict_Class::Saved, &dictionary, &SpellingDict_Class::Saved);
    if (!user.Save(path)) {
        Debug_Code::LogError(kDictionaryCodeModule, procedure,
                             QStringLiteral("The words added to the %1 dictionary are not saved to %2: %3")
                                 .arg(dictionary.DictionaryName(), path, user.lastError()));
        return false;
    }
    return true;
}
} // namespace

SpellingDict_Class* SpellingDictionary(const QString& name)
{
    for (const CacheEntry& entry : cache())
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0) return entry.dictionary.get();
    CacheEntry entry;
    entry.name = name;
    entry.dictionary = std::make_unique<SpellingDict_Class>();
    SpellingDict_Class* result = entry.dictionary.get();
    // A dictionary whose loading stopped half way may lack words of the file of added
    // words: that file is then never written over from it.
    if (!Trap(kDictionaryCodeModule, QStringLiteral("SpellingDictionary"), [&] {
            pointEventsAt(result);
            result->LoadFromStandardDictionary(name, OCR_Code::OCRProgramFolder());
            readUserWords(entry);
        }))
        entry.userFileFailed = true;
    pointEventsAt(nullptr);
    cache().push_back(std::move(entry));
    return result;
}

bool SaveSpellingDictionaries()
{
    std::vector<CacheEntry> entries = std::exchange(cache(), {});
    bool all = true;
    for (CacheEntry& entry : entries) {
        bool saved = false;
        if (!Trap(kDictionaryCodeModule, QStringLiteral("SaveSpellingDictionaries"), [&] {
                pointEventsAt(entry.dictionary.get());
                saved = saveUserWords(entry);
            }))
            saved = false;
        // The words not saved stay in the cache, for the next save to write.
        if (!saved) cache().push_back(std::move(entry));
        all = saved && all;
    }
    pointEventsAt(nullptr);
    return all;
}

void setSpellingDictionaryEvents(SpellingDictionaryEventsSetter setter)
{
    eventsSetter() = std::move(setter);
}

} // namespace Dictionary_Code
