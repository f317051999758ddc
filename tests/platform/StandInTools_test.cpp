// The command-line tools that make, fill and read the stand-ins' stores for demonstrations,
// run as the operator runs them (programs of their own, beside the test program) on fresh
// folders: what init makes is this workstation's store, what they add the stand-ins find,
// and what the stand-ins stored they list. The Meridio tool serves its store over HTTPS
// until it is told to stop, and the module reaches it as the upload does.

#include "platform/db/DbRecordset.h"
#include "platform/dms/domino/DominoStore.h"
#include "platform/dms/domino/Notes.h"
#include "platform/dms/meridio/MeridioModule.h"
#include "platform/dms/meridio/MeridioStore.h"
#include "platform/dms/meridio/MeridioTransport.h"
#include "platform/dms/meridio/MeridioWebServices.h"
#include "platform/dms/odma/OdmaStore.h"
#include "platform/dms/qas/QasStore.h"
#include "support/LocalServerProcess.h"
#include "support/StateWait.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <csignal>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Starts each store tool as a process of its own and judges it by its exit code, its two output
// streams and what its store holds afterwards. The tests rely on one convention: 0 for success, 1
// for a command that was understood but could not be carried out, and 2 for wrong usage. Several
// tests look from both sides, changing a store through a tool and reading it through the store
// classes, or the other way round. Order matters within a test, because init has to make the store
// before other commands can use it. Each test works in temporary folders, so none sees the stores
// of another.
struct ToolRun
{
    // Stays -1 when the tool did not start, did not end in time or crashed, so such a run matches
    // none of the exit codes the tests expect.
    int code = -1;
    QString out;
    // Also carries runTool's own message when the tool could not be started or had to be killed.
    QString err;
};

QString toolProgram(const QString& tool)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(tool);
}

// Runs the tool to its end with those arguments and that standard input.
ToolRun runTool(const QString& tool, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(toolProgram(tool), args);
    ToolRun r;
    // Returns without touching the streams; the code is still -1 and the reason is in err.
    if (!p.waitForStarted()) {
        r.err = tool + QStringLiteral(" did not start: ") + p.errorString();
        return r;
    }
    p.write(input);
    // Gives the tool an end of file on its standard input. Without it a tool that reads a password
    // there could wait for more until the time limit. Data written just before is still delivered.
    p.closeWriteChannel();
    // While waiting, QProcess also collects both output streams, so a tool with much to print does
    // not block on a full pipe.
    if (!p.waitForFinished(60000)) {
        p.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed.
        p.waitForFinished(5000);
        r.err = tool + QStringLiteral(" did not end");
        return r;
    }
    // The exit code has a meaning only after a normal exit, so a crash is mapped to -1.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err += QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Lets an assertion append a whole run with << and show exit code, output and error output
// together when it fails.
std::ostream& operator<<(std::ostream& os, const ToolRun& r)
{
    return os << "exit " << r.code << "\nout: " << r.out.toStdString() << "\nerr: " << r.err.toStdString();
}

// Resolves symbolic links, since the temporary folder may be reached by more than one path. Qt
// returns an empty string for a path that does not exist, so compare only folders known to exist;
// the tests check that init succeeded first.
QString canonicalFolder(const QString& folder)
{
    return QFileInfo(folder).canonicalFilePath();
}

} // namespace

