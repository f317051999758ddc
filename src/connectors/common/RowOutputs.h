#pragma once
// What a writer puts on the disk for the row in hand before its destination takes the row:
// the folders it makes, the files it copies there, the lines it adds to a file. A row the
// destination refuses leaves none of it: Undo takes away what this row made, newest first,
// and nothing else. A file or folder that was there before the row is never noted, so an
// earlier copy of the same document (another row's, or a run's before this one) stays as it
// was; a copy is removed only while it still holds the row's document, a folder only while
// it is empty, and added lines only while the file still ends with them.
//
// Each step is noted before it is made, through UploadGlobals::BeforeMaking (the upload
// run keeps the notes in the row's journal), so that a run taken up after a kill takes away
// what the row in hand had made (UndoNoted) before it sends the row again.

#include <QString>
#include <QStringList>

class RowOutputs
{
public:
    // source: the row's document; a copy noted here is removed only while it holds it.
    explicit RowOutputs(const QString& source = QString());
    // Undoes what was made unless keep() was called.
    ~RowOutputs();
    RowOutputs(const RowOutputs&) = delete;
    RowOutputs& operator=(const RowOutputs&) = delete;

    void setSource(const QString& source) { m_source = source; }

    // Makes folder and its missing parents, each new one noted first. False with the reason.
    [[nodiscard]] bool makeFolders(const QString& folder, QString* error);
    // Copies the source to target, which must not exist (FileOps::copyToNew): 0, EEXIST when
    // a file is there (it is left alone and not noted), or the error number.
    int copyToNew(const QString& target, QString* error);
    // Notes that line bytes are about to be appended to path (made when it is missing).
    [[nodiscard]] bool noteAppend(const QString& path, const QByteArray& bytes, QString* error);

    // The row was stored: what it made stays.
    void keep() { m_kept = true; }
    // Takes away what the row made (a second call does nothing). False when something could
    // not be taken away; each such thing is logged.
    [[nodiscard]] bool undo();

    // The notes of a row in hand when a run ended, as BeforeMaking gave them: takes away
    // what they name, as undo() would. source: the row's document.
    [[nodiscard]] static bool UndoNoted(const QStringList& notes, const QString& source);

private:
    [[nodiscard]] bool note(const QString& entry, QString* error);

    QString m_source;
    QStringList m_notes;
    bool m_kept = false;
};
