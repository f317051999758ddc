#pragma once
// Local names for files whose names come from outside (a file on an FTP server, a mail
// attachment): such a name is only ever used as a cleaned base name inside the folder
// the program chose, and never names a file that is there already.

#include <QString>

namespace OutsideFileNames {

// The last part of the name (after its last "/" or "\") with control characters and the
// characters Windows forbids in names (< > : " | ? *) made "_", outer blanks and trailing
// points trimmed, and cut to 255 bytes of UTF-8 keeping its extension. A name with nothing
// left, or only points, becomes "file".
QString CleanBaseName(const QString& outsideName);

// A path inside folder for the cleaned name that no file or folder has yet: the name
// itself, else the name with " (2)", " (3)", ... before its extension.
QString FreeLocalPath(const QString& folder, const QString& outsideName);

// Moves file into folder under the free name FreeLocalPath gives for its name (or for name
// when given), never replacing a file that appears there meanwhile (another workstation
// setting aside a file of that name at the same moment): the next free name is taken then.
// Across file systems the file is copied in under the free name (FileOps::copyToNew: whole
// or not at all, never over a file), then removed here. The path it now has; empty on
// failure, with the reason in *error.
QString MoveToFreeLocalPath(const QString& file, const QString& folder, QString* error,
                            const QString& name = QString());

} // namespace OutsideFileNames