// Follows an ODMA store from init through added systems and documents to the listing, then checks
// that refused commands leave the earlier entries in place.
TEST(StandInTools, OdmaStoreMakesTheSystemsAddsDocumentsAndListsTheirVersions)
{
    TempFolder folder;
    const QString store = folder.file(QStringLiteral("odma"));
    const QString tool = QStringLiteral("velmora-odma-store");

    const ToolRun init = runTool(tool, {store, QStringLiteral("init")});
    ASSERT_EQ(init.code, 0) << init;
    // init must also have registered this folder as the workstation's current store, not just
    // filled it.
    EXPECT_EQ(canonicalFolder(Odma::OdmaStore::currentFolder()), canonicalFolder(store));
    // Opened once and kept while the tool goes on changing the store from other processes, so the
    // checks below also show that this object sees those changes.
    Odma::OdmaStore odma(store);
    QStringList ids;
    for (const Odma::StoredSystem& s : odma.systems())
        ids << s.id + u' ' + s.name;
    EXPECT_EQ(ids,
              (QStringList{QStringLiteral("MHODMA Document Library"), QStringLiteral("OBJECTIV Records")}));

    ASSERT_EQ(
        runTool(tool, {store, QStringLiteral("system"), QStringLiteral("ACME"), QStringLiteral("Acme DMS")})
            .code,
        0);
    // Two systems from init and the one just added.
    EXPECT_EQ(odma.systems().size(), 3);

    const QString scan = folder.file(QStringLiteral("scan.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(scan, {11, 12}));
    const ToolRun library = runTool(
        tool, {store, QStringLiteral("add"), QStringLiteral("MHODMA"), scan, QStringLiteral("Invoice 42")});
    ASSERT_EQ(library.code, 0) << library;
    const QString libraryId = library.out.trimmed();
    // The number in a key counts across the whole store and the letter depends on the system: the
    // first document is D0000001 in MHODMA, and the next one is A0000002 in OBJECTIV, not
    // A0000001.
    EXPECT_EQ(libraryId, QStringLiteral("::ODMA\\MHODMA\\D0000001"));
    const ToolRun records = runTool(
        tool, {store, QStringLiteral("add"), QStringLiteral("OBJECTIV"), scan, QStringLiteral("Minutes")});
    ASSERT_EQ(records.code, 0) << records;
    EXPECT_EQ(records.out.trimmed(), QStringLiteral("::ODMA\\OBJECTIV\\A0000002"))
        << "the records system's keys";

    Odma::StoredDocument stored;
    ASSERT_TRUE(odma.document(libraryId, &stored));
    EXPECT_EQ(stored.name, QStringLiteral("Invoice 42"));
    EXPECT_EQ(stored.format, QStringLiteral(".tif"));
    // Has to be an ASSERT, because the next lines read versions[0].
    ASSERT_EQ(stored.versions.size(), 1);
    // The stored version must equal the scanned file byte for byte.
    EXPECT_EQ(TempFolder::read(stored.versions[0]), TempFolder::read(scan));

    const ToolRun list = runTool(tool, {store, QStringLiteral("list")});
    ASSERT_EQ(list.code, 0) << list;
    // The listing names the stored file of each version, so its path is taken from the store
    // object and not written out here.
    EXPECT_TRUE(list.out.contains(
        QStringLiteral("MHODMA Document Library\n    ::ODMA\\MHODMA\\D0000001 \"Invoice 42\" .tif\n"
                       "        version 1: ") +
        stored.versions[0] + u'\n'))
        << list;
    EXPECT_TRUE(list.out.contains(QStringLiteral("ACME Acme DMS\n"))) << list;
    EXPECT_TRUE(list.out.contains(QStringLiteral("::ODMA\\OBJECTIV\\A0000002 \"Minutes\""))) << list;

    // The command is well formed but names a system that is not there, which is exit 1 and not the
    // usage code 2.
    const ToolRun unknown =
        runTool(tool, {store, QStringLiteral("add"), QStringLiteral("NOSUCH"), scan, QStringLiteral("x")});
    EXPECT_EQ(unknown.code, 1) << unknown;
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("No system NOSUCH"))) << unknown;
    // A system id shaped like a relative path is refused.
    const ToolRun badId =
        runTool(tool, {store, QStringLiteral("system"), QStringLiteral("../X"), QStringLiteral("x")});
    EXPECT_EQ(badId.code, 1) << badId;
    // Adding OBJECTIV a second time must fail rather than replace the system, and the document
    // filed under it must still be found afterwards.
    const ToolRun again =
        runTool(tool, {store, QStringLiteral("system"), QStringLiteral("OBJECTIV"), QStringLiteral("x")});
    EXPECT_EQ(again.code, 1) << again;
    EXPECT_TRUE(odma.document(QStringLiteral("::ODMA\\OBJECTIV\\A0000002"), nullptr)) << "its keys are kept";
    EXPECT_EQ(odma.documents(QStringLiteral("MHODMA")).size(), 1) << "a refused add leaves nothing";
}

