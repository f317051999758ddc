#pragma once
// The state an upload run shares with the writers of the destinations: the index file in
// hand, the row being sent, and the reason of the last failed step. The run (upload/)
// fills it before each row; a writer reads the row and its settings and, when it fails,
// leaves its reason in UploadErrorText. One struct for the whole process.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Image_Code {
class OutgoingFile;
}

struct UploadGlobals
{
    // Path of the index file being run; document paths without a root are taken relative
    // to its folder.
    QString UploadInputFile;
    // Reason of the last failed upload step; the run empties it before each row.
    QString UploadErrorText;
    // The row being sent, column 1 first; while a row is handled it has at least 12
    // elements (a shorter row is padded with empty texts).
    QStringList CurrentRow;
    // The Upload Admin window is on screen: a failing writer then shows nothing (the run
    // writes the reason to the upload log); hidden (profiling drives the run) it shows the
    // reason in a message box.
    bool DialogVisible = false;
    // The destination the row in hand goes to, as the destination list names it; a failure
    // box names it in its title.
    QString Destination;
    // Set by the run while a row is handed to a writer: a writer that commits the row's
    // changes in one step calls it just before that step, so that the run can tell a row
    // that may have arrived from one that cannot have. It returns why the commit must not
    // be made (the run could not record it); empty: go on.
    std::function<QString()> BeforeCommit;
    // The input column of each mapping row (1-based, 0: none) as the dialog's selectors give
    // them while a run is in hand, edits not yet applied included; empty outside a run (the
    // upload type's own then). Read through Connector_Code::InputFieldNumberOf.
    QList<int32_t> InputFieldNumbers;
    // Set by the run while a row is handed to a writer: a writer calls it (through
    // RowOutputs) before it puts something for the row on the disk ahead of the store
    // taking the row (a folder, a copy, added lines), with RowOutputs' note of it; the run
    // keeps the note with the row, so that a run taken up after a kill can take it away
    // again. It returns why it must not be made (the note could not be kept); empty: go on.
    std::function<QString(const QString& note)> BeforeMaking;
    // What the writer will need to tell afterwards whether that commit was made (for a
    // database row: how many rows like it the table holds once it is in); set before it
    // calls BeforeCommit, which keeps it with the row. Emptied before each row.
    QString CommitEvidence;
    // The ODBC copy-to path as the dialog's box holds it while a run is in hand, an edit not
    // yet applied included; unset outside a run (the upload type's own then).
    std::optional<QString> CopyToPath;
    // The copy of the row's document a writer made (the ODBC copy-to folder's file), once it
    // holds the document: the run deletes the document only while that copy is there.
    // Emptied before each row.
    QString MadeCopy;
    // The row's document as it leaves (UploadDocumentFile): its copy with its black-outs
    // burnt in, kept while the writer sends it. Emptied after each row.
    std::shared_ptr<Image_Code::OutgoingFile> LeavingDocument;
    // What a failed row left in the store because taking it out again was refused too: the
    // store's own names of it (a document number, a record URI, an object id), through
    // Connector_Code::NoteLeftInStore. The run writes them at the end of the row's _error line,
    // so that the row sent again takes them up. Emptied before each row.
    QStringList LeftInStore;
    // The same for the operator: what was left and why it could not be taken out.
    QString LeftInStoreText;
    // What an earlier run left in the store for the row in hand, as its _error row carries it:
    // the destination it was left in and the store's names of it. The writer of that
    // destination takes it up (Connector_Code::TakeUpLeftovers) before it files the row, so
    // that the store holds the row once. Set with the row (SetCurrentUploadRow).
    QString TakeUpDestination;
    QStringList TakeUp;
};

UploadGlobals& UploadState();

// The current row, for the writers: the text of column index (0-based; "" beyond the
// row), the text set in place, and the number of columns.
QString UploadField(int32_t index);
void setUploadField(int32_t index, const QString& value);
int32_t UploadFieldCount();
// Makes row the current row, padded with empty texts to at least 12 columns. A last column
// that is a note of what an earlier run left in destination, the one the row goes to
// (LeftInStoreColumn), is not part of the row: it becomes TakeUpDestination and TakeUp. A
// column that only reads like one for another destination stays the row's.
void SetCurrentUploadRow(const QStringList& row, const QString& destination = QString());

// The column a failed row's _error line ends with when the row left something in the store:
// "Left in " + the destination + ": " + the store's names of it, each percent-encoded and
// separated by a space. Empty when nothing was left.
QString LeftInStoreColumn(const QString& destination, const QStringList& left);
// Reads such a column: false when column is not one.
[[nodiscard]] bool ReadLeftInStoreColumn(const QString& column, QString* destination, QStringList* left);
