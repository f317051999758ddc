#pragma once
// The inbound pickup: the next document of the current route, taken from the route work
// folder (documents split off earlier wait there) or from the source folder (fed from the
// route's mailbox and FTP sources when its walk has run dry), moved into the work folder,
// converted to TIFF and split as the route says.

#include <QString>

namespace Routing_Code {

// The file name (no folder) of the next document, now a TIFF in the route work folder, or
// "" when there is none. Sets the current-input globals (InputFileName, InputFileBaseName,
// InputSubFolder; OpenedFilePath cleared).
QString GetRouteWork();
// The route work folder of the current route: RoutFlowFolder + "/" + LastRoutingName.
QString RouteWorkFolder();
// Fetches the route's mailbox set 1 and FTP sources into its source folder; true when the
// mailbox download ran.
bool DownloadFromOtherSources();
// The next pickup rebuilds its folder walk (Stop Routing calls it).
void ResetFolderScan();

// Split a work TIFF in place: part 0 replaces it, the later parts wait beside it
// ("_1", "_2", ...). True unless an error occurred.
bool SplitRoutingDocumentsBySeparators(const QString& tiffPath);
bool SplitRoutingDocumentsByFixedPageCount(const QString& tiffPath);
bool SplitRoutingDocumentsByBarcodes(const QString& tiffPath);

} // namespace Routing_Code
