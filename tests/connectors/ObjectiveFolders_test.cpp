// Objective folders found and made by name, through both libraries: a folder path below the
// root made where missing (and stopped at the first folder that cannot be made), child folders
// with the misspelling map, the folder browser's new folder, and the KESTRA file folders found
// by file number.

#include "connectors/common/UploadGlobals.h"
#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "foundation/Debug_Code.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/ObjectiveTestStore.h"
#include "support/Text.h"

#include <gtest/gtest.h>

using Objective::ObjectiveStore;

namespace {

// Each test gets its own store and starts logged on to 7.0; 6.3 is logged on only by the tests
// that call logOn63. The connections and UploadState live outside the fixture object, so both are
// put back at each end. Otherwise an error text or an open session from one test could decide the
// result of the next.
class ObjectiveFolders : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        // The connection does not belong to the fixture, so one left open earlier is closed before
        // the new store is logged on to.
        Objective70_Code::DisconnectObjective70();
        ASSERT_TRUE(objective.ok()) << objective.error().toStdString();
        QString user = q(ObjectiveTestStore::kLogin), password = q(ObjectiveTestStore::kPassword);
        ASSERT_TRUE(Objective70_Code::ConnectObjective70(q("Objective"), q("8008"), user, password))
            << Objective70_Code::ObjectiveErrorText().toStdString();
        // The reset comes after the logon, so a text the logon may have written is gone before the
        // test body looks at UploadErrorText.
        UploadState() = UploadGlobals{};
    }
    // googletest runs this even when an assertion in SetUp or in the test ended it early, so both
    // versions are logged off whichever of them the test used.
    void TearDown() override
    {
        Objective70_Code::DisconnectObjective70();
        Objective63_Code::DisconnectObjective63();
        UploadState() = UploadGlobals{};
        LoggedTest::TearDown();
    }
    // Returns the result and asserts nothing, so it can be used inside ASSERT_TRUE and also in
    // lambdas that return a folder id. It is static so that lambdas without a capture can call it.
    static bool logOn63()
    {
        return Objective63_Code::ConnectObjective63(q("Objective"), q("8008"), q(ObjectiveTestStore::kLogin),
                                                    q(ObjectiveTestStore::kPassword));
    }

    // Members are destroyed only after TearDown has run, so the store is still there while both
    // libraries log off.
    ObjectiveTestStore objective;
    MsgBoxRecorder boxes;
};

} // namespace

// Names are matched without regard to case: \PROJECTS leads into the existing Projects, and only
// the levels below it are made.
TEST_F(ObjectiveFolders, APathIsWalkedBelowTheRootAndMadeWhereMissing)
{
    const QString projects = objective.store.addFolder(q("fA0"), q("Projects"));
    const QString made = Objective70_Code::ResolveObjective70FolderPath(q("\\PROJECTS\\2024\\Invoices"));
    ASSERT_FALSE(made.isEmpty()) << Objective70_Code::ObjectiveErrorText().toStdString();
    EXPECT_EQ(objective.store.folderAt(q("\\Projects\\2024\\Invoices")), made);
    EXPECT_EQ(objective.store.childId(q("fA0"), q("Projects")), projects) << "the existing folder is used";
    // The two calls are for 2024 and Invoices. Projects was put straight into the store by
    // addFolder, which does not add to the count of library calls.
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBAddFolder")), 2);
    EXPECT_EQ(Objective70_Code::ResolveObjective70FolderPath(q("\\Projects\\2024\\Invoices")), made);
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBAddFolder")), 2) << "a second walk makes nothing";

    Objective::StoredObject folder;
    ASSERT_TRUE(objective.store.object(made, &folder));
    EXPECT_EQ(folder.objectTypeId, q("dotdA12"));

    ASSERT_TRUE(logOn63());
    // 6.3 works on the same store, so Projects is already there and only 2025 is missing.
    const QString made63 = Objective63_Code::ResolveObjective63FolderPath(q("\\Projects\\2025"));
    EXPECT_EQ(objective.store.folderAt(q("\\Projects\\2025")), made63);
    // Needed beside the comparison above, because two empty ids would also be equal.
    EXPECT_FALSE(made63.isEmpty());
}

