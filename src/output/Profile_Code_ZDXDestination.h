#pragma once
// The ZDX destination of an indexed document: it names the document and its sub-folder
// from the field values (Profile_Code_ZDXNames.h), places a copy in the ZDX output folder
// and acts on the outcome the index panel recorded (Output().IndexOutcome):
//   Submit  writes the index data (ProcessZDX) and removes the written document;
//   Halt    discards the placed copy and the written document;
//   Delete  keeps the document in the job's "Deleted" folder (RetainDeletedImages);
//   Route   copies it into the input folder of the job type chosen in "ZDX Route To";
//   Email   sends it.
// The written document (in the working folder) goes only once what it became is safely
// in place; a step that fails keeps it.

#include "output/Profile_Code_ZDXIndex.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

class JobSettings_Class;
class ZDX_Class;

namespace Profile_Code {
struct NamingContext;

struct ZDXDestinationInput
{
    QString workingFolder; // holds the written document
    QString fileName;      // the written document's file name
    QDateTime documentTime;
    QString combinedName; // the job's ZDX name, or "_Bypass"
    QString outputFolder; // the folder of the document's target path
};

struct [[nodiscard]] ZDXDestinationResult
{
    QString placedFileName;
    QString index1;
    QString index2;
    QString relativeFolder;
    QString keptAt;               // Delete: the copy kept in "Deleted"; Route: the routed file
    bool documentSaved = false;   // the document's pages may go (Delete)
    bool clearSeparators = false; // the manual separator pages no longer apply (Delete)
};

// 1 delivered (Submit that finished, Delete, Route), 2 Halt, 0 otherwise.
int32_t Other_Dest_ZDX(ZDX_Class& zdx, JobSettings_Class& job, NamingContext& naming, ZDXHost& host,
                       const ZDXDestinationInput& in, ZDXDestinationResult& out);

} // namespace Profile_Code
