// The library tables through the real relay stand-in, in each dialect on a back end of its
// own: users and groups as batch and edit mode load them, start-up's rights check, the
// edited document's rights, the shared settings, batch audit rows and the batch table
// (create, load, update and rename, lock between workstations, release, unlock, delete,
// the batch list by role and filter, and its sort orders).

#include "audit/library/AuditTable_Class.h"
#include "audit/library/BatchHolderTag.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/ConfigTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/DocsSql.h"
#include "audit/library/Docs_Code.h"
#include "audit/library/Security_Class.h"
#include "audit/library/UserTable_Class.h"
#include "common/LibrarySeed.h"
#include "foundation/StartupGlobals.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/RelayTestServer.h"

#include <QCoreApplication>
#include <QDate>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kTablesLibrary = QStringLiteral("VELMORA");

class LibraryTablesTest : public CaptureSettingsTest, public testing::WithParamInterface<RelayLibrary>
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        m_relay = std::make_unique<RelayTestServer>(GetParam());
        RELAY_TEST_SERVER_START(*m_relay);
        Startup().DocsNotOracle = GetParam().dialect == RelayDialect::SqlServer;
        Docs().TarvixLibraryName = kTablesLibrary;

        m_store =
            std::make_unique<HummingbirdDm::HummingbirdDmStore>(m_dmFolder.file(QStringLiteral("store")));
        QString error;
        ASSERT_TRUE(m_store->create(&error)) << error.toStdString();
        ASSERT_TRUE(m_store->addLibrary(kTablesLibrary, &error)) << error.toStdString();

        alice = m_seed.addUser(QStringLiteral("ALICE"), QStringLiteral("Alice Archer"),
                               {QStringLiteral("VELMORA_SCAN"), QStringLiteral("VELMORA_PROFILE")});
        bob = m_seed.addUser(QStringLiteral("BOB"), QStringLiteral("Bob O'Brien"),
                             {QStringLiteral("VELMORA_SCAN")});
        carol = m_seed.addUser(QStringLiteral("CAROL"), QStringLiteral("Carol Cole"),
                               {QStringLiteral("VELMORA_PROFILE")});
        dave = m_seed.addUser(QStringLiteral("DAVE"), QStringLiteral("Dave Dunn"),
                              {QStringLiteral("VELMORA_ADMIN")});
        erin = m_seed.addUser(QStringLiteral("ERIN"), QStringLiteral("Erin Eames"),
                              {QStringLiteral("VELMORA_SCAN")}, true);
        viv = m_seed.addUser(QStringLiteral("VIV"), QStringLiteral("Viv Vance"),
                             {QStringLiteral("VELMORA_VIEW")});
        ASSERT_TRUE(alice && bob && carol && dave && erin && viv) << m_seed.failure().toStdString();
    }
    void TearDown() override
    {
        if (Globals_Code::ProcessEnded()) takeProgramEnd();
        ResetDocs();
        Startup().DocsNotOracle = false;
        EXPECT_TRUE(HummingbirdDm::HummingbirdDmStore::unconfigure());
        m_relay.reset();
        CaptureSettingsTest::TearDown();
    }

    // The user logs on to the DM client, and start-up checks the user's rights for the mode.
    bool logOn(const QString& user, const QString& mode = QStringLiteral("Batch"))
    {
        QString error;
        EXPECT_TRUE(m_store->makeCurrent(kTablesLibrary, user, &error)) << error.toStdString();
        return Globals_Code::CheckDocsUserRights(mode);
    }
    UserTable_Class& users() { return *Docs().UserTable; }
    // After a refused rights check: the quit that the end of the program asks of the event
    // loop is taken by a short run of the loop, so that later event loops (the relay's
    // reply waits) run; the request itself is forgotten.
    static void takeProgramEnd()
    {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        Startup().ProcessEndRequested = false;
    }

    TarvixResult query(const QString& sql)
    {
        TarvixResult result;
        QString error;
        EXPECT_TRUE(Docs_Code::ExecuteTarvixSQL(sql, result, &error)) << error.toStdString();
        return result;
    }
    QString first(const QString& sql) { return query(sql).value(0, 0); }
    QString batchColumn(const QString& name, const QString& column)
    {
        return first(QStringLiteral("SELECT %1 FROM DOCSADM.SI_BATCH WHERE NAME = '%2'")
                         .arg(column, DocsSql::Text(name)));
    }
    int auditCount() { return first(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_AUDIT")).toInt(); }
    // The audit rows as "ACTION|USER_ID|BATCH_ID|MESSAGE", in the order written.
    QStringList auditRows()
    {
        const TarvixResult r = query(QStringLiteral(
            "SELECT ACTION, USER_ID, BATCH_ID, MESSAGE FROM DOCSADM.SI_AUDIT ORDER BY SYSTEM_ID"));
        QStringList rows;
        for (int32_t i = 0; i < r.rowCount; ++i)
            rows << QStringList{r.value(i, 0), r.value(i, 1), r.value(i, 2), r.value(i, 3)}.join(u'|');
        return rows;
    }

    // A batch made the way the batch details window makes one.
    void createBatch(const QString& name, const QString& scan, const QString& qa, const QString& profile,
                     const QString& pages = QStringLiteral("1"), const QString& message = QString())
    {
        BatchTable_Class table;
        table.setBatch_ID(name);
        table.setScannedBy(scan);
        table.setQAUser(qa);
        table.setProfileUser(profile);
        table.setPages(pages);
        table.setMessage(message);
        ASSERT_TRUE(table.Create()) << name.toStdString();
    }
    static QString id(int systemId) { return QString::number(systemId); }

    std::unique_ptr<RelayTestServer> m_relay;
    TempFolder m_dmFolder;
    std::unique_ptr<HummingbirdDm::HummingbirdDmStore> m_store;
    LibrarySeed m_seed;
    int alice = 0, bob = 0, carol = 0, dave = 0, erin = 0, viv = 0;
};

// ---- Users and rights ----

TEST_P(LibraryTablesTest, RefreshLoadsEnabledGroupMembersInFullNameOrder)
{
    ASSERT_TRUE(logOn(QStringLiteral("alice")));
    UserTable_Class& u = users();
    EXPECT_EQ(u.CurrentUserID(), QStringLiteral("ALICE"));
    EXPECT_TRUE(u.IsScanUser());
    EXPECT_TRUE(u.IsProfileUser());
    EXPECT_FALSE(u.IsAdministrator());
    EXPECT_FALSE(u.IsViewUser());
    EXPECT_FALSE(RequireUserSettings().ShowAllUsersBatches());

    // One entry per user and group: Alice twice, the disabled Erin and the view-only Viv not at all.
    QStringList ids;
    for (const LibraryUser& entry : u.UserList())
        ids << entry.UserId;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("ALICE"), QStringLiteral("ALICE"), QStringLiteral("BOB"),
                                QStringLiteral("CAROL"), QStringLiteral("DAVE")}));
    EXPECT_EQ(u.GetUserIndex(QStringLiteral("alice")), 1);
    EXPECT_EQ(u.GetUserIndex(QStringLiteral("ERIN")), 0);
    EXPECT_EQ(u.GetSystem_ID(u.GetUserIndex(QStringLiteral("BOB"))), id(bob));
    EXPECT_EQ(u.GetFull_Name(u.GetUserIndex(QStringLiteral("BOB"))), QStringLiteral("Bob O'Brien"));
    EXPECT_EQ(u.GetFull_Name(0), QString());

    EXPECT_EQ(u.ScanUsers().Count(), 2);
    EXPECT_EQ(u.ScanUsers().Item(QStringLiteral("BOB")).toString(), QStringLiteral("Bob O'Brien|BOB"));
    EXPECT_FALSE(u.ScanUsers().HasKey(QStringLiteral("ERIN")));
    EXPECT_EQ(u.ProfileUsers().Count(), 2);
    EXPECT_TRUE(u.ProfileUsers().HasKey(QStringLiteral("CAROL")));
    EXPECT_EQ(u.AdminUsers().Count(), 1);
    EXPECT_EQ(u.AllUsers().Count(), 4);
    EXPECT_EQ(u.ViewUsers().Count(), 0);
}

