#pragma once
// The dictionary cache: one SpellingDict_Class per standard dictionary name (names compared
// without regard to case), loaded from the program folder on first use and kept until the
// program ends, when every changed dictionary is saved.
//
// While the cache loads or saves a dictionary, the main window's event member refers to it
// so that its handlers show the progress; the main window hands the cache a setter of that
// member (setSpellingDictionaryEvents), which the cache calls with the dictionary and then
// with null.

#include <QString>

#include <functional>

class SpellingDict_Class;

namespace Dictionary_Code {
// The cached dictionary of that standard name, loaded on first use. Never null.
SpellingDict_Class* SpellingDictionary(const QString& name);
// Saves every cached dictionary that changed (each writes only then) and empties the cache.
void SaveSpellingDictionaries();

using SpellingDictionaryEventsSetter = std::function<void(SpellingDict_Class*)>;
// Installs the main window's setter (an empty function removes it).
void setSpellingDictionaryEvents(SpellingDictionaryEventsSetter setter);
} // namespace Dictionary_Code
