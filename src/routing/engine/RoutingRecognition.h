#pragma once
// Processing one picked-up document: its pages cleaned with the route's clean-up settings,
// recognised by the route's routing type (barcode, OCR, folder or ZDX zones), handed to
// RouteDocument, and removed with its working copies once routed.

#include "routing/engine/RoutingZdx.h"

#include <QString>

namespace Routing_Code {

// The working copies of routing recognition: C1 (the cleaned document) and C2 (a turned
// page), TempFilePath(0) of the user settings with "_1" and "_2" added to its base name.
QString CleanedCopyPath();
QString TurnedCopyPath();

// The first steps of ProcessImage: the document at path (a TIFF in the route work folder)
// cleaned page by page into C1, which then replaces it whenever cleaning changed a page
// (the cleaned pages are what is routed), and recognised by the route's routing type.
// Fills what RouteDocument is to be called with; false when the document fails before it
// can be routed (an unknown routing type, a ZDX that cannot be read, a failed OCR engine),
// with nothing deleted.
[[nodiscard]] bool RecogniseDocument(const QString& path, RoutingHandOver* handOver);

// What ProcessImage deletes once a document was routed: the document, the target, the
// "pdf" namesakes of both, the output without page 1, C1 and C2; with keepDocument
// (the document failed) all but the document. Only files inside the document's folder (the
// route work folder) and the folder of the working copies are deleted; anything else is
// left and logged.
void RemoveRoutedFiles(const QString& document, const QString& target, bool keepDocument = false);

// True when the document at path (a TIFF in the route work folder) was routed; false
// leaves it in place for the pass to set aside.
[[nodiscard]] bool ProcessImage(const QString& path);

} // namespace Routing_Code
