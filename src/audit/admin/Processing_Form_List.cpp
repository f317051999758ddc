// The batch list window's list: the filter and user boxes, the query and refill of the
// grid, sorting by a header click, the highlighted row and the button rules.

#include "audit/admin/Processing_Form.h"
#include "audit/admin/Processing_Form_Shared.h"

#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/UserTable_Class.h"
#include "foundation/Collection.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>

namespace {

// Disables the window (with the hourglass) while a grid action runs; enabled again on
// every way out.
class ListDisabledWhileBusy
{
public:
    // The enabled state is read in the initialiser list, before the body disables the window. A
    // window that was already disabled when the action began is therefore left disabled
    // afterwards.
    explicit ListDisabledWhileBusy(QWidget& window) : m_window(window), m_wasEnabled(window.isEnabled())
    {
        m_window.setEnabled(false);
    }
    ~ListDisabledWhileBusy() { m_window.setEnabled(m_wasEnabled); }
    // A copy would put the enabled state back when it went out of scope, while the action was
    // still running.
    ListDisabledWhileBusy(const ListDisabledWhileBusy&) = delete;
    ListDisabledWhileBusy& operator=(const ListDisabledWhileBusy&) = delete;

private:
    QWidget& m_window;
    const bool m_wasEnabled;
    // Held only for its lifetime: it is destroyed after the destructor's body has put the window's
    // state back.
    ScreenPointer::Scope m_busy;
};
} // namespace

// ---- Who the user is ----

QString Processing_Form::myFullName() const
{
    const UserTable_Class* users = Docs().UserTable.get();
    return users ? users->GetFull_Name(users->GetUserIndex(users->CurrentUserID())) : QString();
}

BatchListRules::Role Processing_Form::role() const
{
    const UserTable_Class* users = Docs().UserTable.get();
    // Without a user table there is nobody to ask, so the button rules and the filters work from a
    // default role with no name.
    if (!users) return BatchListRules::Role{};
    return BatchListRules::Role{users->IsAdministrator(), users->IsScanUser(), users->IsProfileUser(),
                                myFullName()};
}

// ---- The filter box ----

void Processing_Form::cboType_Click()
{
    // The filter code is the entry's item data, not its position in the box. RefreshBatchList
    // remembers the position instead, so the two must not be mixed.
    const int32_t filter = cboType->currentData().toInt();
    switch (BatchListRules::InputOf(filter)) {
    case BatchListRules::FilterInput::NameBox:
        // Each choice of a name filter starts with an empty box. Code that puts an earlier name
        // back has to do so after this method has run.
        txtQryName->clear();
        txtQryName->show();
        txtQryName->setEnabled(true);
        cboAdvQryUser->hide();
        txtQryName->setFocus();
        break;
    case BatchListRules::FilterInput::UserBox:
        txtQryName->hide();
        txtQryName->setEnabled(false);
        // Filled on every choice, because the filter decides whether profile users or scan users
        // are listed.
        fillUserBox(filter);
        cboAdvQryUser->show();
        if (cboAdvQryUser->count() > 0) cboAdvQryUser->setCurrentIndex(0);
        cboAdvQryUser->setFocus();
        break;
    case BatchListRules::FilterInput::None:
        txtQryName->hide();
        txtQryName->setEnabled(false);
        cboAdvQryUser->hide();
        break;
    }
}

void Processing_Form::fillUserBox(int32_t filter)
{
    // The box and m_userIds are parallel lists, so they are emptied together. If the user table is
    // missing both stay empty, and chosenUserId then gives an empty id.
    cboAdvQryUser->clear();
    m_userIds.clear();
    const UserTable_Class* users = Docs().UserTable.get();
    if (!users) return;
    QStringList names;
    for (const auto& [name, id] : UserTable_Class::ListEntries(
             BatchListRules::UserBoxListsProfileUsers(filter) ? users->ProfileUsers() : users->ScanUsers(),
             users->AdminUsers())) {
        names << name;
        m_userIds << id;
    }
    // Each entry's item data is its place (from 1) in the list of user ids.
    for (qsizetype i = 0; i < names.size(); ++i)
        cboAdvQryUser->addItem(names.at(i), int(i + 1));
}

QString Processing_Form::chosenUserId() const
{
    // An empty box has no item data, which toInt turns into 0. Places start at 1, so 0 can only
    // mean that nobody is chosen; place 1 reads m_userIds.at(0).
    const int position = cboAdvQryUser->currentData().toInt();
    return position >= 1 && position <= m_userIds.size() ? m_userIds.at(position - 1) : QString();
}

QString Processing_Form::chosenUserName() const
{
    return cboAdvQryUser->currentText();
}

