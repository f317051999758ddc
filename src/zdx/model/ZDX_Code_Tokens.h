#pragma once
// The expansions of the placeholder-token language and the conversion between the stored
// form of a text and the form the designer shows (the language itself: ZDX_Tokens.h).

#include "zdx/model/ZDX_FieldSource.h"
#include "zdx/model/ZDX_Tokens.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace ZDX_Code {

// Fills the system values: "<<S2>>" the logged-on user, "<<S3>>" the date as yyyyMMdd,
// "<<S4>>" the time as hhmmss (00 to 23 hours), "<<S3(fmt)>>" and "<<S4(fmt)>>" the date and
// time in fmt, "<<JOB>>" the current job's name, "<<S5>>" the page count (when 0 or more),
// "<<S6>>" the import file name and "<<S7>>" the import path (when not empty), "<<S8>>" the
// computer name, "<<MD5>>" the digest of md5File (when it is given; "" for a missing file;
// the file is read only when the token occurs), "<<PAGENBR>>" and "<<PAGENBR,fmt>>" the page
// number (when 0 or more). "<<S1>>" and every other token stay as written, and so does a
// value the caller does not have (-1 for a count, "" for a text) or, with no root settings
// object installed, the user, computer and job.
QString ReplaceSystemVariables(const QString& text, const QDateTime& dateTime, const QString& importFileName,
                               int32_t pageCount, const QString& md5File, int32_t pageNumber,
                               const QString& importPath);

// Fills "<<F n>>" with the value of field n and "<<G n>>" / "<<H n>>" with the joined
// output / hit values of OMR group n, for the fields and groups the ZDX has.
QString ReplaceFieldVariables(const ZDX_FieldSource& zdx, const QString& text);
// The value ReplaceFieldVariables puts for the token, if it has one.
std::optional<QString> FieldTokenValue(const ZDX_FieldSource& zdx, const ZDX_Tokens::Token& token);

// Display form to stored form ("<<Invoice>> on <<(Date Processed)(yyyy)>>" to
// "<<F3>> on <<S3(yyyy)>>") and back, with the ZDX's field and group names.
QString EncodeCustomFormat(const ZDX_FieldSource& zdx, const QString& displayText);
QString DecodeCustomFormat(const ZDX_FieldSource& zdx, const QString& tokenText);

} // namespace ZDX_Code
