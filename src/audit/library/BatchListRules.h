#pragma once
// The rules of the batch list window, apart from the window: the grid's columns, the
// twelve filters and the criteria each gives the batch table, which batch commands a user
// may use on a row, the refresh count-down, and the e-mail link about a batch.

#include "audit/library/DocsSql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace BatchListRules {

// The grid's columns, in the order of the batch table's list lines.
enum Column : int {
    NameColumn = 0,
    PagesColumn,
    DateColumn,
    TimeColumn,
    ScannedByColumn,
    QAUserColumn,
    ProfileUserColumn,
    InUseByColumn,
    QACompleteColumn,
    MessageColumn,
    ColumnCount
};
QStringList ColumnHeaders();

// ---- Filters ----
enum Filter : int {
    AllAvailable = 0,
    ActionedToMe,
    ScannedByMe,
    MineForQA,
    MineForProfiling,
    NameStartsWith,
    ActionedTo,
    ScannedBy,
    ForQATo,
    ForProfilingTo,
    AllAwaitingQA,
    AllAwaitingProfiling,
    FilterCount
};
struct FilterEntry
{
    int32_t filter;
    QString text;
};
// The filters the user is shown, in order: 0 to 5 for everyone, 6 to 11 for administrators.
QList<FilterEntry> FilterEntries(const QString& myFullName, bool isAdministrator);

// What a filter asks for besides itself: nothing, the name box, or a user from the user
// box (filled with the scan users, or the profile users for filter 9, then the
// administrators not among them).
enum class FilterInput { None, NameBox, UserBox };
FilterInput InputOf(int32_t filter);
[[nodiscard]] bool UserBoxListsProfileUsers(int32_t filter);

// The criteria the filter gives the batch table (SetReturnCriteria): myId is the current
// user's id, chosenUserId the user behind the user box's entry, nameText the name box.
DocsSql::BatchCriteria CriteriaOf(int32_t filter, const QString& myId, const QString& chosenUserId,
                                  const QString& nameText);

// ---- Rows and commands ----
// The rights of the current user.
struct Role
{
    bool administrator = false;
    bool scanUser = false;
    bool profileUser = false;
    QString myFullName;
};
// The cells of a batch row that the rules read.
struct RowCells
{
    QString scannedBy, qaUser, profileUser, inUseBy, qaComplete;
};
// A row's cells from its ten texts (missing texts read as empty).
RowCells CellsOf(const QStringList& row);
[[nodiscard]] bool InUse(const RowCells& row);
// "Y" only; any other value is not QA'd.
[[nodiscard]] bool IsQAd(const RowCells& row);

// Which batch commands may be used: with no highlighted row (row null) none; Create is
// the window's own (scan users and administrators, for the window's life).
struct Commands
{
    bool open = false, view = false, profile = false, del = false, unlock = false, email = false;
    bool operator==(const Commands&) const = default;
};
Commands CommandsFor(const Role& role, const RowCells* row);
// Whether the user may release the batch: an administrator, or the user who holds it.
[[nodiscard]] bool MayUnlock(const Role& role, const RowCells& row);
// View/QA opens the batch for QA (locked, marked QA) rather than only viewing it: "QA'd"
// is "N", the user scans or administers, and is its QA user.
[[nodiscard]] bool OpensForQA(const Role& role, const RowCells& row);
// The full name of whom an e-mail about the batch goes to: the QA user before QA ("N"),
// the profile user after it ("Y"), nobody otherwise.
QString EmailRecipient(const RowCells& row);

// ---- Automatic refresh ----
// One tick of the minute timer: with a rate of 0 or less nothing happens; a count above 1
// goes down by one; otherwise the list is refreshed and the count starts at the rate.
struct RefreshTick
{
    bool refresh = false;
    int16_t minutesLeft = 0;
};
RefreshTick Tick(int32_t rateMinutes, int16_t minutesLeft);

// ---- The e-mail link ----
// "mailto:" + address + "?Subject=Please%20action%20Velmora%20batch%20" + batch name +
// "%20immediately", address and name percent-encoded so that neither can add a recipient,
// a header or a fragment to the link.
QString EmailLink(const QString& address, const QString& batchName);

// The list caption of a query: the filter's text, then the chosen user's full name or
// the name box's text between single quotes when that box is shown.
QString ListCaption(const QString& filterText, FilterInput input, const QString& chosenUserName,
                    const QString& nameText);

} // namespace BatchListRules
