/*
 * Fills, reads and selects in list boxes, combo boxes and groups of option buttons, and keeps tree
 * columns at fixed shares of the visible width. Lookups copy the item texts, empty ones included,
 * into a QStringList and search it with findText, whose index is therefore also the row, or -1 for
 * none. A row found in a list box is selected through selectRow, the one place that decides
 * between replacing the selection and adding to it. Column shares are kept by an event filter that
 * the tree owns.
 */
#include "forms/Form_Code_Lists.h"

#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>

#include <functional>

namespace Form_Code {
namespace {
const QString kFormCodeListsModule = QStringLiteral("Form_Code");

[[nodiscard]] bool isBlank(const QString& text)
{
    return Common_Functions::TrimBlanks(text).isEmpty();
}

int findText(const QStringList& items, const QString& text, CompareMode mode)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(text, caseFor(mode)) == 0) return i;
    return -1;
}

// With the explicit Select flag the row joins those already selected. SelectListItems and
// ListBox_CheckIndexes need this, as they come here once per row.
void selectRow(QListWidget& box, int row)
{
    if (box.selectionMode() == QAbstractItemView::SingleSelection ||
        box.selectionMode() == QAbstractItemView::NoSelection)
        box.setCurrentRow(row);
    else
        box.setCurrentRow(row, QItemSelectionModel::Select);
}

void addTexts(const QStringList& texts, bool includeEmpty, const std::function<void(const QString&)>& add)
{
    for (const QString& t : texts)
        if (includeEmpty || !t.isEmpty()) add(t);
}
} // namespace

void FillComboBox(QComboBox& box, const QStringList& texts, bool clearFirst, bool includeEmpty)
{
    if (clearFirst) box.clear();
    addTexts(texts, includeEmpty, [&](const QString& t) { box.addItem(t); });
}

void FillListBox(QListWidget& box, const QStringList& texts, bool clearFirst, bool includeEmpty)
{
    if (clearFirst) box.clear();
    addTexts(texts, includeEmpty, [&](const QString& t) { box.addItem(t); });
}

