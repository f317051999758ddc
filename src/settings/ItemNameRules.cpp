/*
 * Proposes, cleans and checks item names, keeping no state beyond two constant character sets.
 * NameProblem joins the checks: it looks for a duplicate first, then asks UnstorableNameReason,
 * which ends with the length test in TooLongReason. An empty string means no objection throughout,
 * so callers test the result for emptiness.
 */
#include "settings/ItemNameRules.h"

namespace ItemNameRules {

namespace {
// Characters a folder name cannot hold: an answer simply loses them.
const QString kFolderCharacters = QStringLiteral("<>\\/*|?:\"");
// Characters the settings file cannot hold in a section name, a names-list entry or a
// value it strips quotes from.
const QString kSettingsCharacters = QStringLiteral("[]=;'");

[[nodiscard]] bool nameTaken(const QString& name, const QStringList& existingNames)
{
    return existingNames.contains(name, Qt::CaseInsensitive);
}
} // namespace

QString ProposeCopyName(const QString& copyFrom, const QStringList& existingNames)
{
    // Ends because the list is finite: with "Job 2" and "JOB 3" taken, "Job" gives "Job 4".
    // Copying "Job 2" gives "Job 2 2", as a number already there is not parsed.
    for (int n = 2;; ++n) {
        const QString name = copyFrom + QLatin1Char(' ') + QString::number(n);
        if (!nameTaken(name, existingNames)) return name;
    }
}

QString CleanTypedName(const QString& typed)
{
    QString name;
    for (const QChar c : typed)
        if (!kFolderCharacters.contains(c)) name += c;
    // Trimming comes last, as a dropped character can expose a blank: "? North" becomes "North".
    return name.trimmed();
}

QString UnstorableNameReason(const QString& name, int extraBytes)
{
    // Blank names must leave here, or an empty one would skip the loop and be reported as dots
    // only.
    if (name.trimmed().isEmpty()) return QStringLiteral("is blank");
    if (name.trimmed() != name) return QStringLiteral("begins or ends with a blank");
    bool onlyDots = true;
    for (const QChar c : name) {
        if (kSettingsCharacters.contains(c) || kFolderCharacters.contains(c) ||
            c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return QStringLiteral(
                "contains a character that a name cannot hold ([ ] = ; ' \" < > \\ / * | ? : "
                "or a control character)");
        if (c != QLatin1Char('.')) onlyDots = false;
    }
    if (onlyDots) return QStringLiteral("is not a valid name");
    return TooLongReason(name, extraBytes);
}

QString TooLongReason(const QString& name, int extraBytes)
{
    const int most = MaxFileNameBytes - extraBytes;
    // Counts encoded bytes, not characters: "é" takes two.
    if (name.toUtf8().size() <= most) return QString();
    return QStringLiteral("is too long (at most %1 bytes of UTF-8, as a file name made from it "
                          "can be no longer than %2)")
        .arg(most)
        .arg(MaxFileNameBytes);
}

QString NameProblem(const QString& kindWord, const QString& name, const QStringList& existingNames,
                    int extraBytes)
{
    const QString start = kindWord + QStringLiteral(" name ") + name + QLatin1Char(' ');
    if (nameTaken(name, existingNames)) return start + QStringLiteral("is already in use, try another name");
    const QString reason = UnstorableNameReason(name, extraBytes);
    if (!reason.isEmpty()) return start + reason + QStringLiteral(", try another name");
    return QString();
}

} // namespace ItemNameRules
