#pragma once
// The smaller services of page OCR that need no engine: the OCR language of a dictionary
// name, the engine names, the tidying of recognised text, the reject percentage of a run
// and the decision whether a page reads better turned by 180 degrees.

#include <QString>

#include <cstdint>

namespace OCR_Code {

// The engine language a job's dictionary name selects, and the dictionary file that must
// lie in the program folder for it.
struct OCRLanguage
{
    bool none = false;         // "NONE": no language is set
    int32_t number = 0;        // the engine's language number
    QString fileName;          // the dictionary file
    bool passFilePath = false; // the engine is given the file's path, not its folder
};
// The dictionary name is compared after upper-casing: "NONE"; "ENGLISH UK" and "ENGLISH AUS"
// 4 "EngUK.wdc"; "FRENCH" 2 "french.wdc"; "DUTCH" 3 "DUTCH.wdc"; "CUSTOM" 5 "custom.wdc"
// (the file path is passed); any other name 1 "ENGLISH.WDC".
OCRLanguage OCRLanguageFor(const QString& dictionaryName);
// The dictionary file of the language in folder, found without regard to the case of its
// name; the path in the table's spelling when there is none.
QString OCRDictionaryPath(const OCRLanguage& language, const QString& programFolder, bool* exists = nullptr);
// "Missing OCR " + name + " Dictionary " + path (the name as the caller spelt it).
QString MissingDictionaryText(const QString& dictionaryName, const QString& path);
// The message shown for it: the text above, CR LF, and "Please make sure Velmora is
// properly installed".
QString MissingDictionaryMessage(const QString& dictionaryName, const QString& path);

// 0 "Velmora OCR", 1 "Omnipage Pro 12", 2 "Omnipage Pro 14", 3 "Omnipage Pro 15", else "Unknown".
QString OCREngineName(int32_t engineNumber);

// One line tidied: ".." to ".", ",," to ",", ";;" to ";" and two blanks to one, each twice
// over the line (left to right, not overlapping); a leading "@" becomes "*".
QString CleanOCRLine(const QString& line);
// The text split at CR LF, empty lines dropped (unless all are empty), each line
// cleaned, joined again with CR LF; "" for no lines.
QString CleanOCRText(const QString& text);

// rejects / characters x 100; 100 when no character was counted (a page with nothing read
// counts as wholly rejected).
double RejectPercentage(int32_t charCount, int32_t rejectCount);

// Below this reject percentage of the upright page a document is left as it is.
inline constexpr double kUprightRejectLimit = 5.0;
// Whether a document whose first page gives uprightPercent rejects upright needs the trial
// turn at all.
[[nodiscard]] bool NeedsTrialTurn(double uprightPercent);
// Whether the turned copy reads better: strictly fewer rejects and at least one character
// read. Equal readings (a page with no text reads alike both ways) leave the page as it was.
[[nodiscard]] bool TurnedCopyIsBetter(double uprightPercent, double turnedPercent, int32_t turnedCharCount);
} // namespace OCR_Code
