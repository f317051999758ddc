// ZDX zone reading for routing: the route's ZDX in the monitor's index rows, each field's
// zone placed on the page and read, and the values turned into the routing text, the
// output name and the sub-folder.
#include "routing/engine/RoutingZdx.h"

#include "foundation/Debug_Code.h"
#include "foundation/OutsideFileNames.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "indexing/IndexingGlobals.h"
#include "indexing/PanelSetup.h"
#include "indexing/ValueCompletion.h"
#include "indexing/ZoneLocation.h"
#include "output/OutputPaths.h"
#include "output/Profile_Code_Naming.h"
#include "platform/imaging/ImageControl.h"
#include "platform/system/FileSystem.h"
#include "recognition/BCR_Code.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_ICR.h"
#include "recognition/OCR_Code_RegoPoints.h"
#include "recognition/OCR_Code_SecondEngine.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "routing/engine/RouteMonitorHost.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingJournal.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Alignment.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"
#include "zdx/model/ZDX_Code_Lookups.h"
#include "zdx/model/ZDX_ZdxFields.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace Routing_Code {

namespace {

const QString kZdxRoutingModule = QStringLiteral("Routing_Code");

// What the field loop keeps across the fields of one document.
struct ZoneReadState
{
    // One entry per field, sized anew by ReadZdxFields for each document.
    QList<bool> placed; // the field's zone was placed on this document
    // Kept between fields so that several zones on one page share one search for the points.
    QList<ImagePoint> foundRegistrationPoints;
};
// One static instance, filled by ReadZdxFields and CalculateActualZoneRect alike. It outlives a
// document, so ReadZdxFields must reset it before its field loop.
ZoneReadState& zoneState()
{
    static ZoneReadState state;
    return state;
}

// May be null; rowText then gives an empty text and setRowText does nothing.
RouteMonitorHost* zdxMonitor()
{
    return RoutingState().Monitor;
}

QString rowText(int32_t i)
{
    return zdxMonitor() ? zdxMonitor()->IndexText(i) : QString();
}

void setRowText(int32_t i, const QString& text)
{
    if (zdxMonitor()) zdxMonitor()->SetIndexText(i, text);
}

// The page resolution rounded, 200 x 200 when the page has none.
void pageResolution(const ImageControl& control, double& x, double& y)
{
    // Rounding makes a stored 199.9 count as 200. The fallback applies only when both directions
    // round to 0.
    x = std::round(control.xResolution());
    y = std::round(control.yResolution());
    if (x == 0 && y == 0) x = y = 200;
}

// A value that is to become a file or folder name, cleaned by the outputs' one rule; false
// (logged) when a value with text in it cleans to nothing.
[[nodiscard]] bool cleanNamePart(const QString& value, const QString& what, QString* clean)
{
    *clean = OutputPaths::CleanComponent(value);
    // A blank value is no error: the result is empty and true comes back. Only a value that had
    // text and lost all of it fails.
    if (clean->isEmpty() && !value.trimmed().isEmpty()) {
        Debug_Code::LogError(
            kZdxRoutingModule, QStringLiteral("ProcessImage"),
            QStringLiteral("Process Image Failed: the field value \"%1\" cannot be used as %2: "
                           "nothing is left of it once folder separators and the characters a "
                           "file name may not hold are removed.")
                .arg(value, what));
        return false;
    }
    // Compared with the trimmed value, so dropping outer blanks alone gives no warning.
    if (*clean != value.trimmed())
        Debug_Code::LogMessage(
            QStringLiteral("Routing_Code.ProcessImage: the field value \"%1\" was made safe as "
                           "\"%2\" for %3")
                .arg(value, *clean, what),
            Debug_Code::Warning);
    return true;
}

// The value a field takes from its source (PreviousValueField), before it is cut.
QString sourceValue(ZDX_Field_Class& f, int32_t i, int32_t fieldCount)
{
    // A positive source is a field number counted from 1, -1 is the input file's base name, and -2
    // to -4 pick a piece of a path or of the field's own text as item says. Combinations not
    // covered return the field's own row text.
    const int32_t source = f.PreviousValueField();
    const int32_t item = f.ExtractItem();
    const QString d = f.SplitDelimiter();
    const QString own = rowText(i);
    const StartupGlobals& st = Startup();
    // Field numbers start at 1 and rows at 0, so source 3 reads row 2. A number beyond the field
    // count falls back to the field's own text.
    if (source > 0) return source <= fieldCount ? rowText(source - 1) : own;
    if (source == -1) return st.InputFileBaseName;
    // The pieces below are cut at the delimiter, so without one the sources -2 to -4 leave the
    // value unchanged, even for items that would not use it.
    if (d.isEmpty()) return own;
    const QString relative = st.InputSubFolder + QStringLiteral("\\") + st.InputFileName;
    const QString opened = st.OpenedFilePath;
    switch (source) {
    case -2:
        if (item == -3) return relative;
        if (item == -2) return st.InputSubFolder;
        if (item == -1) return st.InputFileName;
        if (item >= 1) return ValueCompletion::ItemOf(relative, d, item);
        return own;
    case -3:
        if (item == -3) return opened;
        if (item == -2) {
            // Everything before the last backslash, the folder of the opened file; a path without
            // a backslash is returned whole.
            const qsizetype at = opened.lastIndexOf(u'\\');
            return at >= 0 ? opened.left(at) : opened;
        }
        if (item == -1) return st.InputFileName;
        if (item >= 1) return ValueCompletion::ItemOf(opened, d, item);
        return own;
    case -4:
        // The sign is turned to get the occurrence: item -2 asks for the text before the second
        // delimiter.
        if (item >= -3 && item <= -1) return ValueCompletion::TextBeforeOccurrence(own, d, -item);
        if (item == -4) return ValueCompletion::TextAfterLast(own, d);
        if (item >= 1) return ValueCompletion::ItemOf(opened, d, item);
        return own;
    default:
        return own;
    }
}

// The column cut and the keep-left and keep-right markers, by the index panel's one
// extraction routine applied to the value as it stands.
QString cutValue(ZDX_Field_Class& f, const QString& value)
{
    ValueCompletion::ExtractionSettings s;
    s.previousValueField = 1; // the value itself, as "field 1" of a one-field context
    s.maskStartColumn = f.MaskStartColumn1();
    s.maskEndColumn = f.MaskEndColumn1();
    s.keepLeftOf = f.KeepLeftOf();
    s.keepRightOf = f.KeepRightOf();
    ValueCompletion::ExtractionContext c;
    // The only value in the context, matching previousValueField = 1 above; the field's real
    // source was already resolved by sourceValue.
    c.fieldValues << value;
    return ValueCompletion::ExtractValue(s, value, c).value;
}

// What the fields of one document build.
struct FieldUses
{
    // Overwritten by each field flagged for it, so the last one wins, while fileName and subFolder
    // grow from field to field.
    QString routingText;
    QString fileName;
    QString subFolder;
};

// The field's uses of its value V; false when V cannot name the file or a folder.
[[nodiscard]] bool applyFieldUses(ZDX_Class& zdx, ZDX_Field_Class& f, QString v, bool derived,
                                  FieldUses& uses)
{
    if (f.UseFieldAsRoutingText()) uses.routingText = v;
    if (f.UseFieldAsFilename()) {
        QString part;
        if (!cleanNamePart(v, QStringLiteral("a file name"), &part)) return false;
        // Parts join in field order: "A12" followed by "2024" with the delimiter "-" gives
        // "A12-2024".
        uses.fileName =
            uses.fileName.isEmpty() ? part : uses.fileName + zdx.OutputFileNameFieldDelimiter() + part;
    }
    if (f.UseFieldAsSubdirectoryName()) {
        const bool ranged = f.IsNumeric() && !f.SubDirectoryRange().isEmpty();
        // A value read from a zone makes a folder only when a range is set for a numeric field; a
        // value taken from a source always may. Returning true here means there is nothing to add,
        // not that the field failed.
        if (!derived && !ranged) return true;
        if (ranged) {
            const QString range = Profile_Code::SubDirectoryRangeFolder(v, f.SubDirectoryRange());
            // If no range folder comes back, the value itself names the folder.
            if (!range.isEmpty()) v = range;
        }
        QString level;
        if (!cleanNamePart(v, QStringLiteral("a sub-folder name"), &level)) return false;
        // Each level brings its own leading backslash, so two fields give "\A\B". An empty level
        // is left out, which avoids a doubled separator.
        if (!level.isEmpty()) uses.subFolder += QStringLiteral("\\") + level;
    }
    return true;
}

} // namespace

