#pragma once
// ODMA open: the operator picks a document in the document-management system the job names
// (its ODMADestination) through ODMA; its file is copied into a private folder under the cache
// for the import window (Startup().ImportedDMSDocument), and its ODMA id is remembered
// (Startup().LastODMADocID) so that profiling's ODMA destination can save the profiled
// document back to it.

#include <QString>
#include <QStringList>

class QWidget;

namespace ODMA_Code {

// The application id ODMA knows the program by.
inline constexpr char kOdmaApplicationId[] = "Velmora";

// Leaves the copy's path in ImportedDMSDocument and the document's id in LastODMADocID; both
// empty when nothing was imported (cancelled, refused, or the copy failed).
void Open_ODMA_File(QWidget* owner);

// The document-management systems ODMA lists, for the job editor; a failure's reason in
// *error.
QStringList RegisteredSystems(QString* error);

} // namespace ODMA_Code
