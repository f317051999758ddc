#include "zdx/designer/FieldValueList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

FieldValueList::FieldValueList(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        cmbList[i] = new QComboBox;
        cmbList[i]->setObjectName(QStringLiteral("cmbList_%1").arg(i));
        cmbList[i]->setEditable(true);
        cmbList[i]->setInsertPolicy(i == 1 ? QComboBox::InsertAlphabetically : QComboBox::InsertAtBottom);
        layout->addWidget(cmbList[i], 1);
    }
    cmbList[1]->hide();
}

void FieldValueList::setPartners(QLineEdit* maxLengthBox, QCheckBox* sortListBox, QCheckBox* useSubFolderBox)
{
    m_maxLengthBox = maxLengthBox;
    m_sortListBox = sortListBox;
    m_useSubFolderBox = useSubFolderBox;
    if (m_sortListBox)
        connect(m_sortListBox, &QCheckBox::toggled, this, [this](bool on) { showSorted(on); });
}

QComboBox* FieldValueList::ListInUse() const
{
    return cmbList[m_sortListBox && m_sortListBox->isChecked() ? 1 : 0];
}

void FieldValueList::showSorted(bool sorted)
{
    QComboBox* from = cmbList[sorted ? 0 : 1];
    QComboBox* to = cmbList[sorted ? 1 : 0];
    to->clear();
    QStringList entries;
    for (int i = 0; i < from->count(); ++i)
        entries << from->itemText(i);
    if (sorted) entries.sort(Qt::CaseInsensitive);
    to->addItems(entries);
    from->clear();
    from->hide();
    to->show();
}

void FieldValueList::Load(const QString& defaultValue, bool sorted)
{
    cmbList[0]->clear();
    cmbList[1]->clear();
    QStringList entries;
    for (const QString& entry : defaultValue.split(QLatin1Char(';')))
        if (!entry.isEmpty()) entries << entry;
    if (sorted) entries.sort(Qt::CaseInsensitive);
    cmbList[sorted ? 1 : 0]->addItems(entries);
    cmbList[sorted ? 1 : 0]->show();
    cmbList[sorted ? 0 : 1]->hide();
}

QString FieldValueList::Value() const
{
    const QComboBox* list = ListInUse();
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        if (!list->itemText(i).isEmpty()) entries << list->itemText(i);
    return entries.join(QLatin1Char(';'));
}