// Here the tool prepares the database and its forms, the Notes classes save the documents, and the
// tool lists the result.
TEST(StandInTools, DominoStoreMakesTheDatabaseAndItsFormsAndListsWhatNotesSaved)
{
    TempFolder folder;
    const QString store = folder.file(QStringLiteral("notes"));
    const QString tool = QStringLiteral("velmora-domino-store");
    const QString server = QStringLiteral("Mail01/Acme");
    const QString database = QStringLiteral("archive/scans.nsf");

    const ToolRun init = runTool(tool, {store, QStringLiteral("init"), server, database});
    ASSERT_EQ(init.code, 0) << init;
    EXPECT_EQ(canonicalFolder(Notes::DominoStore::currentFolder()), canonicalFolder(store));
    // An item and its value are split at the first equals sign, so Route=Finance=Accounts gives
    // Route the value "Finance=Accounts". The listing confirms this further down.
    const ToolRun form =
        runTool(tool, {store, QStringLiteral("form"), server, database, QStringLiteral("Memo"),
                       QStringLiteral("Status=Draft"), QStringLiteral("Route=Finance=Accounts")});
    ASSERT_EQ(form.code, 0) << form;

    // Notes saves two documents, one through each form's formulas.
    QString error;
    // No folder is passed in: the session finds the store because init made it the workstation's
    // current one.
    std::unique_ptr<Notes::Session> session = Notes::CreateSession(&error);
    ASSERT_NE(session, nullptr) << error.toStdString();
    std::unique_ptr<Notes::Database> db = session->GetDatabase(server, database);
    ASSERT_NE(db, nullptr) << session->lastError().toStdString();
    const QString scan = folder.file(QStringLiteral("scan.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(scan, {21}));
    // The form Document came with init, while Memo was added by the form command above.
    for (const QString& formName : {QStringLiteral("Document"), QStringLiteral("Memo")}) {
        std::unique_ptr<Notes::Document> d = db->CreateDocument();
        ASSERT_TRUE(d->setForm(formName));
        ASSERT_TRUE(d->setPostedDate(QDateTime(QDate(2026, 12, 1), QTime(9, 30))));
        ASSERT_TRUE(d->ReplaceItemValue(QStringLiteral("Title"), QStringLiteral("Invoice 42")));
        // Text, a floating-point number and an integer are stored through the same call, and the
        // listing has to show each with its own type: String, Float and Integer.
        ASSERT_TRUE(d->ReplaceItemValue(QStringLiteral("Amount"), 3.5));
        ASSERT_TRUE(d->ReplaceItemValue(QStringLiteral("Pages"), qint32(12)));
        // A plain pointer that is not deleted here, unlike the document, which a unique_ptr holds.
        Notes::RichTextItem* body = d->CreateRichTextItem(QStringLiteral("Body"));
        ASSERT_NE(body, nullptr);
        ASSERT_TRUE(body->EmbedObject(Notes::kEmbedAttachment, QString(), scan, QStringLiteral("scan.tif")));
        // Must come before Save. Status is never set in this loop, so its value in the listing can
        // only come from the form, and it has to be in the document when that is stored.
        ASSERT_TRUE(d->ComputeWithForm(false, false)) << d->lastError().toStdString();
        ASSERT_TRUE(d->Save(true, false)) << d->lastError().toStdString();
    }

    const ToolRun list = runTool(tool, {store, QStringLiteral("list"), server, database});
    ASSERT_EQ(list.code, 0) << list;
    // The listing starts with the separator, so skipping empty parts leaves one piece for each
    // document, beginning with its number. The split is case-sensitive, so the "Document" in "form
    // Document" does not cut a piece in two.
    const QStringList documents = list.out.split(QStringLiteral("document "), Qt::SkipEmptyParts);
    ASSERT_EQ(documents.size(), 2) << list;
    EXPECT_TRUE(documents[0].startsWith(QStringLiteral("1: form Document, posted 2026-12-01T09:30:00\n")))
        << list;
    // Filed comes from the form that init made; the Memo form gives Draft instead.
    EXPECT_TRUE(documents[0].contains(QStringLiteral("    Status (String) = Filed\n"))) << list;
    EXPECT_TRUE(documents[1].startsWith(QStringLiteral("2: form Memo, posted 2026-12-01T09:30:00\n")))
        << list;
    EXPECT_TRUE(documents[1].contains(QStringLiteral("    Status (String) = Draft\n"))) << list;
    EXPECT_TRUE(documents[1].contains(QStringLiteral("    Route (String) = Finance=Accounts\n"))) << list;
    for (const QString& d : documents) {
        EXPECT_TRUE(d.contains(QStringLiteral("    Title (String) = Invoice 42\n"))) << list;
        EXPECT_TRUE(d.contains(QStringLiteral("    Amount (Float) = 3.5\n"))) << list;
        EXPECT_TRUE(d.contains(QStringLiteral("    Pages (Integer) = 12\n"))) << list;
        // Only the beginning is compared; what the tool prints after the colon is left open.
        EXPECT_TRUE(d.contains(QStringLiteral("    attachment scan.tif in Body: "))) << list;
    }

    const ToolRun noDatabase =
        runTool(tool, {store, QStringLiteral("list"), server, QStringLiteral("other.nsf")});
    EXPECT_EQ(noDatabase.code, 1) << noDatabase;
    EXPECT_TRUE(noDatabase.err.contains(QStringLiteral("No database other.nsf on Mail01/Acme")))
        << noDatabase;
    // An equals sign with no item name before it counts as wrong usage, hence exit 2.
    const ToolRun noForm = runTool(tool, {store, QStringLiteral("form"), server, database,
                                          QStringLiteral("Bad"), QStringLiteral("=NoName")});
    EXPECT_EQ(noForm.code, 2) << noForm;
}

// Adds an address with the tool, reads it back through the store class and then compares the
// tool's listing with what that class returned.
TEST(StandInTools, QasStoreMakesAddressesAddsOneAndListsThem)
{
    TempFolder folder;
    const QString store = folder.file(QStringLiteral("qas"));
    const QString tool = QStringLiteral("velmora-qas-store");

    const ToolRun init = runTool(tool, {store, QStringLiteral("init")});
    ASSERT_EQ(init.code, 0) << init;
    EXPECT_EQ(canonicalFolder(Qas::QasStore::currentFolder()), canonicalFolder(store));
    // The comma belongs to the first field: each argument is one field, and the address must come
    // back as three fields, not four.
    const ToolRun add = runTool(tool, {store, QStringLiteral("add"), QStringLiteral("Unit 3, The Maltings"),
                                       QStringLiteral("Bath"), QStringLiteral("BA1 5AB")});
    ASSERT_EQ(add.code, 0) << add;

    QList<QStringList> addresses;
    QString error;
    ASSERT_TRUE(Qas::QasStore(store).addresses(&addresses, &error)) << error.toStdString();
    // At least three addresses from init plus the one added. The exact number is left open so that
    // the sample set may grow.
    ASSERT_GE(addresses.size(), 4) << "a handful to pick from";
    // A new address goes to the end of the list.
    EXPECT_EQ(addresses.last(), (QStringList{QStringLiteral("Unit 3, The Maltings"), QStringLiteral("Bath"),
                                             QStringLiteral("BA1 5AB")}));

    const ToolRun list = runTool(tool, {store, QStringLiteral("list")});
    ASSERT_EQ(list.code, 0) << list;
    const QStringList lines = list.out.split(u'\n', Qt::SkipEmptyParts);
    // One line for each address, in the order of the store, which is what lets the first and last
    // lines be compared below.
    ASSERT_EQ(lines.size(), addresses.size()) << list;
    EXPECT_EQ(lines.last(), QStringLiteral("Unit 3, The Maltings | Bath | BA1 5AB"));
    EXPECT_EQ(lines.first(), addresses.first().join(QStringLiteral(" | ")));
}

// Each tool refuses wrong commands with its usage (exit 2) and a folder that holds no store
// (exit 1), saying why on its error output and making nothing there.
TEST(StandInTools, WrongCommandsAndMissingStoresAreRefused)
{
    struct Case
    {
        const char* tool;
        QStringList args; // after STORE
        int code;
        // Text that must appear somewhere on the error output: the start of the usage for exit 2,
        // the reason for exit 1.
        const char* said;
    };
    // Several exit 2 rows would also fail for lack of a store, so they show that arguments are
    // checked first: port 70000 is above the highest TCP port, 65535, and "x" is not a keyword
    // number. The last row runs init with empty standard input, so there is no password to read,
    // and it must fail before making anything.
    const QList<Case> cases{
        {"velmora-odma-store",
         {QStringLiteral("list"), QStringLiteral("extra")},
         2,
         "usage: velmora-odma-store"},
        {"velmora-odma-store", {QStringLiteral("list")}, 1, "Cannot read the store"},
        {"velmora-domino-store",
         {QStringLiteral("init"), QStringLiteral("Mail01")},
         2,
         "usage: velmora-domino-store"},
        {"velmora-domino-store",
         {QStringLiteral("list"), QStringLiteral("S"), QStringLiteral("d.nsf")},
         1,
         "Cannot read the store"},
        {"velmora-qas-store", {QStringLiteral("add")}, 2, "usage: velmora-qas-store"},
        {"velmora-qas-store", {QStringLiteral("list")}, 1, "Cannot read the store"},
        {"velmora-meridio-server",
         {QStringLiteral("keyword"), QStringLiteral("x"), QStringLiteral("Alpha")},
         2,
         "usage: velmora-meridio-server"},
        {"velmora-meridio-server",
         {QStringLiteral("serve"), QStringLiteral("70000"), QStringLiteral("c.pem"), QStringLiteral("c.key")},
         2,
         "usage: velmora-meridio-server"},
        {"velmora-meridio-server", {QStringLiteral("list")}, 1, "Cannot read the store"},
        {"velmora-meridio-server",
         {QStringLiteral("keyword"), QStringLiteral("40"), QStringLiteral("Delta")},
         1,
         "Cannot read the store"},
        {"velmora-meridio-server",
         {QStringLiteral("serve"), QStringLiteral("8443"), QStringLiteral("c.pem"), QStringLiteral("c.key")},
         1,
         "Cannot read the store"},
        {"velmora-meridio-server", {QStringLiteral("init"), QStringLiteral("clerk")}, 1, "No password"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // Only a path; nothing is created there, so its existence can be checked after the run.
        const QString store = folder.file(QStringLiteral("store"));
        const ToolRun r = runTool(QString::fromLatin1(c.tool), QStringList{store} + c.args);
        SCOPED_TRACE(std::string(c.tool) + " " + c.args.join(u' ').toStdString());
        EXPECT_EQ(r.code, c.code) << r;
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.said))) << r;
        // Keeps standard output free of error text, so that a script reading the output never
        // takes a message for data.
        EXPECT_TRUE(r.out.isEmpty()) << r;
        EXPECT_FALSE(QFileInfo::exists(store)) << "nothing made";
    }
}