// True means only that nothing raised: missing settings, ZDX or monitor also end the body early
// without an error. ReadZdxFields therefore checks the ZDX again after calling this.
bool Load_ROUTING_ZDX(const QString& zdxName)
{
    return Trap(kZdxRoutingModule, QStringLiteral("Load_ROUTING_ZDX"), [&] {
        VelmoraSettings_Class* root = SettingsIfLoaded();
        if (!root) return;
        // Set before CurrentZDX is asked for, because the rows below must be built from the ZDX of
        // this name.
        root->UserSettings().setLastZDXName(zdxName);
        ZDX_Class* zdx = root->CurrentZDX();
        RouteMonitorHost* host = zdxMonitor();
        if (!zdx || !host) return;
        const int32_t count = zdx->Fields().Count();
        while (host->IndexRowCount() - 1 < count - 1)
            host->LoadIndexControls();
        // Rows are added or removed until there is one per field; the second condition keeps at
        // least one row, even for a ZDX without fields. With 5 rows and 3 fields two are unloaded.
        while (host->IndexRowCount() - 1 > count - 1 && host->IndexRowCount() - 1 >= 1)
            host->UnloadIndexControls();
        for (int32_t i = 0; i < count; ++i) {
            ZDX_Field_Class& f = *zdx->Fields().item_index(i);
            // Cleared first, so that no value of the document before remains in a row that gets no
            // default.
            host->SetIndexText(i, QString());
            host->SetIndexList(i, {});
            host->SetIndexLabel(i);
            // Such a field keeps its row, hidden, so row i still belongs to field i. Its mandatory
            // flag is dropped because the hidden row offers no way to fill it.
            if (f.Name().isEmpty() || f.MaxLength() < 1) {
                host->SetIndexVisible(i, false, false);
                host->SetIndexLabelsVisible(i, false, false, false);
                f.setIsMandatory(false);
                continue;
            }
            const bool browse = f.BrowseExplorerFolder() || f.BrowseDocushareFolder() ||
                                f.PrependDocushareFile() || f.AppendDocushareFile();
            host->SetIndexVisible(i, true, false);
            host->SetIndexLabelsVisible(i, true, true, browse);
            if (f.ZDXReusePreviousFieldValue()) {
                // Turns on the retained-value step at the end of this loop, which tests Retain.
                f.setRetain(true);
                host->UncheckRetain(i);
            }
            // There is no continue here: the list and text steps below still run for the hidden
            // row and may replace this default.
            if (f.HideFieldFromOperator() && !f.RetainedValue().isEmpty()) {
                host->SetIndexText(i, PanelSetup::FirstDefault(f.Default()));
                host->SetIndexVisible(i, false, false);
                host->SetIndexLabelsVisible(i, false, false, false);
                f.setIsMandatory(false);
            }
            // Pages count from 1, so 0 matches none. The next CalculateActualZoneRect must then
            // search for margins or registration points afresh instead of using those of the
            // document before.
            Indexing().LoadedZonePage = 0;
            QString list = f.Default();
            if (f.ZDXEnableODBCLookup()) {
                const int32_t mode = f.ZDXRebuildODBCLookupList();
                // Mode 3 runs the query on every load, mode 2 only while the list is not marked as
                // rebuilt. Other modes keep the stored default.
                if ((mode == 2 && !f.ZDXODBCLookupWasRebuilt()) || mode == 3) {
                    ZDX_ZdxFields source(*zdx);
                    ZDX_Code::RunODBCQuery(source, i, list, ZDX_Code::ODBCStatement{}, false);
                }
                f.setDefault(list);
            }
            QStringList entries = list.split(u';');
            if (f.SortList()) entries.sort();
            host->SetIndexList(i, entries);
            // Empty entries stay in the list shown but do not count as choices: "a;;b" puts three
            // entries in the list and counts two.
            const QStringList nonEmpty = [&] {
                QStringList out;
                for (const QString& e : entries)
                    if (!e.isEmpty()) out << e;
                return out;
            }();
            // With two or more choices the text is left empty, as none can be preferred; a single
            // choice becomes the text at once.
            if (nonEmpty.size() >= 2) {
                host->SetupZone(i, 5890);
            } else {
                if (!nonEmpty.isEmpty()) host->SetIndexText(i, nonEmpty.first());
                host->SetupZone(i, 6135);
            }
            // Comes last so that a retained value overrides the default, and only when the index
            // panel holds this same ZDX, since the value belongs to its fields.
            if (zdxName == Indexing().IndexPanelZDXName && f.Retain()) {
                QString text = f.RetainedValue();
                if (f.ZDXReusePreviousFieldValue() && f.ZDXIncrementPreviousValueBy() != 0)
                    text = PanelSetup::IncrementRetained(text, f.ZDXIncrementPreviousValueBy());
                host->SetIndexText(i, text);
            }
        }
    });
}

