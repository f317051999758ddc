#pragma once
// The record lists of the TRIM 4.3 dialogs (the attach list of TRIM_Form and the list of
// Open_TRIM43_Form): rows keyed "uri" + the record's uri in decimal, the record's name in
// the first column and its title in the second.

#include "foundation/MsgBox.h"

#include <QString>

#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

namespace Trim43 {
class Record;
class Search;
class SearchResults;
} // namespace Trim43

namespace Trim43RecordList {

// The most rows a list shows.
inline constexpr int32_t kMaxRows = 32736;

// Adds a row with that key and columns.
QTreeWidgetItem* AddRow(QTreeWidget& list, const QString& key, const QString& first, const QString& second);
// The uri of a row: the number after the first three characters of its key; 0 for none.
int32_t UriOf(const QTreeWidgetItem* row);
// The uri of the selected row, 0 when no row is selected.
int32_t SelectedUri(const QTreeWidget& list);

// Shows why the search's last call failed (the icon of style, a warning by default);
// nothing when the operator cancelled it. True when it showed a reason.
[[nodiscard]] bool ShowSearchFailure(const Trim43::Search& search, int style = MsgBoxStyle::Exclamation);
// Runs the search the operator set up: Edit, then start. True when both did; a refused call
// is shown (ShowSearchFailure).
[[nodiscard]] bool EditAndStart(Trim43::Search& search, QWidget* owner);
// Fills the results and lists the records found that have an electronic document
// (electronic) or that have none, each looked up through record, stopping at a uri of 0 or
// less; past kMaxRows rows shows overflowMessage (warning icon) and stops. A record no
// longer there is left out; records the server would not look up are named afterwards in
// one warning box with its reason. *lastUri gets the uri looked up last. True when the
// results were filled; a refused fill is shown (ShowSearchFailure).
[[nodiscard]] bool ListResults(Trim43::Search& search, Trim43::SearchResults& results, Trim43::Record& record,
                               QTreeWidget& list, bool electronic, const QString& overflowMessage,
                               int32_t* lastUri);

} // namespace Trim43RecordList
