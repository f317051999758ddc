// The DM client stand-in over its local store: the client found through the registry as the
// real client keeps it, a new profile stored with its attributes and its file, a document
// opened for editing and checked in, a new version, a stored document removed, and the
// client's windows answering "cancelled" while none are installed.

#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/registry/Registry.h"
#include "support/TempFolder.h"

#include <QDate>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace HummingbirdDm;

namespace {

// The fixture builds a fresh store with one library, makes it current and lets a test act through
// the client's objects. The outcome is then read through store directly, so a check does not
// depend on the client object that did the work. GoogleTest makes a new fixture object for each
// test, so documents and their numbers do not carry over.
class HummingbirdDmTest : public ::testing::Test
{
protected:
    // An ASSERT that fails here is fatal, and GoogleTest then skips the test body. Creating the
    // store is a step of its own: the set-up test below shows that makeCurrent succeeds even for a
    // store that was not created.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addLibrary(QStringLiteral("DOCSLIB"), &error)) << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(QStringLiteral("DOCSLIB"), QStringLiteral("JSMITH"), &error))
            << error.toStdString();
    }
    // The failing call is set through a static function and so outlives the fixture. Clearing it
    // here also covers a test that stops early at an ASSERT; without it the next test in the same
    // process would meet the refusal.
    void TearDown() override { HummingbirdDmStore::setFailingCall(QString()); }

    // Starts a client and gives out its current library. The application is parked in the member
    // app, so it outlives the call, and a second call replaces the first application. ASSERT
    // cannot be used in a function that returns a value, so a failure is only recorded and the
    // caller has to check for null.
    std::unique_ptr<Library> library()
    {
        QString error;
        app = CreateApplication(&error);
        EXPECT_NE(app, nullptr) << error.toStdString();
        return app ? app->CurrentLibrary() : nullptr;
    }
    // Stores a new profile with its file the way an upload does; its number, 0 on failure.
    int32_t storeNew(Library& lib, const QByteArray& content, const QString& docName)
    {
        // The order matters: attributes are set before Save, and the version is asked for after
        // Save because an unsaved profile has none. A step that fails ends the upload with 0,
        // which no stored document bears since real numbers are above 0.
        std::unique_ptr<Profile> profile = lib.NewProfile(0, QStringLiteral("TIFF"));
        if (!profile || !profile->SetAttribute(QStringLiteral("DOCNAME"), docName) || !profile->Save(0))
            return 0;
        std::unique_ptr<Version> version = profile->DocumentVersion();
        if (!version || !version->BeginWrite(0)) return 0;
        // The client does not take the content itself. It names a local file, the caller fills it,
        // and RegisterFile then reports it as written.
        QFile file(version->FilePath());
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return 0;
        // QFile buffers what is written, so a full count from write does not mean the bytes are on
        // disk. Closing first makes sure RegisterFile meets the whole file.
        file.close();
        if (!version->RegisterFile()) return 0;
        if (!version->Release(0)) return 0;
        const int32_t number = profile->DocumentNumber();
        profile->Close();
        return number;
    }

    // Members are built in this order and destroyed in reverse. The folder has to come before
    // store, whose initializer asks it for a path, and app comes last so that the client goes
    // before the store it works on.
    TempFolder folder;
    HummingbirdDmStore store{folder.file(QStringLiteral("dm"))};
    // Source documents lie in a folder of their own, so they do not mix with the store's files.
    TempFolder files;
    std::unique_ptr<Application> app;
};

} // namespace

// A plain TEST, because the fixture would make a store current. The first call needs a registry
// that names no store; the second has a store that is named but does not exist, and each gives its
// own reason.
TEST(HummingbirdDmSetupTest, TheClientTellsWhyItCannotStart)
{
    QString error;
    EXPECT_EQ(CreateApplication(&error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("Library Store"))) << error.toStdString();

    TempFolder folder;
    HummingbirdDmStore missing(folder.file(QStringLiteral("nowhere")));
    ASSERT_TRUE(missing.makeCurrent(QStringLiteral("DOCSLIB"), QStringLiteral("JSMITH"), &error));
    // Emptied so that the checks below read the reason of the second attempt and not what the
    // first one left.
    error.clear();
    EXPECT_EQ(CreateApplication(&error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be opened"))) << error.toStdString();
    EXPECT_TRUE(error.contains(missing.folder())) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing.folder())) << "a missing store is not made by the client";
}