BatchListRules::FilterInput Processing_Form::shownInput() const
{
    // isHidden tells whether the box itself was hidden, whereas isVisible would also be false
    // while the whole window is not on screen. cboType_Click leaves at most one of the two boxes
    // shown.
    if (!cboAdvQryUser->isHidden()) return BatchListRules::FilterInput::UserBox;
    if (!txtQryName->isHidden()) return BatchListRules::FilterInput::NameBox;
    return BatchListRules::FilterInput::None;
}

QString Processing_Form::listCaption() const
{
    return BatchListRules::ListCaption(cboType->currentText(), shownInput(), chosenUserName(),
                                       txtQryName->text());
}

// ---- The grid ----

bool Processing_Form::ListIsEmpty() const
{
    return grdBatch->rowCount() == 0;
}

int Processing_Form::HighlightedRow() const
{
    // The commands take -1 as "nothing to act on" and return at once. With several ranges
    // selected, the top row of the first one counts.
    if (ListIsEmpty()) return -1;
    const QList<QTableWidgetSelectionRange> ranges = grdBatch->selectedRanges();
    if (ranges.isEmpty()) return -1;
    return ranges.first().topRow();
}

QString Processing_Form::cell(int row, int column) const
{
    const QTableWidgetItem* item = grdBatch->item(row, column);
    return item ? item->text() : QString();
}

