#pragma once
// The Upload Admin window's part in an upload run, without a window: what the run reads is
// set in public fields (by default the archive destination, fields "Client Name" and "Ref"
// in rows 1 and 2, no halt, no delay), and what it shows is recorded. The upload tests, the
// kill tests' helper program and the upload benchmark drive the run through it.

#include "upload/UploadRunHost.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class NoWindowRunHost : public UploadRunHost
{
public:
    QString destination = QStringLiteral("Velmora Archiver");
    bool reverse = false;
    bool halt = false;
    bool visible = false;
    QString delay;
    QString copyTo;
    QStringList archiveNames{QString(),
                             QStringLiteral("Client Name"),
                             QStringLiteral("Ref"),
                             QString(),
                             QString(),
                             QString(),
                             QString(),
                             QString(),
                             QString(),
                             QString(),
                             QString(),
                             QString()};
    bool stop = false;

    QStringList statuses;
    QList<QStringList> shownRows;
    std::function<void(const QStringList&)> onShow;
    bool buttonsEnabled = false;
    QString lastLog;

    QString DestinationText() const override { return destination; }
    bool ReverseFile() const override { return reverse; }
    bool HaltOnError() const override { return halt; }
    QString DelayText() const override { return delay; }
    QString CopyToPath() const override { return copyTo; }
    QStringList ArchiveFieldNames() const override { return archiveNames; }
    bool IsVisible() const override { return visible; }
    void SetStatus(const QString& text) override { statuses << text; }
    void ShowRowValues(const QStringList& row) override
    {
        shownRows << row;
        if (onShow) onShow(row);
    }
    void HideRowValues() override {}
    void EnableRunButtons() override { buttonsEnabled = true; }
    void SetLastLogFile(const QString& path) override { lastLog = path; }
    bool StopRequested() const override { return stop; }
    void ClearStopRequest() override { stop = false; }
};
