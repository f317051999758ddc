/*
 * Holds the state an upload run shares in one static object and gives bounds-checked access to the
 * columns of the current row. SetCurrentUploadRow loads a row and, when its last column names
 * things left in the same destination, moves those names into TakeUp. LeftInStoreColumn writes
 * that column and ReadLeftInStoreColumn parses it, so the two must change together.
 */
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
    // Writing index 14 of a 12-column row first adds three empty columns.
    while (row.size() <= index)
        row << QString();
    row[index] = value;
}

int32_t UploadFieldCount()
{
    return int32_t(UploadState().CurrentRow.size());
}

QString LeftInStoreColumn(const QString& destination, const QStringList& left)
{
    if (left.isEmpty()) return QString();
    QStringList names;
    for (const QString& name : left)
        names << QString::fromLatin1(name.toUtf8().toPercentEncoding());
    // Encoding turns a space inside a name into %20, which frees the space as separator: "a b" and
    // "12" in TRIM give "Left in TRIM: a%20b 12".
    return QStringLiteral("Left in ") + destination + QStringLiteral(": ") + names.join(u' ');
}

bool ReadLeftInStoreColumn(const QString& column, QString* destination, QStringList* left)
{
    const QString text = column.trimmed();
    const QString head = QStringLiteral("Left in ");
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    // The second test refuses an empty destination.
    if (!text.startsWith(head) || colon <= head.size()) return false;
    const QStringList parts = text.mid(colon + 2).split(u' ');
    QStringList names;
    for (const QString& part : parts) {
        // Each name was percent-encoded: nothing but unreserved characters and "%".
        for (const QChar c : part)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && !QStringLiteral("-._~%").contains(c)) return false;
        if (part.isEmpty()) return false;
        names << QString::fromUtf8(QByteArray::fromPercentEncoding(part.toLatin1()));
    }
    if (destination) *destination = text.mid(head.size(), colon - head.size());
    if (left) *left = names;
    return true;
}

void SetCurrentUploadRow(const QStringList& row, const QString& destination)
{
    QStringList padded = row;
    UploadGlobals& state = UploadState();
    // Cleared first, so a row without such a column does not inherit the previous row's names.
    state.TakeUpDestination.clear();
    state.TakeUp.clear();
    QString leftIn;
    QStringList left;
    if (!padded.isEmpty() && !destination.isEmpty() && ReadLeftInStoreColumn(padded.last(), &leftIn, &left) &&
        leftIn.compare(destination, Qt::CaseInsensitive) == 0) {
        state.TakeUpDestination = leftIn;
        state.TakeUp = left;
        // Dropped so it is not read as a field; a column for another destination stays in the row.
        padded.removeLast();
    }
    while (padded.size() < 12)
        padded << QString();
    UploadState().CurrentRow = padded;
}
