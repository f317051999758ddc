#include "forms/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

DialogButtons MakeDialogButtons(QWidget* owner, const QString& acceptCaption, const QString& acceptName)
{
    DialogButtons b;
    b.accept = new QPushButton(acceptCaption, owner);
    b.accept->setObjectName(acceptName);
    b.accept->setDefault(true);
    b.cancel = new QPushButton(QStringLiteral("&Cancel"), owner);
    b.cancel->setObjectName(QStringLiteral("Cancel_Button"));
    b.row = new QHBoxLayout;
    b.row->addStretch();
    b.row->addWidget(b.accept);
    b.row->addWidget(b.cancel);
    return b;
}
