/*
 * Lets an operator edit a field's list of values in two combo boxes, of which one is shown and
 * holds the entries that count. Loading splits the stored text into the box for the wanted order,
 * and reading it back joins the items of the box in use. The sort box decides which one that is,
 * and toggling it moves the entries over. Additions by hand pass a duplicate check and may raise
 * the maximum length box, while sorted insertion rebuilds the whole box. The partner boxes are
 * optional, but they must be set before loading if the sort order is to be followed.
 */
#include "zdx/designer/FieldValueList.h"

#include "foundation/MsgBox.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
// Two entries are the same when they match trimmed and without regard to case.
QString valueListKey(const QString& entry)
{
    // " Red" and "red " both give "RED". The key is for comparing; the list keeps the entry's own
    // spelling.
    return entry.trimmed().toUpper();
}

// Spaces count here, unlike in valueListKey. Entries differing only in case compare equal, so the
// stable sorts leave them in the order they came.
[[nodiscard]] bool valueListLess(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

QStringList valueListItems(const QComboBox& list)
{
    QStringList items;
    items.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    return items;
}

// The list's items replaced by entries, with the edit text kept as it was.
void replaceValueListItems(QComboBox& list, const QStringList& entries)
{
    // Clearing an editable combo box empties its edit text, and adding to an empty one selects the
    // first item. So the text is saved first, the selection is removed, and the text is put back
    // last, because changing the index overwrites it.
    const QString typed = list.currentText();
    list.clear();
    list.addItems(entries);
    list.setCurrentIndex(-1);
    list.setEditText(typed);
}

QPushButton* valueListButton(const QString& caption, const QString& name)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    // Without this, a push button in a dialog becomes a candidate for Enter pressed in another
    // box.
    button->setAutoDefault(false);
    return button;
}
} // namespace

FieldValueList::FieldValueList(QWidget* parent) : QWidget(parent)
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto* lists = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        cmbList[i] = new QComboBox;
        cmbList[i]->setObjectName(QStringLiteral("cmbList_%1").arg(i));
        cmbList[i]->setEditable(true);
        // Entries go in through Add only; Enter moves to it.
        cmbList[i]->setInsertPolicy(QComboBox::NoInsert);
        // No completion from the entries: a new entry may start like one the list holds.
        cmbList[i]->setCompleter(nullptr);
        // The line edit exists only once setEditable(true) has run, so the filter has to be
        // installed after it.
        cmbList[i]->lineEdit()->installEventFilter(this);
        lists->addWidget(cmbList[i], 1);
    }
    // The unsorted list shows first, which matches an unticked or absent sort box.
    cmbList[1]->hide();
    top->addLayout(lists);

    AddList_Button = valueListButton(QStringLiteral("Add"), QStringLiteral("AddList_Button"));
    DeleteList_Button = valueListButton(QStringLiteral("Delete"), QStringLiteral("DeleteList_Button"));
    ClearList_Button = valueListButton(QStringLiteral("Clear"), QStringLiteral("ClearList_Button"));
    ImportList_Button = valueListButton(QStringLiteral("Import"), QStringLiteral("ImportList_Button"));
    ODBCList_Button = valueListButton(QStringLiteral("ODBC..."), QStringLiteral("ODBCList_Button"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {AddList_Button, DeleteList_Button, ClearList_Button, ImportList_Button, ODBCList_Button})
        buttons->addWidget(b);
    buttons->addStretch(1);
    top->addLayout(buttons);

    connect(AddList_Button, &QPushButton::clicked, this, [this] { AddListEntry_Button_Click(); });
    connect(DeleteList_Button, &QPushButton::clicked, this, [this] { DeleteListEntry_Button_Click(); });
    connect(ClearList_Button, &QPushButton::clicked, this, [this] { commandClearList_Click(); });
    connect(ImportList_Button, &QPushButton::clicked, this, [this] { ImportListEntry_Button_Click(); });
    connect(ODBCList_Button, &QPushButton::clicked, this, [this] { FromODBC_Button_Click(); });
}

// Each pointer may be null, and the methods using them check for that. Call this once per sort
// box: every call makes another connection to it.
void FieldValueList::setPartners(QLineEdit* maxLengthBox, QCheckBox* sortListBox, QCheckBox* useSubFolderBox)
{
    m_maxLengthBox = maxLengthBox;
    m_sortListBox = sortListBox;
    m_useSubFolderBox = useSubFolderBox;
    if (m_sortListBox)
        connect(m_sortListBox, &QCheckBox::toggled, this, [this](bool on) { showSorted(on); });
}

void FieldValueList::setFieldSource(std::function<int32_t()> currentIndex)
{
    m_currentIndex = std::move(currentIndex);
}

// Gives null when no settings are loaded or no ZDX is current, so callers must check. Any negative
// index means the field defaults. The caller does not own the field.
ZDX_Field_Class* FieldValueList::currentField(int32_t index) const
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    ZDX_Class* zdx = root ? root->CurrentZDX() : nullptr;
    if (!zdx) return nullptr;
    if (index < 0) return &zdx->FieldDefaults();
    return zdx->Fields().item_index(index).get();
}

// Without a sort box the list in entry order is used.
QComboBox* FieldValueList::ListInUse() const
{
    return cmbList[m_sortListBox && m_sortListBox->isChecked() ? 1 : 0];
}