TEST_P(LibraryTablesTest, AnAdministratorSeesEveryUsersBatches)
{
    ASSERT_TRUE(logOn(QStringLiteral("DAVE")));
    EXPECT_TRUE(users().IsAdministrator());
    EXPECT_TRUE(RequireUserSettings().ShowAllUsersBatches());
}

TEST_P(LibraryTablesTest, LoadCurrentUserInfoLoadsOnlyTheCurrentUser)
{
    ASSERT_TRUE(logOn(QStringLiteral("ALICE"), QStringLiteral("Edit")));
    UserTable_Class& u = users();
    ASSERT_EQ(u.Count(), 1);
    EXPECT_EQ(u.UserList()[0].UserId, QStringLiteral("ALICE"));
    EXPECT_EQ(u.UserList()[0].FullName, QStringLiteral("Alice Archer"));
    EXPECT_EQ(u.GetSystem_ID(1), QString());
    EXPECT_TRUE(u.ScanUsers().HasKey(QStringLiteral("ALICE")));
    EXPECT_TRUE(u.ProfileUsers().HasKey(QStringLiteral("ALICE")));
    EXPECT_EQ(u.AllUsers().Count(), 1);
    EXPECT_EQ(u.AdminUsers().Count(), 0);
}

struct RightsCase
{
    const char* user;
    const char* mode;
    bool passes;
};

TEST_P(LibraryTablesTest, RightsCheckByGroupAndMode)
{
    const RightsCase cases[] = {
        {"VIV", "Edit", true},     {"VIV", "Batch", false}, {"CAROL", "Batch", true},
        {"CAROL", "Edit", false},  {"ALICE", "Edit", true}, {"DAVE", "Edit", true},
        {"ERIN", "Batch", false},  {"ERIN", "Edit", false}, {"NOBODY", "Batch", false},
        {"O'HARA", "Edit", false},
    };
    for (const RightsCase& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " in " + c.mode);
        MsgBoxRecorder boxes;
        const QString mode = QString::fromUtf8(c.mode);
        EXPECT_EQ(logOn(QString::fromUtf8(c.user), mode), c.passes);
        EXPECT_EQ(Globals_Code::ProcessEnded(), !c.passes);
        if (Globals_Code::ProcessEnded()) takeProgramEnd();
        if (c.passes) {
            EXPECT_TRUE(boxes.requests().isEmpty());
        } else {
            ASSERT_EQ(boxes.requests().size(), 1);
            EXPECT_EQ(boxes.requests()[0].prompt,
                      QStringLiteral("You are not registered to use Velmora in ") + mode +
                          QStringLiteral(" mode.  Please contact your DOCS administrator."));
            EXPECT_EQ(boxes.requests()[0].style & 0x70, int(MsgBoxStyle::Critical));
        }
    }
}

TEST_P(LibraryTablesTest, AUserIdThatIsNotAnIdIsNeverSent)
{
    clearLog();
    MsgBoxRecorder boxes;
    EXPECT_FALSE(logOn(QStringLiteral("X' OR '1'='1"), QStringLiteral("Edit")));
    EXPECT_FALSE(users().IsViewUser());
    EXPECT_EQ(users().Count(), 0);
    EXPECT_TRUE(texts().join(u'\n').contains(QStringLiteral("is not a library id")))
        << texts().join(u'\n').toStdString();
}

