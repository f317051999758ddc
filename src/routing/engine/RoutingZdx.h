#pragma once
// ZDX routes (routing type 3): the route's ZDX loaded into the monitor's index rows, each
// field's zone placed on the page and read by barcode, OCR or ICR, the values turned into
// the routing text, the output name and the sub-folder the document is routed with.

#include <QString>

#include <cstdint>

class ImageControl;

namespace Routing_Code {

struct ZoneEdges
{
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const ZoneEdges&) const = default;
};

// What a recognised document is handed to RouteDocument with.
struct RoutingHandOver
{
    QString target;    // the file to send: the document itself, or a name built from fields
    QString subFolder; // "\level\level" below the rule's target folder, or ""
    QString text;      // the routing text
};

// Makes the ZDX current and prepares the monitor's index rows; false when that failed
// (logged): its fields are not read then.
[[nodiscard]] bool Load_ROUTING_ZDX(const QString& zdxName);
// The zone of field fieldIndex on the page in the control (edges in template pixels on
// entry; the page's margins and registration points are searched on file). Raises when
// the zone cannot be placed (logged): a field is never read where the page was not measured.
ZoneEdges CalculateActualZoneRect(const QString& file, ImageControl& control, int32_t fieldIndex,
                                  ZoneEdges edges);
// The field loop of ProcessImage for a ZDX route: document P (what is routed), its pages as
// they are seen (read by the zone readers: P itself, or a copy with its black-outs burnt in),
// cleaned copy C1 (whose page gives the page size and resolution). Fills the hand-over;
// false when the ZDX cannot be read or a value would name a file or folder outside the
// document's folder (logged), so the document fails.
[[nodiscard]] bool ReadZdxFields(const QString& document, const QString& pagesRead,
                                 const QString& cleanedCopy, RoutingHandOver* handOver);

} // namespace Routing_Code
