// The tree of Objective folders and files over a real store, with both library versions: the
// top node from the field's parent folder, the folder and file children of a node (listed by
// 7.0, searched for by 6.3), the Select and Close buttons, and creating a folder.

#include "ObjectiveFormTest.h"

#include "forms/dms/ObjectiveBrowse_Form.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

using Objective::ObjectiveStore;

class ObjectiveFolderTree : public ObjectiveFormTest
{
protected:
    void SetUp() override
    {
        ObjectiveFormTest::SetUp();
        if (HasFatalFailure()) return;
        finance = store.addFolder(q("fA0"), q("Finance"));
        accounts = store.addFile(q("fA0"), q("Accounts"), q("42"));
        ASSERT_FALSE(store.addDocument(q("fA0"), q("Letter"), tmp.write(q("letter.tif"), "a stored document")).isEmpty())
            << store.lastError().toStdString();
        year = store.addFolder(finance, q("2024"));
        invoices = store.addFolder(finance, q("Invoices"));
        correspondence = store.addFolder(accounts, q("Correspondence"));
        ASSERT_FALSE(finance.isEmpty() || accounts.isEmpty() || year.isEmpty() || invoices.isEmpty() ||
                     correspondence.isEmpty())
            << store.lastError().toStdString();
    }

    // Opens the tree for the field as the browse button does (logged on with that version);
    // operator plays the operator in it. The id the window answers.
    QString browse(int32_t field, const QString& version, const std::function<void(ObjectiveBrowse_Form&)>& operatorActs)
    {
        logOn(version);
        ObjectiveBrowse_Form* seen = nullptr;
        windowHandler = [&](QWidget& w) -> int {
            auto* f = qobject_cast<ObjectiveBrowse_Form*>(&w);
            if (!f) return 0;
            seen = f;
            operatorActs(*f);
            return f->result();
        };
        const QString chosen = ObjectiveBrowse_Form::Browse(nullptr, field, version);
        windowHandler = {};
        EXPECT_NE(seen, nullptr) << "the tree was not shown";
        return chosen;
    }
    QString childId(const QString& parent, const QString& name) const { return store.childId(parent, name); }

    QString finance, accounts, year, invoices, correspondence;
};

const QString kSyntaxMessage =
    q("Invalid Objective Parent Folder syntax specified for this field! Defaulting to top level");

} // namespace

