// The Meridio writer driven as the upload run drives it (the current upload type in a real
// settings file, the row through UploadGlobals) against the web services over HTTPS, and
// the rules of its rows: keyword id lists, property kinds, the Upload Admin lists.

#include "connectors/common/UploadGlobals.h"
#include "connectors/meridio/Meridio_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "support/MeridioTestServer.h"
#include "upload/UploadTypeTest.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// One mapping row as settings text. meridioRow(2, "Author", "String", 3) sends the third column to
// the Author field; rows 0 and 1 are written by useMeridio(), so tests start at 2.
QByteArray meridioRow(int i, const char* name, const char* type, int column)
{
    const QByteArray n = QByteArray::number(i);
    return "MeridioFieldName" + n + "=\"" + name + "\"\r\nMeridioFieldType" + n + "=\"" + type +
           "\"\r\nInputFieldNumber" + n + '=' + QByteArray::number(column) + "\r\n";
}

// Each test has a server of its own and an upload share of its own. The writer reads the upload
// type and the row from global state, copies the document to the share and calls the server; the
// tests then look at the server's store, the share, the error text and the boxes.
class MeridioWriterTest : public UploadTypeTest
{
protected:
    void SetUp() override
    {
        UploadTypeTest::SetUp();
        ASSERT_TRUE(server.start());
        // The share must exist before a row is sent, as a missing folder is a failure of its own
        // that one of the tests provokes on purpose.
        QDir().mkpath(share.path());
    }
    void TearDown() override
    {
        // Takes back the failures a test has set before the base class tears down the rest.
        server.services.failing().clear();
        UploadTypeTest::TearDown();
    }
    // The upload type: column 1 the document, column 2 the title, and the rows given.
    void useMeridio(const QByteArray& rows, const QString& serverName = QString(), const QString& shareFolder = QString())
    {
        // A null string stands for the default and an empty one for a setting left empty on
        // purpose, hence isNull() and not isEmpty(). QString() gives the test server's name, while
        // QString("") writes MeridioServer="".
        useUploadType("EDRMSTab=\"Meridio44\"\r\nMeridioServer=\"" +
                      (serverName.isNull() ? server.serverName() : serverName).toUtf8() + "\"\r\nMeridioUser=\"" +
                      MeridioTestServer::user().toUtf8() + "\"\r\nMeridioUploadShare=\"" +
                      (shareFolder.isNull() ? share.path() : shareFolder).toUtf8() +
                      "\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" + rows);
        // The password is set on the loaded type and not written in the text, so it must follow
        // useUploadType(). A test that wants a wrong password or another user sets it after
        // calling useMeridio().
        SettingsIfLoaded()->CurrentUpload()->setMeridioPassword(MeridioTestServer::password());
    }
    // Sends a row whose document is "a.pdf" and title "Title", the further columns given.
    bool send(const QStringList& more = {})
    {
        document(QStringLiteral("a.pdf"), "%PDF-1.4 a");
        useRow(QStringList{QStringLiteral("a.pdf"), QStringLiteral("Title")} + more);
        // The second argument makes this a quiet run. Tests that expect the boxes of a run that is
        // not quiet call UploadMeridio() themselves.
        return Meridio_Code::UploadMeridio(indexFile(), true);
    }
    QList<Meridio::StoredDocument> stored() { return server.services.store().documents(); }
    // What is left on the upload share, sub-folders included.
    QStringList shareLeft() const
    {
        return QDir(share.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    MeridioTestServer server;
    TempFolder share;
};

} // namespace

TEST(MeridioKeywordIds, EntriesAndPlainIdsGiveTheSameList)
{
    // A list is split at the bars. A part is either a plain id or a name, ":$:" and an id, so
    // "Alpha:$:12|Beta:$:7" gives 12 and 7, as "12 | 7" does. Empty parts are passed over, an
    // empty name is no error, and a colon within the name ("Odd:name") does not disturb the split.
    const struct
    {
        const char* value;
        QList<int32_t> ids;
        const char* bad; // the part that makes the list unreadable, nullptr when it reads
    } cases[] = {
        {"Alpha:$:12|Beta:$:7", {12, 7}, nullptr},
        {"12 | 7", {12, 7}, nullptr},
        {"12||7", {12, 7}, nullptr},
        {"Alpha:$:12|:$:30", {12, 30}, nullptr},
        {"Odd:name:$:5", {5}, nullptr},
        {"", {}, nullptr},
        // A part that names no keyword is no keyword left out: the row would lose it.
        {"12||x|7", {}, "x"},
        {"Alpha:$:12|Broken:$:x|:$:30", {}, "x"},
        // An id beyond 32 bits names no keyword either.
        {"3333333333|12", {}, "3333333333"},
        {"Alpha:$:3333333333|Beta:$:7", {}, "3333333333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        QString bad;
        // An empty optional means that the list could not be read, which differs from an empty
        // list: "" gives a list with no ids. The second argument receives the part that failed,
        // without its name, so "Broken:$:x" reports "x".
        const std::optional<QList<int32_t>> ids = Meridio_Code::KeywordIdList(QString::fromUtf8(c.value), &bad);
        if (c.bad) {
            EXPECT_FALSE(ids.has_value());
            EXPECT_EQ(bad, QString::fromUtf8(c.bad));
        } else {
            ASSERT_TRUE(ids.has_value()) << bad.toStdString();
            EXPECT_EQ(*ids, c.ids);
        }
    }
}

TEST(MeridioPropertyKinds, ByTheRowsType)
{
    // The type is compared without regard to case, as "DATE" shows. Both "Text" and an empty type
    // come out as textValue.
    EXPECT_EQ(Meridio_Code::PropertyKind(QStringLiteral("Integer")), QStringLiteral("numValue"));
    EXPECT_EQ(Meridio_Code::PropertyKind(QStringLiteral("DATE")), QStringLiteral("dateValue"));
    EXPECT_EQ(Meridio_Code::PropertyKind(QStringLiteral("Text")), QStringLiteral("textValue"));
    EXPECT_EQ(Meridio_Code::PropertyKind(QString()), QStringLiteral("textValue"));
}

TEST(MeridioFieldLists, TheUploadAdminLists)
{
    // The order is part of the check, and the first entry is empty, so a row can be left without a
    // field.
    EXPECT_EQ(Meridio_Code::GetMeridioFieldNames(),
              (QStringList{QString(), QStringLiteral("Author"), QStringLiteral("Comment"), QStringLiteral("Folder ID"),
                           QStringLiteral("Category ID"), QStringLiteral("Keyword IDs"),
                           QStringLiteral("Record Container ID")}));
    EXPECT_EQ(Meridio_Code::GetMeridioFieldTypes(),
              (QStringList{QString(), QStringLiteral("String"), QStringLiteral("Integer"), QStringLiteral("Date")}));
}

TEST_F(MeridioWriterTest, RowsBecomeTheDocumentsValuesAndTheShareCopyGoes)
{
    // Row i reads column i + 1 again. send() supplies columns 1 and 2 and the eight values given
    // below fill 3 to 10, so row 10 ("Empty") points to a column the row does not have.
    useMeridio(meridioRow(2, "Author", "String", 3) + meridioRow(3, "Comment", "String", 4) +
               meridioRow(4, "Category ID", "Integer", 5) + meridioRow(5, "Keyword IDs", "String", 6) +
               meridioRow(6, "Project", "Integer", 7) + meridioRow(7, "Reference", "Text", 8) +
               meridioRow(8, "Folder ID", "Integer", 9) + meridioRow(9, "Received", "Date", 10) +
               meridioRow(10, "Empty", "String", 11));
    ASSERT_TRUE(send({QStringLiteral("Ann"), QString(), QStringLiteral("7"), QStringLiteral("Alpha:$:12|Beta:$:7"),
                      QStringLiteral("42"), QStringLiteral("R-1"), QStringLiteral("101"), QStringLiteral("2026-12-16")}))
        << UploadState().UploadErrorText.toStdString();
    EXPECT_TRUE(UploadState().UploadErrorText.isEmpty());
    const QList<Meridio::StoredDocument> documents = stored();
    ASSERT_EQ(documents.size(), 1);
    const Meridio::StoredDocument& d = documents[0];
    EXPECT_EQ(d.title, QStringLiteral("Title"));
    EXPECT_EQ(d.author, QStringLiteral("Ann"));
    EXPECT_TRUE(d.authorSet);
    EXPECT_TRUE(d.commentSet) << "an empty COMMENT still sets its flag";
    EXPECT_EQ(d.categoryId, 7);
    EXPECT_TRUE(d.categorySet);
    EXPECT_EQ(d.keywordIds, (QList<int32_t>{12, 7}));
    // Names the writer knows, such as Author or Folder ID, go to fields of the document. The
    // others (Project, Reference and Received) become properties, and the type of the row decides
    // their kind.
    ASSERT_EQ(d.properties.size(), 3) << "custom rows in row order; an empty one is left out";
    EXPECT_EQ(d.properties[0].name, QStringLiteral("Project"));
    EXPECT_EQ(d.properties[0].kind, QStringLiteral("numValue"));
    EXPECT_EQ(d.properties[1].kind, QStringLiteral("textValue"));
    EXPECT_EQ(d.properties[2].kind, QStringLiteral("dateValue"));
    // The "101" from the Folder ID column is the server's invoices folder. With no container row
    // mapped, the document is filed and not declared.
    EXPECT_EQ(d.folderIds, QList<int32_t>{MeridioTestServer::kInvoicesFolder});
    EXPECT_TRUE(d.containerIds.isEmpty());
    EXPECT_EQ(d.fileName, QStringLiteral("a.pdf"));
    EXPECT_EQ(TempFolder::read(d.storedFile), QByteArray("%PDF-1.4 a"));
    EXPECT_EQ(shareLeft(), QStringList()) << "the copy and its private folder are gone";
    EXPECT_EQ(server.services.store().liveSessions(), 0) << "logged off";
    EXPECT_EQ(boxes.requests().size(), 0);
}

TEST_F(MeridioWriterTest, FolderRecordContainerAndDefaultFolder)
{
    const struct
    {
        const char* name;
        QStringList columns; // folder id, record container id
        QList<int32_t> folders;
        QList<int32_t> containers;
    } cases[] = {
        {"both: filed, not declared", {QStringLiteral("101"), QStringLiteral("501")}, {101}, {}},
        {"container only: declared", {QString(), QStringLiteral("501")}, {}, {501}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // When the folder column is empty its row is not mapped at all, because a mapped but empty
        // folder id fails the upload. The mixed-case and upper-case names of the two rows are both
        // recognised.
        const bool withFolder = !c.columns[0].isEmpty();
        useMeridio((withFolder ? meridioRow(2, "FOLDER ID", "Integer", 3) : QByteArray()) +
                   meridioRow(3, "Record Container ID", "Integer", 4));
        // The store keeps the documents of earlier cases, so the test looks for one more than
        // before and reads the last one.
        const int before = stored().size();
        ASSERT_TRUE(send(c.columns));
        ASSERT_EQ(stored().size(), before + 1);
        EXPECT_EQ(stored().last().folderIds, c.folders);
        EXPECT_EQ(stored().last().containerIds, c.containers);
    }
    // Neither: the session's default folder.
    useMeridio(meridioRow(2, "Author", "String", 3));
    ASSERT_TRUE(send({QStringLiteral("Ann")}));
    EXPECT_EQ(stored().last().folderIds, QList<int32_t>{MeridioTestServer::kDefaultFolder});
}

TEST_F(MeridioWriterTest, AnIdThatIsNoWholeNumberFailsTheRowBeforeAnythingIsSent)
{
    const struct
    {
        const char* name;
        const char* type;
        const char* value;
        const char* reason;
    } cases[] = {
        {"FOLDER ID", "Integer", "", "FOLDER ID value '' is not an integer"},
        {"Folder ID", "Integer", "12a", "FOLDER ID value '12a' is not an integer"},
        {"Record Container ID", "Integer", "x", "RECORD CONTAINER ID value 'x' is not an integer"},
        {"Category ID", "Integer", "1.5", "CATEGORY ID value '1.5' is not an integer"},
        // Beyond 32 bits: once sent as folder 0.
        {"Folder ID", "Integer", "3333333333", "FOLDER ID value '3333333333' is not an integer"},
        // A keyword the row carries is never dropped from the document.
        {"Keyword IDs", "String", "12|x7|30", "KEYWORD IDS value 'x7' is not an integer"},
        {"Keyword IDs", "String", "12|3333333333|30", "KEYWORD IDS value '3333333333' is not an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        useMeridio(meridioRow(2, c.name, c.type, 3));
        UploadState().UploadErrorText.clear();
        // The ids are checked before the server is called. An unchanged number of requests shows
        // that a bad id costs not even a logon, and so leaves nothing to undo.
        const int requestsBefore = server.services.requests().size();
        EXPECT_FALSE(send({QString::fromUtf8(c.value)}));
        // The field's name appears in capitals however the mapping wrote it. For a keyword list
        // only the part at fault is quoted: "12|x7|30" reports 'x7'.
        EXPECT_EQ(UploadState().UploadErrorText, QString::fromUtf8(c.reason));
        EXPECT_EQ(server.services.requests().size(), requestsBefore) << "no module work";
    }
    EXPECT_TRUE(stored().isEmpty());
    // An empty CATEGORY ID is passed over.
    useMeridio(meridioRow(2, "Category ID", "Integer", 3));
    // The same empty value fails a Folder ID row in the table above. For a category it means that
    // none is set, so the document is stored with its category flag off.
    EXPECT_TRUE(send({QString()}));
    ASSERT_EQ(stored().size(), 1);
    EXPECT_FALSE(stored()[0].categorySet);
    // Every keyword id a whole number: all of them are filed.
    useMeridio(meridioRow(2, "Keyword IDs", "String", 3));
    EXPECT_TRUE(send({QStringLiteral("12|7|30")})) << UploadState().UploadErrorText.toStdString();
    ASSERT_EQ(stored().size(), 2);
    EXPECT_EQ(stored()[1].keywordIds, (QList<int32_t>{12, 7, 30}));
}

TEST_F(MeridioWriterTest, MissingSettingsAndModuleShowTheirBoxes)
{
    const struct
    {
        const char* name;
        QString server;
        QString share;
        const char* reason;
        const char* prompt;
        const char* title;
    } cases[] = {
        {"no server", QString(""), QString(), "Meridio Server location is not defined",
         "Please enter the Meridio Server location!", "Missing required setting"},
        {"no share", QString(), QString(" "), "Meridio Upload Share location is not defined or unreachable",
         "Please enter the Meridio Upload Share location!", "Missing required setting"},
        {"share missing", QString(), QStringLiteral("/nowhere/share"),
         "Meridio Upload Share location is not defined or unreachable",
         "The Meridio Upload Share location '/nowhere/share' does not exist or is unreachable.",
         "Folder missing or unreachable"},
    };
    // A null server or share in the table means the working default, so each case spoils one
    // setting. The third names a folder that does not exist, and its box quotes the path while the
    // error text does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useMeridio(QByteArray(), c.server, c.share);
        const int before = boxes.requests().size();
        EXPECT_FALSE(send());
        EXPECT_EQ(UploadState().UploadErrorText, QString::fromUtf8(c.reason));
        // send() makes a quiet run, yet these boxes appear. Missing settings are shown either way,
        // unlike the failures to file or declare a document further down.
        ASSERT_EQ(boxes.requests().size(), before + 1) << "shown though the Upload Admin window is on screen";
        EXPECT_EQ(boxes.requests().last().prompt, QString::fromUtf8(c.prompt));
        EXPECT_EQ(boxes.requests().last().title, QString::fromUtf8(c.title));
        // The style is a set of flags, so the exclamation bits are masked out before the
        // comparison. Other flags in the style do not matter.
        EXPECT_EQ(boxes.requests().last().style & MsgBoxStyle::Exclamation, MsgBoxStyle::Exclamation);
    }

    ASSERT_TRUE(Meridio::UninstallModule());
    useMeridio(QByteArray());
    EXPECT_FALSE(send());
    EXPECT_TRUE(UploadState().UploadErrorText.startsWith(QStringLiteral(
        "Failed to start Velmora to Meridio module.  Perhaps it is not installed. System Error: ")));
    EXPECT_EQ(boxes.requests().last().title, QStringLiteral("Failed to load DLL"));
    // The box and the error text carry the same facts in different layouts: the box has line
    // breaks before "System Error:", the error text has a space.
    EXPECT_TRUE(boxes.requests().last().prompt.contains(QStringLiteral("installed.\r\n\r\nSystem Error: ")));
    EXPECT_TRUE(stored().isEmpty());
}

// A document that could not be filed or declared fails its row: the row is not counted as
// uploaded, the document added for it is taken out again (a rerun of the row adds it once),
// and a quiet run shows no box, its reason is in the row's error and the log.
TEST_F(MeridioWriterTest, AFilingOrDeclaringFailureFailsTheRowAndTakesTheDocumentOutAgain)
{
    const struct
    {
        const char* name;
        QByteArray row;
        const char* value;
        const char* failing;
        const char* reason;
        const char* title; // the box of a run that is not quiet
        const char* prompt;
    } cases[] = {
        {"folder", meridioRow(2, "Folder ID", "Integer", 3), "101", "FileInFolder",
         "Failed to save document in Folder id: 101. ", "Save in Folder Failure",
         "Velmora failed to save the document to a folder in Meridio.\r\nPlease check that Folder id: 101 exists in "
         "Meridio."},
        {"record", meridioRow(2, "Record Container ID", "Integer", 3), "501", "DeclareRecord",
         "Failed to mark document as record in Folder id: 501. ", "Mark as Record Failure",
         "Velmora failed to mark document as record in Meridio.\r\nPlease check that Folder id: 501 exists in "
         "Meridio."},
        {"default folder", QByteArray(), "", "DefaultFolder", "The default folder could not be found in Meridio: ", "",
         ""},
    };
    // For each case the store is told to refuse one call. Folder and record map a row to column 3;
    // the default folder case maps none, so the writer has to ask for the default folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.services.failing().set(QString::fromLatin1(c.failing));
        useMeridio(c.row);
        for (const bool quiet : {true, false}) {
            SCOPED_TRACE(quiet ? "quiet" : "not quiet");
            const qsizetype boxesBefore = boxes.requests().size();
            document(QStringLiteral("a.pdf"), "%PDF-1.4 a");
            // Written out instead of calling send(), which would fix the quiet flag to true. The
            // same row is sent in both modes and must fail with the same reason.
            useRow({QStringLiteral("a.pdf"), QStringLiteral("Title"), QString::fromLatin1(c.value)});
            EXPECT_FALSE(Meridio_Code::UploadMeridio(indexFile(), quiet));
            EXPECT_TRUE(UploadState().UploadErrorText.startsWith(QString::fromLatin1(c.reason)))
                << UploadState().UploadErrorText.toStdString();
            // The document had already been added when filing or declaring it was refused. The
            // store must be empty again, with the copy on the share gone and the session closed,
            // as after any other failure.
            EXPECT_TRUE(stored().isEmpty()) << "the document added for the row is taken out again";
            EXPECT_EQ(shareLeft(), QStringList());
            EXPECT_EQ(server.services.store().liveSessions(), 0);
            // An empty title in the table marks a failure that shows no box in either mode, as
            // with the default folder.
            if (quiet || !*c.title) {
                EXPECT_EQ(boxes.requests().size(), boxesBefore) << "a quiet run shows no box";
            } else {
                ASSERT_EQ(boxes.requests().size(), boxesBefore + 1);
                EXPECT_EQ(boxes.requests().last().title, QString::fromLatin1(c.title));
                EXPECT_EQ(boxes.requests().last().prompt, QString::fromLatin1(c.prompt));
            }
        }
    }
    // The log is searched as a whole after all the cases, since the line may stand anywhere among
    // the others. Only the folder case can have written this text.
    bool logged = false;
    for (const auto& line : Debug_Code::lines())
        logged = logged || line.text.contains(QStringLiteral("Failed to save document in Folder id: 101."));
    EXPECT_TRUE(logged) << "the log says it";
}

TEST_F(MeridioWriterTest, AFailedAddOrLogOnFailsWithItsReasonAndLeavesNothingOnTheShare)
{
    server.services.failing().set(QStringLiteral("AddDocument"));
    useMeridio(QByteArray());
    EXPECT_FALSE(send());
    EXPECT_TRUE(UploadState().UploadErrorText.startsWith(QStringLiteral("Failed to Upload Document to Meridio: ")))
        << UploadState().UploadErrorText.toStdString();
    EXPECT_EQ(shareLeft(), QStringList());
    EXPECT_EQ(server.services.store().liveSessions(), 0) << "logged off all the same";
    // The refusal must be lifted here, so that the second half fails through its password and not
    // through AddDocument.
    server.services.failing().clear();

    useMeridio(QByteArray());
    // Set after useMeridio(), which has just put in the right password. The word is easy to tell
    // apart, so the searches of the error text and the log below cannot match it by chance.
    SettingsIfLoaded()->CurrentUpload()->setMeridioPassword(QStringLiteral("wrong-Pa55word"));
    EXPECT_FALSE(send());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(shareLeft(), QStringList());
    EXPECT_TRUE(UploadState().UploadErrorText.startsWith(QStringLiteral("Failed to connect to Meridio: ")))
        << UploadState().UploadErrorText.toStdString();
    EXPECT_FALSE(UploadState().UploadErrorText.contains(QStringLiteral("wrong-Pa55word"))) << "no password in the reason";
    EXPECT_EQ(boxes.requests().size(), 0) << "quiet: the log-on failure is only logged";
    for (const auto& line : Debug_Code::lines()) {
        EXPECT_FALSE(line.text.contains(QStringLiteral("wrong-Pa55word"))) << "no password in the log";
        EXPECT_FALSE(line.text.contains(MeridioTestServer::password())) << "no password in the log";
    }
}

TEST_F(MeridioWriterTest, APlainHttpServerIsRefusedUnlessTheUploadTypeAllowsIt)
{
    // A second server that speaks plain HTTP. The fixture's own server stays unused, so requests
    // and documents must be read from plain and not through stored().
    MeridioTestServer plain;
    ASSERT_TRUE(plain.start(/*plain*/ true));
    useMeridio(QByteArray(), QStringLiteral("http://") + plain.serverName());
    EXPECT_FALSE(send());
    // No request at all arrived, so the row was turned down before any logon could send the user
    // name and password over an open connection.
    EXPECT_TRUE(plain.services.requests().isEmpty());
    EXPECT_EQ(shareLeft(), QStringList());

    // The same address with one setting more. The row now goes through, so the refusal before it
    // was due to the setting and not to the server.
    useMeridio("MeridioAllowPlainHttp=True\r\n", QStringLiteral("http://") + plain.serverName());
    EXPECT_TRUE(send());
    EXPECT_EQ(plain.services.store().documents().size(), 1);
}

TEST_F(MeridioWriterTest, EachRowStartsWithNoSavedRecord)
{
    // All three fields are filled as an earlier row could have left them. The row succeeds, and
    // each of them must still be empty afterwards.
    Profiling().SavedRecordNumber = QStringLiteral("REC/1");
    Profiling().SavedRecordNumberText = QStringLiteral("(TRIM Record Number = REC/1)");
    Profiling().SavedRecordUri = QStringLiteral("77");
    useMeridio(QByteArray());
    ASSERT_TRUE(send());
    EXPECT_TRUE(Profiling().SavedRecordNumber.isEmpty()) << "a later second pass must not see an older record";
    EXPECT_TRUE(Profiling().SavedRecordNumberText.isEmpty());
    EXPECT_TRUE(Profiling().SavedRecordUri.isEmpty());
}

TEST_F(MeridioWriterTest, TheShareCopyTakesAFreeNameInItsOwnFolder)
{
    // A file of the same name already on the share (another workstation's) is left alone.
    const QString theirs = share.write(QStringLiteral("a.pdf"), "theirs");
    useMeridio(QByteArray());
    ASSERT_TRUE(send());
    // The other file keeps its content, and the stored document has the bytes of the new one. So
    // the copy neither overwrote the file on the share nor was mistaken for it.
    EXPECT_EQ(TempFolder::read(theirs), QByteArray("theirs"));
    EXPECT_EQ(shareLeft(), QStringList{QStringLiteral("a.pdf")});
    EXPECT_EQ(TempFolder::read(stored()[0].storedFile), QByteArray("%PDF-1.4 a"));
}

TEST_F(MeridioWriterTest, NotQuietALogOnFailureNamesTheUserButNeverThePassword)
{
    server.services.failing().set(QStringLiteral("LogOn"));
    useMeridio(QByteArray());
    document(QStringLiteral("a.pdf"));
    useRow({QStringLiteral("a.pdf"), QStringLiteral("Title")});
    EXPECT_FALSE(Meridio_Code::UploadMeridio(indexFile(), false));
    ASSERT_EQ(boxes.requests().size(), 1);
    // The text is compared exactly, including the two spaces before "user name". The box may name
    // the user but must not contain the password, which is checked separately.
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Failed to connect to Meridio with  user name 'clerk'"));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Meridio Login Failed"));
    EXPECT_FALSE(boxes.requests()[0].prompt.contains(MeridioTestServer::password()));

    server.services.failing().set(QStringLiteral("UnifiedLogOn"));
    useMeridio(QByteArray());
    // A user name of blanks counts as none, so the writer takes the unified logon. That is why the
    // refused call is another one here and the box names no user.
    SettingsIfLoaded()->CurrentUpload()->setMeridioUser(QStringLiteral("  "));
    // The document and the row set for the first call are still in place, so only the upload type
    // is new.
    EXPECT_FALSE(Meridio_Code::UploadMeridio(indexFile(), false));
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_EQ(boxes.requests()[1].prompt, QStringLiteral("Failed to connect to Meridio with unified login"));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(shareLeft(), QStringList());
}
