/*
 * Turns a snapshot of the field and the document into decisions and changes neither; the caller
 * carries them out. AutomaticMove and FirstFieldMove fill a Move whose rule tells which case
 * matched, the former with the tests of MoveAllowed and IsClean. RouteOnExceptions picks a route
 * that RouteReason turns into a number. Cases are tried in order, so moving one changes which
 * result wins.
 */
#include "indexing/FieldWalk.h"

namespace FieldWalk {

bool PassThroughHidden(const Field& f)
{
    return f.hideFromOperator && f.boxVisible && f.canSkip;
}

bool HideWhileProcessed(const Field& f, const Document& d)
{
    return f.hideFromOperator && !d.firstDocumentOfBatch && (f.value != f.blankValue || f.canSkip);
}

bool IgnoreRuleApplies(const Field& f)
{
    return f.ignoreBasedOnField != 0 && f.ignoreBasedOnField != f.number && f.canSkip;
}

Route RouteOnExceptions(const Field& f, const Document& d)
{
    const bool regoRoute =
        !d.regoExceptionJobType.isEmpty() && d.hasRegoException && d.autoRouteOnPointFailure;
    const bool dataRoute = !d.dataExceptionJobType.isEmpty() && (f.validationError || d.groupHitsInvalid) &&
                           d.autoRerouteExceptions;
    if (regoRoute || dataRoute) {
        // The order sets the precedence when several causes hold: registration point, then the
        // field's own error, then the group.
        if (d.hasRegoException && d.autoRouteOnPointFailure) return Route::RegoPoint;
        if (f.validationError && d.autoRerouteExceptions) return Route::Zone;
        if (d.groupHitsInvalid && d.autoRerouteExceptions) return Route::Group;
        return Route::None;
    }
    // Reached when no immediate route applied, for example on a validation error with
    // autoRerouteExceptions off.
    if (!d.dataExceptionJobType.isEmpty() && f.validationError && d.autoRerouteExceptionsOnSubmit)
        return Route::AtSubmit;
    return Route::None;
}

int32_t RouteReason(Route r)
{
    switch (r) {
    case Route::RegoPoint:
        return 2;
    case Route::Zone:
    case Route::Group:
        return 1;
    default:
        return 0;
    }
}

bool MoveAllowed(const Field& f, const Document& d)
{
    return f.autoMove && !f.isProcessed && !(d.importZoneExceptions && !d.searchingForProblemZones);
}

bool IsClean(const Field& f, const Document& d)
{
    return !f.validationError && !d.groupHitsInvalid && !(d.hasRegoException && d.autoRouteOnPointFailure) &&
           (!f.value.isEmpty() || f.canSkip);
}

Move AutomaticMove(const Field& f, const Document& d)
{
    Move m;
    const bool allowed = MoveAllowed(f, d);
    auto moveOn = [&m] {
        m.markProcessed = true;
        m.callNextZone = true;
    };
    if (IsClean(f, d)) {
        m.rule = 1;
        if (allowed) {
            m.markProcessed = true;
            m.stopProfileTimer = true;
            m.callNextZone = d.panelFieldIndex != 0;
        }
        // Not tied to allowed: a clean field can start the submit timer even when the move itself
        // is held back.
        m.startSubmitTimer = f.autoSubmit && d.submitEnabled;
        return m;
    }
    if (f.value.isEmpty() && f.ignoreBasedOnField == f.number) {
        m.rule = 2;
        if (allowed) moveOn();
        // Next Zone can be called here without markProcessed, when the move is not allowed.
        if (f.autoSubmit && d.nextZoneEnabled) m.callNextZone = true;
        return m;
    }
    // A set ignoreWhenFieldIsBlank needs an empty value, a cleared one a filled value. A match
    // ends here even without a move, so rule 4 is not tried.
    if (f.ignoreBasedOnField >= 1 && f.ignoreWhenFieldIsBlank == f.value.isEmpty()) {
        m.rule = 3;
        if ((f.canSkip || (f.omr && !f.validationError)) && allowed) moveOn();
        return m;
    }
    if (f.value.isEmpty() &&
        (f.omr || (!d.dataExceptionJobType.isEmpty() && d.autoRerouteExceptionsOnSubmit))) {
        m.rule = 4;
        if (!f.omr) m.addException = true;
        // The value is empty here, so an OMR field moves on only if its missValue is empty too;
        // with "0" it waits.
        if (f.omr && f.value != f.missValue) return m;
        if (allowed) moveOn();
        return m;
    }
    return m;
}

Move FirstFieldMove(const Field& f, const Document& d)
{
    Move m;
    // Unlike in IsClean, canSkip does not excuse an empty value here; such a field can still move
    // by rule 3.
    const bool problem = f.value.isEmpty() || f.validationError || d.groupHitsInvalid ||
                         (d.hasRegoException && d.autoRouteOnPointFailure);
    const bool autoMove = f.autoMove && !(d.importZoneExceptions && !d.searchingForProblemZones);
    if (!problem) {
        m.rule = 1;
        if (autoMove) {
            m.markProcessed = true;
            m.stopProfileTimer = true;
            m.callNextZone = true;
        }
        m.startSubmitTimer = f.autoSubmit && d.submitEnabled;
        return m;
    }
    if (f.value.isEmpty() && f.ignoreBasedOnField == f.number) {
        m.rule = 2;
        if (autoMove) {
            m.markProcessed = true;
            m.callNextZone = true;
        }
        if (f.autoSubmit && d.nextZoneEnabled) m.callNextZone = true;
        return m;
    }
    if (f.value.isEmpty() && f.ignoreBasedOnField >= 1 && f.canSkip && !f.isProcessed && autoMove) {
        m.rule = 3;
        m.markProcessed = true;
        m.callNextZone = true;
    }
    return m;
}

int32_t HitValueTarget(const QList<WalkEntry>& fields, int32_t start, bool forwards)
{
    const int32_t count = static_cast<int32_t>(fields.size());
    if (count == 0) return -1;
    const int32_t d = forwards ? 1 : -1;
    // The field at start is not tested itself. Both bounds are checked before the list is read:
    // with 5 fields, forwards from 4 gives 4 and backwards from 0 gives 0.
    for (int32_t k = start + d;; k += d) {
        if (k < 0) return 0;
        if (k >= count) return count - 1;
        if (!fields[k].isProcessed || fields[k].differsFromBlank) return k;
    }
}

} // namespace FieldWalk
