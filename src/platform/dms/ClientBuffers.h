#pragma once
// The text buffers the document-management client libraries fill: fixed-size byte buffers
// holding 8-bit text. Every caller reads them with this one rule.

#include <QByteArray>
#include <QString>

namespace ClientBuffers {

// The text a buffer holds: the bytes before its first NUL; a buffer without a NUL is taken
// whole, without its trailing blanks.
QString Text(const QByteArray& buffer);

} // namespace ClientBuffers
