#pragma once
// A fixture for the upload writers, driven as the upload run drives them: a real settings
// file whose current upload type "Upload" holds the keys a test gives, an index file folder,
// the current row set through UploadGlobals, and message boxes recorded (the Upload Admin
// window counts as visible unless a test hides it).

#include "connectors/common/UploadGlobals.h"
#include "output/ProfileGlobals.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"

#include <QDir>

class UploadTypeTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        UploadState() = UploadGlobals{};
        UploadState().DialogVisible = true;
        UploadState().UploadInputFile = indexFile();
        Profiling().SavedRecordNumber.clear();
        Profiling().SavedRecordNumberText.clear();
        Profiling().SavedRecordUri.clear();
        QDir().mkpath(in.path());
    }
    void TearDown() override
    {
        UploadState() = UploadGlobals{};
        CaptureSettingsTest::TearDown();
    }

    // Loads the settings again with the current upload type holding these keys ("Key=Value"
    // lines joined by CR LF).
    void useUploadType(const QByteArray& uploadKeys)
    {
        useJob("DefOutputDirectory=\"" + out.path().toUtf8() +
               "\"\r\n\r\n[Upload]\r\nUploadNames=\"Upload\"\r\nLastUploadName=\"Upload\"\r\n\r\n[Upload_"
               "Upload]\r\n" +
               uploadKeys);
    }
    // The index file of the run (not written: the writers only take its folder).
    QString indexFile() const { return in.file(QStringLiteral("index.txt")); }
    // Makes the columns the current row, padded as the run pads it.
    static void useRow(const QStringList& columns) { SetCurrentUploadRow(columns); }
    // A document in the index file's folder.
    QString document(const QString& name, const QByteArray& bytes = "document") const
    {
        return in.write(name, bytes);
    }

    TempFolder in;  // the index file's folder
    TempFolder out; // the job's output folder
    MsgBoxRecorder boxes;
};
