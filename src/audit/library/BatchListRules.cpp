/*
 * Decides what the batch list shows and which commands it offers, in functions that keep no state
 * and answer from their arguments alone. A chosen filter passes through InputOf, which tells what
 * box it needs, and CriteriaOf, which turns it into criteria for the batch table; ListCaption
 * words the same choice for the user. On the way back, CellsOf picks the cells the rules read, and
 * CommandsFor weighs them against the user's Role. Criteria carry user ids, while rows are
 * compared by full name, so the two must not be mixed.
 */
#include "audit/library/BatchListRules.h"

#include <QUrl>

namespace BatchListRules {

QStringList ColumnHeaders()
{
    // The ten texts follow the order of the Column enum; a column added there needs its header at
    // the same position here.
    return {QStringLiteral("Name"),         QStringLiteral("Pages"),      QStringLiteral("Date"),
            QStringLiteral("Time"),         QStringLiteral("Scanned By"), QStringLiteral("QA User"),
            QStringLiteral("Profile User"), QStringLiteral("In Use By"),  QStringLiteral("QA'd"),
            QStringLiteral("Message")};
}

QList<FilterEntry> FilterEntries(const QString& myFullName, bool isAdministrator)
{
    QList<FilterEntry> entries{
        {AllAvailable, QStringLiteral("All available batches")},
        {ActionedToMe, QStringLiteral("Batches actioned to ") + myFullName},
        {ScannedByMe, QStringLiteral("Batches scanned by ") + myFullName},
        {MineForQA, QStringLiteral("Batches actioned to ") + myFullName + QStringLiteral(" for QA Checking")},
        {MineForProfiling,
         QStringLiteral("Batches actioned to ") + myFullName + QStringLiteral(" for Profiling")},
        {NameStartsWith, QStringLiteral("All Batches that start with...")},
    };
    // Appended after the six common entries, so that an entry's position in the list equals its
    // filter code, 0 to 5 or 0 to 11.
    if (isAdministrator) {
        entries << FilterEntry{ActionedTo, QStringLiteral("Batches actioned to...")}
                << FilterEntry{ScannedBy, QStringLiteral("Batches scanned by...")}
                << FilterEntry{ForQATo, QStringLiteral("Batches actioned for QA Checking to...")}
                << FilterEntry{ForProfilingTo, QStringLiteral("Batches actioned for Profiling to...")}
                << FilterEntry{AllAwaitingQA, QStringLiteral("All Batches awaiting QA Checking ...")}
                << FilterEntry{AllAwaitingProfiling, QStringLiteral("All Batches awaiting Profiling ...")};
    }
    return entries;
}

FilterInput InputOf(int32_t filter)
{
    if (filter == NameStartsWith) return FilterInput::NameBox;
    // Relies on the four user filters being neighbours in the enum, 6 to 9. A filter inserted
    // between them would get the user box as well.
    if (filter >= ActionedTo && filter <= ForProfilingTo) return FilterInput::UserBox;
    return FilterInput::None;
}

bool UserBoxListsProfileUsers(int32_t filter)
{
    return filter == ForProfilingTo;
}

DocsSql::BatchCriteria CriteriaOf(int32_t filter, const QString& myId, const QString& chosenUserId,
                                  const QString& nameText)
{
    const QString yes = QStringLiteral("Y");
    const QString no = QStringLiteral("N");
    // "%" is SQL's LIKE pattern for any text, used as the user by the two filters that are not
    // tied to one person.
    const QString anyone = QStringLiteral("%");
    DocsSql::BatchCriteria c;
    switch (filter) {
    case ActionedToMe:
        c.qaUser = myId;
        c.profileUser = myId;
        break;
    case ScannedByMe:
        c.scanUser = myId;
        break;
    case MineForQA:
        c.qaUser = myId;
        c.qaComplete = no;
        break;
    case MineForProfiling:
        c.profileUser = myId;
        // Profiling comes after QA, so the profiling filters pair the profile user with "Y" and
        // the QA filters pair the QA user with "N".
        c.qaComplete = yes;
        break;
    case NameStartsWith:
        c.name = nameText;
        break;
    case ActionedTo:
        c.qaUser = chosenUserId;
        c.profileUser = chosenUserId;
        break;
    case ScannedBy:
        c.scanUser = chosenUserId;
        break;
    case ForQATo:
        c.qaUser = chosenUserId;
        c.qaComplete = no;
        break;
    case ForProfilingTo:
        c.profileUser = chosenUserId;
        c.qaComplete = yes;
        break;
    case AllAwaitingQA:
        c.qaUser = anyone;
        c.qaComplete = no;
        break;
    case AllAwaitingProfiling:
        c.profileUser = anyone;
        c.qaComplete = yes;
        break;
    // AllAvailable and unknown codes end here and return the criteria as they were constructed.
    default:
        break;
    }
    return c;
}

RowCells CellsOf(const QStringList& row)
{
    // Guards the index, as at() must not be called past the end. A row of eight texts still gives
    // inUseBy (column 7), while qaComplete (column 8) reads as empty and the row counts as not
    // QA'd.
    const auto cell = [&row](int column) { return column < row.size() ? row.at(column) : QString(); };
    return RowCells{cell(ScannedByColumn), cell(QAUserColumn), cell(ProfileUserColumn), cell(InUseByColumn),
                    cell(QACompleteColumn)};
}

bool InUse(const RowCells& row)
{
    return !row.inUseBy.isEmpty();
}

bool IsQAd(const RowCells& row)
{
    return row.qaComplete == QLatin1String("Y");
}

bool MayUnlock(const Role& role, const RowCells& row)
{
    return role.administrator || row.inUseBy == role.myFullName;
}

Commands CommandsFor(const Role& role, const RowCells* row)
{
    Commands c;
    if (!row) return c;
    c.email = true;
    // This test comes first and returns: a batch in use offers e-mail and perhaps unlock, and
    // nothing else, even to an administrator.
    if (InUse(*row)) {
        c.unlock = MayUnlock(role, *row);
        return c;
    }
    if (!IsQAd(*row)) {
        // Before QA, open and delete follow the user who scanned the batch, and view follows its
        // QA user. A scan user who scanned it for someone else's QA can open and delete it but not
        // view it.
        c.open = c.del = role.administrator || (role.scanUser && row->scannedBy == role.myFullName);
        c.view = role.administrator || (role.scanUser && row->qaUser == role.myFullName);
        return c;
    }
    c.open = c.del = c.view = role.administrator;
    // The profile user's name must match even for an administrator, whose role replaces only the
    // profile right.
    c.profile = row->profileUser == role.myFullName && (role.profileUser || role.administrator);
    return c;
}

bool OpensForQA(const Role& role, const RowCells& row)
{
    // Asks for "N" itself rather than the opposite of IsQAd, so a row with an empty value is not
    // opened for QA although CommandsFor may offer view on it.
    return row.qaComplete == QLatin1String("N") && (role.scanUser || role.administrator) &&
           row.qaUser == role.myFullName;
}

QString EmailRecipient(const RowCells& row)
{
    if (row.qaComplete == QLatin1String("N")) return row.qaUser;
    if (row.qaComplete == QLatin1String("Y")) return row.profileUser;
    return QString();
}

RefreshTick Tick(int32_t rateMinutes, int16_t minutesLeft)
{
    if (rateMinutes <= 0) return RefreshTick{false, minutesLeft};
    // With a rate of 5 and a count of 5, four ticks give 4, 3, 2 and 1, and the fifth refreshes
    // and starts again at 5. A count of 0 refreshes on the next tick.
    if (minutesLeft > 1) return RefreshTick{false, static_cast<int16_t>(minutesLeft - 1)};
    return RefreshTick{true, static_cast<int16_t>(rateMinutes)};
}

QString EmailLink(const QString& address, const QString& batchName)
{
    // The address keeps its "@"; everything but the unreserved characters of an address
    // is encoded, so "?", "&", "#" or "," in it cannot start a header or a second recipient.
    const QByteArray to = QUrl::toPercentEncoding(address, QByteArrayLiteral("@"));
    // No character is exempted here, unlike the address: "A/1 & 2" becomes "A%2F1%20%26%202".
    const QByteArray name = QUrl::toPercentEncoding(batchName);
    return QStringLiteral("mailto:") + QString::fromLatin1(to) +
           QStringLiteral("?Subject=Please%20action%20Velmora%20batch%20") + QString::fromLatin1(name) +
           QStringLiteral("%20immediately");
}

QString ListCaption(const QString& filterText, FilterInput input, const QString& chosenUserName,
                    const QString& nameText)
{
    switch (input) {
    case FilterInput::UserBox:
        return filterText + u'\'' + chosenUserName + u'\'';
    case FilterInput::NameBox:
        // The filter's own dots stay in front of the quoted text, as in: All Batches that start
        // with...'A1'.
        return filterText + u'\'' + nameText + u'\'';
    default:
        return filterText;
    }
}

} // namespace BatchListRules
