#include "forms/dms/Trim43RecordList.h"

#include "foundation/MsgBox.h"
#include "platform/dms/trim43/Trim43Api.h"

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
    return row ? row->data(0, kKeyRole).toString().mid(3).toInt() : 0;
}

int32_t SelectedUri(const QTreeWidget& list)
{
    const QList<QTreeWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? 0 : UriOf(selected.front());
}

bool EditAndStart(Trim43::Search& search, QWidget* owner)
{
    return search.Edit(owner) && search.start();
}

bool ListResults(Trim43::Search& search, Trim43::SearchResults& results, Trim43::Record& record,
                 QTreeWidget& list, bool electronic, const QString& overflowMessage, int32_t* lastUri)
{
    const bool filled = search.Fill(results);
    const int32_t count = results.Count();
    for (int32_t index = 0; index < count; ++index) {
        const int32_t uri = results.ItemUri(index);
        if (uri <= 0) break;
        if (lastUri) *lastUri = uri;
        // A record that cannot be looked up is left out rather than shown with the values of
        // the record looked up before it.
        if (!record.Lookup(uri) || record.IsElectronic() != electronic) continue;
        AddRow(list, QStringLiteral("uri") + QString::number(uri), record.name(), record.Title());
        if (list.topLevelItemCount() >= kMaxRows) {
            MsgBox(overflowMessage, MsgBoxStyle::Exclamation);
            break;
        }
    }
    return filled;
}

} // namespace Trim43RecordList