TEST_F(HummingbirdDmTest, ANewProfileIsStoredWithItsAttributesAndItsFile)
{
    std::unique_ptr<Library> lib = library();
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->Name(), QStringLiteral("DOCSLIB"));
    EXPECT_EQ(app->UserId(), QStringLiteral("JSMITH"));
    std::unique_ptr<Profile> profile = lib->NewProfile(0, QStringLiteral("ACROBAT"));
    ASSERT_NE(profile, nullptr);
    // The number stays 0 until Save gives the profile a real one.
    EXPECT_EQ(profile->DocumentNumber(), 0);
    EXPECT_EQ(profile->DocumentVersion(), nullptr) << "no version before the profile is stored";
    EXPECT_TRUE(profile->SetAttribute(QStringLiteral("DOCNAME"), QStringLiteral("Invoice 42")));
    EXPECT_TRUE(profile->SetAttribute(QStringLiteral("TYPIST_ID"), QStringLiteral("CLERK")));
    EXPECT_TRUE(profile->SetAttribute(QStringLiteral("INVOICE_DATE"), QDate(2024, 11, 5)));
    // The second spelling replaces the value set under DOCNAME instead of adding another
    // attribute, so both the profile and the store later answer "Invoice 43".
    EXPECT_TRUE(profile->SetAttribute(QStringLiteral("docname"), QStringLiteral("Invoice 43")))
        << "names are matched without regard to case";
    // A default QDate is an invalid date, and the refusal shows in the return value.
    EXPECT_FALSE(profile->SetAttribute(QStringLiteral("DUE"), QDate())) << "no date in a date attribute";
    EXPECT_EQ(profile->Attribute(QStringLiteral("DOCNAME")).toString(), QStringLiteral("Invoice 43"));
    ASSERT_TRUE(profile->Save(0));
    const int32_t number = profile->DocumentNumber();
    EXPECT_GT(number, 0);
    std::unique_ptr<Version> version = profile->DocumentVersion();
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->VersionNumber(), 1);
    ASSERT_TRUE(version->BeginWrite(0));
    const QString path = version->FilePath();
    // For document number 7 the path would contain "-#7-V1". The ending .pdf follows from the
    // application id ACROBAT, as the test has named no extension and written no content yet.
    EXPECT_TRUE(path.contains(QStringLiteral("-#%1-V1").arg(number))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".pdf"))) << path.toStdString();
    const QByteArray content = "%PDF-1.4 the document";
    {
        // The inner block ends the QFile's life, which flushes and closes it before the file is
        // registered.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ASSERT_TRUE(version->RegisterFile());
    EXPECT_TRUE(version->Release(0));
    profile->Close();

    StoredDocument stored;
    ASSERT_TRUE(store.document(number, &stored)) << store.lastError().toStdString();
    EXPECT_EQ(stored.library, QStringLiteral("DOCSLIB"));
    EXPECT_EQ(stored.applicationId, QStringLiteral("ACROBAT"));
    EXPECT_EQ(stored.attribute(QStringLiteral("DOCNAME")), QStringLiteral("Invoice 43"));
    // The attribute was set as a QDate; the store gives it back as ISO text, year first.
    EXPECT_EQ(stored.attribute(QStringLiteral("INVOICE_DATE")), QStringLiteral("2024-11-05"));
    ASSERT_EQ(stored.versions.size(), 1);
    EXPECT_TRUE(stored.versions[0].registered);
    EXPECT_EQ(stored.versions[0].author, QStringLiteral("JSMITH")) << "no AUTHOR_ID: the user logged on";
    EXPECT_EQ(stored.versions[0].typist, QStringLiteral("CLERK"));
    EXPECT_EQ(TempFolder::read(stored.versions[0].file), content);
    EXPECT_NE(stored.versions[0].file, path) << "the store keeps its own copy";
}

