#pragma once
// Processing one picked-up document: its pages cleaned with the route's clean-up settings,
// recognised by the route's routing type (barcode, OCR, folder or ZDX zones), handed to
// RouteDocument, and removed with its working copies once routed.

#include <QString>

namespace Routing_Code {

// True when the document at path (a TIFF in the route work folder) was routed; false
// leaves it in place for the pass to set aside.
bool ProcessImage(const QString& path);

} // namespace Routing_Code
