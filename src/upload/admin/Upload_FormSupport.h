#pragma once
// What the files of the Upload Admin window share: its module name for the error log, the
// settings key of its place, the destination list and the stored form of the SQL statement.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace UploadFormSupport {

inline const QString kUploadFormModule = QStringLiteral("Upload_Form");
inline const QString kUploadPositionKey = QStringLiteral("Upload");
inline constexpr int kMappingRows = 12;
inline constexpr int kFrameCount = 10;
inline constexpr int kOdbcFrame = 1;
inline constexpr int kArchiveFrame = 8;

// The destination list, in its order.
inline QStringList DestinationTexts()
{
    return {QStringLiteral("DocuShare"),     QStringLiteral("Domino"),    QStringLiteral("Velmora Archiver"),
            QStringLiteral("HummingbirdDM"), QStringLiteral("Meridio44"), QStringLiteral("Objective63"),
            QStringLiteral("Objective70"),   QStringLiteral("ODBC"),      QStringLiteral("TRIM Context"),
            QStringLiteral("WorkSite8X")};
}

// The panel (frame number) of a destination text; -1 for none.
inline int32_t FrameOfDestination(const QString& destination)
{
    static const char* const kFrames[kFrameCount] = {
        "DocuShare",   "ODBC",       "Domino",      "TRIM Context",     "HummingbirdDM",
        "Objective63", "WorkSite8X", "Objective70", "Velmora Archiver", "Meridio44"};
    for (int i = 0; i < kFrameCount; ++i)
        if (destination == QLatin1String(kFrames[i])) return i;
    return -1;
}

// The destination list's text for a stored destination (EDRMSTab, in any case, also the
// older spellings); empty for a value that names none.
inline QString DestinationOfStoredTab(const QString& stored)
{
    const QString u = stored.toUpper();
    if (u == QLatin1String("DOCUSHARE") || u == QLatin1String("DOCUSHARE30"))
        return QStringLiteral("DocuShare");
    if (u == QLatin1String("ODBC")) return QStringLiteral("ODBC");
    if (u == QLatin1String("DOMINO")) return QStringLiteral("Domino");
    if (u == QLatin1String("TRIM5X") || u == QLatin1String("TRIM CONTEXT"))
        return QStringLiteral("TRIM Context");
    if (u == QLatin1String("HUMMINGBIRDDM") || u == QLatin1String("HUMMINGBIRD"))
        return QStringLiteral("HummingbirdDM");
    if (u == QLatin1String("OBJECTIVE63")) return QStringLiteral("Objective63");
    if (u == QLatin1String("WORKSITE8X")) return QStringLiteral("WorkSite8X");
    if (u == QLatin1String("OBJECTIVE70")) return QStringLiteral("Objective70");
    if (u == QLatin1String("VELMORA ARCHIVER") || u == QLatin1String("VELMARCHIVE"))
        return QStringLiteral("Velmora Archiver");
    if (u == QLatin1String("MERIDIO44") || u == QLatin1String("MERIDIO")) return QStringLiteral("Meridio44");
    return QString();
}

// The fixed name of a destination's row 1 (empty where row 1 is mapped freely).
inline QString FixedTitleRowName(const QString& destination)
{
    if (destination == QLatin1String("DocuShare")) return QStringLiteral("DocuShare Folder/File");
    if (destination == QLatin1String("TRIM Context") || destination == QLatin1String("HummingbirdDM") ||
        destination == QLatin1String("Meridio44"))
        return QStringLiteral("Title");
    if (destination == QLatin1String("Objective63") || destination == QLatin1String("Objective70"))
        return QStringLiteral("Name");
    if (destination == QLatin1String("WorkSite8X")) return QStringLiteral("Description");
    return QString();
}

// The SQL statement as stored: each line break as the four characters "\013".
inline QString StatementToStored(QString statement)
{
    statement.replace(QStringLiteral("\r\n"), QStringLiteral("\\013"));
    return statement.replace(u'\n', QStringLiteral("\\013"));
}
// The stored statement as the statement box shows it: "\013" as the box's line break.
inline QString StoredToStatement(QString stored)
{
    return stored.replace(QStringLiteral("\\013"), QStringLiteral("\n"));
}

} // namespace UploadFormSupport
