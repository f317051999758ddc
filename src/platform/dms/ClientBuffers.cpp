/*
 * Decodes a client buffer with the system's 8-bit encoding, after cutting it at the NUL or the
 * trailing blanks.
 */
#include "platform/dms/ClientBuffers.h"

namespace ClientBuffers {

QString Text(const QByteArray& buffer)
{
    const qsizetype nul = buffer.indexOf('\0');
    if (nul >= 0) return QString::fromLocal8Bit(buffer.left(nul));
    qsizetype end = buffer.size();
    while (end > 0 && buffer.at(end - 1) == ' ') --end;
    return QString::fromLocal8Bit(buffer.left(end));
}

} // namespace ClientBuffers
