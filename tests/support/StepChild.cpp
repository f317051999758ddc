/*
 * Starts this same test program again for one test and ends that run at a chosen moment, either
 * from inside at a named step or from outside with a kill. Environment variables carry everything
 * from parent to child: the parent functions set them, and the Given functions read them in the
 * child. The exit code tells the parent whether the child reached its step, and the child's output
 * goes into the failure message.
 */
#include "support/StepChild.h"

#include "foundation/SettingsStore_Class.h"
#include "platform/system/FileOps.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>

namespace StepChild {
namespace {
const QString kSettingsVariable = QStringLiteral("VELMORA_STEP_CHILD_CFG");
const QString kStepVariable = QStringLiteral("VELMORA_STEP_CHILD_END");
const QString kTempRecordsVariable = QStringLiteral("VELMORA_STEP_CHILD_TEMP_RECORDS");
const QString kNamedTempsVariable = QStringLiteral("VELMORA_STEP_CHILD_NAMED_TEMPS");
const QString kCopyFolderVariable = QStringLiteral("VELMORA_STEP_CHILD_COPY_FOLDER");
} // namespace

testing::AssertionResult RunEndedAt(const QString& childTest, const QString& settingsFile,
                                    const QString& step, const QList<QPair<QString, QString>>& extra)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kSettingsVariable, settingsFile);
    env.insert(kStepVariable, step);
    // The further values go in last, so one with the name of a variable set above replaces it.
    for (const auto& [name, value] : extra)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childTest});
    if (!child.waitForStarted()) return testing::AssertionFailure() << "the child did not start";
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return testing::AssertionFailure() << "the child did not end within two minutes";
    }
    // A gtest program that runs to its end returns 0 or 1, so kEndedAtStep shows that the child
    // left through EndIfGivenStep().
    if (child.exitCode() != kEndedAtStep)
        return testing::AssertionFailure() << "the child did not end at " << step.toStdString() << "\n"
                                           << child.readAll().toStdString();
    return testing::AssertionSuccess();
}

testing::AssertionResult RunKilledWhen(const QString& childTest, const QString& settingsFile,
                                       const std::function<bool()>& killWhen,
                                       const QList<QPair<QString, QString>>& extra)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kSettingsVariable, settingsFile);
    // A step of "-" replaces any inherited one and matches no hook's step name, so the child runs
    // on until it is killed.
    env.insert(kStepVariable, QStringLiteral("-"));
    for (const auto& [name, value] : extra)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childTest});
    if (!child.waitForStarted()) return testing::AssertionFailure() << "the child did not start";
    QDeadlineTimer deadline(120000);
    while (!killWhen()) {
        // This wait is also the pause between two looks at killWhen(), which runs in the parent
        // about every 20 ms.
        if (child.waitForFinished(20))
            return testing::AssertionFailure() << "the child ended before it was killed\n"
                                               << child.readAll().toStdString();
        if (deadline.hasExpired()) {
            child.kill();
            child.waitForFinished();
            return testing::AssertionFailure() << "the moment to kill the child never came\n"
                                               << child.readAll().toStdString();
        }
    }
    child.kill(); // SIGKILL
    child.waitForFinished();
    return testing::AssertionSuccess();
}

QString GivenSettingsFile()
{
    return qEnvironmentVariable(kSettingsVariable.toLatin1().constData());
}

QString GivenStep()
{
    return qEnvironmentVariable(kStepVariable.toLatin1().constData());
}

QString GivenValue(const QString& name)
{
    return qEnvironmentVariable(name.toLatin1().constData());
}

void EndIfGivenStep(const QString& step)
{
    // _Exit runs no destructors or exit handlers and flushes no streams, so files stay as they are
    // at this step. The step must not be empty, because GivenStep() is empty outside a child and
    // would match.
    if (step == GivenStep()) std::_Exit(kEndedAtStep);
}

QList<QPair<QString, QString>> CopyValues(const QString& recordFolder, bool named, const QString& targetFolder)
{
    // The flag travels as "1" or as an empty value: named gives "1", which InstallCopyStep() finds
    // not empty and so forbids nameless files.
    return {{kTempRecordsVariable, recordFolder},
            {kNamedTempsVariable, named ? QStringLiteral("1") : QString()},
            {kCopyFolderVariable, QFileInfo(targetFolder).absoluteFilePath()}};
}

void InstallCopyStep()
{
    FileOps::setTemporaryRecordFolder(GivenValue(kTempRecordsVariable));
    FileOps::setNamelessFilesAllowed(GivenValue(kNamedTempsVariable).isEmpty());
    FileOps::setCopyHook([](const QString& target) {
        // Only targets directly in the folder count: for /t/out, /t/out/a.tif matches and
        // /t/out/sub/a.tif does not.
        if (QFileInfo(target).absolutePath() == GivenValue(kCopyFolderVariable))
            EndIfGivenStep(QStringLiteral("copy naming"));
    });
}

std::shared_ptr<VelmoraSettings_Class> InstallGivenSettings()
{
    auto* settings = new VelmoraSettings_Class;
    // The file name has to be set before Load(), which reads from that store.
    settings->MainStore().setFileName(GivenSettingsFile());
    if (!settings->Load()) {
        ADD_FAILURE() << "the settings of " << GivenSettingsFile().toStdString() << " do not load";
        delete settings;
        return nullptr;
    }
    InstallSettings(settings);
    // The deleter takes the settings out of use before it frees them, so the program is not left
    // with a pointer to a deleted object.
    return std::shared_ptr<VelmoraSettings_Class>(settings, [](VelmoraSettings_Class* s) {
        InstallSettings(nullptr);
        delete s;
    });
}

} // namespace StepChild
