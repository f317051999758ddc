/*
 * Proposes, cleans and checks job names against the names in use. A typed answer goes through
 * CleanTypedJobName before JobNameProblem, because the check does not look for the characters that
 * the cleaning removes.
 */
#include "jobconfig/JobNameRules.h"

namespace JobEditorRules {

namespace {
bool nameTaken(const QString& name, const QStringList& existingNames)
{
    return existingNames.contains(name, Qt::CaseInsensitive);
}
} // namespace

// Counts up until a number is free; with "SCAN 2" in use, a copy of "Scan" skips "Scan 2" and
// becomes "Scan 3".
QString ProposeCopyName(const QString& copyFrom, const QStringList& existingNames)
{
    for (int n = 2;; ++n) {
        const QString name = copyFrom + QLatin1Char(' ') + QString::number(n);
        if (!nameTaken(name, existingNames)) return name;
    }
}

// Trimming comes last, so that spaces laid bare by a removed character go too: "* Mail" becomes
// "Mail".
QString CleanTypedJobName(const QString& typed)
{
    static const QString removed = QStringLiteral("<>\\/*|?:\"");
    QString name;
    for (const QChar c : typed)
        if (!removed.contains(c)) name += c;
    return name.trimmed();
}

QString JobNameProblem(const QString& name, const QStringList& existingNames)
{
    if (nameTaken(name, existingNames))
        return QStringLiteral("Job name ") + name + QStringLiteral(" is already in use, try another name");
    static const QString refused = QStringLiteral("[]=;'");
    // Starts false for an empty name, which holds no dots to complain of.
    bool onlyDots = !name.isEmpty();
    for (const QChar c : name) {
        if (refused.contains(c) || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("Job name ") + name +
                   QStringLiteral(" contains a character that a job name cannot hold ([ ] = ; ' or a control "
                                  "character), try another name");
        if (c != QLatin1Char('.')) onlyDots = false;
    }
    if (onlyDots) return QStringLiteral("Job name ") + name + QStringLiteral(" is not a valid name, try another name");
    return QString();
}

} // namespace JobEditorRules