// Moves a field's template zone to where it lies on the scanned page. The caller must first set
// ActiveZonePage and the field's resize ratios, and must set LoadedZonePage afterwards, or margins
// and points are searched for again with each field. Without a ZDX the edges come back unchanged.
ZoneEdges CalculateActualZoneRect(const QString& file, ImageControl& control, int32_t fieldIndex,
                                  ZoneEdges edges)
{
    const bool placed = Trap(kZdxRoutingModule, QStringLiteral("CalculateActualZoneRect"), [&] {
        VelmoraSettings_Class* root = SettingsIfLoaded();
        ZDX_Class* zdx = root ? root->CurrentZDX() : nullptr;
        if (!zdx) return;
        ZDX_Field_Class& f = *zdx->Fields().item_index(fieldIndex);
        int32_t& activePage = Recognition().ActiveZonePage;
        // Template pages are indexed from 0. Without a template page no alignment is done, and
        // only the corner and clamp steps below apply.
        auto tp = zdx->TemplatePages().item_index(activePage - 1);
        double x = 0, y = 0;
        pageResolution(control, x, y);
        const int32_t W = control.width(), H = control.height();
        ZoneLocation::FieldZone zone;
        zone.left = edges.Left;
        zone.top = edges.Top;
        zone.right = edges.Right;
        zone.bottom = edges.Bottom;
        zone.hrResize = f.ZoneHRResize();
        zone.vrResize = f.ZoneVRResize();
        // ZoneRect takes left, right, top, bottom, while ZoneEdges takes left, top, right, bottom.
        // Keep to each order when converting, here and at the end of the body.
        ZoneRect r{edges.Left, edges.Right, edges.Top, edges.Bottom};
        if (tp) {
            const int32_t align = tp->TemplateAlignmentType();
            if (align == ZDX_TemplatePage_Class::AlignNone) {
                r = ZoneLocation::AlignNone(r, ZoneRect{}, zone, tp->HorizontalResolution(),
                                            tp->VerticalResolution(), x, y);
            } else if (align == ZDX_TemplatePage_Class::AlignPageMargins && tp->UsePageMargins()) {
                // The offsets are stored in the template page, so further fields on the same page
                // reuse them and the costly margin search runs once per page.
                if (activePage != Indexing().LoadedZonePage) {
                    const ZoneRect margins = OCR_Code::FindPageMarginsUsingOCR(control, file, activePage);
                    ZoneLocation::OffsetsFromMargins(margins, zone, tp->PageOffsetX, tp->PageOffsetY);
                }
                ZoneLocation::MarginAlignment m;
                m.pageOffsetX = tp->PageOffsetX;
                m.pageOffsetY = tp->PageOffsetY;
                m.leftMargin = tp->LeftMargin();
                m.topMargin = tp->TopMargin();
                m.templateHR = tp->HorizontalResolution();
                m.templateVR = tp->VerticalResolution();
                r = ZoneLocation::AlignByMargins(r, zone, m, x, y);
            } else if (align == ZDX_TemplatePage_Class::AlignRegistrationPoints &&
                       tp->UseRegistrationPoints()) {
                if (activePage != Indexing().LoadedZonePage)
                    zoneState().foundRegistrationPoints =
                        OCR_Code::FindRegistrationPoints(control, control.fileName(), activePage);
                // Only the zone's top left corner is mapped through the points; AlignByPoints
                // builds the rectangle from that corner and the zone.
                const ImagePoint mapped = Point_Code::MapTemplatePoint(
                    Point_Code::PointsFromCollection(tp->points()), zoneState().foundRegistrationPoints,
                    Point_Code::MakePoint(f.ZoneLeft(), f.ZoneTop()));
                r = ZoneLocation::AlignByPoints(mapped, zone);
            }
        }
        if (f.ZoneLocatedRelativeToCorner()) r = ZoneLocation::CornerZone(r, x, y, W, H);
        // Done last, since each earlier step can move the zone past the page edge, and the readers
        // are handed these edges directly.
        r = ZoneLocation::Clamp(r, W, H);
        if (tp) tp->setPageOffsetsApplied(true);
        edges = {r.Left, r.Top, r.Right, r.Bottom};
    });
    // Raised so that no reader works on a zone that was never placed; the Trap in ReadZdxFields
    // catches it and the document fails. The number is shown counted from 1.
    if (!placed)
        throw AppError(0, QString(),
                       QStringLiteral("the zone of field %1 could not be placed on the page").arg(fieldIndex + 1));
    return edges;
}