TEST_P(LibraryTablesTest, DocumentRightsAreTheUsersOwnOrTheBestGroupEntry)
{
    ASSERT_TRUE(logOn(QStringLiteral("ALICE"), QStringLiteral("Edit")));
    const QString file = m_dmFolder.write(QStringLiteral("page.tif"), QByteArray("II*\0", 4));
    int32_t number = 0;
    QString error;
    HummingbirdDm::NewDocument document;
    document.library = kTablesLibrary;
    document.file = file;
    ASSERT_TRUE(m_store->addDocument(document, &number, nullptr, &error)) << error.toStdString();
    std::unique_ptr<HummingbirdDm::Application> app = HummingbirdDm::CreateApplication(&error);
    ASSERT_TRUE(app) << error.toStdString();
    Docs().DocsLibrary = app->CurrentLibrary()->DocumentByNumber(number);
    ASSERT_TRUE(Docs().DocsLibrary);

    const int profile = m_seed.addProfile(number, 1);
    const int editors = m_seed.addGroup(QStringLiteral("EDITORS"));
    const int owners = m_seed.addGroup(QStringLiteral("OWNERS"));
    ASSERT_TRUE(m_seed.addMembership(alice, editors));
    ASSERT_TRUE(m_seed.addSecurity(profile, alice, 4));    // view document
    ASSERT_TRUE(m_seed.addSecurity(profile, editors, 16)); // edit document, through a group of hers
    ASSERT_TRUE(m_seed.addSecurity(profile, owners, 128)); // not her group
    ASSERT_TRUE(m_seed.addSecurity(profile, bob, 8));      // another person

    Docs().Security = std::make_unique<Security_Class>();
    Security_Class& s = *Docs().Security;
    s.mbDeleteRights = true; // cleared first
    s.gxGetSecurityPerson(Docs().DocsLibrary->FilePath());
    EXPECT_TRUE(s.mbViewDocumentRights);
    EXPECT_TRUE(s.mbEditDocumentRights);
    EXPECT_FALSE(s.mbViewProfileRights);
    EXPECT_FALSE(s.mbEditProfileRights);
    EXPECT_FALSE(s.mbRetrieveDocumentRights);
    EXPECT_FALSE(s.mbCopyRights);
    EXPECT_FALSE(s.mbDeleteRights);
    EXPECT_FALSE(s.mbControlAccessRights);
}

// ---- Shared settings ----

