#pragma once
// The settings file's password scrambler. It is the stored format of every password
// in "Velmora.cfg" and its export files, so it stays exactly as it is: the sum of the
// character codes in hexadecimal, "-", then each code plus its position as two
// hexadecimal digits. It hides a password from a casual look; it is not encryption.

#include <QString>

// Every character counts, leading and trailing blanks too; an empty text gives "".
QString EncryptString(const QString& text);
// The plain text, or "" when the input is not a valid scrambled text.
QString DecryptString(const QString& scrambled);

// Whether the scrambler can hold the text: every character must exist in the Windows
// code page and its code plus its position must stay below 256, or the stored text
// would read back empty. When it cannot, why says so in words for the operator.
[[nodiscard]] bool ScramblerCanHold(const QString& text, QString* why = nullptr);
