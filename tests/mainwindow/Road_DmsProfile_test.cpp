// Profiling into a document-management system as the operator walks it: the program started
// on the shipped settings with a job of their own that files into the Hummingbird DM library
// ("POWERDOCS40") or through DOCS Open ("DOCSOPEN39X"), a document of four pages split every
// two, and the main window's Profile command. The DM client's profile form is filled through
// its controls; the library then holds the first two pages as a new document with the
// profile's values, the working document keeps the other two, and the work audit has the
// document's row. A profile form the operator cancels files nothing and keeps every page;
// so does a library that refuses any step after the profile is made (a value, the profile,
// the version, its file), even when the profile it made cannot be taken back.

#include "audit/Audit_Code_Database.h"
#include "forms/DmClientWindows.h"
#include "mainwindow/ShippedProfileTestBase.h"
#include "platform/db/DbConnection.h"
#include "platform/dms/hummingbird/DocsOpen.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/imaging/PageView.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct DmsRoadCase
{
    const char* name;
    QByteArray type;
};

class RoadDmsFixture : public ShippedProfileTestBase
{
protected:
    void SetUp() override
    {
        ShippedProfileTestBase::SetUp();
        if (HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addLibrary(QStringLiteral("DOCSLIB"), &error)) << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(QStringLiteral("DOCSLIB"), QStringLiteral("JSMITH"), &error))
            << error.toStdString();
        DocsOpen::Testing::setRunning(false);
    }
    void TearDown() override
    {
        HummingbirdDm::HummingbirdDmStore::setFailingCall(QString());
        HummingbirdDm::SetClientWindows(nullptr);
        ShippedProfileTestBase::TearDown();
    }
    // The operator's job: documents of two pages, named automatically, filed into the library
    // with the profile values of the job.
    void startDmsJob(const QByteArray& type)
    {
        startWithJob(QByteArray(), "DM Filing",
                     "IntegrationType=\"" + type + "\"\r\nDefOutputDirectory=\"" + output.path().toUtf8() +
                         "\"\r\nUseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\n"
                         "UseAutoNaming=True\r\nMultiPage=True\r\nUpdateAuditDatabase=True\r\n"
                         "ProfileAppName=\"IMAGING\"\r\nProfileAUTHOR_ID=\"%AUTHOR_ID%\"\r\n"
                         "ProfileTYPE_ID=\"LETTER\"");
    }
    // The DM client's profile form: the document's name typed, then OK (or Cancel).
    int answerModal(QWidget& window) override
    {
        auto* form = qobject_cast<DmProfile_Form*>(&window);
        if (!form) return 0;
        ++profileForms;
        form->findChild<QLineEdit*>(QStringLiteral("txt_DOCNAME"))->setText(QStringLiteral("Letter of March"));
        (cancelForm ? form->Cancel_Button : form->OK_Button)->click();
        return form->result();
    }
    int completedRows(const QString& destination)
    {
        Db::Connection c;
        const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
        EXPECT_TRUE(Audit_Code::OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password));
        const Db::Recordset r =
            c.query(QStringLiteral("select count(*) from Completed_Work where Other_Destination = ?"),
                    {destination});
        return r.isNull() ? -1 : r.row(0)[0].toInt();
    }

    TempFolder storeFolder;
    TempFolder output;
    HummingbirdDm::HummingbirdDmStore store{storeFolder.file(QStringLiteral("dm"))};
    int profileForms = 0;
    bool cancelForm = false;
};

class RoadDmsProfile : public RoadDmsFixture, public ::testing::WithParamInterface<DmsRoadCase>
{
protected:
    void startDmsJob() { RoadDmsFixture::startDmsJob(GetParam().type); }
};

TEST_P(RoadDmsProfile, TheLibraryHoldsTheProfiledDocument)
{
    startDmsJob();
    loadPages({10, 11, 12, 13});

    pressProfile();

    EXPECT_EQ(profileForms, 1);
    const QList<HummingbirdDm::StoredDocument> documents = store.documents();
    ASSERT_EQ(documents.size(), 1) << prompts().join(u'|').toStdString();
    const HummingbirdDm::StoredDocument& filed = documents[0];
    EXPECT_EQ(filed.library, QStringLiteral("DOCSLIB"));
    EXPECT_EQ(filed.applicationId, QStringLiteral("IMAGING"));
    EXPECT_EQ(filed.attribute(QStringLiteral("DOCNAME")), QStringLiteral("Letter of March"));
    if (GetParam().type == "POWERDOCS40") {
        EXPECT_EQ(filed.attribute(QStringLiteral("AUTHOR_ID")), QStringLiteral("JSMITH"));
        EXPECT_EQ(filed.attribute(QStringLiteral("TYPE_ID")), QStringLiteral("LETTER"));
    }
    ASSERT_EQ(filed.versions.size(), 1);
    EXPECT_EQ(TiffTestFiles::fingerprints(filed.versions[0].file), original.mid(0, 2));
    ASSERT_TRUE(main().isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original.mid(2, 2));
    EXPECT_EQ(completedRows(QString::fromLatin1(GetParam().type)), 1);
}

