// The one Objective 7.0 connection of the process over the library stand-in's store: kept
// while server, port and user stay exactly the same and the password is unchanged, logged on
// again otherwise, never with a password in a log line; the login dialog when no login is
// given; the 6.3 log-on; the look-ups and the Upload Admin lists.

#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/ObjectiveTestStore.h"
#include "support/Text.h"

#include <gtest/gtest.h>

using Objective::ObjectiveStore;

namespace {

// Fixture for the connection calls themselves. Every test starts with no 7.0 connection and a
// fresh store, and the recorder catches message boxes so that a test can check them.
class ObjectiveConnection : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        Objective70_Code::DisconnectObjective70();
        ASSERT_TRUE(objective.ok()) << objective.error().toStdString();
    }
    void TearDown() override
    {
        Objective70_Code::DisconnectObjective70();
        Objective63_Code::DisconnectObjective63();
        // The dialogs installed by the tests capture local variables by reference, so the callback
        // must not outlive the test body.
        Objective70_Code::SetLoginDialog({});
        LoggedTest::TearDown();
    }

    // User and password are taken by value because ConnectObjective70 writes a typed login back
    // into its arguments. This helper drops that answer; a test that needs it calls
    // ConnectObjective70 with its own variables.
    static bool connect(const QString& server, const QString& port, QString user, QString password)
    {
        return Objective70_Code::ConnectObjective70(server, port, user, password);
    }
    static bool connectAsClerk()
    {
        return connect(q("Objective"), q("8008"), q(ObjectiveTestStore::kLogin), q(ObjectiveTestStore::kPassword));
    }
    // Counts attempts, not successes: a log-on refused for a wrong password is counted too.
    static int logOns() { return ObjectiveStore::callCount(q("ObjPBConnectObjective")); }

    ObjectiveTestStore objective;
    MsgBoxRecorder boxes;
};

} // namespace

