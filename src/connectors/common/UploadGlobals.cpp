#include "connectors/common/UploadGlobals.h"

UploadGlobals& UploadState()
{
    static UploadGlobals globals;
    return globals;
}

QString UploadField(int32_t index)
{
    const QStringList& row = UploadState().CurrentRow;
    return index >= 0 && index < row.size() ? row.at(index) : QString();
}

void setUploadField(int32_t index, const QString& value)
{
    if (index < 0) return;
    QStringList& row = UploadState().CurrentRow;
    while (row.size() <= index)
        row << QString();
    row[index] = value;
}

int32_t UploadFieldCount()
{
    return int32_t(UploadState().CurrentRow.size());
}

void SetCurrentUploadRow(const QStringList& row)
{
    QStringList padded = row;
    while (padded.size() < 12)
        padded << QString();
    UploadState().CurrentRow = padded;
}