TEST_F(HummingbirdDmTest, ADocumentOpenedForEditingIsCheckedInAndGetsNewVersions)
{
    const QString source = files.write(QStringLiteral("page.tif"), "first content");
    int32_t number = 0;
    QString local;
    QString error;
    NewDocument added;
    added.library = QStringLiteral("DOCSLIB");
    added.attributes = {{QStringLiteral("DOCNAME"), QStringLiteral("Contract")},
                        {QStringLiteral("AUTHOR_ID"), QStringLiteral("AJONES")}};
    added.file = source;
    // This one call does the whole upload and answers the new number and the path of the local
    // working copy, which keeps the source's extension.
    ASSERT_TRUE(store.addDocument(added, &number, &local, &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(local).fileName(), QStringLiteral("DOCSLIB-#%1-V1.tif").arg(number));
    EXPECT_EQ(TempFolder::read(local), QByteArray("first content"));

    std::unique_ptr<Library> lib = library();
    ASSERT_NE(lib, nullptr);
    // The store holds a single document, so a number 100 higher belongs to none and the answer is
    // null.
    EXPECT_EQ(lib->DocumentByNumber(number + 100), nullptr);
    std::unique_ptr<Document> doc = lib->DocumentByNumber(number);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->DocumentNumber(), number);
    EXPECT_EQ(doc->FilePath(), local);

    // Saved over in place, then checked in: the stored version takes the new content.
    {
        // WriteOnly by itself truncates, so the working copy holds just the new text afterwards.
        QFile file(doc->FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("edited content");
    }
    StoredDocument stored;
    ASSERT_TRUE(store.document(number, &stored));
    EXPECT_EQ(TempFolder::read(stored.versions[0].file), QByteArray("first content"))
        << "not before check-in";
    ASSERT_TRUE(doc->Save());
    // The StoredDocument is filled by the call and does not follow the store, so it has to be read
    // again after the check-in.
    ASSERT_TRUE(store.document(number, &stored));
    EXPECT_EQ(TempFolder::read(stored.versions[0].file), QByteArray("edited content"));
    // One check-in after one Save: storing the document through addDocument did not count as one.
    EXPECT_EQ(stored.versions[0].checkIns, 1);
    EXPECT_EQ(stored.versions[0].author, QStringLiteral("AJONES"));

    // A new version with its own author and typist becomes the current one.
    std::unique_ptr<Version> v2 = doc->NewVersion(QStringLiteral("BLEE"), QStringLiteral("CKIM"));
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->VersionNumber(), 2);
    ASSERT_TRUE(v2->BeginWrite(0));
    EXPECT_TRUE(v2->FilePath().contains(QStringLiteral("-#%1-V2").arg(number)));
    {
        QFile file(v2->FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("second version");
    }
    ASSERT_TRUE(v2->RegisterFile());
    // The open document follows the new version without being fetched again. Both its path and its
    // current version move on once the file is registered.
    EXPECT_EQ(doc->FilePath(), v2->FilePath());
    ASSERT_NE(doc->CurrentVersion(), nullptr);
    EXPECT_EQ(doc->CurrentVersion()->VersionNumber(), 2);
    EXPECT_TRUE(doc->Close());
    ASSERT_TRUE(store.document(number, &stored));
    ASSERT_EQ(stored.versions.size(), 2);
    EXPECT_EQ(stored.versions[1].author, QStringLiteral("BLEE"));
    EXPECT_EQ(stored.versions[1].typist, QStringLiteral("CKIM"));
    EXPECT_EQ(TempFolder::read(stored.versions[1].file), QByteArray("second version"));
    // Index 0 is still version 1, and adding version 2 leaves its edited content alone.
    EXPECT_EQ(TempFolder::read(stored.versions[0].file), QByteArray("edited content"));
}

TEST_F(HummingbirdDmTest, ARemovedDocumentLeavesNothingInTheLibrary)
{
    std::unique_ptr<Library> lib = library();
    ASSERT_NE(lib, nullptr);
    // This complete document is the control: removing the other one must not touch it.
    const int32_t kept = storeNew(*lib, "kept", QStringLiteral("Kept"));
    ASSERT_GT(kept, 0);
    std::unique_ptr<Profile> profile = lib->NewProfile(0, QStringLiteral("TIFF"));
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(profile->Save(0));
    std::unique_ptr<Version> version = profile->DocumentVersion();
    ASSERT_NE(version, nullptr);
    // The second document is left halfway on purpose: saved, opened for writing and its file
    // written, but neither registered nor released. Remove has to clear up from that state.
    ASSERT_TRUE(version->BeginWrite(0));
    QFile file(version->FilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("half");
    file.close();
    // A saved profile counts as a document at once, even though its file is not registered.
    EXPECT_EQ(store.documents(QStringLiteral("DOCSLIB")).size(), 2);

    ASSERT_TRUE(profile->Remove());
    EXPECT_EQ(profile->DocumentNumber(), 0);
    const QList<StoredDocument> left = store.documents(QStringLiteral("DOCSLIB"));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].number, kept);
    // The working copy of the kept document stays after its profile was closed, so one local file
    // is expected here and not none.
    EXPECT_EQ(store.localFiles().size(), 1) << store.localFiles().join(u' ').toStdString();
    EXPECT_TRUE(store.localFiles().value(0).contains(QStringLiteral("-#%1-V1").arg(kept)));
}

TEST_F(HummingbirdDmTest, AFailingCallFailsAsTheClientWould)
{
    std::unique_ptr<Library> lib = library();
    ASSERT_NE(lib, nullptr);
    // Each name is a step of storeNew, in the order it makes them, so each pass stops one step
    // further on and still has to answer 0.
    for (const char* call : {"NewProfile", "SetAttribute", "Save", "BeginWrite", "RegisterFile"}) {
        SCOPED_TRACE(call);
        HummingbirdDmStore::setFailingCall(QString::fromLatin1(call));
        EXPECT_EQ(storeNew(*lib, "content", QStringLiteral("Failing")), 0);
    }
    HummingbirdDmStore::setFailingCall(QString());
    // The same upload succeeds with the switch off, which shows that the failures above came from
    // the switch.
    EXPECT_GT(storeNew(*lib, "content", QStringLiteral("Passing")), 0);
}

TEST_F(HummingbirdDmTest, WithoutWindowsTheFormAndTheDialogAnswerCancelled)
{
    // Set explicitly, so the result does not depend on windows that an earlier test may have
    // installed.
    SetClientWindows(nullptr);
    std::unique_ptr<Library> lib = library();
    ASSERT_NE(lib, nullptr);
    // With a document in the library, the null from the open dialog means a cancelled choice and
    // not a list with nothing in it.
    ASSERT_GT(storeNew(*lib, "content", QStringLiteral("Listed")), 0);
    std::unique_ptr<Profile> profile = lib->NewProfile(0, QStringLiteral("TIFF"));
    ASSERT_NE(profile, nullptr);
    EXPECT_FALSE(profile->ShowForm(1));
    EXPECT_EQ(app->ShowOpenDialog(1), nullptr);
}
