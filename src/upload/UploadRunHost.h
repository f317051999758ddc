#pragma once
// What the upload run reads from and shows in its window, the Upload Admin dialog. The
// dialog implements it; the run reads the controls at run time, so that edits not yet
// applied take effect. Tests implement it without a window.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class UploadRunHost
{
public:
    virtual ~UploadRunHost() = default;

    // The controls the run reads.
    virtual QString DestinationText() const = 0;       // cmbEDRMSType
    [[nodiscard]] virtual bool ReverseFile() const = 0; // ChkReverseFile
    [[nodiscard]] virtual bool HaltOnError() const = 0; // chkHaltOnError
    virtual QString DelayText() const = 0;             // txtDelayInterval (whole seconds)
    virtual QString CopyToPath() const = 0;            // txtODBCCopyToPath
    virtual QStringList ArchiveFieldNames() const = 0; // VelmArchiveField_TextBox, rows 0 to 11
    // cmbInputFieldList, rows 0 to 11: each row's input column (0: none); empty: the upload
    // type's stored ones.
    virtual QList<int32_t> InputFieldNumbers() const { return {}; }
    [[nodiscard]] virtual bool IsVisible() const = 0;

    // What the run shows.
    virtual void SetStatus(const QString& text) = 0; // txtStatus
    // The row's values over the input-field selectors that have a field chosen, and back.
    virtual void ShowRowValues(const QStringList& row) = 0;
    virtual void HideRowValues() = 0;
    // View Log, Explorer, OK, Apply and Cancel enabled (after a halt).
    virtual void EnableRunButtons() = 0;
    // The log file written for the last row (View Log starts there).
    virtual void SetLastLogFile(const QString& path) = 0;

    // The Stop button's request, read between rows.
    [[nodiscard]] virtual bool StopRequested() const = 0;
    virtual void ClearStopRequest() = 0;
};