QString Processing_Form::rowSystemId(int row) const
{
    // The key sits in the name cell's user data, apart from its text, where RefreshBatchList
    // stored it. It is empty if the list gave no key for the row.
    const QTableWidgetItem* item = grdBatch->item(row, BatchListRules::NameColumn);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QString Processing_Form::chooseRow(int row)
{
    const QString name = cell(row, BatchListRules::NameColumn);
    // The batch table is given the key as well as the name, because a batch may be deleted and its
    // name used again after the list was read. Commands that lock, delete or unlock choose the row
    // first.
    RequireBatchTable().ChooseRow(name, rowSystemId(row));
    return name;
}

BatchListRules::RowCells Processing_Form::rowCells(int row) const
{
    QStringList texts;
    for (int c = 0; c < BatchListRules::ColumnCount; ++c)
        texts << cell(row, c);
    return BatchListRules::CellsOf(texts);
}

void Processing_Form::emptyList()
{
    // Signals are blocked so that clearing the grid does not run selection handlers on rows that
    // are about to go.
    QSignalBlocker quiet(grdBatch);
    grdBatch->clearSelection();
    grdBatch->setRowCount(0);
}

void Processing_Form::addRow(const QString& line)
{
    // Empty fields are kept by split, so later fields stay in their columns. A line with fewer
    // fields than columns gets empty cells for the rest, and surplus fields are ignored.
    const QStringList fields = line.split(u'\t');
    const int row = grdBatch->rowCount();
    grdBatch->insertRow(row);
    for (int c = 0; c < BatchListRules::ColumnCount; ++c) {
        auto* item = new QTableWidgetItem(c < fields.size() ? fields.at(c) : QString());
        item->setTextAlignment(c == BatchListRules::PagesColumn ? (Qt::AlignRight | Qt::AlignVCenter)
                                                                : (Qt::AlignLeft | Qt::AlignVCenter));
        // The grid takes ownership of the item. Every column gets one, even when empty, because
        // later updates write through the existing item and skip a cell that has none.
        grdBatch->setItem(row, c, item);
    }
}

// Reads the list again and refills the grid, keeping the highlighted batch where it can. Sorting
// also comes through here: the header click sets the sort column and the query is run again. Only
// then, with vbCalledBySort true, may the user be asked about changed criteria.
void Processing_Form::RefreshBatchList(bool vbCalledBySort)
{
    ScreenPointer::Scope busy;
    lblStatus->setText(QStringLiteral("... Searching for Batches ..."));

    QString remembered, rememberedRow;
    // The highlighted row must be noted before the selection is cleared below, since
    // HighlightedRow works from the selection.
    const int highlighted = HighlightedRow();
    if (highlighted >= 0) {
        remembered = cell(highlighted, BatchListRules::NameColumn);
        rememberedRow = rowSystemId(highlighted);
    }
    {
        QSignalBlocker quiet(grdBatch);
        grdBatch->clearSelection();
    }

    // The controls against the criteria of the query on show.
    const BatchListRules::FilterInput input = shownInput();
    if (vbCalledBySort && m_queryRun) {
        // Only the box that belongs to the current filter is compared; a leftover value in the
        // hidden one does not count as a change.
        const bool differs =
            cboType->currentIndex() != m_lastFilter ||
            (input == BatchListRules::FilterInput::UserBox &&
             cboAdvQryUser->currentIndex() != m_lastUserIndex) ||
            (input == BatchListRules::FilterInput::NameBox && txtQryName->text() != m_lastName);
        if (differs) {
            const int answer = MsgBox(
                QStringLiteral("Your current search results are not based upon your selected criteria.") +
                    QStringLiteral("\r\n\r\n") +
                    QStringLiteral("Do you wish to get new Results?  (Otherwise the existing results will be "
                                   "sorted)"),
                MsgBoxStyle::Question + MsgBoxStyle::YesNo, QStringLiteral("Get New Results?"));
            if (answer != MsgBoxResult::Yes) {
                cboType->setCurrentIndex(m_lastFilter);
                // Run directly because it shows the right box, refills the user list and clears
                // the name, even if the filter itself had not changed. The remembered user and
                // name can only be put back after it.
                cboType_Click();
                if (shownInput() == BatchListRules::FilterInput::UserBox)
                    cboAdvQryUser->setCurrentIndex(m_lastUserIndex);
                if (shownInput() == BatchListRules::FilterInput::NameBox) txtQryName->setText(m_lastName);
            }
        }
    }
    // Recorded after the question, so a "No" stores the restored criteria again, and before the
    // query, so they are stored even if the read fails.
    m_queryRun = true;
    m_lastFilter = cboType->currentIndex();
    m_lastUserIndex = cboAdvQryUser->currentIndex();
    m_lastName = txtQryName->text();

    // Painting stops while the rows are replaced. It is turned on again before scrolling to the
    // marked row, and once more after the Trap in case the body was left early.
    grdBatch->setUpdatesEnabled(false);
    // A list that could not be read is said in the status line; the error is logged.
    if (!Trap(ProcessingFormShared::Module(), QStringLiteral("RefreshBatchList"), [&] {
        lblAvailable->setText(listCaption());
        BatchTable_Class& table = RequireBatchTable();
        const UserTable_Class* users = Docs().UserTable.get();
        const DocsSql::BatchCriteria c = BatchListRules::CriteriaOf(
            cboType->currentData().toInt(), users ? users->CurrentUserID() : QString(), chosenUserId(),
            txtQryName->text());
        table.SetReturnCriteria(c.name, c.scanUser, c.qaUser, c.profileUser, c.inUse, c.qaComplete);
        // Count, BatchList and ListReadFailed are asked only after this call, as they describe the
        // list it has just read.
        const QStringList lines = table.GetBatchArray();
        const int32_t count = table.Count();
        int marked = -1;
        // Emptied only once the new list has been read: an error raised while reading leaves the
        // old rows in place.
        emptyList();
        if (count > 0) {
            QSignalBlocker quiet(grdBatch);
            for (int32_t i = 0; i < lines.size(); ++i) {
                lblStatus->setText(QStringLiteral("... Retrieving Search Result ") + QString::number(i + 1) +
                                   QStringLiteral(" ..."));
                // Lets the status line repaint during a long fill. Other waiting events are
                // handled here too, so commands disable the window before they refresh.
                QCoreApplication::processEvents();
                addRow(lines.at(i));
                // Each row carries its row key: a command acts on the row chosen.
                const QString systemId =
                    i < table.BatchList().size() ? table.BatchList().at(i).SystemId : QString();
                grdBatch->item(grdBatch->rowCount() - 1, BatchListRules::NameColumn)
                    ->setData(Qt::UserRole, systemId);
                // The first row with the remembered name is marked, and a later one replaces it
                // only if its key matches. With key 9 remembered and two rows of that name, keys 7
                // and 9, row 0 is marked first and then row 1. If key 9 is gone, row 0 stays
                // marked.
                if (!remembered.isEmpty() && lines.at(i).section(u'\t', 0, 0) == remembered &&
                    (marked < 0 || rememberedRow.isEmpty() || systemId == rememberedRow))
                    marked = i;
            }
            lblStatus->setText(QStringLiteral("... Loading Search Results ..."));
        } else {
            lblStatus->setText(QStringLiteral("... 0 Search Results Found ") + QString::number(count) +
                               QStringLiteral(" ..."));
        }
        grdBatch->setUpdatesEnabled(true);
        if (marked >= 0) {
            // The batch highlighted before is highlighted again, as a click on it.
            grdBatch->scrollToItem(grdBatch->item(marked, 0), QAbstractItemView::PositionAtTop);
            // Signals stay blocked while the row is selected again; the buttons are brought up to
            // date once, at the end of the refresh.
            QSignalBlocker quiet(grdBatch);
            grdBatch->setCurrentCell(marked, 0);
            grdBatch->selectRow(marked);
        }
        // An empty list that could not be read is not an empty library.
        lblStatus->setText(
            table.ListReadFailed()
                ? QStringLiteral("... The batch list could not be read from the library (see the "
                                 "error log) ...")
                : QStringLiteral("... Completed Search ..."));
        }))
        lblStatus->setText(QStringLiteral("... The batch list could not be read (see the error log) ..."));
    grdBatch->setUpdatesEnabled(true);
    // Outside the Trap, so the buttons match the selection whether or not the list could be read.
    applyButtonRules();
}

void Processing_Form::grdBatch_Click()
{
    if (ListIsEmpty()) return;
    ListDisabledWhileBusy busy(*this);
    applyButtonRules();
}

void Processing_Form::grdBatch_HeaderClick(int column)
{
    if (ListIsEmpty()) return;
    ListDisabledWhileBusy busy(*this);
    BatchTable_Class& table = RequireBatchTable();
    // A repeated click on one column alternates between two values: column 3 gives 3, then 103,
    // then 3 again, since 103 no longer equals the clicked column.
    table.setSortColumn(table.SortColumn() == column ? column + 100 : column);
    RefreshBatchList(true);
}

void Processing_Form::grdBatch_DblClick()
{
    if (HighlightedRow() < 0) return;
    // A double click follows the same rule as the button: where View is not allowed for the row,
    // nothing happens.
    if (cmdView->isEnabled()) cmdView_Click();
}

void Processing_Form::applyButtonRules()
{
    const int row = HighlightedRow();
    const BatchListRules::RowCells cells = row >= 0 ? rowCells(row) : BatchListRules::RowCells{};
    // A null pointer tells the rules that no row is highlighted, which differs from a row whose
    // cells are empty.
    const BatchListRules::Commands allowed = BatchListRules::CommandsFor(role(), row >= 0 ? &cells : nullptr);
    cmdOpen->setEnabled(allowed.open);
    cmdView->setEnabled(allowed.view);
    cmdProfile->setEnabled(allowed.profile);
    cmdDelete->setEnabled(allowed.del);
    cmdUnlock->setEnabled(allowed.unlock);
    cmdEmail->setEnabled(allowed.email);
}

void Processing_Form::lxUpdateCurrentRow()
{
    const int row = HighlightedRow();
    if (row < 0) return;
    // The batch is read by name into the shared batch table, and showRecordInRow then takes its
    // values from there.
    const QString name = cell(row, BatchListRules::NameColumn);
    // The row as it is now; a row that could not be read (or is gone) keeps what it shows.
    if (RequireBatchTable().GetBatch(name) != BatchRead::Found) return;
    showRecordInRow(row);
}

// Copies the batch table's current record into the row. The caller must first have loaded that
// row's batch, by a lock or by GetBatch, as nothing here checks that they match. The name cell is
// left alone.
void Processing_Form::showRecordInRow(int row)
{
    const BatchTable_Class& table = RequireBatchTable();
    const UserTable_Class* users = Docs().UserTable.get();
    const auto fullName = [users](const QString& id) {
        return users && !id.isEmpty() ? users->GetFull_Name(users->GetUserIndex(id)) : QString();
    };
    // The date as day/month/year with "/" whatever separator the date was written with.
    QString date = table.ScanDate();
    // Only the first ten characters are parsed, so a time after the date does no harm: "2024-03-05
    // 00:00:00" becomes 05/03/2024.
    const QDate parsed = QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd"));
    if (parsed.isValid()) date = parsed.toString(QStringLiteral("dd/MM/yyyy"));
    // For a date left unparsed, the third character is taken as the separator and replaced
    // throughout: "05.03.2024" becomes "05/03/2024".
    if (date.size() > 2) date.replace(date.at(2), u'/');
    QString time = table.ScanTime();
    // The last eight characters are tried as the time, so "2024-03-05 14:05:09" shows as 14:05:09.
    // Text that does not parse is shown as it came.
    const QTime parsedTime = QTime::fromString(time.right(8), QStringLiteral("HH:mm:ss"));
    if (parsedTime.isValid()) time = parsedTime.toString(QStringLiteral("HH:mm:ss"));

    const auto set = [this, row](int column, const QString& text) {
        if (QTableWidgetItem* item = grdBatch->item(row, column)) item->setText(text);
    };
    set(BatchListRules::PagesColumn, table.Pages());
    set(BatchListRules::DateColumn, date);
    set(BatchListRules::TimeColumn, time);
    set(BatchListRules::ScannedByColumn, fullName(table.ScannedBy()));
    set(BatchListRules::QAUserColumn, fullName(table.QAUser()));
    set(BatchListRules::ProfileUserColumn, fullName(table.ProfileUser()));
    set(BatchListRules::InUseByColumn, fullName(table.InUseBy()));
    set(BatchListRules::QACompleteColumn, table.QA_Complete());
    set(BatchListRules::MessageColumn, table.Message());
    // The new cell texts are what the button rules read, so a changed holder or QA state could
    // otherwise leave the wrong commands enabled.
    applyButtonRules();
}