// The top node is the field's parent folder ("id || text"), the global root folder when the
// setting is empty; any other form is reported once and starts at the root.
TEST_F(ObjectiveFolderTree, TheTreeStartsAtTheFieldsParentFolder)
{
    const auto rootChildren = [this] {
        return QStringList{finance + q("=Finance"), accounts + q("=Accounts")};
    };
    const struct
    {
        QString parentFolder;
        QString topKey;
        QString topText;
        bool reported;
    } cases[] = {
        {QString(), q("fA0"), q("Objective Global Folder"), false},
        {finance + q(" || Finance"), finance, q("Finance"), false},
        {finance + q("||Finance"), finance, q("Finance"), false},
        {q("Finance"), q("fA0"), q("Objective Global Folder"), true},
        {finance + q(" || Finance || Old"), q("fA0"), q("Objective Global Folder"), true},
        {q(" || Finance"), q("fA0"), q("Objective Global Folder"), true},
        {finance + q(" || "), q("fA0"), q("Objective Global Folder"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parentFolder.toStdString());
        const qsizetype before = boxes.prompts().size();
        const int32_t field = addField(1, c.parentFolder);
        QStringList topNodes, children;
        QString caption;
        const QString chosen = browse(field, q("7.0"), [&](ObjectiveBrowse_Form& f) {
            caption = f.windowTitle();
            for (int i = 0; i < f.tvwObjective->topLevelItemCount(); ++i)
                topNodes << ObjectiveTreeNodes::Key(f.tvwObjective->topLevelItem(i)) + u'=' +
                                f.tvwObjective->topLevelItem(i)->text(0);
            children = childrenOf(f.tvwObjective->topLevelItem(0));
            f.cmdClose->click();
        });
        EXPECT_EQ(chosen, QString()) << "Close chooses nothing";
        EXPECT_EQ(caption, q("Select Objective Folder/File To Store To:"));
        EXPECT_EQ(topNodes, QStringList{c.topKey + u'=' + c.topText});
        EXPECT_EQ(children, c.topKey == finance ? (QStringList{year + q("=2024"), invoices + q("=Invoices")})
                                                : rootChildren());
        const QStringList told = boxes.prompts().mid(before);
        EXPECT_EQ(told, c.reported ? QStringList{kSyntaxMessage} : QStringList());
        if (c.reported) {
            EXPECT_EQ(boxes.requests().back().style, MsgBoxStyle::Critical);
        }
    }
}

// Folders (picture 1) and files (picture 2) are listed, documents are not; a double click
// loads a node's children once however often it comes, and the Select button names what is
// selected. 7.0 lists a node's children, 6.3 searches for the objects in the folder.
TEST_F(ObjectiveFolderTree, FoldersAndFilesAreListedOnceAndTheSelectedOneIsChosen)
{
    for (const QString& version : {q("7.0"), q("6.3")}) {
        SCOPED_TRACE(version.toStdString());
        ObjectiveStore::resetCallCounts();
        const int32_t field = addField(1);
        QStringList rootChildren, pictures, financeChildren, accountsChildren, captions;
        const QString chosen = browse(field, version, [&](ObjectiveBrowse_Form& f) {
            QTreeWidget& tree = *f.tvwObjective;
            rootChildren = childrenOf(tree.topLevelItem(0));
            for (const QString& key : {finance, accounts})
                pictures << QString::number(ObjectiveTreeNodes::Picture(node(tree, key)));
            EXPECT_FALSE(f.cmdSelectFile->isEnabled()) << "nothing selected yet";
            doubleClick(tree, finance);
            doubleClick(tree, finance);
            financeChildren = childrenOf(node(tree, finance));
            captions << f.cmdSelectFile->text();
            doubleClick(tree, accounts);
            doubleClick(tree, accounts);
            accountsChildren = childrenOf(node(tree, accounts));
            captions << f.cmdSelectFile->text();
            EXPECT_TRUE(f.cmdSelectFile->isEnabled());
            f.cmdSelectFile->click();
        });
        EXPECT_EQ(rootChildren, (QStringList{finance + q("=Finance"), accounts + q("=Accounts")}));
        EXPECT_EQ(pictures, (QStringList{q("1"), q("2")}));
        EXPECT_EQ(financeChildren, (QStringList{year + q("=2024"), invoices + q("=Invoices")}));
        EXPECT_EQ(accountsChildren, QStringList{correspondence + q("=Correspondence")});
        EXPECT_EQ(captions, (QStringList{q("&Select Folder"), q("&Select File")}));
        EXPECT_EQ(chosen, accounts);
        if (version == q("6.3")) {
            EXPECT_GT(ObjectiveStore::callCount(q("ObjPBSearchObject2")), 0);
            EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBGetObjectChildren")), 0);
        } else {
            EXPECT_GT(ObjectiveStore::callCount(q("ObjPBGetObjectChildren")), 0);
            EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBSearchObject2")), 0);
        }
        EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    }
}

// Enter in the tree chooses the selected node; Close and the window's close box choose
// nothing, and a field of another browse type shows an empty tree.
TEST_F(ObjectiveFolderTree, EnterChoosesCloseAndTheCloseBoxDoNot)
{
    const int32_t field = addField(1);
    EXPECT_EQ(browse(field, q("7.0"),
                     [&](ObjectiveBrowse_Form& f) {
                         click(*f.tvwObjective, finance);
                         QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
                         QCoreApplication::sendEvent(f.tvwObjective, &release);
                     }),
              finance);
    EXPECT_EQ(browse(field, q("7.0"),
                     [&](ObjectiveBrowse_Form& f) {
                         click(*f.tvwObjective, finance);
                         f.close();
                     }),
              QString());
    EXPECT_EQ(browse(field, q("7.0"),
                     [&](ObjectiveBrowse_Form& f) {
                         click(*f.tvwObjective, finance);
                         f.cmdClose->click();
                     }),
              QString());

    const int32_t users = addField(3);
    int nodes = -1;
    EXPECT_EQ(browse(users, q("7.0"),
                     [&](ObjectiveBrowse_Form& f) {
                         nodes = f.tvwObjective->topLevelItemCount();
                         f.cmdClose->click();
                     }),
              QString());
    EXPECT_EQ(nodes, 0);
}

// "Create Folder (Electronic)" opens the create row for the selected node; an empty name and
// a name a child already shows (in any letter case) are refused, another name becomes a new
// folder in the store and in the tree. Both versions.
TEST_F(ObjectiveFolderTree, CreateFolderRefusesEmptyAndUsedNamesAndAddsANewOne)
{
    for (const QString& version : {q("7.0"), q("6.3")}) {
        SCOPED_TRACE(version.toStdString());
        // A folder of its own for each version, holding 2024 and Invoices.
        const QString work = store.addFolder(q("fA0"), q("Work ") + version);
        const QString workYear = store.addFolder(work, q("2024"));
        const QString workInvoices = store.addFolder(work, q("Invoices"));
        ASSERT_FALSE(work.isEmpty() || workYear.isEmpty() || workInvoices.isEmpty()) << store.lastError().toStdString();
        const QString newName = q("Receipts");
        const int32_t field = addField(1);
        const qsizetype before = boxes.requests().size();
        QStringList prompts, workChildren;
        bool rowOffBefore = false, rowOnAfter = false;
        browse(field, version, [&](ObjectiveBrowse_Form& f) {
            rowOffBefore =
                !f.lblCreateFolder->isEnabled() && !f.txtFolderName->isEnabled() && !f.cmdCreateFolder->isEnabled();
            click(*f.tvwObjective, work);
            EXPECT_EQ(f.mnuPopupMenu->actions(), QList<QAction*>{f.mnuCreateFolder});
            EXPECT_EQ(f.mnuCreateFolder->text(), q("Create Folder (Electronic)"));
            f.txtFolderName->setText(q("left over"));
            f.mnuCreateFolder->trigger();
            rowOnAfter = f.lblCreateFolder->isEnabled() && f.txtFolderName->isEnabled() &&
                         f.cmdCreateFolder->isEnabled() && f.txtFolderName->text().isEmpty();
            EXPECT_EQ(childrenOf(node(*f.tvwObjective, work)).size(), 2) << "the menu loads the children";

            f.txtFolderName->setText(q("   "));
            f.cmdCreateFolder->click();
            f.txtFolderName->setText(q(" INVOICES "));
            f.cmdCreateFolder->click();
            prompts = boxes.prompts().mid(before);
            f.txtFolderName->setText(q("  ") + newName + q(" "));
            f.cmdCreateFolder->click();
            workChildren = childrenOf(node(*f.tvwObjective, work));
            f.cmdClose->click();
        });
        EXPECT_TRUE(rowOffBefore);
        EXPECT_TRUE(rowOnAfter);
        EXPECT_EQ(prompts, (QStringList{q("Please enter a folder name first"),
                                        q("The folder name is already in use at this level")}));
        ASSERT_EQ(boxes.requests().size(), before + 2) << "the new folder is made without a message";
        EXPECT_EQ(boxes.requests()[before].style, MsgBoxStyle::Critical);
        EXPECT_EQ(boxes.requests()[before + 1].style, MsgBoxStyle::Exclamation);
        const QString made = childId(work, newName);
        ASSERT_FALSE(made.isEmpty()) << "the folder was not made";
        EXPECT_EQ(workChildren, (QStringList{workYear + q("=2024"), workInvoices + q("=Invoices"), made + u'=' + newName}));
        Objective::StoredObject folder;
        ASSERT_TRUE(store.object(made, &folder));
        EXPECT_EQ(folder.objectTypeId, q("dotdA12"));
        EXPECT_EQ(store.children(work).size(), 3) << "the refused names made nothing";
    }
}

// A 7.0 folder among thousands of siblings (more than one children list of the library holds)
// is in the tree, so Create Folder refuses its name and makes no second folder of it.
TEST_F(ObjectiveFolderTree, CreateFolderSeesAFolderAmongThousandsOfSiblings)
{
    QStringList months;
    for (int n = 1; n <= 4200; ++n)
        months << q("Month %1").arg(n, 4, 10, QLatin1Char('0'));
    const QString ledgers = store.addFolder(q("fA0"), q("Ledgers"));
    ASSERT_EQ(store.addFolders(ledgers, months).size(), months.size()) << store.lastError().toStdString();
    const QString ledgerYear = store.addFolder(ledgers, q("2024"));
    ASSERT_FALSE(ledgerYear.isEmpty());
    const int32_t field = addField(1);
    QStringList children;
    browse(field, q("7.0"), [&](ObjectiveBrowse_Form& f) {
        click(*f.tvwObjective, ledgers);
        f.mnuCreateFolder->trigger();
        children = childrenOf(node(*f.tvwObjective, ledgers));
        f.txtFolderName->setText(q("2024"));
        f.cmdCreateFolder->click();
        f.cmdClose->click();
    });
    EXPECT_EQ(children.size(), months.size() + 1);
    EXPECT_EQ(children.value(children.size() - 1), ledgerYear + q("=2024"));
    EXPECT_EQ(boxes.prompts(), QStringList{q("The folder name is already in use at this level")});
    EXPECT_EQ(store.children(ledgers).size(), months.size() + 1) << "no second 2024";
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBAddFolder")), 0);
}

// A folder the server refuses to make is reported by the connector and adds no node.
TEST_F(ObjectiveFolderTree, AFolderTheServerRefusesAddsNoNode)
{
    const int32_t field = addField(1);
    QStringList children;
    browse(field, q("7.0"), [&](ObjectiveBrowse_Form& f) {
        click(*f.tvwObjective, finance);
        f.mnuCreateFolder->trigger();
        ObjectiveStore::setFailingCall(q("ObjPBAddFolder"));
        f.txtFolderName->setText(q("Receipts"));
        f.cmdCreateFolder->click();
        ObjectiveStore::setFailingCall(QString());
        children = childrenOf(node(*f.tvwObjective, finance));
        f.cmdClose->click();
    });
    EXPECT_EQ(children, (QStringList{year + q("=2024"), invoices + q("=Invoices")}));
    EXPECT_EQ(childId(finance, q("Receipts")), QString());
    EXPECT_EQ(boxes.prompts(), QStringList{q("Create Folder Error!")});
}

// Children that cannot be listed add nothing; the tree keeps its top node, and the operator
// is told with the library's words, never shown an empty folder as if that were all.
TEST_F(ObjectiveFolderTree, ChildrenThatCannotBeListedAddNothing)
{
    const struct
    {
        QString version;
        QString call;
    } cases[] = {{q("7.0"), q("ObjPBGetObjectChildren")},
                 {q("7.0"), q("ObjPBGetObjectAttr")},
                 {q("6.3"), q("ObjPBSearchObject2")},
                 {q("6.3"), q("ObjPBGetSearchResult")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call.toStdString());
        const int32_t field = addField(1);
        QStringList all;
        browse(field, c.version, [&](ObjectiveBrowse_Form& f) {
            all = keys(*f.tvwObjective);
            f.cmdClose->click();
        });
        EXPECT_EQ(all.size(), 3) << "logged on and listed before the failure";

        logOn(c.version);
        ObjectiveStore::setFailingCall(c.call);
        ObjectiveBrowse_Form form(c.version);
        form.Form_Load();
        windowHandler = [&](QWidget&) {
            all = keys(*form.tvwObjective);
            return 0;
        };
        form.ShowDialog(field);
        windowHandler = {};
        ObjectiveStore::setFailingCall(QString());
        EXPECT_EQ(all, QStringList{q("fA0")});
        ASSERT_FALSE(boxes.prompts().isEmpty()) << "the refusal was told to no one";
        EXPECT_TRUE(boxes.prompts().last().contains(q("The Objective server refused the call ") + c.call))
            << boxes.prompts().last().toStdString();
    }
    EXPECT_EQ(boxes.prompts().size(), 4) << boxes.prompts().join(u'|').toStdString();
}

// A 6.3 parent folder whose id holds a double quote is searched for as that id: the quote
// does not end the quoted id early and turn the rest into query words.
TEST_F(ObjectiveFolderTree, A63FolderIdWithADoubleQuoteIsSearchedForAsItIs)
{
    const int32_t field = addField(1, q("fA0\" begins \"f || Everything"));
    ObjectiveStore::resetCallCounts();
    QStringList all;
    clearLog();
    browse(field, q("6.3"), [&](ObjectiveBrowse_Form& f) {
        all = keys(*f.tvwObjective);
        f.cmdClose->click();
    });
    EXPECT_EQ(all, QStringList{q("fA0\" begins \"f")}) << "no object has that parent";
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBSearchObject2")), 1);
    EXPECT_FALSE(texts().contains(q("Search Parent Folder For Children Objects Failed")))
        << "the query was read wrongly: " << texts().join(u'|').toStdString();
}
