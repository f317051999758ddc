// An upload into a document-management destination (Domino, Hummingbird DM, over their
// client stand-ins' stores) whose run is ended, as a kill would end it, at a recorded step of
// its one row: before the row is handed to the connector, or once the store took the document
// and before the run went on. The next run finishes the row: the document is in the
// destination once. A row the destination may or may not have taken (ended before the store
// answered; neither store can be asked) goes again, and the upload log says so, naming it.
#include "foundation/Trap.h"
#include "platform/dms/domino/DominoStore.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "support/StepChild.h"
#include "upload/UploadRunFixture.h"

#include <gtest/gtest.h>

namespace {

const QString kDmsIndex = QStringLiteral("VELMORA_DMS_KILL_INDEX");
const QString kDmsStore = QStringLiteral("VELMORA_DMS_KILL_STORE");
const QString kDmsKind = QStringLiteral("VELMORA_DMS_KILL_KIND");
const QString kDmsServer = QStringLiteral("Mail01/Acme");
const QString kDmsDatabase = QStringLiteral("archive/scans.nsf");
const QString kDmsLibrary = QStringLiteral("DOCSLIB");

struct DmsCase
{
    const char* name;
    const char* destination; // as the destination list names it
    const char* step;        // where the first run ends
    bool resent;             // the next run sends it again (and logs that)
};

// The destination's store in folder, made when create, as the workstation's client.
bool useStore(const QString& destination, const QString& folder, bool create, QString* error)
{
    if (destination == QLatin1String("Domino")) {
        Notes::DominoStore store{folder};
        if (create && !(store.create(error) && store.addDatabase(kDmsServer, kDmsDatabase, error) &&
                        store.addForm(kDmsServer, kDmsDatabase, QStringLiteral("ScannedDoc"), {}, error)))
            return false;
        return store.makeCurrent(error);
    }
    HummingbirdDm::HummingbirdDmStore store{folder};
    if (create && !(store.create(error) && store.addLibrary(kDmsLibrary, error))) return false;
    return store.makeCurrent(kDmsLibrary, QStringLiteral("SCANNER"), error);
}

qsizetype storedDocuments(const QString& destination, const QString& folder, QString* error)
{
    if (destination == QLatin1String("Domino"))
        return Notes::DominoStore{folder}.documents(kDmsServer, kDmsDatabase, error).size();
    const HummingbirdDm::HummingbirdDmStore store{folder};
    const qsizetype count = store.documents().size();
    *error = store.lastError();
    return count;
}

class UploadDmsKill : public UploadRunTest, public ::testing::WithParamInterface<DmsCase>
{
};

} // namespace

// The child: the run over the settings, index file and store it is given, ended at its step.
TEST(UploadDmsKillChild, RunEndedAtItsStep)
{
    if (StepChild::GivenSettingsFile().isEmpty()) GTEST_SKIP() << "started by UploadDmsKill";
    QString error;
    ASSERT_TRUE(useStore(StepChild::GivenValue(kDmsKind), StepChild::GivenValue(kDmsStore), false, &error))
        << error.toStdString();
    Upload_Code::SetRunStepHook(StepChild::EndIfGivenStep);
    MsgBoxRecorder boxes;
    const auto settings = StepChild::InstallGivenSettings();
    ASSERT_TRUE(settings);
    UploadState().UploadInputFile = StepChild::GivenValue(kDmsIndex);
    NoWindowRunHost host;
    host.destination = settings->CurrentUpload()->EDRMSTab();
    // The child ends at its step; a run that returns at all fails below, whatever it reports.
    DropResult(Upload_Code::lxStoreData(host), "the child is ended at its step before the run returns");
    Upload_Code::SetRunStepHook({});
    FAIL() << "the run never reached " << StepChild::GivenStep().toStdString();
}

TEST_P(UploadDmsKill, TheRowInHandWhenTheRunEndedIsStoredOnce)
{
    const DmsCase& c = GetParam();
    const QString destination = QString::fromLatin1(c.destination);
    TempFolder dms;
    const QString storeFolder = dms.file(QStringLiteral("store"));
    QString error;
    ASSERT_TRUE(useStore(destination, storeFolder, true, &error)) << error.toStdString();
    if (destination == QLatin1String("Domino"))
        useUpload(
            "EDRMSTab=\"Domino\"\r\nDominoServer=\"Mail01/Acme\"\r\nDominoDataBase=\"archive/scans.nsf\"\r\n"
            "DominoFormName=\"ScannedDoc\"\r\nDominoComputeWithForm=False\r\nInputFieldNumber0=1\r\n"
            "DominoFieldName1=\"Title\"\r\nDominoFieldMandatory1=False\r\nInputFieldNumber1=2\r\n"
            "DominoFieldType1=\"String\"\r\n");
    else
        useUpload("EDRMSTab=\"HummingbirdDM\"\r\nPowerDOCSAPP_ID=\"IMAGING\"\r\nInputFieldNumber0=1\r\n"
                  "InputFieldNumber1=2\r\n");
    host.destination = destination;
    document(QStringLiteral("a.tif"), "letter a");
    const QString index = indexFile("a.tif,Invoice 7\r\n");

    ASSERT_TRUE(
        StepChild::RunEndedAt(QStringLiteral("UploadDmsKillChild.RunEndedAtItsStep"),
                              tmp.file(QStringLiteral("Velmora.cfg")), QString::fromLatin1(c.step),
                              {{kDmsIndex, index}, {kDmsStore, storeFolder}, {kDmsKind, destination}}));
    ASSERT_TRUE(useStore(destination, storeFolder, false, &error)) << error.toStdString();
    EXPECT_TRUE(run()) << host.statuses.join(u'|').toStdString();

    EXPECT_EQ(storedDocuments(destination, storeFolder, &error), 1)
        << "documents in the destination after the run ended at \"" << c.step
        << "\" and the next run: " << error.toStdString();
    const QByteArray resent = "a.tif - sent again: the last run ended while it was being sent, and " +
                              QByteArray(c.destination) + " cannot tell whether it arrived\r\n";
    EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch.log"))),
              (c.resent ? resent : QByteArray()) + "a.tif - upload completed\r\n");
    EXPECT_FALSE(QFile::exists(index));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UploadDmsKill,
    ::testing::Values(DmsCase{"DominoEndedBeforeTheSend", "Domino", "row sending", true},
                      DmsCase{"DominoEndedOnceStored", "Domino", "row sent", false},
                      DmsCase{"HummingbirdEndedBeforeTheSend", "HummingbirdDM", "row sending", true},
                      DmsCase{"HummingbirdEndedOnceStored", "HummingbirdDM", "row sent", false}),
    [](const ::testing::TestParamInfo<DmsCase>& info) { return std::string(info.param.name); });
