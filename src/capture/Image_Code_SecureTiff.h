#pragma once
// The secure TIFF file form: a fixed 58-byte marker followed by the bytes of an
// ordinary TIFF file, unchanged. Ordinary TIFF readers refuse such a file, which
// keeps casual viewers away from it. It is no more than a marker: anyone who strips
// the first 58 bytes has the TIFF file back, so it must never be taken for a way to
// keep pages secret.
//
// Layout: bytes 0-56 the ANSI text "Dornhaven 6 Secured TIF Format - Only Viewable by
// Ostrel " (ending in one blank), byte 57 a form feed (0x0C), from byte 58 the TIFF
// file. There is no length and no checksum.
//
// Failures are logged through the debug log ("Image_Code" and the procedure's name);
// the input file is never lost.

#include <QByteArray>
#include <QString>

namespace Image_Code {

// The 58 bytes every secure TIFF file starts with.
QByteArray SecureTiffMarker();

// Writes the marker and then every byte of source as destination, replacing it. The
// new file is written beside destination and renamed into place, so destination is
// either the old file or the whole new one. source is not changed; a destination that
// is the source itself is refused (logged, nothing changed). True on success.
[[nodiscard]] bool SaveSecureTiff(const QString& source, const QString& destination);

// The file starts with the marker (letters in any case). False for a shorter file, any
// other start, or a file that cannot be read.
[[nodiscard]] bool IsSecureTiff(const QString& path);

// Turns a secure TIFF file back into the plain TIFF file in its place. The plain bytes
// go to a new work file of its own (a fresh unique name in the user's cache folder, or
// the system temporary folder when there is none), which is then moved over path. A
// file that is not a secure TIFF is left as it is (logged at level 2). True when path
// was turned into a plain file; false when nothing was changed.
[[nodiscard]] bool LoadSecureTiff(const QString& path);

} // namespace Image_Code