// A store that cannot be read is an error with its reason, never an empty store: each tool's
// list on a store it made, then damaged three ways (its database cut in half, junk behind the
// database header, a junk file where the store folder was), exits 1 and prints nothing.
TEST(StandInTools, ListRefusesADamagedStore)
{
    // Ends with a newline because the tools that need a password are given it as a line on
    // standard input.
    const QByteArray password = "Secret1\n";
    struct Tool
    {
        const char* tool;
        QStringList init; // after STORE
        QByteArray input;
        // Name of the database file inside the store folder, the file that two of the three
        // damages are applied to.
        const char* database;
        QStringList list; // after STORE
    };
    const QList<Tool> tools{
        {"velmora-dm-store", {QStringLiteral("init"), QStringLiteral("LIB1"), QStringLiteral("JSMITH")}, {},
         "library.db", {QStringLiteral("list")}},
        {"velmora-trim-store", {QStringLiteral("init"), QStringLiteral("45"), QStringLiteral("Demo")}, {}, "trim.db",
         {QStringLiteral("list"), QStringLiteral("45")}},
        {"velmora-docushare-store",
         {QStringLiteral("init"), QStringLiteral("ds.example"), QStringLiteral("jsmith")},
         password,
         "docushare.db",
         {QStringLiteral("list"), QStringLiteral("ds.example")}},
        {"velmora-worksite-store",
         {QStringLiteral("init"), QStringLiteral("WSSERVER"), QStringLiteral("ACTIVE"), QStringLiteral("jsmith")},
         password,
         "worksite.db",
         {QStringLiteral("list")}},
        {"velmora-odma-store", {QStringLiteral("init")}, {}, "odma.db", {QStringLiteral("list")}},
        {"velmora-meridio-server", {QStringLiteral("init"), QStringLiteral("jsmith")}, password, "meridio.db",
         {QStringLiteral("list")}},
    };
    const struct
    {
        const char* damage;
        // Returns false when the damage could not be done, for example because the file is missing
        // or too small. The test then stops instead of checking a store that is still whole.
        std::function<bool(const QString& store, const QString& database)> apply;
    } damages[] = {
        {"database cut in half",
         [](const QString&, const QString& database) {
             QFile f(database);
             // The size check ensures that at least 4096 bytes remain, so the file keeps its
             // header and still looks like a database at first sight.
             return f.size() >= 8192 && f.resize(f.size() / 2);
         }},
        {"junk behind the database header",
         [](const QString&, const QString& database) {
             QFile f(database);
             const qint64 size = f.size();
             // Opened for reading and writing because opening for writing alone would empty the
             // file. The first 100 bytes, the length of SQLite's file header, are left as they
             // were.
             if (!f.open(QIODevice::ReadWrite) || !f.seek(100)) return false;
             QByteArray junk;
             while (junk.size() < size - 100)
                 junk += "not a page of any database ";
             // Cut to fit exactly behind the header, so the file keeps its size and only its
             // content is wrong: a file of 8192 bytes gets 8092 bytes of junk.
             return f.write(junk.left(size - 100)) == size - 100;
         }},
        {"junk file where the store folder was",
         [](const QString& store, const QString&) {
             // The folder has to go first, since a file cannot be created at a path that a folder
             // occupies.
             if (!QDir(store).removeRecursively()) return false;
             QFile f(store);
             return f.open(QIODevice::WriteOnly) && f.write("junk\n") == 5;
         }},
    };
    // Six tools with three kinds of damage each make 18 rounds.
    for (const Tool& t : tools) {
        const QString tool = QString::fromLatin1(t.tool);
        for (const auto& d : damages) {
            SCOPED_TRACE(std::string(t.tool) + ": " + d.damage);
            // A new store for every round, so one damage is never laid on top of another.
            TempFolder folder;
            const QString store = folder.file(QStringLiteral("store"));
            const ToolRun made = runTool(tool, QStringList{store} + t.init, t.input);
            ASSERT_EQ(made.code, 0) << made;
            // The same command must succeed before the damage is done; only then does the later
            // exit 1 say something about the damage.
            const ToolRun whole = runTool(tool, QStringList{store} + t.list);
            ASSERT_EQ(whole.code, 0) << "the whole store lists: " << whole;

            ASSERT_TRUE(d.apply(store, QDir(store).filePath(QString::fromLatin1(t.database))));
            const ToolRun r = runTool(tool, QStringList{store} + t.list);
            EXPECT_EQ(r.code, 1) << r;
            EXPECT_TRUE(r.out.isEmpty()) << r;
            EXPECT_TRUE(r.err.startsWith(QStringLiteral("Cannot read the store: "))) << r;
            // Trimming also removes the blank after the colon, so a message without a reason is
            // shorter than the prefix and fails here.
            EXPECT_GT(r.err.trimmed().size(), QStringLiteral("Cannot read the store: ").size()) << "with its reason";
        }
    }
}

