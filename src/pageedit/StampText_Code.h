#pragma once
// The texts of the rubber-stamp tool: the date tokens a stored stamp text may hold ("%d%"
// the date, "%t%" the time and date, matched without regard to case), filled in when the
// text is taken into use, and shown to the operator as placeholders in the "New Rubber
// Stamp" dialog and the recent-text menu.

#include <QDateTime>
#include <QString>

namespace StampText_Code {

inline const QString kDatePlaceholder = QStringLiteral("<dd/mm/yyyy>");
inline const QString kTimeAndDatePlaceholder = QStringLiteral("<hh:mm:ss dd/mm/yyyy>");
// The longest menu caption shown whole; a longer one is cut to 25 characters and "...".
inline constexpr int kLongestCaption = 27;

// The tokens filled in with the moment: "%d%" as "d/M/yyyy", "%t%" as "hh:mm:ss  d/M/yyyy"
// (two blanks between time and date).
QString ExpandTokens(const QString& text, const QDateTime& now);
// Tokens shown as their placeholders (the dialog's text).
QString TokensToPlaceholders(const QString& text);
// Placeholders turned back into the tokens "%d%" and "%t%".
QString PlaceholdersToTokens(const QString& text);
// The recent-text menu's caption: line breaks shown as "...", the tokens as placeholders,
// cut after 25 characters when longer than 27.
QString MenuCaption(const QString& text);

} // namespace StampText_Code
