#pragma once
// The inbound pickup: the next document of the current route, taken from the route work
// folder (documents split off earlier wait there) or from the source folder (fed from the
// route's mailbox and FTP sources when its walk has run dry), moved into the work folder,
// converted to TIFF and split as the route says.

#include <QString>

#include <functional>

namespace Routing_Code {

// The file name (no folder) of the next document, now a TIFF in the route work folder, or
// "" when there is none. Sets the current-input globals (InputFileName, InputFileBaseName,
// InputSubFolder; OpenedFilePath cleared).
QString GetRouteWork();
// The route work folder of the current route: RoutFlowFolder + "/" + LastRoutingName.
QString RouteWorkFolder();
// Fetches the route's mailbox set 1 and FTP sources into its source folder; true when the
// mailbox download ran.
[[nodiscard]] bool DownloadFromOtherSources();
// The next pickup rebuilds its folder walk (Stop Routing calls it).
void ResetFolderScan();

// Several workstations may route one shared source folder. A document is claimed before
// any work by an atomic rename into this workstation's claims folder, which lies inside
// the source folder (so on its file system) and is never walked; from there it moves into
// the work folder. The first pickup of a process moves the claims a killed copy left
// there into the work folder, where they wait like split-off documents. The folder is
// named for the computer, the route and the work folder, so two copies with their own
// data folders never share one.
QString RouteClaimsRoot();  // SourcePath + "/.velmora-claims"
QString RouteClaimFolder(); // this copy's folder inside RouteClaimsRoot


// Called at each step of taking a document ("claimed", "moved", "converted") and of
// writing split parts ("parts written", "parts listed"); tests end the process there.
using PickupStepHook = std::function<void(const char* step)>;
void SetPickupStepHook(PickupStepHook hook);
void ReachedPickupStep(const char* step);

// Split a work TIFF in place: part 0 replaces it, the later parts wait beside it
// ("_1", "_2", ...). True unless an error occurred.
[[nodiscard]] bool SplitRoutingDocumentsBySeparators(const QString& tiffPath);
[[nodiscard]] bool SplitRoutingDocumentsByFixedPageCount(const QString& tiffPath);
[[nodiscard]] bool SplitRoutingDocumentsByBarcodes(const QString& tiffPath);

} // namespace Routing_Code
