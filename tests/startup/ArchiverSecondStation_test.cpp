// Two workstations archive into one Velmora Archiver folder (a shared archive disc): this
// one runs "velmora -UPLOAD Arch" (the start routine, in this process), the other is the
// built program with data folders of its own ("velmora -UPLOAD Arch" as a process). The
// other station's run lands between this run opening the archive store and sending its first
// row, or (the control row) before this run starts; with numbered names and with the
// documents' own names. Either way both documents are in the archive, each in a file of its
// own, and the store holds a record for each: nothing one station delivered is replaced by
// the other.
#include "connectors/common/UploadGlobals.h"
#include "mainwindow/Main_Form.h"
#include "startup/StartUpTestSupport.h"
#include "startup/UnattendedUploadHooks.h"
#include "startup/VelmoraProcess.h"
#include "support/TempFolder.h"
#include "upload/UploadRun.h"
#include "upload/VelmoraArchiver_Code.h"

#include <QDir>
#include <QProcess>

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/types.h>

namespace {

const QByteArray kOurs = "this station's invoice, page 1";
const QByteArray kTheirs = "the other station's invoice, page 1";

struct StationRow
{
    const char* name;
    bool otherBetweenOpenAndRow; // else the other station's run ends before ours starts
    bool ownNames;               // the documents keep their own names in the archive
};

class ArchiverSecondStation : public UnattendedUploadTest, public ::testing::WithParamInterface<StationRow>
{
protected:
    void TearDown() override
    {
        if (other.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(other.processId()), SIGKILL);
            other.waitForFinished(5000);
        }
        UnattendedUploadTest::TearDown();
    }

