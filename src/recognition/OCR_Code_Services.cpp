/*
 * Stateless helpers: results depend on the arguments alone, except that the dictionary lookup also
 * reads the disk. A dictionary name selects an OCRLanguage, its file name is looked up in the
 * program folder, and the path found or expected can go into the missing-dictionary texts.
 * Recognised text is tidied line by line. Reject percentages feed two decisions in turn: whether
 * the upright reading is poor enough for a trial turn, then whether the turned copy wins.
 */
#include "recognition/OCR_Code_Services.h"

#include "capture/CleanUp_Code.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace OCR_Code {

OCRLanguage OCRLanguageFor(const QString& dictionaryName)
{
    const QString name = dictionaryName.toUpper();
    // The file name stays empty here, so OCRDictionaryPath would report no file; test none before
    // looking one up.
    if (name == QStringLiteral("NONE")) return OCRLanguage{true, 0, QString(), false};
    if (name == QStringLiteral("ENGLISH UK") || name == QStringLiteral("ENGLISH AUS"))
        return OCRLanguage{false, 4, QStringLiteral("EngUK.wdc"), false};
    if (name == QStringLiteral("FRENCH")) return OCRLanguage{false, 2, QStringLiteral("french.wdc"), false};
    if (name == QStringLiteral("DUTCH")) return OCRLanguage{false, 3, QStringLiteral("DUTCH.wdc"), false};
    if (name == QStringLiteral("CUSTOM")) return OCRLanguage{false, 5, QStringLiteral("custom.wdc"), true};
    return OCRLanguage{false, 1, QStringLiteral("ENGLISH.WDC"), false};
}

QString OCRDictionaryPath(const OCRLanguage& language, const QString& programFolder, bool* exists)
{
    const QDir folder(programFolder);
    QString path = folder.filePath(language.fileName);
    bool found = QFileInfo(path).isFile();
    // On a case-sensitive file system the direct test misses a name that differs only in case, so
    // the listing is scanned and the path takes the spelling on disk.
    if (!found && folder.exists()) {
        const QStringList names = folder.entryList(QDir::Files);
        for (const QString& name : names) {
            if (name.compare(language.fileName, Qt::CaseInsensitive) == 0) {
                path = folder.filePath(name);
                found = true;
                break;
            }
        }
    }
    if (exists) *exists = found;
    return QDir::toNativeSeparators(path);
}

QString MissingDictionaryText(const QString& dictionaryName, const QString& path)
{
    return QStringLiteral("Missing OCR ") + dictionaryName + QStringLiteral(" Dictionary ") + path;
}

QString MissingDictionaryMessage(const QString& dictionaryName, const QString& path)
{
    return MissingDictionaryText(dictionaryName, path) + QStringLiteral("\r\nPlease make sure ") +
           QStringLiteral("Velmora") + QStringLiteral(" is properly installed");
}

QString OCREngineName(int32_t engineNumber)
{
    switch (engineNumber) {
    case 0:
        return QStringLiteral("Velmora OCR");
    case 1:
        return QStringLiteral("Omnipage Pro 12");
    case 2:
        return QStringLiteral("Omnipage Pro 14");
    case 3:
        return QStringLiteral("Omnipage Pro 15");
    default:
        return QStringLiteral("Unknown");
    }
}

QString CleanOCRLine(const QString& line)
{
    QString text = line;
    // One replace does not rescan its own output, hence the second pass: "...." becomes ".." and
    // then ".", but five points still end as "..".
    const auto twice = [&text](const QString& from, const QString& to) {
        text.replace(from, to);
        text.replace(from, to);
    };
    twice(QStringLiteral(".."), QStringLiteral("."));
    twice(QStringLiteral(",,"), QStringLiteral(","));
    twice(QStringLiteral(";;"), QStringLiteral(";"));
    twice(QStringLiteral("  "), QStringLiteral(" "));
    if (text.startsWith(QLatin1Char('@'))) text[0] = QLatin1Char('*');
    return text;
}

QString CleanOCRText(const QString& text)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QStringList lines = text.split(lineEnd);
    QStringList kept;
    for (const QString& line : lines)
        if (!line.isEmpty()) kept.append(line);
    // Text made only of line ends keeps them. A line of blanks is not empty, so it stays as well.
    if (kept.isEmpty()) kept = lines;
    QStringList cleaned;
    cleaned.reserve(kept.size());
    for (const QString& line : kept)
        cleaned.append(CleanOCRLine(line));
    return cleaned.join(lineEnd);
}

double RejectPercentage(int32_t charCount, int32_t rejectCount)
{
    // Avoids dividing by zero, and the 100 makes NeedsTrialTurn true for an unread page.
    if (charCount <= 0) return 100.0;
    return static_cast<double>(rejectCount) / static_cast<double>(charCount) * 100.0;
}

bool NeedsTrialTurn(double uprightPercent)
{
    // Exactly 5, such as 3 rejects in 60 characters, already asks for the turn.
    return !(uprightPercent < kUprightRejectLimit);
}

bool TurnedCopyIsBetter(double uprightPercent, double turnedPercent, int32_t turnedCharCount)
{
    // The capture chain's rule, with a turned page that reads nothing never kept.
    return turnedCharCount > 0 &&
           CleanUp_Code::JudgeTrialTurn(uprightPercent, turnedPercent, false) ==
               CleanUp_Code::TurnVerdict::UpsideDown;
}
} // namespace OCR_Code