TEST_F(ObjectiveFolders, AFolderThatCannotBeMadeStopsTheWalkAndTakesWhatItMadeAway)
{
    // The number after the colon picks the call that is refused. The first call makes \A, the
    // second, for \A\B, fails, and \A\B\C is never tried, so the count below stops at 2.
    ObjectiveStore::setFailingCall(q("ObjPBAddFolder:2"));
    EXPECT_TRUE(Objective70_Code::ResolveObjective70FolderPath(q("\\A\\B\\C")).isEmpty());
    EXPECT_EQ(Objective70_Code::ObjectiveErrorText(),
              q("Create Folder error: The Objective server refused the call ObjPBAddFolder"));
    // The reason is kept in two places, and the upload run's copy must be the same text as the
    // connector's own.
    EXPECT_EQ(UploadState().UploadErrorText, Objective70_Code::ObjectiveErrorText());
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBAddFolder")), 2) << "nothing is made after the failure";
    EXPECT_TRUE(objective.store.folderAt(q("\\A")).isEmpty())
        << "the folder the failed walk made is gone again";

    // 6.3 stops the same way, removes what it made before it ends logged off.
    ObjectiveStore::setFailingCall(q("ObjPBAddFolder:2"));
    ASSERT_TRUE(logOn63());
    // Here \X is made and \X\Y is refused, so there is again one folder to take away.
    EXPECT_TRUE(Objective63_Code::ResolveObjective63FolderPath(q("\\X\\Y")).isEmpty());
    EXPECT_TRUE(Objective63_Code::Objective63ErrorText().startsWith(q("Create Folder error: ")));
    EXPECT_TRUE(objective.store.folderAt(q("\\X")).isEmpty());
    // Taking \X away needs the session, so the clean-up has to come before the logoff that leaves
    // no library behind.
    EXPECT_EQ(Objective63_Code::Library(), nullptr);
}

// The lookup has three outcomes that callers must keep apart: an id when the folder is found, an
// empty text when it is not there, and "-1" when the server could not be asked.
TEST_F(ObjectiveFolders, ChildFoldersByNameWithTheMisspellingMap)
{
    const QString parent = objective.store.addFolder(q("fA0"), q("Registry"));
    const QString inquiries = objective.store.addFolder(parent, q("Inquiries"));
    // A document with the very name asked for, so that a lookup going by name without looking at
    // the object type would return the wrong id.
    objective.store.addDocument(parent, q("Enquiries"), objective.folder.write(q("d.tif"), "doc"));
    // With the last argument true, ENQUIRIES is looked up as inquiries and so finds the folder
    // Inquiries. With false the name is taken as it stands, apart from its case.
    EXPECT_EQ(Objective70_Code::FindObjective70ChildFolder(parent, q("ENQUIRIES"), true), inquiries);
    EXPECT_TRUE(loggedLine(Debug_Code::Info, q("Converting folder typo enquiries to inquiries")));
    EXPECT_TRUE(Objective70_Code::FindObjective70ChildFolder(parent, q("ENQUIRIES"), false).isEmpty())
        << "a document of that name is no folder";
    EXPECT_EQ(Objective70_Code::FindObjective70ChildFolder(parent, q("inquiries"), false), inquiries);

    ObjectiveStore::setFailingCall(q("ObjPBGetObjectChildren"));
    // The folder exists, yet the answer is neither its id nor empty. A caller that makes missing
    // folders would make a second Inquiries if a failed lookup looked like an absent folder.
    EXPECT_EQ(Objective70_Code::FindObjective70ChildFolder(parent, q("Inquiries"), false), q("-1"));
    EXPECT_TRUE(Objective70_Code::ObjectiveErrorText().startsWith(q("Search Folder For Children Objects error: ")));
}

// CreateObjective70Folder takes the name first and the parent second, the reverse of
// FindObjective70ChildFolder. Both are strings, so the compiler does not notice a swap.
TEST_F(ObjectiveFolders, TheBrowsersNewFolder)
{
    const QString parent = objective.store.addFolder(q("fA0"), q("Finance"));
    objective.store.addFolder(parent, q("Invoices"));
    // INVOICES clashes with Invoices because case does not count. The caller gets an empty id and
    // the user a box.
    EXPECT_TRUE(Objective70_Code::CreateObjective70Folder(q("INVOICES"), parent).isEmpty());
    EXPECT_EQ(boxes.prompts(), QStringList{q("A sub folder with this name already exists, please expand this node!")});

    const QString made = Objective70_Code::CreateObjective70Folder(q("Receipts"), parent);
    EXPECT_EQ(objective.store.childId(parent, q("Receipts")), made);
    EXPECT_FALSE(made.isEmpty());

    ObjectiveStore::setFailingCall(q("ObjPBAddFolder"));
    EXPECT_TRUE(Objective70_Code::CreateObjective70Folder(q("Orders"), parent).isEmpty());
    // The recorder still holds the box from the name clash, so only the last prompt belongs to
    // this failure.
    EXPECT_EQ(boxes.prompts().last(), q("Create Folder Error!"));
}

