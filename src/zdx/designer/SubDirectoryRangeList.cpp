/*
 * Keeps ranges as items of a list widget and turns them into one text with ";" between them and
 * back. Enter moves a well-formed text from the box into the list, and a double click takes it out
 * again. The list widget holds the only copy, so a range still in the box is not part of Value.
 */
#include "zdx/designer/SubDirectoryRangeList.h"

#include "forms/Form_Code_KeyFilters.h"
#include "forms/Form_Code_Lists.h"
#include "foundation/MsgBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

SubDirectoryRangeList::SubDirectoryRangeList(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Range_TextBox = new QLineEdit;
    Range_TextBox->setObjectName(QStringLiteral("SubDirectoryRange_TextBox"));
    Range_TextBox->installEventFilter(this);
    lstSubDirectoryRange = new QListWidget;
    lstSubDirectoryRange->setObjectName(QStringLiteral("lstSubDirectoryRange"));
    layout->addWidget(Range_TextBox);
    layout->addWidget(lstSubDirectoryRange, 1);
    connect(lstSubDirectoryRange, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { lstSubDirectoryRange_DblClick(item); });
}

void SubDirectoryRangeList::Load(const QString& ranges)
{
    lstSubDirectoryRange->clear();
    for (const QString& range : ranges.split(QLatin1Char(';')))
        if (!range.isEmpty()) lstSubDirectoryRange->addItem(range);
}

QString SubDirectoryRangeList::Value() const
{
    QStringList ranges;
    for (int i = 0; i < lstSubDirectoryRange->count(); ++i)
        ranges << lstSubDirectoryRange->item(i)->text();
    return ranges.join(QLatin1Char(';'));
}

// Only the place of the hyphen is tested: "1000-1999" is taken, while "1000", "-1999" and "1000-"
// are refused and stay in the box for correction. An empty box is ignored.
void SubDirectoryRangeList::ModifySubDirectoryRange_TextBox_Enter()
{
    const QString range = Range_TextBox->text();
    if (range.isEmpty()) return;
    if (range.contains(u'-') && !range.startsWith(u'-') && !range.endsWith(u'-')) {
        Form_Code::SelectOrAddListItem(*lstSubDirectoryRange, range, BinaryCompare);
        Range_TextBox->clear();
        return;
    }
    MsgBox(QStringLiteral("Invalid range format Specified, Requires XXXX-YYYY like format!"),
           MsgBoxStyle::Critical);
}

void SubDirectoryRangeList::lstSubDirectoryRange_DblClick(QListWidgetItem* item)
{
    if (!item) return;
    // The text is copied before the item goes, and it replaces whatever the box held. takeItem
    // gives up ownership, so the item has to be deleted here.
    Range_TextBox->setText(item->text());
    delete lstSubDirectoryRange->takeItem(lstSubDirectoryRange->row(item));
}

bool SubDirectoryRangeList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Range_TextBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ModifySubDirectoryRange_TextBox_Enter();
            // Swallowed, so that Enter does not also press a default button of the surrounding
            // dialog.
            return true;
        }
        // Keys that type nothing move the caret; Delete edits the text.
        const QString text = key->text();
        if (text.isEmpty()) return false;
        const int32_t code = text.at(0).unicode();
        // Delete and Escape carry a character but are no input, so they pass unfiltered.
        if (code == 127 || code == 27) return false;
        if (code == Form_Code::KeyCode::Minus) return false;
        // A result of 0 means a refused key, and returning true swallows it.
        return Form_Code::FilterKeyDigits(code, true) == 0;
    }
    return QWidget::eventFilter(watched, event);
}