TEST_P(RoadDmsProfile, ACancelledProfileFormKeepsEveryPage)
{
    startDmsJob();
    loadPages({10, 11, 12, 13});
    cancelForm = true;

    pressProfile();

    EXPECT_EQ(profileForms, 1);
    EXPECT_TRUE(store.documents().isEmpty());
    ASSERT_TRUE(main().isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original);
    EXPECT_TRUE(QDir(output.path()).entryList(QDir::Files).isEmpty())
        << QDir(output.path()).entryList(QDir::Files).join(u',').toStdString();
    EXPECT_EQ(completedRows(QString::fromLatin1(GetParam().type)), 0);
    EXPECT_TRUE(main().menus->mnuProfile->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Destinations, RoadDmsProfile,
                         ::testing::Values(DmsRoadCase{"HummingbirdDm", "POWERDOCS40"},
                                           DmsRoadCase{"DocsOpen", "DOCSOPEN39X"}),
                         [](const ::testing::TestParamInfo<DmsRoadCase>& info) {
                             return std::string(info.param.name);
                         });

// The library refuses one step after the DM destination has made the document's profile.
struct DmRoadRefusal
{
    const char* name;
    // The client call the library refuses ("" none).
    const char* refusedCall;
    // The library's folder of version files is a file: no version file can be stored.
    bool versionFolderDamaged;
    // The operator saw the profile form (the refusal came after it).
    int forms;
    // The profile the library made stays in it (it could not be removed).
    bool profileStays;
    // How the message the operator is shown ends.
    const char* messageEnd;
};

void PrintTo(const DmRoadRefusal& refusal, std::ostream* os)
{
    *os << refusal.name;
}

class RoadDmRefusal : public RoadDmsFixture, public ::testing::WithParamInterface<DmRoadRefusal>
{
};

TEST_P(RoadDmRefusal, NothingIsCountedFiledAndEveryPageStays)
{
    const DmRoadRefusal& refusal = GetParam();
    if (refusal.versionFolderDamaged) {
        QFile blocker(store.folder() + QStringLiteral("/versions"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    HummingbirdDm::HummingbirdDmStore::setFailingCall(QString::fromLatin1(refusal.refusedCall));
    startDmsJob("POWERDOCS40");
    loadPages({10, 11, 12, 13});

    pressProfile();

    EXPECT_EQ(profileForms, refusal.forms);
    const QStringList shown = prompts();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The document could not be filed in the DM library: ")))
        << shown[0].toStdString();
    const QList<HummingbirdDm::StoredDocument> documents = store.documents();
    // A profile left in the library is named by its number.
    const QString messageEnd = QString::fromLatin1(refusal.messageEnd)
                                   .replace(QStringLiteral("<number>"),
                                            QString::number(documents.isEmpty() ? 0 : documents[0].number));
    EXPECT_TRUE(shown[0].endsWith(messageEnd)) << shown[0].toStdString();
    if (refusal.profileStays) {
        ASSERT_EQ(documents.size(), 1);
        ASSERT_EQ(documents[0].versions.size(), 1);
        EXPECT_FALSE(documents[0].versions[0].registered) << "the library holds no content for it";
    } else {
        EXPECT_TRUE(documents.isEmpty());
    }
    // Not filed: the document keeps its pages, nothing is left in the output folder, and
    // the work audit has no row for it.
    ASSERT_TRUE(main().isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original);
    EXPECT_TRUE(QDir(output.path()).entryList(QDir::Files).isEmpty())
        << QDir(output.path()).entryList(QDir::Files).join(u',').toStdString();
    EXPECT_EQ(completedRows(QStringLiteral("POWERDOCS40")), 0);
    EXPECT_TRUE(main().menus->mnuProfile->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RoadDmRefusal,
    ::testing::Values(
        DmRoadRefusal{"RefusedValue", "SetAttribute", false, 0, false,
                      "the library refused the value of AUTHOR_ID"},
        DmRoadRefusal{"RefusedProfile", "Save", false, 1, false, "the library did not store the profile"},
        DmRoadRefusal{"RefusedVersion", "BeginWrite", false, 1, false, "; its profile was removed again"},
        DmRoadRefusal{"RefusedVersionFile", "RegisterFile", false, 1, false,
                      "; its profile was removed again"},
        DmRoadRefusal{"RefusedVersionFileAndRemoval", "Remove", true, 1, true,
                      "; its profile, DM document <number>, could not be removed from the library: The DM server "
                      "refused the call Remove"}),
    [](const ::testing::TestParamInfo<DmRoadRefusal>& info) { return std::string(info.param.name); });

} // namespace