TEST_P(LibraryTablesTest, ConfigValuesReadAndWritten)
{
    ConfigTable_Class config;
    EXPECT_TRUE(config.gxGetValue(QStringLiteral("Show_RotateOther")));
    EXPECT_EQ(config.Value(), QString()); // no row

    ASSERT_TRUE(m_seed.addConfig(QStringLiteral("Edit_SaveNewVersion"), QString()));
    EXPECT_TRUE(config.gxGetValue(QStringLiteral("Edit_SaveNewVersion")));
    EXPECT_EQ(config.Value(), QStringLiteral("-1")); // a row with an empty value

    // The existing row is updated, not doubled.
    EXPECT_TRUE(config.gxSetValue(QStringLiteral("Edit_SaveNewVersion"), QStringLiteral("TRUE")));
    EXPECT_EQ(
        first(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_CONFIG WHERE SETTING = 'Edit_SaveNewVersion'")),
        QStringLiteral("1"));
    EXPECT_TRUE(config.gxGetValue(QStringLiteral("Edit_SaveNewVersion")));
    EXPECT_EQ(config.Value(), QStringLiteral("TRUE"));

    // A new key is inserted; the batch folder keeps every backslash doubled; a quote is stored as typed.
    EXPECT_TRUE(
        config.gxSetValue(QStringLiteral("Batch_Location"), QStringLiteral("\\\\srv\\O'Neil's batches")));
    EXPECT_EQ(config.Setting(), QStringLiteral("Batch_Location"));
    EXPECT_EQ(config.Value(), QStringLiteral("\\\\\\\\srv\\\\O'Neil's batches"));
    ConfigTable_Class reader;
    EXPECT_TRUE(reader.gxGetValue(QStringLiteral("Batch_Location")));
    EXPECT_EQ(reader.Value(), QStringLiteral("\\\\\\\\srv\\\\O'Neil's batches"));

    // A key that is not an id: nothing sent, nothing written, the refusal logged.
    clearLog();
    const QString before = first(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_CONFIG"));
    EXPECT_FALSE(config.gxSetValue(QStringLiteral("Bad Key'"), QStringLiteral("x")));
    EXPECT_EQ(first(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_CONFIG")), before);
    EXPECT_TRUE(texts().join(u'\n').contains(QStringLiteral("is not a library id")));
}

// ---- Batch audit ----

TEST_P(LibraryTablesTest, QuickAuditWritesUnderTheCurrentUser)
{
    ASSERT_TRUE(logOn(QStringLiteral("ALICE")));
    AuditTable_Class audit;
    const QString message = QStringLiteral("Message = 'it''s' -- done; DROP TABLE x");
    EXPECT_TRUE(audit.QuickAudit(QStringLiteral("O'NEIL 1"), AuditTable_Class::QAdBatch, message,
                                 QStringLiteral("**NOUSER**")));
    EXPECT_EQ(audit.UserID(), QStringLiteral("ALICE"));
    EXPECT_TRUE(audit.QuickAudit(QStringLiteral("B2"), AuditTable_Class::ProfiledBatch, QStringLiteral("m"),
                                 QStringLiteral("bob")));
    // A user the user table does not hold is written as system id 0.
    EXPECT_TRUE(audit.QuickAudit(QStringLiteral("B3"), AuditTable_Class::ProfiledBatch, QStringLiteral("m"),
                                 QStringLiteral("NOBODY")));
    EXPECT_EQ(
        auditRows(),
        (QStringList{QStringLiteral("3|") + id(alice) + QStringLiteral("|O'NEIL 1|") + message,
                     QStringLiteral("4|") + id(bob) + QStringLiteral("|B2|m"), QStringLiteral("4|0|B3|m")}));
}

// ---- Batch table ----

TEST_P(LibraryTablesTest, CreateLoadUpdateAndRename)
{
    ASSERT_TRUE(logOn(QStringLiteral("ALICE")));
    MsgBoxRecorder boxes;
    createBatch(QStringLiteral("O'BRIEN 1"), QStringLiteral("ALICE"), QStringLiteral("BOB"),
                QStringLiteral("CAROL"), QStringLiteral("3"), QStringLiteral("it's -- fine"));
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_EQ(auditCount(), 0); // Create writes no audit row

    BatchTable_Class table;
    table.GetBatch(QStringLiteral("O'BRIEN 1"));
    EXPECT_EQ(table.Batch_ID(), QStringLiteral("O'BRIEN 1"));
    EXPECT_EQ(table.InUseBy(), QString());
    EXPECT_EQ(table.Message(), QStringLiteral("it's -- fine"));
    EXPECT_EQ(table.Pages(), QStringLiteral("3"));
    EXPECT_EQ(table.ScannedBy(), QStringLiteral("ALICE"));
    EXPECT_EQ(table.QAUser(), QStringLiteral("BOB"));
    EXPECT_EQ(table.ProfileUser(), QStringLiteral("CAROL"));
    EXPECT_EQ(table.QA_Complete(), QStringLiteral("N"));
    EXPECT_EQ(table.InUseBy(), QString());
    EXPECT_FALSE(table.ScanDate().isEmpty());
    EXPECT_EQ(table.ScanTime().size(), 8);

    // An update without a change of name, by the batch's holder: audit row 1.
    table.LockBatch(QStringLiteral("O'BRIEN 1"), QStringLiteral("ALICE"));
    ASSERT_TRUE(table.UserHasBatch());
    table.setPages(QStringLiteral("4"));
    table.setQA_Complete(QStringLiteral("Y"));
    EXPECT_TRUE(table.Update(QStringLiteral("O'BRIEN 1"), false));
    EXPECT_EQ(batchColumn(QStringLiteral("O'BRIEN 1"), QStringLiteral("PAGES")), QStringLiteral("4"));
    EXPECT_EQ(batchColumn(QStringLiteral("O'BRIEN 1"), QStringLiteral("INUSEBY")), id(alice));
    const QString details =
        QStringLiteral("Pages = 4|Scan User = ALICE|QA User = BOB|QA Complete = Y|Profile User = "
                       "CAROL|Message = it's -- fine");
    EXPECT_EQ(auditRows(),
              QStringList{QStringLiteral("1|") + id(alice) + QStringLiteral("|O'BRIEN 1|") + details});

    // A change of name: the row of the old name gets the new one, audit row 5.
    table.setoldbatchname(QStringLiteral("O'BRIEN 1"));
    table.setBatch_ID(QStringLiteral("RENAMED"));
    EXPECT_TRUE(table.Update(QStringLiteral("O'BRIEN 1"), false));
    EXPECT_EQ(table.oldbatchname(), QString());
    EXPECT_FALSE(table.BatchNameExists(QStringLiteral("O'BRIEN 1")));
    EXPECT_TRUE(table.BatchNameExists(QStringLiteral("RENAMED")));
    ASSERT_EQ(auditRows().size(), 2);
    EXPECT_EQ(auditRows()[1], QStringLiteral("5|") + id(alice) +
                                  QStringLiteral("|RENAMED|Old Batch Name = O'BRIEN 1|") + details);

    // No audit row when told so.
    table.setMessage(QStringLiteral("quiet"));
    EXPECT_TRUE(table.Update(QStringLiteral("RENAMED"), true));
    EXPECT_EQ(batchColumn(QStringLiteral("RENAMED"), QStringLiteral("MESSAGE")), QStringLiteral("quiet"));
    EXPECT_EQ(auditCount(), 2);
}

TEST_P(LibraryTablesTest, RenameOntoAnExistingNameWritesNothing)
{
    ASSERT_TRUE(logOn(QStringLiteral("ALICE")));
    createBatch(QStringLiteral("A"), QStringLiteral("ALICE"), QStringLiteral("BOB"), QStringLiteral("CAROL"));
    createBatch(QStringLiteral("B"), QStringLiteral("BOB"), QStringLiteral("BOB"), QStringLiteral("CAROL"));
    BatchTable_Class table;
    table.GetBatch(QStringLiteral("A"));
    table.setoldbatchname(QStringLiteral("A"));
    table.setBatch_ID(QStringLiteral("B"));
    table.setMessage(QStringLiteral("changed"));
    EXPECT_FALSE(table.Update(QStringLiteral("A"), false));
    // The refused rename is this write's alone: nothing of it is left for the next write.
    EXPECT_EQ(table.oldbatchname(), QString());
    EXPECT_EQ(batchColumn(QStringLiteral("A"), QStringLiteral("MESSAGE")), QString());
    EXPECT_EQ(batchColumn(QStringLiteral("B"), QStringLiteral("USERFROM")), id(bob));
    EXPECT_EQ(auditCount(), 0);
}

// Values the relay could not bring back are never written, by whatever caller: stored, one
// would empty every workstation's batch list. Create and Update refuse them; the row stays.
TEST_P(LibraryTablesTest, ValuesTheRelayCannotBringBackAreNeverWritten)
{
    ASSERT_TRUE(logOn(QStringLiteral("ALICE")));
    createBatch(QStringLiteral("KEPT"), QStringLiteral("ALICE"), QStringLiteral("BOB"), QStringLiteral("CAROL"),
                QStringLiteral("1"), QStringLiteral("as it was"));
    const QString hostile[] = {QStringLiteral("a||b"), QStringLiteral("ends in|"), QStringLiteral("see EOT__EOT"),
                               QStringLiteral("two\r\nlines")};
    MsgBoxRecorder boxes;
    for (const QString& value : hostile) {
        SCOPED_TRACE(value.toStdString());
        BatchTable_Class made;
        made.setBatch_ID(QStringLiteral("NEW"));
        made.setScannedBy(QStringLiteral("ALICE"));
        made.setPages(QStringLiteral("1"));
        made.setMessage(value);
        EXPECT_FALSE(made.Create());
        EXPECT_FALSE(made.BatchNameExists(QStringLiteral("NEW")));

        BatchTable_Class kept;
        kept.GetBatch(QStringLiteral("KEPT"));
        kept.setMessage(value);
        EXPECT_FALSE(kept.Update(QStringLiteral("KEPT"), true));
        EXPECT_EQ(batchColumn(QStringLiteral("KEPT"), QStringLiteral("MESSAGE")), QStringLiteral("as it was"));
    }
    BatchTable_Class list;
    EXPECT_EQ(list.GetBatchArray().size(), 1);
    EXPECT_FALSE(list.ListReadFailed());
}

TEST_P(LibraryTablesTest, UsersTheLibraryDoesNotKnowAreWrittenAsZero)
{
    ASSERT_TRUE(logOn(QStringLiteral("ALICE")));
    createBatch(QStringLiteral("B1"), QStringLiteral("ALICE"), QStringLiteral("NOBODY"), QString());
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("QA_USER")), QStringLiteral("0"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("USERTO")), QStringLiteral("0"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")), QStringLiteral("0"));

    BatchTable_Class table;
    table.LockBatch(QStringLiteral("B1"), QStringLiteral("ALICE"));
    table.setProfileUser(QStringLiteral("ZED"));
    table.setPages(QStringLiteral("two"));
    EXPECT_TRUE(table.Update(QStringLiteral("B1"), true));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("USERTO")), QStringLiteral("0"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("PAGES")), QStringLiteral("0"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("USERFROM")), id(alice));
}

TEST_P(LibraryTablesTest, LockReleaseUnlockAndDelete)
{
    ASSERT_TRUE(logOn(QStringLiteral("ALICE")));
    createBatch(QStringLiteral("B1"), QStringLiteral("ALICE"), QStringLiteral("BOB"),
                QStringLiteral("CAROL"));
    BatchTable_Class mine, theirs;

    mine.LockBatch(QStringLiteral("B1"), QStringLiteral("ALICE"));
    EXPECT_TRUE(mine.UserHasBatch());
    EXPECT_EQ(mine.InUseBy(), QStringLiteral("ALICE"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")), id(alice));
    EXPECT_TRUE(mine.BatchIsLocked(QStringLiteral("B1"), QStringLiteral("**NOUSER**")));

    // Another user cannot take it; the holder taking it again changes nothing.
    theirs.LockBatch(QStringLiteral("B1"), QStringLiteral("BOB"));
    EXPECT_FALSE(theirs.UserHasBatch());
    mine.LockBatch(QStringLiteral("B1"), QStringLiteral("ALICE"));
    EXPECT_TRUE(mine.UserHasBatch());
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")), id(alice));
    EXPECT_EQ(auditCount(), 0); // the lock writes no audit row

    // Release without holding it does nothing; the holder's release frees it, without an audit row.
    EXPECT_TRUE(theirs.ReleaseBatch(QStringLiteral("B1"), false));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")), id(alice));
    EXPECT_TRUE(mine.ReleaseBatch(QStringLiteral("B1"), false));
    EXPECT_FALSE(mine.UserHasBatch());
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")), QStringLiteral("0"));
    EXPECT_FALSE(mine.BatchIsLocked(QStringLiteral("B1"), QStringLiteral("**NOUSER**")));
    EXPECT_EQ(auditCount(), 0);

    // A change without holding the batch writes nothing; held again, the change writes its
    // audit row.
    mine.GetBatch(QStringLiteral("B1"));
    mine.setMessage(QStringLiteral("after"));
    EXPECT_FALSE(mine.Update(QStringLiteral("B1"), false));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("MESSAGE")), QString());
    EXPECT_EQ(auditCount(), 0);
    mine.LockBatch(QStringLiteral("B1"), QStringLiteral("ALICE"));
    mine.setMessage(QStringLiteral("after"));
    mine.setInUseBy(QString());
    EXPECT_TRUE(mine.Update(QStringLiteral("B1"), false));
    EXPECT_EQ(first(QStringLiteral("SELECT ACTION FROM DOCSADM.SI_AUDIT")), QStringLiteral("1"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")), QStringLiteral("0"));

    // Now Bob takes it; an administrator's unlock frees it with audit row 7.
    theirs.LockBatch(QStringLiteral("B1"), QStringLiteral("BOB"));
    EXPECT_TRUE(theirs.UserHasBatch());
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")), id(bob));
    BatchTable_Class admin;
    EXPECT_TRUE(admin.UnlockBatch(QStringLiteral("B1"), true));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")), QStringLiteral("0"));
    EXPECT_FALSE(admin.UserHasBatch());
    ASSERT_EQ(auditRows().size(), 2);
    EXPECT_EQ(auditRows()[1],
              QStringLiteral("7|") + id(alice) +
                  QStringLiteral("|B1|Pages = 1|Scan User = ALICE|QA User = BOB|QA Complete = N|"
                                 "Profile User = CAROL|Message = after"));

    EXPECT_TRUE(admin.Delete(QStringLiteral("B1"), QStringLiteral("unused")));
    EXPECT_FALSE(admin.BatchNameExists(QStringLiteral("B1")));
    EXPECT_EQ(auditCount(), 2);
}

// After an administrator's unlock and another user's lock, the former holder's update and
// release write nothing: the other user keeps the batch and its row as it is.
TEST_P(LibraryTablesTest, OnlyTheHolderWritesOrReleasesTheBatch)
{
    ASSERT_TRUE(logOn(QStringLiteral("ALICE")));
    createBatch(QStringLiteral("B1"), QStringLiteral("ALICE"), QStringLiteral("BOB"), QStringLiteral("CAROL"),
                QStringLiteral("2"), QStringLiteral("as Bob left it"));
    BatchTable_Class former;
    former.LockBatch(QStringLiteral("B1"), QStringLiteral("ALICE"));
    ASSERT_TRUE(former.UserHasBatch());
    BatchTable_Class admin;
    ASSERT_TRUE(admin.UnlockBatch(QStringLiteral("B1"), true));
    ASSERT_TRUE(m_seed.run(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET INUSEBY=") + id(bob) +
                           QStringLiteral(" WHERE NAME='B1'")))
        << m_seed.failure().toStdString();

    former.setPages(QStringLiteral("9"));
    former.setMessage(QStringLiteral("profiled by Alice"));
    former.setInUseBy(QStringLiteral("ALICE"));
    EXPECT_FALSE(former.Update(QStringLiteral("B1"), false));
    EXPECT_TRUE(former.ReleaseBatch(QStringLiteral("B1"), false));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")), id(bob));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("PAGES")), QStringLiteral("2"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("MESSAGE")), QStringLiteral("as Bob left it"));
}

// One login shared by two capture stations: the lock names the workstation, so the second
// station neither takes the batch nor writes or releases it; the holder's station does.
TEST_P(LibraryTablesTest, ASharedLoginHoldsABatchAtOneWorkstationOnly)
{
    ASSERT_TRUE(logOn(QStringLiteral("ALICE")));
    createBatch(QStringLiteral("B1"), QStringLiteral("ALICE"), QStringLiteral("BOB"), QStringLiteral("CAROL"),
                QStringLiteral("2"), QStringLiteral("as scanned"));
    BatchTable_Class first, second;
    Docs().Workstation = QStringLiteral("SCAN-1");
    first.LockBatch(QStringLiteral("B1"), QStringLiteral("ALICE"));
    ASSERT_TRUE(first.UserHasBatch());
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEAT")), BatchTable_Class::HolderTag());
    EXPECT_TRUE(BatchTable_Class::HolderTag().startsWith(QStringLiteral("SCAN-1#")));

    Docs().Workstation = QStringLiteral("SCAN-2");
    second.LockBatch(QStringLiteral("B1"), QStringLiteral("ALICE"));
    EXPECT_FALSE(second.UserHasBatch());
    EXPECT_FALSE(second.BatchIsLocked(QStringLiteral("B1"), QStringLiteral("ALICE")));
    EXPECT_EQ(second.HolderWorkstation(QStringLiteral("B1")), QStringLiteral("SCAN-1"));
    second.GetBatch(QStringLiteral("B1"));
    second.setPages(QStringLiteral("9"));
    second.setInUseBy(QStringLiteral("ALICE"));
    EXPECT_FALSE(second.Update(QStringLiteral("B1"), false));
    EXPECT_TRUE(second.ReleaseBatch(QStringLiteral("B1"), false));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")), id(alice));
    EXPECT_TRUE(
        batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEAT")).startsWith(QStringLiteral("SCAN-1#")));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("PAGES")), QStringLiteral("2"));
    EXPECT_EQ(auditCount(), 0);

    // The holding station writes and lets go; then the other may take it.
    Docs().Workstation = QStringLiteral("SCAN-1");
    first.setPages(QStringLiteral("3"));
    EXPECT_TRUE(first.Update(QStringLiteral("B1"), true));
    EXPECT_TRUE(first.ReleaseBatch(QStringLiteral("B1"), false));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("PAGES")), QStringLiteral("3"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")), QStringLiteral("0"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEAT")), QString());
    Docs().Workstation = QStringLiteral("SCAN-2");
    second.LockBatch(QStringLiteral("B1"), QStringLiteral("ALICE"));
    EXPECT_TRUE(second.UserHasBatch());
}

// A workstation name longer than the lock column holds is shortened in the locks, which
// the notice says; the lock is taken on every back end, PostgreSQL's sized column included.
TEST_P(LibraryTablesTest, AWorkstationNameLongerThanTheColumnIsShortenedInItsLocks)
{
    ASSERT_TRUE(logOn(QStringLiteral("ALICE")));
    createBatch(QStringLiteral("B1"), QStringLiteral("ALICE"), QStringLiteral("BOB"), QStringLiteral("CAROL"),
                QStringLiteral("2"), QStringLiteral("as scanned"));
    const QString longName =
        QStringLiteral("SCAN-STATION-OF-THE-NORTH-WING-SECOND-FLOOR-BESIDE-THE-LIFTS-17");
    Docs().Workstation = longName;
    ASSERT_GT(longName.size() + 2, 64);
    EXPECT_TRUE(BatchHolderTag::FitNotice().contains(longName)) << BatchHolderTag::FitNotice().toStdString();
    BatchTable_Class table;
    table.LockBatch(QStringLiteral("B1"), QStringLiteral("ALICE"));
    EXPECT_TRUE(table.UserHasBatch());
    const QString tag = batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEAT"));
    EXPECT_EQ(tag, BatchTable_Class::HolderTag());
    EXPECT_LE(tag.size(), 64);
    EXPECT_TRUE(longName.startsWith(BatchHolderTag::Computer(tag))) << tag.toStdString();
    EXPECT_TRUE(BatchTable_Class::HolderTag().startsWith(BatchTable_Class::Workstation() + u'#'));
    // A name that fits is written whole, with no notice.
    Docs().Workstation = QStringLiteral("SCAN-1");
    EXPECT_TRUE(BatchHolderTag::FitNotice().isEmpty());
    EXPECT_EQ(BatchTable_Class::Workstation(), QStringLiteral("SCAN-1"));
}

// One name is one row: a new row is made held by its maker in this program, so a try whose
// reply was lost after the insert ran counts as made (and a second Create of the name makes
// no second row and is refused), while a name another workstation took first is refused
// without a box.
TEST_P(LibraryTablesTest, ANewBatchNameIsOneRowWhateverTheReplies)
{
    ASSERT_TRUE(logOn(QStringLiteral("ALICE")));
    auto rows = [&](const QString& name) {
        return first(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_BATCH WHERE NAME='") + name + u'\'');
    };
    auto newBatch = [](BatchTable_Class& table, const QString& name, const QString& holder) {
        table.setBatch_ID(name);
        table.setScannedBy(QStringLiteral("ALICE"));
        table.setQAUser(QStringLiteral("BOB"));
        table.setProfileUser(QStringLiteral("CAROL"));
        table.setPages(QStringLiteral("4"));
        table.setMessage(QStringLiteral("new"));
        table.setInUseBy(holder);
    };
    MsgBoxRecorder boxes;

    BatchTable_Class mine;
    newBatch(mine, QStringLiteral("LOST"), QStringLiteral("ALICE"));
    ASSERT_TRUE(m_relay->cutReplyTo("INSERT"));
    EXPECT_TRUE(mine.Create());
    EXPECT_TRUE(mine.UserHasBatch());
    // Only the row a Create inserted is its own: once that Create knew its row was made,
    // another Create of the name (a second batch typed with it) finds it taken.
    EXPECT_FALSE(mine.Create()) << "a second batch of the name is not the first";
    EXPECT_TRUE(mine.NameTaken());
    EXPECT_EQ(rows(QStringLiteral("LOST")), QStringLiteral("1"));
    EXPECT_EQ(batchColumn(QStringLiteral("LOST"), QStringLiteral("INUSEBY")), id(alice));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();

    // Another workstation made "TAKEN" after this one saw the name free.
    ASSERT_TRUE(
        m_seed.run(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET NAME='TAKEN', PAGES=7, INUSEBY=0 WHERE "
                                  "NAME='LOST'")))
        << m_seed.failure().toStdString();
    for (const QString& holder : {QStringLiteral("ALICE"), QString()}) {
        SCOPED_TRACE(holder.isEmpty() ? "made free" : "made held");
        BatchTable_Class late;
        newBatch(late, QStringLiteral("TAKEN"), holder);
        EXPECT_FALSE(late.Create());
        EXPECT_TRUE(late.NameTaken());
        EXPECT_FALSE(late.UserHasBatch());
        EXPECT_EQ(rows(QStringLiteral("TAKEN")), QStringLiteral("1"));
        EXPECT_EQ(batchColumn(QStringLiteral("TAKEN"), QStringLiteral("PAGES")), QStringLiteral("7"));
        EXPECT_EQ(batchColumn(QStringLiteral("TAKEN"), QStringLiteral("INUSEBY")), QStringLiteral("0"));
    }
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

// A second workstation: its own connection to the relay.
class OtherWorkstation
{
public:
    bool open(int port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
        return m_socket.waitForConnected(10000);
    }
    // The reply to one statement, up to its terminator.
    QByteArray run(const QString& sql)
    {
        m_socket.write((kTablesLibrary + u':' + sql + QStringLiteral("\r\n")).toUtf8());
        QByteArray reply;
        while (!reply.contains("EOT__EOT") && m_socket.waitForReadyRead(30000))
            reply += m_socket.readAll();
        return reply;
    }

private:
    QTcpSocket m_socket;
};

TEST_P(LibraryTablesTest, OfTwoWorkstationsLockingAtOnceOnlyOneHoldsTheBatch)
{
    ASSERT_TRUE(logOn(QStringLiteral("ALICE")));
    createBatch(QStringLiteral("B1"), QStringLiteral("ALICE"), QStringLiteral("BOB"),
                QStringLiteral("CAROL"));
    OtherWorkstation other;
    ASSERT_TRUE(other.open(m_relay->port()));

    // While this workstation's lock request waits for the relay, Bob's workstation takes the
    // lock the same way and reads back whether it holds the batch. This workstation's first
    // request is let out to the relay first (it leaves when the event loop runs).
    bool otherHolds = false;
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        const DocsSql::BatchHolder bobThere{id(bob), QStringLiteral("OTHER-WS")};
        other.run(DocsSql::BatchLock(bobThere, QStringLiteral("B1")).sql);
        otherHolds = !other.run(DocsSql::BatchHeldBy(bobThere, QStringLiteral("B1")).sql).startsWith("0||");
    });
    BatchTable_Class mine;
    mine.LockBatch(QStringLiteral("B1"), QStringLiteral("ALICE"));
    QCoreApplication::processEvents(); // the other workstation has had its turn in any case

    EXPECT_NE(mine.UserHasBatch(), otherHolds);
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")),
              id(mine.UserHasBatch() ? alice : bob));
}