TEST_F(ObjectiveConnection, TheConnectionIsKeptOnlyForTheSameServerPortUserAndPassword)
{
    const QString login = q(ObjectiveTestStore::kLogin);
    const QString password = q(ObjectiveTestStore::kPassword);
    struct Case
    {
        const char* name;
        QString server, port, user, password;
        // True when the second connect has to reach the library again, false when the existing
        // connection is to be kept.
        bool logsOnAgain;
    };
    // Each case after the first changes exactly one part of the login, so a failure points at the
    // comparison that went wrong. The letter case rows matter because a comparison that ignores
    // case would keep a connection made for another login.
    const QList<Case> cases = {
        {"the same login", q("Objective"), q("8008"), login, password, false},
        {"the server in other letter case", q("OBJECTIVE"), q("8008"), login, password, true},
        {"the user in other letter case", q("Objective"), q("8008"), login.toUpper(), password, true},
        {"another port", q("Objective"), q("9000"), login, password, true},
        {"a password that adds characters", q("Objective"), q("8008"), login, password + q("x"), true},
        {"the password in other letter case", q("Objective"), q("8008"), login, password.toUpper(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from its own clerk log-on, so the key left by the case before cannot
        // decide the outcome.
        Objective70_Code::DisconnectObjective70();
        ASSERT_TRUE(connectAsClerk()) << Objective70_Code::ObjectiveErrorText().toStdString();
        // The key joins server, port and user with semicolons, for example Objective;8008;jsmith.
        // A changed password therefore has to be noticed by some other means than the key.
        EXPECT_EQ(Startup().ObjectiveConnectionKey, q("Objective;8008;") + login) << "no password in the key";
        // Read after the clerk's log-on, so the difference counts only the second connect: 0 when
        // the connection is kept, 1 when it is made again.
        const int before = logOns();
        // The result is ignored because some cases carry a wrong password and are refused; only
        // the attempt is of interest.
        connect(c.server, c.port, c.user, c.password);
        EXPECT_EQ(logOns() - before, c.logsOnAgain ? 1 : 0);
    }
}

TEST_F(ObjectiveConnection, AFailedLogOnEmptiesTheKeySoTheNextCallLogsOnAgain)
{
    ASSERT_TRUE(connectAsClerk());
    // Server, port and user match the open connection, so only the password forces this log-on.
    // Its failure also costs the connection that was open before.
    EXPECT_FALSE(connect(q("Objective"), q("8008"), q(ObjectiveTestStore::kLogin), q("wrong")));
    EXPECT_TRUE(Objective70_Code::ObjectiveErrorText().startsWith(q("Login error: ")))
        << Objective70_Code::ObjectiveErrorText().toStdString();
    EXPECT_TRUE(Startup().ObjectiveConnectionKey.isEmpty());
    EXPECT_FALSE(Objective70_Code::IsConnected());
    // The login that follows is the same one that succeeded at the start. Without the emptied key
    // it could be taken for the current connection, and the count would not move.
    const int before = logOns();
    ASSERT_TRUE(connectAsClerk());
    EXPECT_EQ(logOns() - before, 1);
    // The default owner and folder are available again after the new log-on.
    EXPECT_EQ(Objective70_Code::ObjectiveDefaultOwnerId(), objective.ownerId);
    EXPECT_EQ(Objective70_Code::ObjectiveDefaultFolderId(), q("fA0"));
}

TEST_F(ObjectiveConnection, NoLogLineCarriesAPassword)
{
    // Supplies the right login for the two calls below that pass none, so a typed password is
    // covered as well as one passed in.
    Objective70_Code::SetLoginDialog([&](QString* user, QString* password) {
        *user = q(ObjectiveTestStore::kLogin);
        *password = q(ObjectiveTestStore::kPassword);
        return true;
    });
    connectAsClerk();
    connect(q("OBJECTIVE"), q("8008"), q(ObjectiveTestStore::kLogin), q(ObjectiveTestStore::kPassword)); // reconnects
    connect(q("Objective"), q("8008"), q(ObjectiveTestStore::kLogin), q("Wrong#Pass7"));                // refused
    connect(q("Objective"), q("8008"), QString(), QString());                                            // dialog
    connect(q("Objective"), q("9000"), QString(), QString());                                            // reconnect line
    const QStringList lines = texts();
    // The second, third and fifth calls each find a key that differs from theirs. The first finds
    // none, and the fourth finds none either because the refused third call emptied it.
    EXPECT_EQ(lines.filter(q("reconnecting")).size(), 3) << lines.join(u'\n').toStdString();
    // The new key stands on the left and the previous one on the right, both without a password.
    EXPECT_TRUE(lines.contains(q("Current Objective Server OBJECTIVE;8008;jsmith <> Last Objective Server "
                                 "Objective;8008;jsmith , reconnecting ...")))
        << lines.join(u'\n').toStdString();
    // The filter matches a secret anywhere inside a line, so it is found even within a longer
    // message. Both the accepted and the refused password are looked for.
    for (const QString& secret : {q(ObjectiveTestStore::kPassword), q("Wrong#Pass7")})
        EXPECT_TRUE(lines.filter(secret).isEmpty()) << secret.toStdString() << "\n"
                                                    << lines.join(u'\n').toStdString();
}

TEST_F(ObjectiveConnection, AnEmptyLoginAsksTheLoginDialogAndKeepsItsAnswer)
{
    // Both variables are captured by reference, so the test can count the questions and switch
    // from cancelling to answering without installing a second dialog.
    int asked = 0;
    bool cancel = true;
    Objective70_Code::SetLoginDialog([&](QString* user, QString* password) {
        ++asked;
        if (cancel) return false;
        *user = q(ObjectiveTestStore::kLogin);
        *password = q(ObjectiveTestStore::kPassword);
        return true;
    });
    QString user, password;
    // A cancelled dialog fails the call with its own reason and never reaches the library.
    EXPECT_FALSE(Objective70_Code::ConnectObjective70(q("Objective"), q("8008"), user, password));
    EXPECT_EQ(Objective70_Code::ObjectiveErrorText(), q("Objective Login/Password were not specified"));
    EXPECT_EQ(logOns(), 0);

    cancel = false;
    // The cancelled dialog left user and password empty, so this call asks again, which brings the
    // count to two.
    ASSERT_TRUE(Objective70_Code::ConnectObjective70(q("Objective"), q("8008"), user, password));
    EXPECT_EQ(user, q(ObjectiveTestStore::kLogin)) << "the caller gets the typed login";
    EXPECT_EQ(asked, 2);
    // A later call with no login reuses the connection made with the typed one.
    QString none, nothing;
    ASSERT_TRUE(Objective70_Code::ConnectObjective70(q("Objective"), q("8008"), none, nothing));
    // Still two questions and one log-on: the open connection is found before the dialog would be
    // needed.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(logOns(), 1);
}

TEST_F(ObjectiveConnection, MissingServerOrPortIsRefusedBeforeTheLibrary)
{
    struct Case
    {
        const char* server;
        const char* port;
        const char* reason;
    };
    // An empty server, an empty port and a port with a letter in it. "80x8" is refused as a whole
    // rather than read as 80, and the message ends with the text as given.
    const Case cases[] = {
        {"", "8008", "Objective Server has not been specified!"},
        {"Objective", "", "Objective Port Number has not been specified!"},
        {"Objective", "80x8", "Objective Port Number is not a whole number: 80x8"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(connect(q(c.server), q(c.port), q(ObjectiveTestStore::kLogin), q("pw"))) << c.reason;
        EXPECT_EQ(Objective70_Code::ObjectiveErrorText(), q(c.reason));
        // The 6.3 log-on applies the same checks with the same wording, but keeps its reason in
        // its own error text.
        EXPECT_FALSE(Objective63_Code::ConnectObjective63(q(c.server), q(c.port), q(ObjectiveTestStore::kLogin),
                                                          q("pw")));
        EXPECT_EQ(Objective63_Code::Objective63ErrorText(), q(c.reason));
    }
    // Six refused calls, three for each version, and none of them reached the library.
    EXPECT_EQ(logOns(), 0);
}

TEST_F(ObjectiveConnection, WithoutAStoreTheLibraryIsMissing)
{
    // Takes away the store that SetUp configured; from then on a log-on behaves as if the library
    // file were not there.
    ASSERT_TRUE(ObjectiveStore::unconfigure());
    EXPECT_FALSE(connectAsClerk());
    EXPECT_EQ(Objective70_Code::ObjectiveErrorText(), q("Missing Objective objpb.dll!"));
    // A log-on that failed for want of the library leaves no key, so it cannot pass for a
    // connection later.
    EXPECT_TRUE(Startup().ObjectiveConnectionKey.isEmpty());
}

TEST_F(ObjectiveConnection, LookUpsAnswerIdsOrLeaveTheirReason)
{
    // The catalogue comes first because the object type is created with its id.
    const QString catalogue = objective.store.addCatalogue(q("Invoice Type Catalogue"), {q("Project Code")});
    const QString invoice = objective.store.addObjectType(q("Invoice"), catalogue);
    ASSERT_FALSE(invoice.isEmpty()) << objective.store.lastError().toStdString();
    ASSERT_TRUE(connectAsClerk());

    EXPECT_EQ(Objective70_Code::GetObjective70ObjectTypeId(q("Invoice")), invoice);
    // A look-up that succeeds leaves the error text empty, so the text can be read after each call
    // to tell the outcome.
    EXPECT_TRUE(Objective70_Code::ObjectiveErrorText().isEmpty());
    // An unknown name gives an empty id, and the reason starts with words that belong to that
    // look-up.
    EXPECT_TRUE(Objective70_Code::GetObjective70ObjectTypeId(q("Nothing")).isEmpty());
    EXPECT_TRUE(Objective70_Code::ObjectiveErrorText().startsWith(q("Get Object Type Id error: ")));
    EXPECT_EQ(Objective70_Code::GetObjective70FieldId(q("Project Code")), objective.store.fieldId(q("Project Code")));
    EXPECT_TRUE(Objective70_Code::GetObjective70FieldId(q("Nothing")).isEmpty());
    EXPECT_TRUE(Objective70_Code::ObjectiveErrorText().startsWith(q("Get Field Id error: ")));

    EXPECT_TRUE(Objective70_Code::CheckObjective70CatalogueId(catalogue));
    EXPECT_FALSE(Objective70_Code::CheckObjective70CatalogueId(q("cZ99")));
    EXPECT_TRUE(Objective70_Code::ObjectiveErrorText().startsWith(q("Check Cat Id error: ")));

    const QString folder = objective.store.addFolder(q("fA0"), q("Finance"));
    EXPECT_EQ(Objective70_Code::GetObjective70ObjectName(folder), q("Finance"));
    // Checked before the failing look-up so that the one box counted below can only come from the
    // unknown id. Unlike the id look-ups, the name look-up shows its error in a message box.
    EXPECT_TRUE(boxes.prompts().isEmpty());
    EXPECT_TRUE(Objective70_Code::GetObjective70ObjectName(q("fZ404")).isEmpty());
    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts()[0].startsWith(q("Error: ")));

    EXPECT_TRUE(Objective70_Code::DeleteObjective70Object(folder));
    // The first delete removed the folder, so the same id now fails, and the reason names that id.
    EXPECT_FALSE(Objective70_Code::DeleteObjective70Object(folder));
    EXPECT_TRUE(Objective70_Code::ObjectiveErrorText().startsWith(q("Delete Object error: Object_id = ") + folder +
                                                                  q(" ,error = ")));
}

TEST_F(ObjectiveConnection, TheUploadAdminListsOfBothVersions)
{
    const QStringList types = Objective70_Code::GetObjective70FieldTypes();
    // The list opens with an empty entry, followed by the types in alphabetical order.
    EXPECT_EQ(types, (QStringList{QString(), q("Boolean"), q("Currency"), q("Date"), q("Number"), q("String")}));
    const QStringList names = Objective70_Code::GetObjective70FieldNames();
    // Must hold before first() is called, which needs a list that is not empty.
    ASSERT_GE(names.size(), 11);
    EXPECT_TRUE(names.first().isEmpty());
    EXPECT_TRUE(names.contains(q("run workflow")));
    EXPECT_EQ(Objective70_Code::GetObjective70FieldNames(), names) << "built once";
}

TEST_F(ObjectiveConnection, SixDotThreeLogsOnForEachCallAndOffAgain)
{
    ASSERT_TRUE(Objective63_Code::ConnectObjective63(q("Objective"), q("8008"), q(ObjectiveTestStore::kLogin),
                                                     q(ObjectiveTestStore::kPassword)))
        << Objective63_Code::Objective63ErrorText().toStdString();
    // A loaded library marks an open 6.3 session; the pointer is null again after the log-off.
    EXPECT_NE(Objective63_Code::Library(), nullptr);
    EXPECT_EQ(Objective63_Code::Objective63DefaultOwnerId(), objective.ownerId);
    Objective63_Code::DisconnectObjective63();
    EXPECT_EQ(Objective63_Code::Library(), nullptr);
    // Read before the refused log-on below, so it counts only the explicit log-off above.
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBDisconnectObjective")), 1);
    EXPECT_FALSE(Objective63_Code::ConnectObjective63(q("Objective"), q("8008"), q(ObjectiveTestStore::kLogin),
                                                      q("wrong")));
    EXPECT_TRUE(Objective63_Code::Objective63ErrorText().startsWith(q("Login error: ")));
}
