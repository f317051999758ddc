// The DocuShare client's own windows as the client stand-in shows them: the server list of the
// select-and-logon dialog (and of a logon with no user), answered with a user and password or
// cancelled, and the collection chooser behind DSSelect, a tree of the server's collections.

#include "forms/dms/DocuShareClientWindows.h"
#include "platform/dms/docushare/DocuShareClient.h"
#include "platform/dms/docushare/DocuShareStore.h"
#include "support/DocuShareClientAnswers.h"
#include "support/TempFolder.h"

#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

// Inside the client's namespace rather than with a using-directive: test files are compiled
// together in batches.
namespace DocuShare {

namespace {

const QString kAddress = QStringLiteral("http://ds.example.com/docushare/");
// Has a user of its own but no collections. The server list test looks this address up in capitals
// and without the closing slash.
const QString kOther = QStringLiteral("http://other.example.com/ds/");

class DocuShareClientWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
        ASSERT_TRUE(store.addServer(kAddress));
        ASSERT_TRUE(store.addServer(kOther));
        ASSERT_TRUE(store.addUser(kAddress, QStringLiteral("Scanner"), QStringLiteral("s3cret")));
        ASSERT_TRUE(store.addUser(kOther, QStringLiteral("Clerk"), QStringLiteral("pw")));
        // The tree is Finance, holding Invoices, which holds Paid; Staff stands beside Finance. A
        // call without a parent makes a root collection.
        finance = store.addCollection(kAddress, QStringLiteral("Finance"));
        invoices = store.addCollection(kAddress, QStringLiteral("Invoices"), finance);
        paid = store.addCollection(kAddress, QStringLiteral("Paid"), invoices);
        store.addCollection(kAddress, QStringLiteral("Staff"));
        ASSERT_GT(paid, 0) << store.lastError().toStdString();
        InstallDocuShareClientWindows();
    }
    // The installed windows are not held by the fixture, so they are taken out here before another
    // test can meet them.
    void TearDown() override { DocuShare::SetClientWindows(nullptr); }

    // Name and password are both given, so this logon needs no window. Anything but kOk comes back
    // as null.
    std::shared_ptr<Server> logon()
    {
        std::shared_ptr<Server> server = NewServer();
        server->setDocuShareAddress(kAddress);
        server->setUsername(QStringLiteral("Scanner"));
        server->setPassword(QStringLiteral("s3cret"));
        return server->Logon() == kOk ? server : nullptr;
    }
    // The title passed here is the one the answerer reports through titles().
    static int32_t selectDialog(Store& servers)
    {
        return servers.DoSelectDialog(0, QStringLiteral("Select and Logon"),
                                      QStringLiteral("Select a server to logon to."), QString(), 0, 1);
    }
    // The server the store's walk marks as chosen, null when none.
    static std::shared_ptr<Server> selected(Store& servers)
    {
        // Starts the walk over, since an earlier one may have stopped part way. A position of 0
        // marks the end, and each turn takes one item.
        servers.Reset();
        while (servers.NextPos() != 0) {
            std::shared_ptr<Server> s = servers.NextItem();
            if (s->IsSelected() == 1) return s;
        }
        return nullptr;
    }

    TempFolder folder;
    DocuShareStore store{folder.file(QStringLiteral("ds"))};
    int32_t finance = 0, invoices = 0, paid = 0;
};

} // namespace

TEST_F(DocuShareClientWindowsTest, SelectAndLogonThroughTheServerList)
{
    {
        DocuShareClientAnswerer answers;
        // The stored user is Clerk. The logon accepts the name in lower case, and the chosen
        // server keeps it as typed, as the Username check below expects.
        answers.logon(kOther, QStringLiteral("clerk"), QStringLiteral("pw"));
        std::unique_ptr<Store> servers = NewStore();
        ASSERT_EQ(servers->Load(), kOk);
        ASSERT_EQ(selectDialog(*servers), kOk);
        EXPECT_EQ(answers.titles(), QStringList{QStringLiteral("Select and Logon")});
        EXPECT_EQ(answers.lastServers(), (QStringList{kAddress, kOther}));
        std::shared_ptr<Server> chosen = selected(*servers);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->DocuShareAddress(), kOther);
        EXPECT_EQ(chosen->Username(), QStringLiteral("clerk"));
        // The chosen server serves as the logged-on server object.
        EXPECT_NE(chosen->CreateObject(QStringLiteral("Server")), nullptr);
    }
    struct Case
    {
        const char* what;
        bool cancel;
        QString password;
        int32_t result;
    };
    // Both cases end without a chosen server but with different results: closing the window gives
    // kCancelled, while a password the server does not accept gives kRefused.
    const Case cases[] = {
        {"cancelled", true, QString(), kCancelled},
        {"a wrong password", false, QStringLiteral("wrong"), kRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocuShareClientAnswerer answers;
        if (c.cancel)
            answers.cancel();
        else
            answers.logon(kAddress, QStringLiteral("Scanner"), c.password);
        // A new store object for each case, so no server marked as chosen in an earlier one can be
        // found.
        std::unique_ptr<Store> servers = NewStore();
        ASSERT_EQ(servers->Load(), kOk);
        EXPECT_EQ(selectDialog(*servers), c.result);
        // The answer was used up, which shows that the window did open before the call gave its
        // result.
        EXPECT_EQ(answers.pending(), 0);
        EXPECT_EQ(selected(*servers), nullptr);
    }
}

