#pragma once
// Reading text files: ours are UTF-8, files made on Windows are Windows-1252.
// Lines end with CR LF when we write them; LF alone is accepted when reading.

#include <QByteArray>
#include <QString>

namespace TextCodec {
// The bytes as UTF-8 (a leading byte-order mark dropped) when they are valid UTF-8
// throughout, otherwise as Windows-1252.
QString decode(const QByteArray& bytes);
// The text with every line feed that has no carriage return before it turned into CR LF.
QString toCrLf(const QString& text);
// The Windows-1252 byte of one character, or -1 when that code page cannot hold it.
int windows1252Byte(QChar c);
// The character of one Windows-1252 byte.
QChar windows1252Char(unsigned char byte);
} // namespace TextCodec
