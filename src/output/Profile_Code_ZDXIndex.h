#pragma once
// The index data of an indexed (ZDX) document: one index record per document in one of
// three layouts, written to one index file per document or to one combined file:
//   - the default record: the document path, operator, date, time, page count and every
//     field's output value, each between double quotes (inner quotes doubled, RFC 4180),
//     joined by ",";
//   - XML: "velmora_zdx_indexes" with one "file" element per document (ISO-8859-1,
//     characters outside it as character references, element names made valid);
//   - custom header, data and trailer records built from placeholder tokens, with an
//     optional second file "_2".
// Beside them: zone images, "_bak" copies, the zone-exception file ".ze" and the automatic
// reroute of exception documents, the hand-off to the upload run, and per-page TIFFs.
//
// Every index file is replaced in one step (written aside, then renamed over the old
// one), and a record is added only once its document is in place: a crash leaves either
// the old file or the new one, never a record without its document.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class JobSettings_Class;
class ZDX_Class;
class ZDX_Field_Class;

namespace Profile_Code {

// What the ZDX output asks of the windows and of the subsystems after output (the upload
// run, the route window, e-mail, the work-audit database). Output owns this interface;
// the main window implements it.
class ZDXHost
{
public:
    virtual ~ZDXHost() = default;
    // The index panel frame (fraZDX) is enabled or disabled.
    virtual void SetIndexPanelEnabled(bool /*enabled*/) {}
    // Runs the upload type over the index file (Upload_Form.lxStoreData); true when every
    // row was handled and the run was not stopped.
    [[nodiscard]] virtual bool RunUpload(const QString& uploadType, const QString& indexFile);
    // The "ZDX Route To" window; false when the operator cancelled, else *jobName is the
    // chosen job type.
    [[nodiscard]] virtual bool ChooseRouteJob(int32_t /*routeReason*/, QString* /*jobName*/) { return false; }
    // Sends the file by e-mail; true when sent.
    [[nodiscard]] virtual bool SendEmail(const QString& file);
    // Work-audit rows ("QVX").
    virtual void RemoveCurrentWork(const QString& /*inputFilePath*/) {}
    virtual void AddDeletedWork(const QString& /*target*/, const QString& /*captureDate*/) {}
    virtual void AddRoutedWork(const QString& /*source*/, const QString& /*captureDate*/,
                               const QString& /*routeJob*/, const QString& /*routedPath*/)
    {
    }
    // The input folder of another job (loading it when needed); "" when there is none.
    virtual QString JobInputFolder(const QString& jobName);
};

// The output form of a field's value (Remove_Output_Characters): the field's characters
// to remove taken out, its output replacement applied, and the "99 99999999" format.
QString RemoveOutputCharacters(ZDX_Field_Class& field, const QString& value);

// The output value of every field of the ZDX, in field order: prefix, value and suffix
// (prefix and suffix with their system tokens filled), in their output form. Raises when a
// value cannot be made (logged): an index never holds a value in its place.
QStringList GetZoneValues(ZDX_Class& zdx);
// The zone-image file name of every field, in field order ("" for fields without a zone
// image). outputFileName is the document's file name. Raises when a name cannot be made.
QStringList GetZoneFileNames(ZDX_Class& zdx, const QStringList& zoneValues, const QString& outputFileName);

// The default record: the values, each between double quotes with inner quotes doubled,
// joined by "," (no line end).
QString DefaultIndexRecord(const QStringList& values);

// One custom record template expanded (see the file's comment); systemValues are the
// eight values of "<<s1>>" to "<<s8>>". placedDocument is read for "<<MD5>>".
QString FormatIndexRecord(ZDX_Class& zdx, const QString& templateText, const QString& delimiter,
                          int32_t fileNumber, const QStringList& systemValues, const QStringList& zoneValues,
                          const QStringList& zoneFileNames, int32_t recordCount, int64_t fileSize,
                          const QString& placedDocument, bool quoted, const QDateTime& now);

// Adds one "file" element to the XML index file (creating it when missing) and replaces
// the file. False when it could not be written (logged).
[[nodiscard]] bool WriteXML_ZDX(ZDX_Class& zdx, const QString& indexFile, const QStringList& zoneValues,
                                const QString& documentPath, const QString& operatorName,
                                const QDateTime& date, const QString& pageText);

// Replaces path with bytes in one step: written beside it under a hidden name, flushed,
// then renamed over it. False with *error when it could not be.
[[nodiscard]] bool ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* error);

