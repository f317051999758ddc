// The main window's part in the spelling dictionaries: it shows the loading and saving of
// the dictionary the cache works on in a progress window, and gives the field spell check
// of the ZDX model the cache's dictionaries.

#include "mainwindow/Main_Form.h"

#include "forms/Progress_Dialog.h"
#include "foundation/Trap.h"
#include "recognition/Dictionary_Code.h"
#include "recognition/SpellingDict_Class.h"
#include "zdx/model/ZDX_Code_Dictionary.h"

#include <map>
#include <memory>

namespace {
// A cached dictionary as the field spell check asks it; it looks the dictionary up at every
// call, so it never holds one the cache has released.
class CachedSpellingDictionary : public ZDX_SpellingDictionary
{
public:
    explicit CachedSpellingDictionary(QString name) : m_name(std::move(name)) {}
    [[nodiscard]] bool Contains(const QString& word) const override
    {
        // The dictionary is fetched by name and used within this one expression; no pointer to it
        // outlives the call.
        return Dictionary_Code::SpellingDictionary(m_name)->Contains(word, true, true, true);
    }
    QString ChangeWord(const QString& word) const override
    {
        return Dictionary_Code::SpellingDictionary(m_name)->ChangeWord(word, true);
    }

private:
    // The name as it was spelled at the first request, since the provider's map finds later
    // spellings under one upper-case key.
    QString m_name;
};
} // namespace

// Installs two hooks: the cache reports the dictionary whose signals the window should follow, and
// the ZDX model gets its dictionaries by name. The first hook captures this window, so
// disconnectSpellingDictionaries has to run before the window is gone.
void Main_Form::connectSpellingDictionaries()
{
    Dictionary_Code::setSpellingDictionaryEvents(
        [this](SpellingDict_Class* dictionary) { setSpellingDictionaryEvents(dictionary); });
    // A map of unique_ptr cannot be copied, so the shared pointer keeps the lambda copyable and
    // lets its copies use one map. The map owns the adapters; the provider hands out plain
    // pointers that stay valid only while the map lives.
    auto names = std::make_shared<std::map<QString, std::unique_ptr<CachedSpellingDictionary>>>();
    ZDX_Code::setSpellingDictionaryProvider([names](const QString& name) -> ZDX_SpellingDictionary* {
        // A first request creates an empty entry, filled on the next line. Upper-casing the key
        // makes "Legal" and "LEGAL" share one adapter.
        std::unique_ptr<CachedSpellingDictionary>& entry = (*names)[name.toUpper()];
        if (!entry) entry = std::make_unique<CachedSpellingDictionary>(name);
        return entry.get();
    });
}

// The hooks are removed first, so the cache cannot hand over another dictionary after the last one
// is let go. Pointers obtained from the provider must not be used afterwards, as the adapters go
// with the lambda that holds their map.
void Main_Form::disconnectSpellingDictionaries()
{
    Dictionary_Code::setSpellingDictionaryEvents(nullptr);
    ZDX_Code::setSpellingDictionaryProvider(nullptr);
    setSpellingDictionaryEvents(nullptr);
}

// The window follows one dictionary at a time. Passing null only lets go of the current one.
void Main_Form::setSpellingDictionaryEvents(SpellingDict_Class* dictionary)
{
    // The null signal and null slot match every connection from the old dictionary to this window.
    // Without this, a dictionary handed over twice would report each event twice.
    if (SpellingDictionaryEvents) disconnect(SpellingDictionaryEvents, nullptr, this, nullptr);
    SpellingDictionaryEvents = dictionary;
    if (!dictionary) return;
    // The dialog is created at the first event that needs it and then reused; as a child of the
    // window it is deleted with it.
    const auto progress = [this]() -> Progress_Dialog* {
        if (!m_dictionaryProgress) m_dictionaryProgress = new Progress_Dialog(this);
        return m_dictionaryProgress;
    };
    // Errors in the handlers are trapped quietly, so trouble with the progress display does not
    // break off the loading or saving that raised the signal.
    connect(dictionary, &SpellingDict_Class::Loading, this, [=](const QString& name) {
        TrapQuietlyAndGoOn([&] {
            Progress_Dialog* p = progress();
            p->ShowDialog(QStringLiteral("Loading ") + name + QStringLiteral(" Spelling Dictionary"), true,
                          QString(), false, 2, false, 1, true);
            p->UpdateStatus(QStringLiteral("Loading..."), 1);
        });
    });
    connect(dictionary, &SpellingDict_Class::Loaded, this, [=](const QString& name) {
        TrapQuietlyAndGoOn(
            [&] { progress()->Complete(name + QStringLiteral(" Spelling Dictionary - Loaded")); });
    });
    connect(dictionary, &SpellingDict_Class::Saving, this, [=](const QString& name) {
        TrapQuietlyAndGoOn([&] {
            progress()->ShowDialog(QStringLiteral("Saving ") + name + QStringLiteral(" Spelling Dictionary"),
                                   true, QStringLiteral("Saving..."), false, 21, false, 1, true);
        });
    });
    // The pass number is reported one higher, so pass 3 shows as 4; the end of compressing is
    // reported as 20.
    connect(dictionary, &SpellingDict_Class::Compressing, this, [=](const QString&, int pass) {
        TrapQuietlyAndGoOn([&] { progress()->UpdateStatus(QStringLiteral("Compressing..."), pass + 1); });
    });
    connect(dictionary, &SpellingDict_Class::Compressed, this, [=](const QString&) {
        TrapQuietlyAndGoOn([&] { progress()->UpdateStatus(QStringLiteral("Compressed"), 20); });
    });
    connect(dictionary, &SpellingDict_Class::Saved, this, [=](const QString& name) {
        TrapQuietlyAndGoOn(
            [&] { progress()->Complete(name + QStringLiteral(" Spelling Dictionary - Saved")); });
    });
}
