/*
 * Lets the ZDX output code run without a window. SetUp builds the job, the ZDX and clean global
 * state; a test then adjusts them, puts values in with fill and calls the naming functions
 * directly or writeIndex, which passes the recording host to ProcessZDX. The host answers from
 * fields the test sets beforehand and keeps what it was asked, to be compared afterwards. A
 * derived fixture must call this SetUp before it touches job or zdx, which are null until then.
 */
#pragma once
// The fixture of the ZDX output tests: root settings with a current ZDX job whose output
// folder lies in a fresh folder, the current ZDX with three fields, the message boxes
// recorded, and the field values filled in as the index panel fills them.

#include "foundation/StartupGlobals.h"
#include "output/NamingPrompts.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "output/Profile_Code_Naming.h"
#include "output/Profile_Code_ZDXIndex.h"
#include "settings/JobSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

// Replies with the text set in answer, an empty string by default, and notes each question as
// prompt|title. A request for a save file is refused and its result string left untouched.
class ZdxTestPrompts : public NamingPrompts
{
public:
    QString InputBox(const QString& prompt, const QString& title, const QString&) override
    {
        asked << prompt + u'|' + title;
        return answer;
    }
    bool SaveFile(const SaveFileRequest&, QString*) override { return false; }
    QString answer;
    QStringList asked;
};

// The window's side of the ZDX output, recorded.
class ZdxTestHost : public Profile_Code::ZDXHost
{
public:
    bool RunUpload(const QString& type, const QString& file) override
    {
        uploads << type + u'|' + file;
        // An empty std::function throws when called, so the hook is optional. It runs before the
        // result is returned, while the caller is still waiting for the upload.
        if (duringUpload) duringUpload(file);
        return uploadSucceeds;
    }
    bool ChooseRouteJob(int32_t reason, QString* job) override
    {
        // The reason is noted even when no job is chosen; job is written only when routeTo is set.
        routeReasons << reason;
        if (routeTo.isEmpty()) return false;
        *job = routeTo;
        return true;
    }
    bool SendEmail(const QString& file) override
    {
        mailed << file;
        return true;
    }
    // The three audit calls share one list, told apart by their prefix, so a test can check their
    // order as well as their content.
    void RemoveCurrentWork(const QString& input) override { audit << QStringLiteral("current:") + input; }
    void AddDeletedWork(const QString& target, const QString&) override
    {
        audit << QStringLiteral("deleted:") + target;
    }
    void AddRoutedWork(const QString& source, const QString&, const QString& job,
                       const QString& routed) override
    {
        audit << QStringLiteral("routed:") + source + u'|' + job + u'|' + routed;
    }
    // A job that is not in the map gives an empty folder.
    QString JobInputFolder(const QString& job) override { return inputFolders.value(job); }
    void SetIndexPanelEnabled(bool on) override { panelEnabled = on; }

    bool uploadSucceeds = true;
    // Looks at the index file while the upload run has it.
    std::function<void(const QString& indexFile)> duringUpload;
    QString routeTo;
    QMap<QString, QString> inputFolders;
    QStringList uploads, mailed, audit;
    QList<int32_t> routeReasons;
    bool panelEnabled = true;
};

class ZdxOutputTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        out = tmp.file(QStringLiteral("out"));
        work = tmp.file(QStringLiteral("work"));
        QDir().mkpath(out);
        QDir().mkpath(work);
        job = root->CurrentJob();
        zdx = root->CurrentZDX();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so tests can
        // use zdx without a check.
        ASSERT_NE(zdx, nullptr);
        job->setIntegrationType(QStringLiteral("ZDX"));
        job->setDefOutputDirectory(out);
        job->setProfileFileType(QStringLiteral("TIF"));
        job->setImageBaseFilename(QStringLiteral("Doc_"));
        job->setAutoCreateSubVersions(true);
        job->setUpdateAuditDatabase(true);
        zdx->setSuppressZDXMessages(true);
        // The fields must exist before they are named below and before field() dereferences them.
        zdx->Fields().Resize(3);
        const char* names[] = {"Invoice No", "Amount", "Name"};
        for (int i = 0; i < 3; ++i)
            zdx->Fields().item_index(i)->setName(QString::fromLatin1(names[i]));
        // These globals outlive a single test, so they are reset here. The page count has to
        // follow the reset, which would wipe it.
        Output() = OutputGlobals();
        Profiling() = ProfilingGlobals();
        Profiling().SavedPageCount = 2;
        Startup().InputFilePath.clear();
        Startup().OpenedFilePath.clear();
        user = root->Username();
    }

    ZDX_Field_Class& field(int i) { return *zdx->Fields().item_index(i); }
    // The values as the index panel leaves them after Submit.
    void fill(const QStringList& values)
    {
        // Fields beyond the given values keep what they had; more than three values would run past
        // the fields made in SetUp.
        for (int i = 0; i < values.size(); ++i)
            field(i).setFieldValue(values[i]);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // The marker tells a file that cannot be opened from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The index data of a document already placed as name in out (ProcessZDX as the
    // destination calls it).
    int32_t writeIndex(const QString& base, Profile_Code::ZDXIndexPaths& paths,
                       const QString& combined = QStringLiteral("Invoices"))
    {
        // An empty file stands in for the document; one that the test has already written is left
        // as it is.
        if (!QFileInfo::exists(out + u'/' + base + ".tif"))
            QFile(out + u'/' + base + ".tif").open(QIODevice::WriteOnly);
        Output().OutputFileName = base + ".tif";
        Profile_Code::ZDXIndexInput in;
        in.baseName = base;
        in.extension = QStringLiteral(".tif");
        in.profileTime = time;
        in.combinedName = combined;
        in.zdxFolder = out;
        // Paths are derived only on first use and stay in the caller's object, so a second call
        // with it writes to the same files. Base Doc_0001 gives Doc_0001.txt and Doc_0001_2.txt,
        // or Doc_0001.xml alone with index2 empty.
        if (paths.index1.isEmpty()) {
            paths.index1 = out + u'/' + base + (zdx->OutputZDXAsXML() ? ".xml" : ".txt");
            paths.index2 = zdx->OutputZDXAsXML() ? QString() : out + u'/' + base + "_2.txt";
        }
        return Profile_Code::ProcessZDX(*zdx, *job, host, in, paths);
    }

    QString out, work, user;
    JobSettings_Class* job = nullptr;
    ZDX_Class* zdx = nullptr;
    ZdxTestHost host;
    MsgBoxRecorder boxes;
    // Fixed, so that output holding the profile time can be compared exactly.
    QDateTime time = QDateTime(QDate(2024, 1, 31), QTime(9, 30, 5));
};