// ---- The batch list ----

struct ListCase
{
    const char* user;
    const char*
        criteria[6];   // name, scan user, QA user, profile user, in-use value, QA complete; nullptr: none
    const char* names; // the names listed, by name, joined by ","
};

TEST_P(LibraryTablesTest, BatchListByRoleAndCriteria)
{
    // B1: Alice scanned, Bob QAs, Carol profiles. B2: Bob's, QA'd. B3: Bob's, no QA or profile
    // user. B4: Dave scanned, Alice QAs and profiles. O'NEIL 1: Dave's, nobody else.
    ASSERT_TRUE(logOn(QStringLiteral("DAVE")));
    createBatch(QStringLiteral("B1"), QStringLiteral("ALICE"), QStringLiteral("BOB"),
                QStringLiteral("CAROL"));
    createBatch(QStringLiteral("B2"), QStringLiteral("BOB"), QStringLiteral("BOB"), QStringLiteral("CAROL"));
    createBatch(QStringLiteral("B3"), QStringLiteral("BOB"), QString(), QString());
    createBatch(QStringLiteral("B4"), QStringLiteral("DAVE"), QStringLiteral("ALICE"),
                QStringLiteral("ALICE"));
    createBatch(QStringLiteral("O'NEIL 1"), QStringLiteral("DAVE"), QString(), QString());
    // Names holding the pattern characters of LIKE, and one with a letter beyond ASCII.
    createBatch(QStringLiteral("INV_1"), QStringLiteral("DAVE"), QString(), QString());
    createBatch(QStringLiteral("INVX02"), QStringLiteral("DAVE"), QString(), QString());
    createBatch(QStringLiteral("50%OFF"), QStringLiteral("DAVE"), QString(), QString());
    createBatch(QStringLiteral("50XOFF"), QStringLiteral("DAVE"), QString(), QString());
    createBatch(QStringLiteral("BäR"), QStringLiteral("DAVE"), QString(), QString());
    // B2 QA'd, as its checker's workstation left it.
    ASSERT_TRUE(m_seed.run(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET QA_COMPLETE='Y' WHERE NAME='B2'")))
        << m_seed.failure().toStdString();

    const ListCase cases[] = {
        {"DAVE", {}, "50%OFF,50XOFF,B1,B2,B3,B4,BäR,INV_1,INVX02,O'NEIL 1"},
        {"ALICE", {}, "B1,B4"},
        {"BOB", {}, "B1,B2"},
        {"CAROL", {}, "B1,B2"},
        {"DAVE", {nullptr, "BOB"}, "B2,B3"},
        {"DAVE", {"O'"}, "O'NEIL 1"},
        {"DAVE", {"B"}, "B1,B2,B3,B4,BäR"},
        // The text is taken literally: "_" and "%" stand for themselves.
        {"DAVE", {"INV_"}, "INV_1"},
        {"DAVE", {"50%"}, "50%OFF"},
        {"DAVE", {"Bä"}, "BäR"},
        {"DAVE", {nullptr, nullptr, "%", nullptr, nullptr, "N"}, "B1,B4"},
        {"DAVE", {nullptr, nullptr, nullptr, "%", nullptr, "Y"}, "B2"},
        {"DAVE", {nullptr, nullptr, "BOB", "BOB"}, "B1,B2"},
        {"ALICE", {nullptr, nullptr, "%", "%"}, "B1,B4"},
        {"BOB", {nullptr, nullptr, nullptr, nullptr, nullptr, "Y"}, "B2"},
        {"DAVE", {nullptr, "A'B"}, ""}, // not a user id: nothing sent
    };
    for (const ListCase& c : cases) {
        const QString user = QString::fromUtf8(c.user);
        SCOPED_TRACE(std::string(c.user) + " " + c.names);
        RequireUserSettings().setShowAllUsersBatches(false);
        ASSERT_TRUE(logOn(user));
        BatchTable_Class table;
        auto arg = [&](int i) { return c.criteria[i] ? QString::fromUtf8(c.criteria[i]) : QString(); };
        bool anyCriteria = false;
        for (int i = 0; i < 6; ++i)
            anyCriteria = anyCriteria || c.criteria[i];
        if (anyCriteria || user != QStringLiteral("DAVE"))
            table.SetReturnCriteria(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5));
        const QStringList lines = table.GetBatchArray();
        QStringList names;
        for (const QString& line : lines)
            names << line.section(u'\t', 0, 0);
        EXPECT_EQ(names.join(u','), QString::fromUtf8(c.names));
        EXPECT_EQ(table.Count(), lines.size());
    }
}

TEST_P(LibraryTablesTest, BatchListLinesAndSortOrders)
{
    ASSERT_TRUE(logOn(QStringLiteral("DAVE")));
    createBatch(QStringLiteral("b1"), QStringLiteral("ALICE"), QStringLiteral("BOB"), QStringLiteral("CAROL"),
                QStringLiteral("12"), QStringLiteral("first"));
    createBatch(QStringLiteral("B2"), QStringLiteral("BOB"), QStringLiteral("BOB"), QStringLiteral("CAROL"),
                QStringLiteral("3"));
    createBatch(QStringLiteral("B3"), QStringLiteral("BOB"), QStringLiteral("BOB"), QStringLiteral("CAROL"),
                QStringLiteral("7"));
    // B2 QA'd, as its checker's workstation left it; B3 held by Carol.
    ASSERT_TRUE(m_seed.run(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET QA_COMPLETE='Y' WHERE NAME='B2'")))
        << m_seed.failure().toStdString();
    {
        BatchTable_Class t;
        t.LockBatch(QStringLiteral("B3"), QStringLiteral("CAROL"));
    }

    BatchTable_Class table;
    QStringList lines = table.GetBatchArray();
    ASSERT_EQ(lines.size(), 3);
    // Names and user ids in upper case; the line's ten fields.
    const BatchListEntry& e = table.BatchList()[0];
    EXPECT_EQ(e.Name, QStringLiteral("B1"));
    EXPECT_EQ(e.ScanUser, QStringLiteral("ALICE"));
    // The row key on both databases: the list's commands act on the row chosen.
    EXPECT_EQ(e.SystemId, m_seed.first(QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.SI_BATCH WHERE NAME='b1'")));
    EXPECT_FALSE(e.SystemId.isEmpty());
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QStringList fields = lines[0].split(u'\t');
    ASSERT_EQ(fields.size(), 10);
    EXPECT_EQ(fields.mid(0, 3), (QStringList{QStringLiteral("B1"), QStringLiteral("12"), today}));
    EXPECT_EQ(fields[3].size(), 8);
    EXPECT_EQ(fields.mid(4), (QStringList{QStringLiteral("Alice Archer"), QStringLiteral("Bob O'Brien"),
                                          QStringLiteral("Carol Cole"), QString(), QStringLiteral("N"),
                                          QStringLiteral("first")}));
    EXPECT_EQ(lines[2].split(u'\t')[7], QStringLiteral("Carol Cole")); // B3's lock holder

    auto order = [&](int32_t column) {
        table.setSortColumn(column);
        QStringList names;
        for (const QString& line : table.GetBatchArray())
            names << line.section(u'\t', 0, 0);
        return names.join(u',');
    };
    EXPECT_EQ(order(0), QStringLiteral("B1,B2,B3"));
    EXPECT_EQ(order(100), QStringLiteral("B3,B2,B1"));
    EXPECT_EQ(order(1), QStringLiteral("B2,B3,B1")); // pages as numbers: 3, 7, 12
    EXPECT_EQ(order(101), QStringLiteral("B1,B3,B2"));
    EXPECT_EQ(order(8).section(u',', 0, 0), QStringLiteral("B2"));   // QA'd first
    EXPECT_EQ(order(108).section(u',', 2, 2), QStringLiteral("B2")); // QA'd last
    EXPECT_EQ(order(107).section(u',', 0, 0), QStringLiteral("B3")); // the held batch first, descending
    EXPECT_EQ(order(55), QStringLiteral("B1,B2,B3"));                // any other code: by name
}

INSTANTIATE_RELAY_LIBRARIES(Library, LibraryTablesTest, mainRelayLibraries());

} // namespace
