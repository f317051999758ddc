// The ODMA stand-in over its store: the list of systems, the system an application works
// with and its interface versions, the picker answered through its window, a document opened
// for its file, saved as a new version and closed (nothing left in the working folder), new
// documents, save-as ids, and the calls tests make fail.

#include "platform/dms/odma/Odma.h"
#include "platform/dms/odma/OdmaStore.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The name ties two calls together: ODMSetDMS chooses the system for it, and ODMRegisterApp then
// works with that system, so both have to be given the same one.
const QString kApp = QStringLiteral("Velmora");

// Answers the picker with the document of that name (cancels when none is given or listed).
class PickByName : public Odma::ClientWindows
{
public:
    // Returns an index into documents, the first one if names repeat, or -1 when none fits. What
    // was shown is recorded before the search, so a test can check it after a cancel too.
    int32_t selectDocument(QWidget*, const QString& systemName, const QList<Odma::PickableDocument>& documents) override
    {
        shownFor = systemName;
        listed = documents;
        for (int i = 0; i < documents.size(); ++i)
            if (documents[i].name == pick) return i;
        // Reaches the caller of ODMSelectDoc as ODM_E_CANCEL.
        return -1;
    }
    // Compared exactly, case included. Left unset it fits no named document, so the picker
    // cancels.
    QString pick;
    QString shownFor;
    QList<Odma::PickableDocument> listed;
};

// Sets up two systems that differ in version, key prefix and save-as ids, and makes the store the
// one that the free ODM functions use. Tests act through those functions and check the result
// through store.
class OdmaStandIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        // Added first with default options, and so first in the list of systems; its keys begin
        // with D.
        ASSERT_TRUE(store.addSystem(QStringLiteral("MHODMA"), QStringLiteral("Document Library"), {}, &error));
        Odma::SystemOptions old;
        // An application that registers with 200 is refused by this system, one with 100 is
        // accepted.
        old.maxVersion = 100;
        old.keyPrefix = QStringLiteral("A");
        old.plainSaveAsIds = true;
        ASSERT_TRUE(store.addSystem(QStringLiteral("OBJECTIV"), QStringLiteral("Records"), old, &error));
        // The ODM functions take no store argument; this call is what leads them to this one.
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
        // Hands over a pointer to a member of the fixture, so TearDown has to take it back before
        // the fixture is destroyed.
        Odma::SetClientWindows(&picker);
    }
    // Both settings outlive the fixture. A picker left set would be a dangling pointer in the next
    // test, and a failing call left set would make that test fail as well.
    void TearDown() override
    {
        Odma::SetClientWindows(nullptr);
        Odma::OdmaStore::setFailingCall(QString());
    }
    // Writes one page per seed, so {5, 6} makes two pages; tests tell versions apart by that
    // count. EXPECT is used because gtest's ASSERT cannot stand in a function that returns a
    // value.
    QString tiff(const QString& name, const QList<int>& seeds)
    {
        const QString path = files.file(name);
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, seeds));
        return path;
    }
    // Chooses the system first, because registering works with the one chosen for the name. The
    // default version suits MHODMA; for OBJECTIV pass 100. The caller has to unregister the
    // handle.
    int32_t registerFor(const QString& system, int16_t version = 200)
    {
        EXPECT_EQ(Odma::ODMSetDMS(kApp, system), Odma::ODM_SUCCESS);
        int32_t handle = 0;
        EXPECT_EQ(Odma::ODMRegisterApp(&handle, version, kApp, nullptr), Odma::ODM_SUCCESS);
        return handle;
    }

    TempFolder folder;
    TempFolder files;
    // Uses folder's path, so it has to stay declared below folder.
    Odma::OdmaStore store{folder.file(QStringLiteral("odma"))};
    PickByName picker;
};

} // namespace

TEST_F(OdmaStandIn, ListsItsSystemsEndedByAnEmptyEntry)
{
    QByteArray list;
    ASSERT_EQ(Odma::ODMGetDMSList(&list, Odma::kDmsListSize), Odma::ODM_SUCCESS);
    EXPECT_EQ(list.size(), Odma::kDmsListSize);
    // The length is given because the text contains NULs, at which QByteArray would otherwise
    // stop: 6 + 1 for MHODMA, 8 + 1 for OBJECTIV and 1 for the empty entry make 17.
    EXPECT_TRUE(list.startsWith(QByteArray("MHODMA\0OBJECTIV\0\0", 17)));

    ASSERT_TRUE(Odma::OdmaStore::unconfigure());
    // Without a store the call still succeeds; the list just begins with its empty entry.
    ASSERT_EQ(Odma::ODMGetDMSList(&list, Odma::kDmsListSize), Odma::ODM_SUCCESS);
    EXPECT_EQ(list.at(0), '\0') << "no store: no system";
}