QStringList GetComboItems(const QComboBox& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

QStringList GetListItems(const QListWidget& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.item(i)->text();
    return out;
}

QStringList GetSelectedListItems(const QListWidget& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        if (box.item(i)->isSelected()) out << box.item(i)->text();
    return out;
}

QList<int32_t> GetSelectedListIndexes(const QListWidget& box)
{
    QList<int32_t> out;
    for (int i = 0; i < box.count(); ++i)
        if (box.item(i)->isSelected()) out << i;
    return out;
}

bool SelectListItem(QListWidget& box, const QString& text, CompareMode mode)
{
    const int row = findText(GetListItems(box), text, mode);
    if (row < 0) return false;
    selectRow(box, row);
    return true;
}

// Going backwards leaves the first text that is found as the current item. A missing text does not
// stop the loop: for "a", "x", "c" without "x" in the box, "c" and then "a" are selected and the
// result is false.
bool SelectListItems(QListWidget& box, const QStringList& texts, CompareMode mode)
{
    bool all = true;
    for (auto i = texts.size() - 1; i >= 0; --i)
        if (!SelectListItem(box, texts[i], mode)) all = false;
    return all;
}

// Rows selected before a bad position stay selected: with 3 items and positions 0, 5, 2, row 2 is
// selected, 5 ends the loop and 0 is never reached. A position past the end returns false without
// a log entry; a negative one is logged.
bool ListBox_CheckIndexes(QListWidget& box, const QList<int32_t>& positions)
{
    for (auto i = positions.size() - 1; i >= 0; --i) {
        const int32_t position = positions[i];
        if (position >= box.count()) return false;
        if (position < 0) {
            Debug_Code::LogError(kFormCodeListsModule, QStringLiteral("ListBox_CheckIndexes"),
                                 QStringLiteral("No list item at position %1").arg(position));
            return false;
        }
        selectRow(box, position);
    }
    return true;
}

void ListBox_RemoveSelected(QListWidget& box)
{
    const int row = box.currentRow();
    // takeItem hands the item over to the caller, so it must be deleted here.
    if (row >= 0 && row < box.count()) delete box.takeItem(row);
}

void SelectOrAddComboItem(QComboBox& box, const QString& text, CompareMode mode)
{
    int index = findText(GetComboItems(box), text, mode);
    if (index < 0 && !isBlank(text)) {
        box.addItem(text);
        index = box.count() - 1;
    }
    box.setCurrentIndex(index);
    // This comes last because setCurrentIndex puts the item's own text in the edit field. With
    // TextCompare and an item "ABC", the text "abc" selects that item but is shown as "abc".
    if (box.isEditable()) box.setEditText(text);
}

void SelectOrAddListItem(QListWidget& box, const QString& text, CompareMode mode)
{
    int row = findText(GetListItems(box), text, mode);
    if (row < 0 && !isBlank(text)) {
        box.addItem(text);
        row = box.count() - 1;
    }
    if (row >= 0)
        selectRow(box, row);
    else
        box.setCurrentRow(-1);
}

bool SelectComboItem(QComboBox& box, const QString& text, const QString& altText, int32_t defaultIndex,
                     CompareMode mode)
{
    const QStringList items = GetComboItems(box);
    const int found = findText(items, text, mode);
    if (found >= 0) {
        box.setCurrentIndex(found);
        return true;
    }
    // A given altText settles the matter: when it is not found either, the index becomes -1 and
    // defaultIndex is not consulted. The result is false even when altText is found, so true means
    // text itself.
    if (!altText.isEmpty()) {
        box.setCurrentIndex(findText(items, altText, TextCompare));
        return false;
    }
    if (defaultIndex == 0 && box.isEditable()) {
        // No item, and the box shows the text.
        box.setCurrentIndex(-1);
        box.setEditText(text);
        return false;
    }
    if (defaultIndex < -1 || defaultIndex >= box.count()) {
        Debug_Code::LogError(kFormCodeListsModule, QStringLiteral("SelectComboItem"),
                             QStringLiteral("No combo item at position %1").arg(defaultIndex));
        if (box.count() > 0) box.setCurrentIndex(0);
        return false;
    }
    box.setCurrentIndex(defaultIndex);
    return false;
}

void SetAllChecked(const QList<QAction*>& items, bool checked)
{
    for (QAction* item : items)
        if (item) item->setChecked(checked);
}

int32_t GetSelectedOptionIndex(const QList<QAbstractButton*>& options, int32_t defaultIndex)
{
    for (int i = 0; i < options.size(); ++i)
        if (options[i] && options[i]->isChecked()) return i;
    return defaultIndex;
}

void SetSelectedOption(const QList<QAbstractButton*>& options, int32_t index)
{
    for (QAbstractButton* option : options) {
        if (!option) continue;
        // An exclusive option refuses to be switched off by itself.
        QButtonGroup* group = option->group();
        // The group's exclusivity and the button's own autoExclusive can each keep a checked
        // button on, so both are lifted for the moment and then restored to what they were. The
        // chosen option is switched on only after the loop, when the usual exclusivity holds
        // again.
        const bool groupExclusive = group && group->exclusive();
        if (groupExclusive) group->setExclusive(false);
        const bool exclusive = option->autoExclusive();
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(exclusive);
        if (groupExclusive) group->setExclusive(true);
    }
    if (index >= 0 && index < options.size() && options[index]) options[index]->setChecked(true);
}

namespace {
// Sets the shares of a list whenever its viewport changes size.
class ColumnShares : public QObject
{
public:
    ColumnShares(QTreeWidget& list, const QList<int32_t>& percents)
        : QObject(&list), m_list(list), m_percents(percents)
    {
    }
    void apply()
    {
        const int width = m_list.viewport()->width();
        // Integer division rounds down: a width of 333 with shares 50 and 50 gives 166 pixels each
        // and leaves one over.
        for (int i = 0; i < m_percents.size(); ++i) m_list.setColumnWidth(i, width * m_percents[i] / 100);
    }

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeWidget& m_list;
    QList<int32_t> m_percents;
};
} // namespace

void KeepColumnShares(QTreeWidget& list, const QList<int32_t>& percents)
{
    auto* shares = new ColumnShares(list, percents);
    // A stretched last section would take up the remaining width whatever its share. The filter
    // acts only on later resizes, hence the first apply below.
    list.header()->setStretchLastSection(false);
    list.viewport()->installEventFilter(shares);
    shares->apply();
}

} // namespace Form_Code
