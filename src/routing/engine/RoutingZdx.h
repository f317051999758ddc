#pragma once
// ZDX routes (routing type 3): the route's ZDX loaded into the monitor's index rows, each
// field's zone placed on the page and read by barcode, OCR or ICR, the values turned into
// the routing text, the output name and the sub-folder, and the document routed.

#include <QString>

#include <cstdint>

namespace Routing_Code {

struct ZoneEdges
{
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Makes the ZDX current and prepares the monitor's index rows.
void Load_ROUTING_ZDX(const QString& zdxName);
// The zone of field fieldIndex on the page of file (edges in template pixels on entry).
ZoneEdges CalculateActualZoneRect(const QString& file, int32_t fieldIndex, ZoneEdges edges);
// The field loop of ProcessImage for a ZDX route: document P, cleaned copy C1. Ends in
// RouteDocument; its result, or false when the ZDX cannot be read.
bool RouteByZdxFields(const QString& document, const QString& cleanedCopy);

} // namespace Routing_Code