// The part after the first dash is the file number, without its leading zeros: AB-0042 searches
// for 42. The sub folder path is then followed from the file that was found.
TEST_F(ObjectiveFolders, KestraFileFoldersAreFoundByTheFileNumber)
{
    const QString file = objective.store.addFile(q("fA0"), q("Smith v Jones"), q("42"));
    const QString correspondence = objective.store.addFolder(file, q("Correspondence"));
    const QString inwards = objective.store.addFolder(correspondence, q("Inwards"));
    // The double quote would end a quoted search value early if it were not escaped.
    const QString quoted = objective.store.addFile(q("fA0"), q("Odd number"), q("12/3\"4"));
    const QString quotedSub = objective.store.addFolder(quoted, q("Correspondence"));
    // Two files share the number 7, so that a search for it is ambiguous.
    objective.store.addFile(q("fA0"), q("Twin 1"), q("7"));
    objective.store.addFile(q("fA0"), q("Twin 2"), q("7"));

    // A path ending in a backslash means the folder before it, here Correspondence itself; the
    // next line goes one level deeper.
    EXPECT_EQ(Objective70_Code::FindKestraFileFolder(q("AB-0042"), q("Correspondence\\")), correspondence);
    EXPECT_EQ(Objective70_Code::FindKestraFileFolder(q("AB-0042"), q("Correspondence\\Inwards")), inwards);
    EXPECT_EQ(Objective70_Code::FindKestraFileFolder(q("AB-12/3\"4"), q("Correspondence\\")), quotedSub)
        << "a file number with a double quote is searched for as it is";

    struct Case
    {
        const char* number;
        const char* sub;
        const char* reason;
    };
    // In order: no dash and so no number to read, number 99 which no file has, number 7 which two
    // files have, and a file that is found but has no such sub folder. The last reason repeats the
    // sub folder as typed, with its backslash.
    const Case failures[] = {
        {"AB", "Correspondence\\", "KESTRA file number format is wrong"},
        {"AB-0099", "Correspondence\\", "Search By File Number error - no files found"},
        {"AB-0007", "Correspondence\\", "Search By File Number error - more than 1 file found"},
        {"AB-0042", "Outwards\\", "KESTRA sub folder not found: Outwards\\"},
    };
    for (const Case& c : failures) {
        QString user = q(ObjectiveTestStore::kLogin), password = q(ObjectiveTestStore::kPassword);
        // A failed lookup can close the connection, so each case logs on again and does not depend
        // on the one before.
        ASSERT_TRUE(Objective70_Code::ConnectObjective70(q("Objective"), q("8008"), user, password));
        EXPECT_TRUE(Objective70_Code::FindKestraFileFolder(q(c.number), q(c.sub)).isEmpty()) << c.number;
        EXPECT_EQ(Objective70_Code::ObjectiveErrorText(), q(c.reason));
        EXPECT_EQ(UploadState().UploadErrorText, q(c.reason));
    }
    // These four failures only leave their texts, unlike the refused search below, which also
    // shows a box.
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();

    // A search the server refuses is shown whatever the caller does, and closes the connection.
    ObjectiveStore::setFailingCall(q("ObjPBSearchObject2"));
    EXPECT_TRUE(Objective70_Code::FindObjective70FileByNumber(q("42")).isEmpty());
    EXPECT_EQ(boxes.prompts(), QStringList{q("Search By File Number error: The Objective server refused the call "
                                             "ObjPBSearchObject2")});
    EXPECT_FALSE(Objective70_Code::IsConnected());

    ObjectiveStore::setFailingCall(QString());
    ASSERT_TRUE(logOn63());
    EXPECT_EQ(Objective63_Code::FindKestraFileFolder63(q("AB-0042"), q("Correspondence\\Inwards")), inwards);
}

