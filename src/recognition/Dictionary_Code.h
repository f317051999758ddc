#pragma once
// The dictionary cache: one SpellingDict_Class per standard dictionary name (names compared
// without regard to case), loaded from the program folder on first use and kept until the
// program ends, when every changed dictionary is saved.
//
// An installed program cannot write its own folder: the words the operator adds are kept in
// a dictionary file of the same name in the data folder's "Dictionaries" folder, which holds
// the added words only and is read over the shipped dictionary. A dictionary that does not
// load (shipped or added words) is named to the operator and logged, and nothing is saved
// over a file that failed to load.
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
// Saves the words added to every cached dictionary that changed into its file of added words
// and empties the cache. False (each failure logged) when a dictionary's words could not be
// saved: that dictionary stays in the cache with its words, for the next save.
[[nodiscard]] bool SaveSpellingDictionaries();
// The folder of the files of added words.
QString UserDictionaryFolder();

using SpellingDictionaryEventsSetter = std::function<void(SpellingDict_Class*)>;
// Installs the main window's setter (an empty function removes it).
void setSpellingDictionaryEvents(SpellingDictionaryEventsSetter setter);
} // namespace Dictionary_Code
