#pragma once
// The decisions of field processing in the index panel, as plain functions of what the
// panel knows about the field and the document: whether a field is passed through or
// hidden, the ignore rule, routing on exceptions, the automatic moves after a field and
// after the first field, the walk to the next OMR field with a hit, and the re-entry gate.
// The panel (src/zdx/entry) carries the decisions out.

#include <QList>
#include <QString>

#include <cstdint>

namespace FieldWalk {

// What processing reads of the field in hand.
struct Field
{
    int32_t number = 1;             // own number: index + 1
    bool hideFromOperator = false;  // HideFieldFromOperator
    bool boxVisible = true;         // its value box is visible (navigation does not pass over it)
    bool canSkip = false;           // CanSkipField
    int32_t ignoreBasedOnField = 0; // 1-based field number, 0 none
    bool ignoreWhenFieldIsBlank = false;
    bool autoMove = false;   // AutoMoveToNextField
    bool autoSubmit = false; // AutoSubmitDocument
    bool isProcessed = false;
    bool validationError = false;
    bool omr = false; // UseZoneAsOMRZone
    QString value;
    QString blankValue; // MissValue for an OMR field, else ""
    QString missValue;
};

// What processing reads of the panel, the ZDX and the job.
struct Document
{
    bool firstDocumentOfBatch = false;
    bool groupHitsInvalid = false;
    bool hasRegoException = false;
    bool autoRouteOnPointFailure = false;
    bool autoRerouteExceptions = false;
    bool autoRerouteExceptionsOnSubmit = false;
    QString dataExceptionJobType;          // DefaultRerouteDataExceptionJobType
    QString regoExceptionJobType;          // DefaultRerouteRegoExceptionJobType
    bool importZoneExceptions = false;     // the job's ImportZoneExceptions
    bool searchingForProblemZones = false; // IsSearchingForProblemZones
    int32_t panelFieldIndex = 0;
    bool submitEnabled = true;
    bool nextZoneEnabled = true;
};

// A hidden field whose box is visible and that may be skipped takes its derived value
// and is passed over without being shown.
[[nodiscard]] bool PassThroughHidden(const Field& f);
// A hidden field keeps its controls hidden while it is processed.
[[nodiscard]] bool HideWhileProcessed(const Field& f, const Document& d);
// The field depends on another field and may be skipped: it takes its blank value.
[[nodiscard]] bool IgnoreRuleApplies(const Field& f);

// Routing on exceptions after the field's finish.
enum class Route {
    None,
    RegoPoint, // route reason 2
    Zone,      // route reason 1, the field's own exception
    Group,     // route reason 1, the OMR group's exception
    AtSubmit,  // the field's number is kept for the route at Submit
};
Route RouteOnExceptions(const Field& f, const Document& d);
// The route reason of IndexOutcomeState for a route: 2 for registration points, 1 for
// zone and group exceptions, 0 otherwise.
int32_t RouteReason(Route r);

// The automatic moves after a field has been processed (the first case that applies).
struct Move
{
    int32_t rule = 0;              // 1 clean, 2 own-blank, 3 ignore, 4 empty exception, 0 wait
    bool markProcessed = false;    // set isProcessed and move on
    bool callNextZone = false;     // Next Zone is called
    bool stopProfileTimer = false; // the profiling timer is switched off first
    bool startSubmitTimer = false; // Submit_Timer is started
    bool addException = false;     // the field's number goes to ExceptionFieldIndexes
};
[[nodiscard]] bool MoveAllowed(const Field& f, const Document& d);
[[nodiscard]] bool IsClean(const Field& f, const Document& d);
Move AutomaticMove(const Field& f, const Document& d);
// The same for the first field of a document, started by the first-field timer.
Move FirstFieldMove(const Field& f, const Document& d);

// MoveToNextFieldWithHitValue: from start, one step at a time, the first field that is
// not processed or whose value differs from its blank value; the last field inside the
// range when the walk leaves it first.
struct WalkEntry
{
    bool isProcessed = false;
    bool differsFromBlank = false;
};
int32_t HitValueTarget(const QList<WalkEntry>& fields, int32_t start, bool forwards);

// FieldProcessingDepth: every request adds one; only the request that makes it 1 works.
// Focus given by the panel itself counts as a request (so a later walk's subtraction
// cannot let that same focus process the field again).
class ProcessingGate
{
public:
    [[nodiscard]] bool request() { return ++m_depth == 1; }
    void reset() { m_depth = 0; }
    void release() { --m_depth; }
    int32_t depth() const { return m_depth; }

private:
    int32_t m_depth = 0;
};

} // namespace FieldWalk
