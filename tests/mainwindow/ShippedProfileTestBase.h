#pragma once
// Profiling as a new user meets it: the real start-up on fresh data folders, from the
// shipped Default.cfg with what the operator added to it (keys of [Settings] and one job of
// their own, made the current job), a document loaded as the working document, and the
// main window's Profile command. Message boxes are answered by a recorder (OK), modal
// windows by answerModal (closed unless a test answers them), their names kept in modals.

#include "audit/Audit_Code_Database.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/StartUpTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/RefusalSweep.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

class ShippedProfileTestBase : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        Profiling() = ProfilingGlobals{};
        Output() = OutputGlobals{};
        answering = MsgBoxTesting::setModalHook([this](QWidget& window) {
            modals << window.objectName();
            return answerModal(window);
        });
    }
    void TearDown() override
    {
        Audit_Code::DropWriterConnection();
        MsgBoxTesting::setModalHook(answering);
        StartUpRunTest::TearDown();
    }
    // The answer to a modal window (a dialog's result code).
    virtual int answerModal(QWidget&) { return 0; }

    // Starts the program on the shipped settings with settingsKeys added to [Settings] and
    // the job jobName ("Key=Value" lines joined by CR LF) added as the current job.
    void startWithJob(const QByteArray& settingsKeys, const QByteArray& jobName, const QByteArray& jobKeys)
    {
        QFile shipped(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Default.cfg"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        QByteArray cfg = shipped.readAll();
        const QByteArray names = "SettingNames=\"Scan Documents;Import Files;Colour Scan;Barcode Separation\"";
        const QByteArray last = "LastSettingName=\"Scan Documents\"";
        ASSERT_TRUE(cfg.contains(names) && cfg.contains(last) && cfg.contains("[Settings]\r\n"));
        cfg.replace(names, names.chopped(1) + ';' + jobName + '"');
        cfg.replace(last, "LastSettingName=\"" + jobName + '"');
        if (!settingsKeys.isEmpty()) cfg.replace("[Settings]\r\n", "[Settings]\r\n" + settingsKeys + "\r\n");
        cfg += "\r\n[Settings_" + jobName + "]\r\n" + jobKeys + "\r\n";
        QFile::remove(program.file("Default.cfg"));
        program.write(QStringLiteral("Default.cfg"), cfg);
        int exitCode = -1;
        ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
        ASSERT_NE(Main_Form::instance(), nullptr);
        ASSERT_EQ(RequireSettings().CurrentJob()->name(), QString::fromUtf8(jobName));
        ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
        boxesAtStart = int(boxes.requests().size());
    }
    Main_Form& main() { return *Main_Form::instance(); }
    QString cacheFolder() { return RequireUserSettings().CachePath(); }
    QString workingFile() { return RequireUserSettings().TempFilePath(0); }
    QStringList cacheFiles() { return QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Writes bilevel pages of these seeds and loads them as the working document, split as
    // the job says; their fingerprints are kept in original.
    void loadPages(const QList<int>& pageSeeds)
    {
        const QString path = files.file(QStringLiteral("batch.tif"));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(path, pageSeeds));
        main().gxLoadImageFile(path, QString(), 1, false, false);
        ASSERT_TRUE(main().isDocumentLoaded());
        original = TiffTestFiles::fingerprints(workingFile());
        ASSERT_EQ(original.size(), pageSeeds.size());
    }
    // F4: the Profile menu item.
    void pressProfile()
    {
        ASSERT_TRUE(main().menus->mnuProfile->isEnabled());
        main().menus->mnuProfile->trigger();
    }
    // One profiled document for a refusal sweep: these pages loaded afresh, then Profile. The
    // document was filed when the whole of it went; otherwise it keeps every page.
    RefusalSweep::Outcome profileAfresh(const QList<int>& pageSeeds)
    {
        RefusalSweep::Outcome outcome;
        const int told = int(prompts().size());
        loadPages(pageSeeds);
        pressProfile();
        outcome.stored = !main().isDocumentLoaded();
        outcome.said = prompts().mid(told).join(u'|').toStdString();
        if (!outcome.stored && TiffTestFiles::fingerprints(workingFile()) != original)
            outcome.keptWhatFailed = ::testing::AssertionFailure()
                                     << "the document lost pages: " << outcome.said;
        return outcome;
    }
    // The prompts of the message boxes shown since the start.
    QStringList prompts() const { return boxes.prompts().mid(boxesAtStart); }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    int boxesAtStart = 0;
    ModalHook answering;
    TempFolder files;
    QList<QByteArray> original;
};
