#pragma once
// Answers to the WorkSite windows as the operator gives them: the client's folder-browse
// window (a folder picked by its id and OK, or Cancel) and the lookup window (search text
// typed, Search, an entry picked by its text and Select, or Cancel). Each returns the
// window's result for a modal hook.

#include "forms/dms/WorkSite8XFolderBrowse.h"
#include "forms/dms/WorkSite8XOtherLookup_Form.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

struct WorkSiteLookupAnswer
{
    WorkSiteLookupAnswer(const QString& searchText, const QString& entry) : criteria(searchText), pick(entry) {}

    QString criteria;
    QString pick; // the text of the entry to pick; "" cancels
    // Filled in: the window's caption and the texts listed after the search.
    QString caption;
    QStringList listed;
    bool selectEnabled = false;
};

inline int AnswerWorkSiteFolderBrowse(QWidget& window, const QString& folderId, QString* title = nullptr)
{
    auto* browse = qobject_cast<WorkSite8XFolderBrowse_Dialog*>(&window);
    EXPECT_NE(browse, nullptr) << window.objectName().toStdString();
    if (!browse) return QDialog::Rejected;
    if (title) *title = browse->windowTitle();
    if (folderId.isEmpty() || !browse->selectFolder(folderId)) {
        EXPECT_TRUE(folderId.isEmpty()) << "no folder " << folderId.toStdString();
        browse->Cancel_Button->click();
    } else {
        EXPECT_TRUE(browse->OK_Button->isEnabled());
        browse->OK_Button->click();
    }
    return browse->result();
}

inline int AnswerWorkSiteLookup(QWidget& window, WorkSiteLookupAnswer& answer)
{
    auto* lookup = qobject_cast<WorkSite8XOtherLookup_Form*>(&window);
    EXPECT_NE(lookup, nullptr) << window.objectName().toStdString();
    if (!lookup) return QDialog::Rejected;
    answer.caption = lookup->windowTitle();
    lookup->txtSearchCriteria->setText(answer.criteria);
    lookup->cmdSearch->click();
    answer.listed.clear();
    for (int i = 0; i < lookup->TreeView1->topLevelItemCount(); ++i)
        answer.listed << lookup->TreeView1->topLevelItem(i)->text(0);
    answer.selectEnabled = lookup->cmdSelect->isEnabled();
    const QList<QTreeWidgetItem*> found = lookup->TreeView1->findItems(answer.pick, Qt::MatchExactly);
    if (answer.pick.isEmpty() || found.isEmpty()) {
        EXPECT_TRUE(answer.pick.isEmpty()) << "not listed: " << answer.pick.toStdString();
        lookup->cmdCancel->click();
    } else {
        lookup->TreeView1->setCurrentItem(found.front());
        found.front()->setSelected(true);
        lookup->cmdSelect->click();
    }
    return lookup->result();
}