// A folder among thousands of siblings (more ids than one children list holds) is found
// wherever it stands, through both libraries, by the path walk, the KESTRA sub folder and
// the browser's new folder: nothing is made a second time. A page of the list that the
// server refuses is a failed lookup, never "not there".
TEST_F(ObjectiveFolders, AFolderAmongThousandsOfSiblingsIsFound)
{
    QStringList months;
    // The numbers are padded to four digits, giving Month 0001 to Month 4200.
    for (int n = 1; n <= 4200; ++n)
        months << q("Month %1").arg(n, 4, 10, QLatin1Char('0'));
    const QString accounts = objective.store.addFolder(q("fA0"), q("Accounts"));
    ASSERT_EQ(objective.store.addFolders(accounts, months).size(), months.size())
        << objective.store.lastError().toStdString();
    // Added after its 4200 siblings. A lookup that read only part of the list could miss it and
    // make a second 2024.
    const QString year = objective.store.addFolder(accounts, q("2024"));
    const QString file = objective.store.addFile(q("fA0"), q("Smith v Jones"), q("42"));
    ASSERT_EQ(objective.store.addFolders(file, months).size(), months.size());
    const QString correspondence = objective.store.addFolder(file, q("Correspondence"));
    // An empty expected id would equal the empty result of a failed lookup, and the cases below
    // would pass without finding anything.
    ASSERT_FALSE(accounts.isEmpty() || year.isEmpty() || file.isEmpty() || correspondence.isEmpty());

    // The lookups are stored as lambdas and run in the loop, so each 6.3 row logs on just before
    // it is used. A failed logon gives an empty id, which cannot equal the expected one.
    const struct
    {
        const char* what;
        std::function<QString()> lookup;
        QString expected;
    } cases[] = {
        {"7.0 path", [] { return Objective70_Code::ResolveObjective70FolderPath(q("\\Accounts\\2024")); }, year},
        {"7.0 child", [&] { return Objective70_Code::FindObjective70ChildFolder(accounts, q("2024"), false); }, year},
        {"7.0 KESTRA",
         [] { return Objective70_Code::FindKestraFileFolder(q("AB-0042"), q("Correspondence\\")); },
         correspondence},
        {"6.3 path",
         [] { return logOn63() ? Objective63_Code::ResolveObjective63FolderPath(q("\\Accounts\\2024")) : QString(); },
         year},
        {"6.3 KESTRA",
         [] { return logOn63() ? Objective63_Code::FindKestraFileFolder63(q("AB-0042"), q("Correspondence\\")) : QString(); },
         correspondence},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.lookup(), c.expected) << Objective70_Code::ObjectiveErrorText().toStdString();
    }
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBAddFolder")), 0) << "nothing was made";
    // The 4200 months and the one 2024 make 4201; a duplicate would make it 4202.
    EXPECT_EQ(objective.store.children(accounts).size(), months.size() + 1);

    // The browser's new folder refuses the name in use; a new name is made once.
    EXPECT_TRUE(Objective70_Code::CreateObjective70Folder(q("2024"), accounts).isEmpty());
    EXPECT_EQ(boxes.prompts(), QStringList{q("A sub folder with this name already exists, please expand this node!")});
    const QString made = Objective70_Code::CreateObjective70Folder(q("2025"), accounts);
    EXPECT_FALSE(made.isEmpty());
    EXPECT_EQ(Objective70_Code::ResolveObjective70FolderPath(q("\\Accounts\\2025")), made);
    // The one call is for 2025. The refused 2024 made none, and neither did the walk that found
    // 2025 again.
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBAddFolder")), 1);

    // A later page that the server refuses fails the lookup.
    ObjectiveStore::setFailingCall(q("ObjPBGetObjectChildrenFrom"));
    // Only the call for the later pages is refused. 2026 is not in the list, so the lookup has to
    // read on past the first page and then must not conclude that the name is free.
    EXPECT_EQ(Objective70_Code::FindObjective70ChildFolder(accounts, q("2026"), false), q("-1"));
    EXPECT_TRUE(Objective70_Code::ObjectiveErrorText().startsWith(q("Search Folder For Children Objects error: ")));
    // The walk has to treat "-1" as a failure and stop. Taken as "not there" it would make 2026,
    // and taken as an id it would be returned as the folder.
    EXPECT_TRUE(Objective70_Code::ResolveObjective70FolderPath(q("\\Accounts\\2026")).isEmpty());
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBAddFolder")), 1) << "a failed lookup makes nothing";
}
