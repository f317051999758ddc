#pragma once
// Our own formatter for the program's date and number format codes
// ("yyyy\/MM\/dd hh:mm:ss", "dd-MM-yyyy", "AM/PM", "#,##0.0 ", "000", ...).
// Weeks start on Sunday; week 1 holds 1 January.

#include <QDateTime>
#include <QString>

namespace FormatText {
// Formats a date and time with the date codes (d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss,
// AM/PM am/pm A/P a/p AMPM, "/" ":" separators, "\x" literals, "..." quoted literals).
QString formatDate(const QDateTime& value, const QString& format);
// Formats a number with the number codes (# 0 , . and literals).
QString formatNumber(double value, const QString& format);
// The locale's AM and PM designators as AMPM writes them.
QString amDesignator();
QString pmDesignator();
} // namespace FormatText