// The entries of the list being left replace whatever the other one held. Ticking turns "pear",
// "Apple" into "Apple", "pear"; clearing the box again keeps that order, since the order of entry
// is not stored anywhere else.
void FieldValueList::showSorted(bool sorted)
{
    QComboBox* from = cmbList[sorted ? 0 : 1];
    QComboBox* to = cmbList[sorted ? 1 : 0];
    QStringList entries = valueListItems(*from);
    if (sorted) std::stable_sort(entries.begin(), entries.end(), valueListLess);
    replaceValueListItems(*to, entries);
    from->clear();
    from->hide();
    to->show();
}

// The sort box should already stand at the value of sorted. Value reads the list the box points
// to, and a later toggle would copy the empty list over the entries loaded here. "a;;b" loads as
// two entries; duplicates are kept.
void FieldValueList::Load(const QString& defaultValue, bool sorted)
{
    cmbList[0]->clear();
    cmbList[1]->clear();
    QStringList entries;
    for (const QString& entry : defaultValue.split(QLatin1Char(';')))
        if (!entry.isEmpty()) entries << entry;
    if (sorted) std::stable_sort(entries.begin(), entries.end(), valueListLess);
    // Nothing chosen yet: the edit text stays empty.
    cmbList[sorted ? 1 : 0]->addItems(entries);
    cmbList[sorted ? 1 : 0]->setCurrentIndex(-1);
    cmbList[sorted ? 1 : 0]->show();
    cmbList[sorted ? 0 : 1]->hide();
}

// Reads the items alone, so text typed but not yet added is not part of the value.
QString FieldValueList::Value() const
{
    const QComboBox* list = ListInUse();
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        if (!list->itemText(i).isEmpty()) entries << list->itemText(i);
    return entries.join(QLatin1Char(';'));
}

// Raises the number and never lowers it: "10" with a length of 14 becomes "14", while "20" stays.
// A blank box or one without a whole number is left as it is.
void FieldValueList::growMaxLength(qsizetype length)
{
    if (!m_maxLengthBox) return;
    bool number = false;
    const qlonglong current = m_maxLengthBox->text().trimmed().toLongLong(&number);
    if (number && current < length) m_maxLengthBox->setText(QString::number(length));
}

void FieldValueList::appendEntries(QComboBox& list, const QStringList& entries)
{
    if (entries.isEmpty()) return;
    if (&list != cmbList[1]) {
        // Adding to an empty combo box would select its first item and show it as typed text. The
        // index is restored before the text, because setting it rewrites the text.
        const QString typed = list.currentText();
        const int current = list.currentIndex();
        list.addItems(entries);
        list.setCurrentIndex(current);
        list.setEditText(typed);
        return;
    }
    // The new entries can belong anywhere in the order, so everything is sorted again and the box
    // refilled. The selection is dropped, the typed text stays.
    QStringList all = valueListItems(list);
    all << entries;
    std::stable_sort(all.begin(), all.end(), valueListLess);
    replaceValueListItems(list, all);
}

// With "Red" in the list, the entries " red ", "Blue" and "BLUE" add just "Blue" and return 1.
int FieldValueList::addNewEntries(QComboBox& list, const QStringList& entries)
{
    QSet<QString> held;
    for (int i = 0; i < list.count(); ++i)
        held.insert(valueListKey(list.itemText(i)));
    QStringList added;
    qsizetype longest = 0;
    for (const QString& entry : entries) {
        const QString text = entry.trimmed();
        if (text.isEmpty()) continue;
        const QString key = valueListKey(text);
        if (held.contains(key)) continue;
        // Recording the key at once makes a repeat later in the same batch count as a duplicate.
        held.insert(key);
        added << text;
        longest = std::max(longest, text.size());
    }
    appendEntries(list, added);
    if (!added.isEmpty()) growMaxLength(longest);
    return int(added.size());
}

void FieldValueList::AddListEntry_Button_Click()
{
    QComboBox* list = ListInUse();
    // A blank or duplicate entry adds nothing, and the typed text then stays for the operator to
    // correct.
    if (addNewEntries(*list, {list->currentText()}) > 0) {
        list->setCurrentIndex(-1);
        list->setEditText(QString());
    }
    list->setFocus();
}

void FieldValueList::DeleteListEntry_Button_Click()
{
    QComboBox* list = ListInUse();
    // The selected entry is the one chosen and still shown unchanged in the edit text.
    const int selected = list->currentIndex();
    // Editing the text does not move the current index, so the index alone would delete the wrong
    // thing: "Red" chosen and changed to "Redd" leaves "Red" in the list.
    if (!list->currentText().isEmpty() && selected >= 0 && list->itemText(selected) == list->currentText())
        list->removeItem(selected);
    // Removing the current item makes the combo box choose a neighbour, which a second click would
    // otherwise delete.
    list->setCurrentIndex(-1);
    list->setEditText(QString());
}

void FieldValueList::commandClearList_Click()
{
    if (MsgBox(QStringLiteral("Are you want to clear the list?"),
               MsgBoxStyle::YesNo | MsgBoxStyle::Question) == MsgBoxResult::Yes)
        ListInUse()->clear();
}

// Enter on a list's line edit with text in it moves the focus to Add and is consumed, so it does
// not travel on to the dialog. With an empty text, or for any other event, the base class decides.
bool FieldValueList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            for (QComboBox* list : cmbList) {
                if (watched == list->lineEdit() && !list->currentText().isEmpty()) {
                    AddList_Button->setFocus();
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
