/*
 * Swaps date tokens in stamp texts for a given moment or for readable placeholders, and back
 * again. The menu caption builds on the placeholder form.
 */
#include "pageedit/StampText_Code.h"

namespace StampText_Code {

namespace {
const QString kDateToken = QStringLiteral("%d%");
const QString kTimeToken = QStringLiteral("%t%");
} // namespace

QString ExpandTokens(const QString& text, const QDateTime& now)
{
    QString expanded = text;
    expanded.replace(kDateToken, now.toString(QStringLiteral("d/M/yyyy")), Qt::CaseInsensitive);
    expanded.replace(kTimeToken, now.toString(QStringLiteral("hh:mm:ss  d/M/yyyy")), Qt::CaseInsensitive);
    return expanded;
}

QString TokensToPlaceholders(const QString& text)
{
    QString shown = text;
    shown.replace(kDateToken, kDatePlaceholder, Qt::CaseInsensitive);
    shown.replace(kTimeToken, kTimeAndDatePlaceholder, Qt::CaseInsensitive);
    return shown;
}

QString PlaceholdersToTokens(const QString& text)
{
    QString stored = text;
    // Order does not matter here: the date placeholder begins with "<dd", which never occurs
    // inside the longer one, where a blank precedes "dd".
    stored.replace(kDatePlaceholder, kDateToken, Qt::CaseInsensitive);
    stored.replace(kTimeAndDatePlaceholder, kTimeToken, Qt::CaseInsensitive);
    return stored;
}

QString MenuCaption(const QString& text)
{
    QString caption = text;
    caption.replace(QStringLiteral("\r\n"), QStringLiteral("..."));
    caption = TokensToPlaceholders(caption);
    // Cut only after the tokens are swapped, since "%t%" grows from 3 to 21 characters.
    if (caption.size() > kLongestCaption) caption = caption.left(kLongestCaption - 2) + QStringLiteral("...");
    return caption;
}

} // namespace StampText_Code