TEST_F(OdmaStandIn, AnUnknownSystemOrAnUnspokenVersionIsRefused)
{
    EXPECT_EQ(Odma::ODMSetDMS(kApp, QStringLiteral("NOSUCH")), Odma::ODM_E_NODMS);
    ASSERT_EQ(Odma::ODMSetDMS(kApp, QStringLiteral("OBJECTIV")), Odma::ODM_SUCCESS);
    int32_t handle = 0;
    // 200 is above the maxVersion of 100 set for OBJECTIV. The next call differs only in the
    // version, so the version alone decides.
    EXPECT_EQ(Odma::ODMRegisterApp(&handle, 200, kApp, nullptr), Odma::ODM_E_VERSION);
    EXPECT_EQ(Odma::ODMRegisterApp(&handle, 100, kApp, nullptr), Odma::ODM_SUCCESS);
    Odma::ODMUnRegisterApp(handle);
    QByteArray id;
    EXPECT_EQ(Odma::ODMNewDoc(handle, &id, 16, QStringLiteral(".tif")), Odma::ODM_E_HANDLE)
        << "an unregistered handle is refused";
}

TEST_F(OdmaStandIn, APickedDocumentOpensAsAWorkingCopyThatSavesAsItsNextVersion)
{
    QString invoice, error;
    ASSERT_TRUE(store.addDocument(QStringLiteral("MHODMA"), QStringLiteral("Invoice 42"),
                                  tiff(QStringLiteral("invoice.tif"), {5, 6}), &invoice, &error))
        << error.toStdString();
    const int32_t handle = registerFor(QStringLiteral("MHODMA"));

    picker.pick = QStringLiteral("Invoice 42");
    // The buffer has a fixed size and keeps it after the call; BufferText takes the id out of it.
    QByteArray idBuffer(Odma::kIdSize, '\0');
    int32_t flags = 2;
    ASSERT_EQ(Odma::ODMSelectDoc(handle, &idBuffer, &flags), Odma::ODM_SUCCESS);
    EXPECT_EQ(idBuffer.size(), Odma::kIdSize);
    const QString id = Odma::BufferText(idBuffer);
    EXPECT_EQ(id, invoice);
    EXPECT_EQ(id, QStringLiteral("::ODMA\\MHODMA\\D0000001"));
    EXPECT_EQ(picker.shownFor, QStringLiteral("Document Library"));

    QByteArray location(Odma::kIdSize, '\0');
    ASSERT_EQ(Odma::ODMOpenDoc(handle, 1, id, &location), Odma::ODM_SUCCESS);
    const QString working = Odma::BufferText(location);
    // The working copy is named after the document, with the suffix of its format, not after the
    // source invoice.tif.
    EXPECT_EQ(QFileInfo(working).fileName(), QStringLiteral("Invoice 42.tif"));
    EXPECT_EQ(TiffTestFiles::fingerprints(working).size(), 2);

    // QFile::copy does not overwrite, so the old file has to go first. The new one needs the same
    // path, because ODMSaveDoc is told only the id and takes the content from the working file.
    ASSERT_TRUE(QFile::remove(working));
    ASSERT_TRUE(QFile::copy(tiff(QStringLiteral("more.tif"), {5, 6, 7}), working));
    QByteArray saved(Odma::kIdSize, '\0');
    ASSERT_EQ(Odma::ODMSaveDoc(handle, id, &saved), Odma::ODM_SUCCESS);
    // Saving adds a version under the same id, so ids held by the application stay good.
    EXPECT_EQ(Odma::BufferText(saved), id);
    ASSERT_EQ(Odma::ODMCloseDoc(handle, id), Odma::ODM_SUCCESS);
    Odma::ODMUnRegisterApp(handle);

    Odma::StoredDocument stored;
    ASSERT_TRUE(store.document(id, &stored));
    // ASSERT, since the next lines index both versions. They are kept oldest first: two pages in
    // the first, three in the second.
    ASSERT_EQ(stored.versions.size(), 2);
    EXPECT_EQ(TiffTestFiles::fingerprints(stored.versions[1]).size(), 3);
    EXPECT_EQ(TiffTestFiles::fingerprints(stored.versions[0]).size(), 2) << "the first version stays";
    EXPECT_TRUE(store.openWorkingFiles().isEmpty()) << store.openWorkingFiles().join(u' ').toStdString();
}

TEST_F(OdmaStandIn, ACancelledPickerChoosesNothing)
{
    QString id;
    ASSERT_TRUE(store.addDocument(QStringLiteral("MHODMA"), QStringLiteral("Invoice 42"),
                                  tiff(QStringLiteral("invoice.tif"), {5}), &id));
    // picker.pick is left unset here, which is what makes the picker cancel.
    const int32_t handle = registerFor(QStringLiteral("MHODMA"));
    QByteArray idBuffer(Odma::kIdSize, '\0');
    int32_t flags = 2;
    EXPECT_EQ(Odma::ODMSelectDoc(handle, &idBuffer, &flags), Odma::ODM_E_CANCEL);
    // Shows that the picker was really asked and had a document to offer, so the cancel was its
    // answer and not the result of an empty list.
    EXPECT_EQ(picker.listed.size(), 1);
    Odma::ODMUnRegisterApp(handle);
}