TEST_F(DocuShareClientWindowsTest, LogonWithoutAUserAsksForOne)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "answered");
        DocuShareClientAnswerer answers;
        if (cancel)
            answers.cancel();
        else
            answers.logon(kAddress, QStringLiteral("Scanner"), QStringLiteral("s3cret"));
        std::shared_ptr<Server> server = NewServer();
        // The address alone is set. The missing user is what makes Logon open the window.
        server->setDocuShareAddress(kAddress);
        EXPECT_EQ(server->Logon(), cancel ? kCancelled : kOk);
        // The list holds this server's own address, although the store knows two servers.
        EXPECT_EQ(answers.lastServers(), QStringList{kAddress});
        EXPECT_EQ(server->Username(), cancel ? QString() : QStringLiteral("Scanner"));
    }
}

TEST_F(DocuShareClientWindowsTest, TheServerListMasksThePasswordAndWantsAServer)
{
    DocuShareServerList_Dialog dialog(QStringLiteral("Select and Logon"), QStringLiteral("Select a server"),
                                      {kAddress, kOther});
    EXPECT_EQ(dialog.txtPassword->echoMode(), QLineEdit::Password);
    // With no server chosen, OK is disabled and the index is -1.
    EXPECT_FALSE(dialog.OK_Button->isEnabled());
    EXPECT_EQ(dialog.chosenIndex(), -1);
    EXPECT_FALSE(dialog.selectServer(QStringLiteral("http://nowhere/")));
    // Found despite the capitals and the missing slash, so the index is 1, the place of kOther in
    // the list given.
    ASSERT_TRUE(dialog.selectServer(QStringLiteral("HTTP://OTHER.EXAMPLE.COM/ds")));
    EXPECT_TRUE(dialog.OK_Button->isEnabled());
    EXPECT_EQ(dialog.chosenIndex(), 1);
}

TEST_F(DocuShareClientWindowsTest, TheCollectionChooserShowsTheTreeAndGivesTheChoice)
{
    // The test needs the logon to have taken place, not the server object, so the pointer is not
    // kept.
    ASSERT_NE(logon(), nullptr);
    {
        DocuShareClientAnswerer answers;
        // The path is given from the root down, one title for each level; finance in lower case
        // still finds Finance.
        answers.choose({QStringLiteral("finance"), QStringLiteral("Invoices"), QStringLiteral("Paid")});
        std::unique_ptr<Item> picker = NewItemObj();
        ASSERT_TRUE(picker->setHandle(QStringLiteral("Collection")));
        // This property supplies the window's title, which titles() then reports.
        ASSERT_TRUE(picker->setCustomProp(QStringLiteral("DSSelect Caption"), kPropString,
                                          QStringLiteral("Select a collection folder")));
        ASSERT_EQ(picker->DSSelect(0), kOk);
        EXPECT_EQ(answers.titles(), QStringList{QStringLiteral("Select a collection folder")});
        EXPECT_EQ(answers.lastRoots(), (QStringList{QStringLiteral("Finance"), QStringLiteral("Staff")}));
        // The choice is written into the picker itself: it now has the handle, title, parent and
        // type of Paid.
        EXPECT_EQ(picker->HandleNum(), paid);
        EXPECT_EQ(picker->Title(), QStringLiteral("Paid"));
        EXPECT_EQ(picker->Parent(), invoices);
        EXPECT_EQ(picker->TypeNum(), kTypeCollection);
    }
    {
        // Cancelled, or a path that is not there: nothing chosen.
        DocuShareClientAnswerer answers;
        // Two answers for the two DSSelect calls below. The second path leaves out Invoices, and
        // Paid does not lie directly in Finance, so the path leads nowhere and gives the same
        // result as Cancel.
        answers.cancel().choose({QStringLiteral("Finance"), QStringLiteral("Paid")});
        std::shared_ptr<Server> server = logon();
        std::unique_ptr<Item> collection = server->CreateObject(QStringLiteral("Collection"));
        EXPECT_EQ(collection->DSSelect(0), kSelectCancelled);
        EXPECT_EQ(collection->DSSelect(0), kSelectCancelled);
        EXPECT_EQ(collection->HandleNum(), 0);
        EXPECT_EQ(answers.pending(), 0);
    }
    // Each entry is a handle, its parent and a title, with parent 0 for a root. Invoices comes
    // first, so the dialog meets a child whose parent it has not yet read.
    DocuShareCollectionChooser_Dialog dialog(QStringLiteral("Choose"), {{invoices, finance, QStringLiteral("Invoices")},
                                                                        {finance, 0, QStringLiteral("Finance")}});
    EXPECT_EQ(dialog.rootTitles(), QStringList{QStringLiteral("Finance")}) << "a child listed before its parent";
    EXPECT_FALSE(dialog.OK_Button->isEnabled());
    ASSERT_TRUE(dialog.selectPath({QStringLiteral("Finance"), QStringLiteral("Invoices")}));
    EXPECT_TRUE(dialog.OK_Button->isEnabled());
    EXPECT_EQ(dialog.chosenHandle(), invoices);
}

} // namespace DocuShare
