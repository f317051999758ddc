#include "zdx/designer/SubDirectoryRangeList.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

SubDirectoryRangeList::SubDirectoryRangeList(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Range_TextBox = new QLineEdit;
    Range_TextBox->setObjectName(QStringLiteral("SubDirectoryRange_TextBox"));
    lstSubDirectoryRange = new QListWidget;
    lstSubDirectoryRange->setObjectName(QStringLiteral("lstSubDirectoryRange"));
    layout->addWidget(Range_TextBox);
    layout->addWidget(lstSubDirectoryRange, 1);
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