// Works through the fields in order, since a field may take its value from the rows of others.
// Each result is written to its index row, where sourceValue finds it. On false handOver is
// untouched.
bool ReadZdxFields(const QString& document, const QString& pagesRead, const QString& cleanedCopy,
                   RoutingHandOver* handOver)
{
    // Turned true only at the end of the body and in routeUnread, so a plain return anywhere else
    // fails the document.
    bool ok = false;
    // A step that raised is logged, and the document fails (ok stays false).
    const bool ran = Trap(kZdxRoutingModule, QStringLiteral("ProcessImage"), [&] {
        VelmoraSettings_Class* root = SettingsIfLoaded();
        Route_Class* route = root ? root->CurrentRoute() : nullptr;
        if (!route) return;
        if (!Load_ROUTING_ZDX(route->ROUTINGTemplateName())) return;
        ZDX_Class* zdx = root->CurrentZDX();
        if (!zdx || zdx->TemplatePath().isEmpty()) {
            Debug_Code::LogError(kZdxRoutingModule, QStringLiteral("ProcessImage"),
                                 QStringLiteral("Process Image Failed: The selected ZDX type does not have a "
                                                "template assigned to it!"));
            return;
        }
        const int32_t count = zdx->Fields().Count();
        // Start of a new document: nothing placed yet, and the points found on the last one are
        // void.
        zoneState().placed = QList<bool>(count, false);
        zoneState().foundRegistrationPoints.clear();
        FieldUses uses;
        ImageControl control;
        const int32_t pages = ImageControl::pageCount(cleanedCopy);
        // Nothing readable: the document goes out at once with no text, name or sub-folder.
        auto routeUnread = [&] {
            *handOver = RoutingHandOver{document, QString(), QString()};
            ok = true;
        };
        for (int32_t i = 0; i < count; ++i) {
            ZDX_Field_Class& f = *zdx->Fields().item_index(i);
            // A page number of 0 or less counts as page 1.
            const int32_t zonePage = std::max(1, f.ZonePageNumber());
            // A field set for page 3 of a two-page document loads page 1, while zonePage stays 3
            // for the template lookup below.
            if (!control.load(cleanedCopy, zonePage <= pages ? zonePage : 1))
                throw AppError(0, QString(), QStringLiteral("the page of field %1 cannot be read: ").arg(i + 1) +
                                                 control.lastError());
            // Must come before CalculateActualZoneRect, which takes its page from this global and
            // not from a parameter.
            Recognition().ActiveZonePage = zonePage;
            auto tp = zdx->TemplatePages().item_index(zonePage - 1);
            const int32_t hr = tp ? tp->HorizontalResolution() : 0;
            const int32_t vr = tp ? tp->VerticalResolution() : 0;
            // Also true when the ZDX has no template page for this number. Without a template
            // resolution the zone cannot be scaled to the page, so the document fails.
            if (hr == 0 && vr == 0) {
                Debug_Code::LogError(
                    kZdxRoutingModule, QStringLiteral("ProcessImage"),
                    QStringLiteral("Process Image Failed: The selected ZDX template has xres and "
                                   "yres = 0!"));
                return;
            }
            double x = 0, y = 0;
            pageResolution(control, x, y);
            // Stored in the field because CalculateActualZoneRect reads the ratios from there.
            f.setZoneHRResize(ZoneLocation::ResizeRatio(hr, x));
            f.setZoneVRResize(ZoneLocation::ResizeRatio(vr, y));
            ZoneEdges zone{f.ZoneLeft(), f.ZoneTop(), f.ZoneRight(), f.ZoneBottom()};
            // When several flags are set ICR wins over OCR and OCR over barcode; 0 means that no
            // zone is read and only a source value can apply.
            const int reader = f.UseZoneAsICRZone()   ? 3
                               : f.UseZoneAsOCRZone() ? 2
                               : f.UseZoneAsBCRZone() ? 1
                                                      : 0;
            QString v = i > 0 ? rowText(i - 1) : QString();
            if (reader != 0) {
                Indexing().OCRFieldIndex = i;
                OCR_Code::ZoneReading().OCRFieldIndex = i;
                const bool anywhere = reader == 1 && f.BarcodeLocatedAnywhere();
                // The search covers the page just inside its edges: a page of 1700 x 2200 pixels
                // gives 1, 1, 1699, 2199. No alignment is needed, so LoadedZonePage stays as it
                // was.
                if (anywhere) {
                    zone = {1, 1, control.width() - 1, control.height() - 1};
                } else if (zdx->TemplatePages().Count() > 0 && !zoneState().placed[i]) {
                    zone = CalculateActualZoneRect(pagesRead, control, i, zone);
                    zoneState().placed[i] = true;
                    // Set after the placement, which compares it with the active page. For fields
                    // on pages 1, 1 and 2 the search runs for the first and the third.
                    Indexing().LoadedZonePage = zonePage;
                }
                if (reader == 1) {
                    BCR_Code::ZoneRead read;
                    read.pageFile = pagesRead;
                    read.pageNumber = zonePage;
                    read.mode = 2;
                    // QRect built from two points includes both corners, so edges 10 and 20 are 11
                    // pixels wide.
                    read.zone = QRect(QPoint(zone.Left, zone.Top), QPoint(zone.Right, zone.Bottom));
                    read.field = BCR_Code::ZoneBarcodeSettings::fromField(f);
                    v = BCR_Code::DoBCR(read);
                    // A result of exactly this form is not used as a value: the row is emptied and
                    // the whole document goes out unread, dropping what earlier fields had
                    // supplied.
                    if (v.length() == 21 && v.startsWith(QStringLiteral("u_b_v_"))) {
                        setRowText(i, QString());
                        routeUnread();
                        return;
                    }
                } else if (reader == 2) {
                    if (f.OCREngine() == 0) {
                        // A value the reading doubts (a character that may be its look-alike
                        // and the field does not say which) routes nowhere, as an unsure one.
                        f.setValidationError(false);
                        v = OCR_Code::DoOCR_Internal(control, *zdx, i, 2, pagesRead, zonePage, zone.Left,
                                                     zone.Top, zone.Right, zone.Bottom, hr, vr, nullptr,
                                                     false);
                        // A confidence equal to the threshold passes: with 80, a reading of 79 is
                        // cleared and one of 80 is kept.
                        if (Recognition().WordConfidence < f.OCRConfidenceThreshold() || f.ValidationError())
                            v.clear();
                    } else {
                        // The second engine marks a zone it could not read; that routes nowhere.
                        f.setValidationError(false);
                        v = OCR_Code::DoOCR_OP(control, nullptr, *zdx, i, 2, pagesRead, zonePage, zone.Left,
                                               zone.Top, zone.Right, zone.Bottom, hr, vr, f.OCREngine(),
                                               nullptr);
                        if (f.ValidationError()) v.clear();
                    }
                } else {
                    // Reset before reading, because a flag left over from an earlier document
                    // would wipe a good value below.
                    f.setValidationError(false);
                    v = OCR_Code::DoICR(control, *zdx, i, 2, pagesRead, zonePage, zone.Left, zone.Top,
                                        zone.Right, zone.Bottom, hr, vr, nullptr);
                    if (f.ValidationError()) v.clear();
                }
                v = OCR_Code::ValidateZone(f, v);
                // Stored before the source step below, which may take the field's own row text as
                // its input.
                setRowText(i, v);
                if (!applyFieldUses(*zdx, f, v, false, uses)) return;
            }
            // Runs for fields with or without a zone; for a field that was also read, the value
            // from its source replaces the one read.
            if (f.PreviousValueField() != 0) {
                v = OCR_Code::ValidateZone(f, cutValue(f, sourceValue(f, i, count)));
                setRowText(i, v);
                if (!applyFieldUses(*zdx, f, v, true, uses)) return;
            }
            // Both limits are inclusive: with 4 to 8 characters a value of 8 passes and one of 9
            // does not. One such misfit sends the whole document out without text, name or
            // sub-folder.
            if (!f.ZDXValue().isEmpty() && (v.length() < f.MinLength() || v.length() > f.MaxLength())) {
                routeUnread();
                return;
            }
        }
        Recognition().OCRText = uses.routingText;
        RoutingHandOver out;
        out.text = uses.routingText;
        out.subFolder = uses.subFolder;
        // Without a file name from the fields the target is the document itself.
        out.target = document;
        if (!uses.fileName.isEmpty()) {
            const QString folder = QFileInfo(document).absolutePath();
            QString path;
            QString reason;
            // A name that the output check refuses fails the document instead of falling back to
            // its old name.
            if (!OutputPaths::CheckOutputPath(folder, QString(), uses.fileName + QStringLiteral(".tif"),
                                              &path, &reason)) {
                Debug_Code::LogError(kZdxRoutingModule, QStringLiteral("ProcessImage"),
                                     QStringLiteral("Process Image Failed: ") + reason);
                return;
            }
            // Another document waiting in the work folder under that name is never replaced:
            // the output takes a free name beside it. The name is recorded, so that a run
            // taken up again after a kill finds the output it made, not a name beside it.
            DocumentJournal* journal = ActiveJournalFor(document);
            const QString recorded = journal ? journal->outputName() : QString();
            // A recorded name counts only if it lies in this document's folder; otherwise the name
            // is worked out anew. The free-name search is skipped for a recorded path, because the
            // file found there may be this document's own earlier output.
            if (!recorded.isEmpty() && FileSystem::IsSameFile(QFileInfo(recorded).absolutePath(), folder))
                path = recorded;
            else if (!FileSystem::IsSameFile(path, document) && FileSystem::FileExists(path))
                path = OutsideFileNames::FreeLocalPath(folder, FileSystem::GetFileName(path));
            // Recorded before the hand-over is filled, so the name is known before the caller can
            // route anything to it.
            if (journal) journal->setOutputName(path);
            out.target = path;
        }
        *handOver = out;
        ok = true;
    });
    return ran && ok;
}

} // namespace Routing_Code