TEST_F(OdmaStandIn, ANewDocumentIsNamedAndSavedAndAPlainSystemAnswersSaveAsWithItsKey)
{
    const int32_t handle = registerFor(QStringLiteral("OBJECTIV"), 100);
    QByteArray idBuffer(Odma::kIdSize, '\0');
    // The id is given out before there is a name or any content; both follow in separate calls.
    ASSERT_EQ(Odma::ODMNewDoc(handle, &idBuffer, 16, QStringLiteral(".tif")), Odma::ODM_SUCCESS);
    const QString id = Odma::BufferText(idBuffer);
    EXPECT_EQ(id, QStringLiteral("::ODMA\\OBJECTIV\\A0000001"));
    ASSERT_EQ(Odma::ODMSetDocInfo(handle, id, Odma::kDocName, QStringLiteral("Letter")), Odma::ODM_SUCCESS);

    QByteArray newId(Odma::kIdSize, '\0');
    int handled = 0;
    // The callback is called once. It returns an empty string, and the call still succeeds and
    // fills newId.
    ASSERT_EQ(Odma::ODMSaveAs(handle, id, &newId, QStringLiteral(".tif"),
                              [&](const QString&) {
                                  ++handled;
                                  return QString();
                              }),
              Odma::ODM_SUCCESS);
    // The key of the same document, so save-as has not made a second one.
    EXPECT_EQ(Odma::BufferText(newId), QStringLiteral("A0000001"));
    EXPECT_EQ(handled, 1);

    QByteArray location(Odma::kIdSize, '\0');
    ASSERT_EQ(Odma::ODMOpenDoc(handle, 1, id, &location), Odma::ODM_SUCCESS);
    // QFileInfo also gives size 0 for a file that does not exist; the ASSERT on remove below
    // proves that it was there.
    EXPECT_EQ(QFileInfo(Odma::BufferText(location)).size(), 0) << "a new document opens empty";
    ASSERT_TRUE(QFile::remove(Odma::BufferText(location)));
    ASSERT_TRUE(QFile::copy(tiff(QStringLiteral("letter.tif"), {9}), Odma::BufferText(location)));
    QByteArray saved(Odma::kIdSize, '\0');
    ASSERT_EQ(Odma::ODMSaveDoc(handle, id, &saved), Odma::ODM_SUCCESS);
    // There is no ODMCloseDoc before this on purpose: the last check of the test needs a document
    // still open at this point.
    Odma::ODMUnRegisterApp(handle);

    Odma::StoredDocument stored;
    ASSERT_TRUE(store.document(id, &stored));
    EXPECT_EQ(stored.name, QStringLiteral("Letter"));
    EXPECT_EQ(stored.format, QStringLiteral(".tif"));
    // Only the save made a version; the empty file the document opened with does not count as one.
    ASSERT_EQ(stored.versions.size(), 1);
    EXPECT_TRUE(store.openWorkingFiles().isEmpty()) << "unregistering closes what was left open";
}

TEST_F(OdmaStandIn, ARefusedSaveStoresNothingAndSavingAClosedDocumentIsRefused)
{
    QString id;
    ASSERT_TRUE(store.addDocument(QStringLiteral("MHODMA"), QStringLiteral("Invoice"),
                                  tiff(QStringLiteral("invoice.tif"), {5}), &id));
    const int32_t handle = registerFor(QStringLiteral("MHODMA"));
    QByteArray saved(Odma::kIdSize, '\0');
    // The document exists but has no working copy yet, which gives its own error code, different
    // from the failed save below.
    EXPECT_EQ(Odma::ODMSaveDoc(handle, id, &saved), Odma::ODM_E_NOTOPEN);
    QByteArray location(Odma::kIdSize, '\0');
    ASSERT_EQ(Odma::ODMOpenDoc(handle, 1, id, &location), Odma::ODM_SUCCESS);
    // Only the named call fails from here on; ODMOpenDoc still gives its ordinary answers below.
    Odma::OdmaStore::setFailingCall(QStringLiteral("ODMSaveDoc"));
    EXPECT_EQ(Odma::ODMSaveDoc(handle, id, &saved), Odma::ODM_E_FAIL);
    EXPECT_EQ(Odma::ODMOpenDoc(handle, 1, QStringLiteral("::ODMA\\MHODMA\\D0000099"), &location), Odma::ODM_E_DOCID);
    EXPECT_EQ(Odma::ODMOpenDoc(handle, 1, QStringLiteral("::ODMA\\OBJECTIV\\A0000001"), &location),
              Odma::ODM_E_DOCID)
        << "a document of another system";
    Odma::ODMUnRegisterApp(handle);
    Odma::StoredDocument stored;
    ASSERT_TRUE(store.document(id, &stored));
    // The one version is that of addDocument: neither the two refused saves nor the closing at
    // unregistering added another.
    EXPECT_EQ(stored.versions.size(), 1);
}