// init with the password on standard input, a keyword added, then served on a port of our
// choosing: the module logs on over HTTPS trusting the certificate the tool installed, adds,
// files and declares a document; Ctrl+C ends the server cleanly and list shows the document.
TEST(StandInTools, MeridioServerServesTheStoreItMadeUntilInterrupted)
{
    TempFolder folder;
    const QString store = folder.file(QStringLiteral("meridio"));
    const QString tool = QStringLiteral("velmora-meridio-server");
    // Contains a space, so the tool has to take the whole line as the password and not just its
    // first word.
    const QString password = QStringLiteral("Demo-Pa55 word");

    const ToolRun init =
        runTool(tool, {store, QStringLiteral("init"), QStringLiteral("clerk")}, password.toUtf8() + "\n");
    ASSERT_EQ(init.code, 0) << init;
    // The password must not be echoed in what the tool prints.
    EXPECT_FALSE(init.out.contains(password)) << init;
    ASSERT_EQ(
        runTool(tool, {store, QStringLiteral("keyword"), QStringLiteral("40"), QStringLiteral("Delta")}).code,
        0);
    {
        // In a block of its own so that this store object is destroyed before the server process
        // opens the same store.
        Meridio::Store s;
        ASSERT_TRUE(s.open(store, false));
        const Db::Recordset users =
            s.db().query(QStringLiteral("SELECT password FROM users WHERE name = 'clerk'"));
        ASSERT_FALSE(users.isNull());
        ASSERT_EQ(users.rowCount(), 1);
        EXPECT_FALSE(users.row(0).at(0).toString().contains(password)) << "kept only as a salted hash";
    }

    QString failure;
    const QString certificate = folder.file(QStringLiteral("server.pem"));
    ASSERT_TRUE(
        LocalServerProcess::makeCertificate(certificate, folder.file(QStringLiteral("server.key")), &failure))
        << failure.toStdString();
    // Picked at run time so that the test does not collide with a server already listening on this
    // machine.
    const int port = LocalServerProcess::freePort();
    QProcess server;
    // Declared after the process so that it runs before the process object is destroyed. It ends
    // the server on every way out, including an ASSERT that fails halfway through.
    const auto stop = qScopeGuard([&] { LocalServerProcess::stop(server); });
    server.start(toolProgram(tool), {store, QStringLiteral("serve"), QString::number(port), certificate,
                                     folder.file(QStringLiteral("server.key"))});
    ASSERT_TRUE(server.waitForStarted()) << server.errorString().toStdString();
    QString said;
    QElapsedTimer clock;
    clock.start();
    // Waits for the server's first full line, which tells that it is up and under which name. The
    // line may arrive in pieces, so the output is gathered until a newline is seen or the time is
    // over.
    while (!said.contains(u'\n') && clock.elapsed() < kStateWaitMs) {
        // Half a second without output is not an error while the server still runs; only a server
        // that has ended stops the loop early.
        if (!server.waitForReadyRead(500) && server.state() == QProcess::NotRunning) break;
        said += QString::fromUtf8(server.readAllStandardOutput());
    }
    const QString serverName = QStringLiteral("127.0.0.1:") + QString::number(port);
    ASSERT_TRUE(said.contains(QStringLiteral("the server name: ") + serverName + u'\n'))
        << said.toStdString() << server.readAllStandardError().toStdString();

    QString error;
    std::unique_ptr<Meridio::Module> module = Meridio::Module::Create(&error);
    ASSERT_NE(module, nullptr) << error.toStdString();
    module->SetDocumentServiceAddress(Meridio::ServiceAddress(serverName, Meridio::kDocumentServicePath));
    module->SetRecordsServiceAddress(Meridio::ServiceAddress(serverName, Meridio::kRecordsServicePath));
    // A wrong password gives an empty session. It is tried before the right one, so the logon that
    // follows also shows that a failed attempt does not lock the user out.
    EXPECT_TRUE(module->LogOn(QStringLiteral("clerk"), QStringLiteral("wrong")).isEmpty());
    const QString session = module->LogOn(QStringLiteral("clerk"), password);
    ASSERT_FALSE(session.isEmpty()) << module->lastError().toStdString();
    // Folder 100 is the default, while the document is filed in 101 below, so the listing cannot
    // pass by showing the default.
    EXPECT_EQ(module->DefaultFolder(session), 100);
    const QString file = folder.write(QStringLiteral("letter.pdf"), "%PDF-1.4 letter");
    Meridio::NewDocument d;
    d.file = file;
    d.title = QStringLiteral("A letter");
    d.author = QStringLiteral("Ann");
    // Optional fields travel with a flag that says they were given, as the category does below.
    d.authorSet = true;
    d.categoryId = 7;
    d.categorySet = true;
    // Keyword 40 is the one added with the tool. The listing must show the two in this order, 40
    // before 12, not sorted.
    d.keywordIds = {40, 12};
    // Names, kinds and values are parallel lists: entry n of each describes the same property, so
    // all three must have the same length.
    d.propertyNames = {QStringLiteral("Project")};
    d.propertyKinds = {QStringLiteral("numValue")};
    d.propertyValues = {QStringLiteral("42")};
    int32_t id = 0;
    ASSERT_TRUE(module->AddDocument(session, d, &id)) << module->lastError().toStdString();
    // Filing and declaring need the id that AddDocument returned and a session that is still open,
    // so both come before LogOff.
    EXPECT_TRUE(module->FileInFolder(session, 101, id)) << module->lastError().toStdString();
    EXPECT_TRUE(module->DeclareAsRecord(session, id, 501)) << module->lastError().toStdString();
    EXPECT_TRUE(module->LogOff(session));

    // SIGINT is what Ctrl+C sends in a terminal. Sent directly to the process here, it reaches the
    // server and not the test program.
    ASSERT_EQ(::kill(pid_t(server.processId()), SIGINT), 0);
    ASSERT_TRUE(server.waitForFinished(30000));
    // A process that does not handle SIGINT is ended by the signal, which Qt reports as a crash. A
    // normal exit with code 0 shows that the server caught it and shut down by itself.
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0) << server.readAllStandardError().toStdString();
    EXPECT_TRUE(
        QString::fromUtf8(server.readAllStandardOutput()).contains(QStringLiteral("Stopped by SIGINT")));

    // Run after the server has ended, so the listing shows what was really stored and not
    // something the server still held in memory.
    const ToolRun list = runTool(tool, {store, QStringLiteral("list")});
    ASSERT_EQ(list.code, 0) << list;
    EXPECT_TRUE(list.out.startsWith(QStringLiteral("document ") + QString::number(id) +
                                    QStringLiteral(": \"A letter\" from letter.pdf, added by clerk\n")))
        << list;
    // The listing puts names to the numbers sent by the module. Delta comes from the keyword
    // command; Finance, Alpha, Invoices and Contracts 2026 were not added by this test, so they
    // come from the store that init made.
    for (const char* line : {"    author: Ann\n", "    category: 7 Finance\n",
                             "    keywords: 40 Delta, 12 Alpha\n", "    property Project (numValue) = 42\n",
                             "    filed in: 101 Invoices\n", "    declared in: 501 Contracts 2026\n"})
        EXPECT_TRUE(list.out.contains(QString::fromLatin1(line))) << line << "\n" << list;
}