    QString archive() const { return files.file(QStringLiteral("archive")); }
    QByteArray uploadSection(const QString& index, const QString& archiveFolder) const
    {
        const QByteArray ownNames = GetParam().ownNames ? "True" : "False";
        return "\r\n[Upload]\r\nUploadNames=\"_Default;Arch\"\r\n\r\n[Upload_Arch]\r\nInputTextFile=\"" +
               index.toUtf8() +
               "\"\r\nEDRMSTab=\"Velmora Archiver\"\r\nFieldDelimiter=\",\"\r\nHaltOnError=False\r\n"
               "SingleLogFile=False\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n"
               "VelmArchiveFieldName1=\"Customer\"\r\nVelmArchiveStoreIndexes=False\r\n"
               "VelmArchiveStoreImagesWithOriginalFilenames=" +
               ownNames + "\r\nVelmArchiveDiscPath=\"" + archiveFolder.toUtf8() + "\"\r\n";
    }
    // The other workstation: data folders of its own, its own index file, the same archive.
    QProcessEnvironment otherEnvironment() const
    {
        QProcessEnvironment env = VelmoraProcess::environment();
        for (const char* name : {"data", "config", "cache", "runtime"}) {
            const QString folder = files.file(QStringLiteral("other/xdg/") + QLatin1String(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        env.insert(QStringLiteral("XDG_DATA_HOME"), files.file(QStringLiteral("other/xdg/data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), files.file(QStringLiteral("other/xdg/config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), files.file(QStringLiteral("other/xdg/cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), files.file(QStringLiteral("other/xdg/runtime")));
        return env;
    }
    QString otherDataFolder() const { return files.file(QStringLiteral("other/xdg/data/Pellinor/Velmora")); }
    void prepareOther()
    {
        files.write(QStringLiteral("other/in/theirs.tif"), kTheirs);
        otherIndex = files.write(QStringLiteral("other/in/batch.txt"), "theirs.tif,Jones\r\n");
        QByteArray cfg = TempFolder::read(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Default.cfg"));
        const QByteArray last = "LastSettingName=\"Scan Documents\"";
        ASSERT_TRUE(cfg.contains(last));
        cfg.replace(last, last + "\r\nShowStartupHints=False");
        cfg += uploadSection(otherIndex, archive());
        QDir().mkpath(otherDataFolder());
        QFile file(otherDataFolder() + QStringLiteral("/Velmora.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cfg);
    }
    // The other station's whole run: started, waited for until its index file is gone (the
    // program stays open after its run), then closed.
    void runOther()
    {
        VelmoraProcess::startChild(
            other, {QStringLiteral("-DEBUGFILE"), QStringLiteral("-UPLOAD"), QStringLiteral("Arch")},
            otherEnvironment());
        if (HasFatalFailure()) return;
        ASSERT_TRUE(VelmoraProcess::waitUntil(
            [&] { return other.state() == QProcess::NotRunning || !QFileInfo::exists(otherIndex); },
            kChildStateWaitMs))
            << VelmoraProcess::debugLogTail(otherDataFolder()).toStdString();
        ASSERT_EQ(other.state(), QProcess::Running)
            << VelmoraProcess::debugLogTail(otherDataFolder()).toStdString();
        VelmoraProcess::killChild(other);
        ASSERT_FALSE(QFileInfo::exists(files.file(QStringLiteral("other/in/theirs.tif"))))
            << "the other station archived its document and let it go";
    }

    TempFolder files;
    QString otherIndex;
    QProcess other;
};

TEST_P(ArchiverSecondStation, EachStationsDocumentIsArchivedAndRecorded)
{
    const StationRow& c = GetParam();
    prepareOther();
    if (HasFatalFailure()) return;
    files.write(QStringLiteral("in/ours.tif"), kOurs);
    const QString index = files.write(QStringLiteral("in/batch.txt"), "ours.tif,Smith\r\n");
    shipSettings(shippedSettings() + uploadSection(index, archive()));

    // The hook runs inside the start-up below, so what it marks lives as long as the test.
    bool ran = false;
    if (!c.otherBetweenOpenAndRow) {
        runOther();
        if (HasFatalFailure()) return;
    } else {
        Upload_Code::SetRunStepHook([&](const QString& step) {
            if (step != QLatin1String("row sending") || ran) return;
            ran = true;
            runOther();
        });
    }
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-UPLOAD \"Arch\""), &exitCode, program.path()));
    Upload_Code::SetRunStepHook({});
    if (HasFatalFailure()) return;
    EXPECT_EQ(hooks->status, QStringLiteral("Upload completed.")) << hooks->status.toStdString();

    // Both documents, each in a file of its own in the archive.
    QList<QByteArray> archived;
    const QString documents = archive() + QStringLiteral("/Documents");
    for (const QString& name : QDir(documents).entryList(QDir::Files | QDir::Hidden))
        archived << TempFolder::read(documents + u'/' + name);
    EXPECT_EQ(archived.count(kOurs), 1);
    EXPECT_EQ(archived.count(kTheirs), 1) << "the other station's archived document is still there";
    EXPECT_EQ(archived.size(), 2);
    const QByteArray store = TempFolder::read(archive() + QStringLiteral("/store.xml"));
    EXPECT_EQ(store.count("<record "), 2) << store.toStdString();
    EXPECT_TRUE(store.contains("Smith"));
    EXPECT_TRUE(store.contains("Jones")) << "the other station's record is still in the store";
    EXPECT_FALSE(QFileInfo::exists(files.file(QStringLiteral("in/ours.tif"))));
    EXPECT_FALSE(QFileInfo::exists(index));
}

INSTANTIATE_TEST_SUITE_P(Stations, ArchiverSecondStation,
                         ::testing::Values(StationRow{"OneAfterTheOther", false, false},
                                           StationRow{"OtherStationBetweenOpenAndRow", true, false},
                                           StationRow{"OwnNamesOneAfterTheOther", false, true},
                                           StationRow{"OwnNamesOtherStationBetweenOpenAndRow", true, true}),
                         [](const ::testing::TestParamInfo<StationRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