// The unfinished-output note of a written document: a small file beside it in the working
// folder that names the placed copy and, once known, the index file its record goes to.
// It lives from just before the copy is placed until the written document is gone, so a
// run that stopped part-way can tell, on the next try, whether the record was written.
QString PendingNotePath(const QString& writtenDocument);
// Adds "key=value" to the note (replacing it in one step).
void AddToPendingNote(const QString& note, const QString& key, const QString& value);
// The value of a key of the note ("" when missing).
QString PendingNoteValue(const QString& note, const QString& key);
// How many records of the index file are the given one: lines that are the whole record
// (default layout), or records of the document path record (XML layout). A recovery note
// keeps the count from before its record was written: a larger count now means that the
// record went in, whatever records of other documents of that name the file holds.
int32_t IndexRecordCount(const QString& indexFile, const QString& record, bool xml);

// The files that go with an index file, named here only: its second file of custom records
// ("Doc.txt" gives "Doc_2.txt"), its "_bak" copy ("Doc_bak.txt") and its zone-exception file
// ("Doc.ze", named as the import that reads it beside a document names it).
QString SecondIndexFile(const QString& indexFile);
QString BackupIndexFile(const QString& indexFile);
QString ZoneExceptionFile(const QString& indexFile);

struct ZDXIndexInput
{
    QString relativeFolder; // the folder built from the fields: "" or "a/b/"
    QString baseName;       // the placed document's name without folder and extension
    QString extension;      // ".tif" or ".pdf"
    QDateTime profileTime;
    QString combinedName; // the job's ZDX name, or "_Bypass"
    QString zdxFolder;    // the folder holding the placed document
    QString pendingNote;  // the written document's unfinished-output note, if any
};

struct ZDXIndexPaths
{
    QString index1; // in and out
    QString index2; // in and out; "" when the caller proposes none
    QString failed1;
    QString failed2;
    QString zoneExceptionFile; // the ".ze" file written, if any
    QString reroutedTo;        // the reroute job's input folder the document went to, if any
    // An index file found at the proposed name that holds another document's records (or
    // cannot be read): it stays as it is, and index1 (with its companions) is a free
    // sub-version of that name instead.
    QString keptIndexFile;
};

// Writes the index data of the placed document. 1 when its output is finished, 0 when the
// upload run failed or no name was left for its index file (the failed paths are then set).
// An index file is written only where it takes no other document's record: one whose
// proposed name (or a companion's) holds only this document's records, from an earlier
// output of it, is written anew; one that holds another document's record, or cannot be
// read, is kept, and the document's index goes to the first free sub-version of the name
// ("INV 7(1).txt" with "INV 7(1)_2.txt", "INV 7(1).ze", "INV 7(1)_bak.txt"), which the
// finishing message and the log name.
int32_t ProcessZDX(ZDX_Class& zdx, JobSettings_Class& job, ZDXHost& host, const ZDXIndexInput& in,
                   ZDXIndexPaths& paths);

// The name of the operator the program runs for ("" before the settings are loaded).
QString CurrentOperatorName();
} // namespace Profile_Code

namespace ZDXTesting {
// Called at each step of a document's ZDX output with the step's name ("note", "placed",
// "index named", "second written" (custom records with a second file), "record", "written
// removed", "done"); tests stop the program there.
void setStepHook(std::function<void(const char* step)> hook);
void step(const char* name);
} // namespace ZDXTesting
