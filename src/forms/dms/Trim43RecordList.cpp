/*
 * Lists the records a TRIM 4.3 search finds in a tree and turns a picked row back into its uri.
 * EditAndStart runs the search first; ListResults then fills the results, looks each uri up
 * through one shared record object and adds a row for each match. The uri travels inside the row's
 * key, so SelectedUri needs nothing but the tree. Both search steps report a refusal through
 * ShowSearchFailure before they return false.
 */
#include "forms/dms/Trim43RecordList.h"

#include "foundation/MsgBox.h"
#include "platform/dms/trim43/Trim43Api.h"
#include "foundation/AppError.h"
#include "foundation/Trap.h"
#include "foundation/Debug_Code.h"

#include <QStringList>
#include <QTreeWidget>

namespace Trim43RecordList {

namespace {
constexpr int kKeyRole = Qt::UserRole;
}

QTreeWidgetItem* AddRow(QTreeWidget& list, const QString& key, const QString& first, const QString& second)
{
    auto* row = new QTreeWidgetItem(&list, {first, second});
    row->setData(0, kKeyRole, key);
    return row;
}

int32_t UriOf(const QTreeWidgetItem* row)
{
    // The key "uri1234" gives 1234: mid(3) drops the prefix, and toInt gives 0 for text that is
    // not a number, the same answer as for a null row.
    return row ? row->data(0, kKeyRole).toString().mid(3).toInt() : 0;
}

int32_t SelectedUri(const QTreeWidget& list)
{
    const QList<QTreeWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? 0 : UriOf(selected.front());
}

bool ShowSearchFailure(const Trim43::Search& search, int style)
{
    const QString reason = search.ErrorMessage();
    if (reason.isEmpty()) return false;
    MsgBox(reason, style);
    return true;
}

bool EditAndStart(Trim43::Search& search, QWidget* owner)
{
    // The search is not started unless Edit succeeds.
    if (search.Edit(owner) && search.start()) return true;
    DropResult(ShowSearchFailure(search), "says only whether there was a reason to show; the search failed either way");
    return false;
}

bool ListResults(Trim43::Search& search, Trim43::SearchResults& results, Trim43::Record& record,
                 QTreeWidget& list, bool electronic, const QString& overflowMessage, int32_t* lastUri)
{
    if (!search.Fill(results)) {
        DropResult(ShowSearchFailure(search), "says only whether there was a reason to show; the fill failed either way");
        return false;
    }
    const int32_t count = results.Count();
    QStringList unread;
    QString reason;
    for (int32_t index = 0; index < count; ++index) {
        const int32_t uri = results.ItemUri(index);
        if (uri <= 0) break;
        // Set before the lookup, so it can name a record that is then left out of the list;
        // without a valid uri it stays untouched.
        if (lastUri) *lastUri = uri;
        // A record that cannot be looked up is left out rather than shown with the values of
        // the record looked up before it; one the server would not look up is named below,
        // so the list is not taken for all the search found.
        bool missing = false;
        if (!record.Lookup(uri, &missing)) {
            if (!missing) {
                unread << QString::number(uri);
                // Keeps the first refusal's reason only; the box below gives that one for the
                // whole group.
                if (reason.isEmpty()) reason = record.ErrorMessage();
            }
            continue;
        }
        if (record.IsElectronic() != electronic) continue;
        AddRow(list, QStringLiteral("uri") + QString::number(uri), record.name(), record.Title());
        // Rows already in the tree count too, as nothing here clears it.
        if (list.topLevelItemCount() >= kMaxRows) {
            MsgBox(overflowMessage, MsgBoxStyle::Exclamation);
            break;
        }
    }
    if (!unread.isEmpty()) {
        constexpr qsizetype kNamed = 10;
        QString uris = unread.mid(0, kNamed).join(QStringLiteral(", "));
        // With 13 unread uris the box names the first 10 and adds "and 3 more".
        if (unread.size() > kNamed) uris += QStringLiteral(" and %1 more").arg(unread.size() - kNamed);
        MsgBox(QStringLiteral("Records found by the search are not listed (uri %1): %2").arg(uris, reason),
               MsgBoxStyle::Exclamation);
    }
    return true;
}

} // namespace Trim43RecordList
