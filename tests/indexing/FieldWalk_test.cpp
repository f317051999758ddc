// The decisions of field processing, case by case, without a window: hidden fields,
// the ignore rule, routing on exceptions by reason, the automatic moves after a field
// and after the first field, the walk to the next OMR hit, and the re-entry gate.

#include "indexing/FieldWalk.h"

#include <gtest/gtest.h>

using FieldWalk::Document;
using FieldWalk::Field;
using FieldWalk::Move;
using FieldWalk::Route;

namespace {

// Checks the pure decision functions of field processing by building a Field and a Document in
// memory, switching on the flags that matter and comparing the returned decision. Two
// parameterised suites hold the large tables, one for the automatic move after a field and one for
// routing on exceptions. Each row changes a fresh Field and Document through its arrange function,
// so rows cannot influence each other. The plain tests after them do the opposite and change one
// Field step by step, so the order of their lines matters. The number 3 set by the helper is what
// the ignore cases compare against.
Field walkFieldOf(const char* value)
{
    Field f;
    f.number = 3;
    f.value = QString::fromLatin1(value);
    return f;
}

} // namespace

// One row of the automatic-move table: arrange changes the prepared Field and Document, and
// expected is the Move that must come back. The Move is written positionally, so a new member in
// the middle of that struct would silently shift the meaning of the rows.
struct MoveCase
{
    // Becomes part of the GoogleTest test name, so it must be unique within the table and consist
    // of letters and digits, without spaces or punctuation.
    const char* name;
    std::function<void(Field&, Document&)> arrange;
    // Starts with the number of the rule that decided. Rule 0 means that no rule took the field
    // and it waits for the operator, while rule 1 can also come back with no action at all.
    Move expected;
};

class AutomaticMoveTest : public ::testing::TestWithParam<MoveCase>
{
};

// Rows start from a non-empty value on panel field 2, which is the clean case of rule 1. A row
// therefore states only how it differs from that.
TEST_P(AutomaticMoveTest, TakesTheFirstCaseThatApplies)
{
    const MoveCase& c = GetParam();
    Field f = walkFieldOf("INV-1");
    Document d;
    // A position other than 0, because field 0 gets no Next Zone call. The row for field 0
    // overwrites this value.
    d.panelFieldIndex = 2;
    // Has to run after the defaults above and before the decision, otherwise a row could not
    // override the position or the value.
    c.arrange(f, d);
    const Move m = FieldWalk::AutomaticMove(f, d);
    // The rule is compared as well as the actions, since different rules can give the same
    // actions: a clean field without auto-move and an empty OMR field both do nothing, under rules
    // 1 and 4.
    EXPECT_EQ(m.rule, c.expected.rule);
    EXPECT_EQ(m.markProcessed, c.expected.markProcessed);
    EXPECT_EQ(m.callNextZone, c.expected.callNextZone);
    EXPECT_EQ(m.startSubmitTimer, c.expected.startSubmitTimer);
    EXPECT_EQ(m.addException, c.expected.addException);
}

// The rows run through the rules in order: 1 for a clean value, 2 for an empty field that names
// itself in the ignore rule, 3 for one that names another field, 4 for other empty fields that can
// still be settled, and 0 for those left waiting. The last argument turns each row's name into the
// test's name, so a failure points to the row.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutomaticMoveTest,
    ::testing::Values(
        MoveCase{"CleanWithoutAutoMoveWaits", [](Field&, Document&) {}, Move{1, false, false, false, false, false}},
        MoveCase{"CleanAutoMoveMovesOn", [](Field& f, Document&) { f.autoMove = true; },
                 Move{1, true, true, true, false, false}},
        // A second pass finds isProcessed set and stays.
        MoveCase{"AutoMoveOnlyOnce",
                 [](Field& f, Document&) {
                     f.autoMove = true;
                     f.isProcessed = true;
                 },
                 Move{1, false, false, false, false, false}},
        // On field 0 the field is marked, but Next Zone is not called from processing.
        MoveCase{"FieldZeroMarkedWithoutNextZone",
                 [](Field& f, Document& d) {
                     f.autoMove = true;
                     d.panelFieldIndex = 0;
                 },
                 Move{1, true, false, true, false, false}},
        MoveCase{"ImportedExceptionsWithoutWalkNeverMove",
                 [](Field& f, Document& d) {
                     // The field would move on by itself, and the imported exceptions alone hold
                     // it back. The rule stays 1 because the value is still clean; only the
                     // actions are dropped.
                     f.autoMove = true;
                     d.importZoneExceptions = true;
                 },
                 Move{1, false, false, false, false, false}},
        MoveCase{"ImportedExceptionsDuringWalkMove",
                 [](Field& f, Document& d) {
                     f.autoMove = true;
                     d.importZoneExceptions = true;
                     // The one difference from the row before: while the walk over problem zones
                     // runs, the block is lifted and all the actions of a clean auto-move return.
                     d.searchingForProblemZones = true;
                 },
                 Move{1, true, true, true, false, false}},
        MoveCase{"AutoSubmitStartsTheTimer", [](Field& f, Document&) { f.autoSubmit = true; },
                 Move{1, false, false, false, true, false}},
        MoveCase{"AutoSubmitNeedsSubmitEnabled",
                 [](Field& f, Document& d) {
                     f.autoSubmit = true;
                     // The row before starts the timer without touching this flag, so a Document
                     // is expected to begin with submitting enabled.
                     d.submitEnabled = false;
                 },
                 Move{1, false, false, false, false, false}},
        MoveCase{"ValidationErrorWaits",
                 [](Field& f, Document&) {
                     f.autoMove = true;
                     // The value is still "INV-1", so being non-empty is not enough for rule 1.
                     // The error takes the field to rule 0, where auto-move has no effect.
                     f.validationError = true;
                 },
                 Move{0, false, false, false, false, false}},
        MoveCase{"RegoExceptionIsNotClean",
                 [](Field& f, Document& d) {
                     f.autoMove = true;
                     // Set together with routing on point failure. The field itself has no error
                     // here, yet the document's state keeps it out of rule 1.
                     d.hasRegoException = true;
                     d.autoRouteOnPointFailure = true;
                 },
                 Move{0, false, false, false, false, false}},
        MoveCase{"EmptyOwnIgnoreMovesOn",
                 [](Field& f, Document&) {
                     f.value.clear();
                     // Equal to the number the helper gives the field, so the field refers to
                     // itself. That selects rule 2; another number would lead towards rule 3.
                     f.ignoreBasedOnField = 3;
                     f.autoMove = true;
                 },
                 Move{2, true, true, false, false, false}},
        MoveCase{"EmptyOwnIgnoreAutoSubmitCallsNextZone",
                 [](Field& f, Document&) {
                     f.value.clear();
                     f.ignoreBasedOnField = 3;
                     // Unlike a clean field, an empty one under rule 2 does not start the submit
                     // timer. It calls Next Zone and is not marked as processed.
                     f.autoSubmit = true;
                 },
                 Move{2, false, true, false, false, false}},
        MoveCase{"IgnoreWhenBlankOmrMovesOn",
                 [](Field& f, Document&) {
                     f.value.clear();
                     // Field 1 is not the field's own number 3, so rule 2 does not apply and the
                     // blank OMR field reaches rule 3.
                     f.ignoreBasedOnField = 1;
                     f.ignoreWhenFieldIsBlank = true;
                     f.omr = true;
                     f.autoMove = true;
                 },
                 Move{3, true, true, false, false, false}},
        MoveCase{"EmptyFieldQueuedForRouteAtSubmit",
                 [](Field& f, Document& d) {
                     f.value.clear();
                     f.autoMove = true;
                     d.dataExceptionJobType = QStringLiteral("Exceptions");
                     // With a job type for data exceptions and rerouting at submit, the empty
                     // field may be left behind: it moves on and an exception is added, so that
                     // the gap is not lost.
                     d.autoRerouteExceptionsOnSubmit = true;
                 },
                 Move{4, true, true, false, false, true}},
        MoveCase{"EmptyOmrStopsUnlessMiss",
                 [](Field& f, Document&) {
                     f.value.clear();
                     f.omr = true;
                     // The cleared value is "" and not the miss value "0", so the field stops
                     // although auto-move is on. Rule 4 is still reported, with no action.
                     f.missValue = QStringLiteral("0");
                     f.autoMove = true;
                 },
                 Move{4, false, false, false, false, false}},
        MoveCase{"EmptyMandatoryWaits",
                 [](Field& f, Document&) {
                     f.value.clear();
                     // Nothing else is set: no ignore rule, no OMR and no exception job type.
                     // Auto-move alone does not carry an empty field onward.
                     f.autoMove = true;
                 },
                 Move{0, false, false, false, false, false}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(FieldWalkTest, AnOmrFieldWhoseValueIsItsMissValueMovesOn)
{
    // The value is not empty, so rule 4 never sees it; an OMR miss reads "0" and is clean.
    Field f = walkFieldOf("0");
    f.omr = true;
    f.autoMove = true;
    Document d;
    d.panelFieldIndex = 1;
    EXPECT_EQ(FieldWalk::AutomaticMove(f, d).rule, 1);
}

// One row of the routing table. The route and its reason are separate expectations because the
// mapping is not one to one: Zone and Group both give 1, None and AtSubmit both give 0.
struct RouteCase
{
    const char* name;
    std::function<void(Field&, Document&)> arrange;
    Route expected;
    int32_t reason;
};

class RouteOnExceptionsTest : public ::testing::TestWithParam<RouteCase>
{
};

// Starts from a default Document, so every flag that leads to a route is visible in the row
// itself. The reason is computed from the returned route, not from the expected one.
TEST_P(RouteOnExceptionsTest, RoutesByReason)
{
    const RouteCase& c = GetParam();
    Field f = walkFieldOf("x");
    Document d;
    c.arrange(f, d);
    const Route r = FieldWalk::RouteOnExceptions(f, d);
    EXPECT_EQ(r, c.expected);
    EXPECT_EQ(FieldWalk::RouteReason(r), c.reason);
}

// The rows cover the precedence of the registration failure and the conditions that must come
// together: an exception, a job type to route to, and a flag saying when to route.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouteOnExceptionsTest,
    ::testing::Values(RouteCase{"NoException",
                                [](Field&, Document& d) { d.dataExceptionJobType = QStringLiteral("X"); },
                                Route::None, 0},
                      // A registration-point failure routes before anything else, with reason 2.
                      RouteCase{"RegoPointFailure",
                                [](Field& f, Document& d) {
                                    // Everything needed for a Zone route is set as well, so this
                                    // row proves the order: the registration failure wins and
                                    // gives reason 2 instead of 1.
                                    d.regoExceptionJobType = QStringLiteral("Rego");
                                    d.hasRegoException = true;
                                    d.autoRouteOnPointFailure = true;
                                    d.dataExceptionJobType = QStringLiteral("Data");
                                    d.autoRerouteExceptions = true;
                                    f.validationError = true;
                                },
                                Route::RegoPoint, 2},
                      RouteCase{"RegoFailureWithoutJobType",
                                [](Field&, Document& d) {
                                    // The failure and its flag are present but there is no job
                                    // type to send the document to, so no route is taken.
                                    d.hasRegoException = true;
                                    d.autoRouteOnPointFailure = true;
                                },
                                Route::None, 0},
                      RouteCase{"ZoneException",
                                [](Field& f, Document& d) {
                                    d.dataExceptionJobType = QStringLiteral("Data");
                                    d.autoRerouteExceptions = true;
                                    f.validationError = true;
                                },
                                Route::Zone, 1},
                      RouteCase{"GroupException",
                                [](Field&, Document& d) {
                                    d.dataExceptionJobType = QStringLiteral("Data");
                                    d.autoRerouteExceptions = true;
                                    // No field has an error here; the invalid hits of the group
                                    // are enough to route, with the same reason as a zone
                                    // exception.
                                    d.groupHitsInvalid = true;
                                },
                                Route::Group, 1},
                      RouteCase{"ExceptionKeptForSubmit",
                                [](Field& f, Document& d) {
                                    d.dataExceptionJobType = QStringLiteral("Data");
                                    // Only the flag for submit is set, so the exception is noted
                                    // as AtSubmit and the reason stays 0 because nothing is routed
                                    // yet.
                                    d.autoRerouteExceptionsOnSubmit = true;
                                    f.validationError = true;
                                },
                                Route::AtSubmit, 0},
                      RouteCase{"ExceptionWithoutJobTypeStays",
                                [](Field& f, Document& d) {
                                    d.autoRerouteExceptions = true;
                                    d.autoRerouteExceptionsOnSubmit = true;
                                    f.validationError = true;
                                },
                                Route::None, 0}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// PassThroughHidden tells whether processing may skip the field, HideWhileProcessed whether it
// stays hidden while it is handled. The steps build on each other, so canSkip is still false when
// the second function is checked.
TEST(FieldWalkTest, HiddenFieldsPassThroughOrStayForTheOperator)
{
    Field f = walkFieldOf("");
    Document d;
    f.hideFromOperator = true;
    f.canSkip = true;
    EXPECT_TRUE(FieldWalk::PassThroughHidden(f));
    f.boxVisible = false; // navigation passes over it anyway
    EXPECT_FALSE(FieldWalk::PassThroughHidden(f));
    f.boxVisible = true;
    f.canSkip = false; // a hidden field that may not be skipped is shown for keying
    EXPECT_FALSE(FieldWalk::PassThroughHidden(f));
    EXPECT_FALSE(FieldWalk::HideWhileProcessed(f, d)); // blank and not skippable: shown
    // Only the value changes: with something in it, the field that may not be skipped no longer
    // needs keying and can stay hidden.
    f.value = QStringLiteral("preset");
    EXPECT_TRUE(FieldWalk::HideWhileProcessed(f, d));
    d.firstDocumentOfBatch = true; // the first document shows hidden fields
    EXPECT_FALSE(FieldWalk::HideWhileProcessed(f, d));
}

// Each step changes one condition, so the result that flips belongs to that line. The rule needs a
// reference to a field other than 3 and canSkip together.
TEST(FieldWalkTest, TheIgnoreRuleNeedsAnotherFieldAndASkippableField)
{
    Field f = walkFieldOf("");
    f.canSkip = true;
    EXPECT_FALSE(FieldWalk::IgnoreRuleApplies(f));
    f.ignoreBasedOnField = 3; // its own number
    EXPECT_FALSE(FieldWalk::IgnoreRuleApplies(f));
    f.ignoreBasedOnField = 1;
    EXPECT_TRUE(FieldWalk::IgnoreRuleApplies(f));
    f.canSkip = false;
    EXPECT_FALSE(FieldWalk::IgnoreRuleApplies(f));
}

// The same Field and Document are carried through all the steps, and autoMove stays on, so the
// changes in the result come from the value, the ignore rule and the import flag.
TEST(FieldWalkTest, FirstFieldSettles)
{
    Document d;
    Field f = walkFieldOf("A");
    f.autoMove = true;
    Move m = FieldWalk::FirstFieldMove(f, d);
    EXPECT_TRUE(m.markProcessed && m.callNextZone); // the first field moves on even on field 0
    // Blank and not skippable: stays for the operator even with AutoMoveToNextField.
    f.value.clear();
    m = FieldWalk::FirstFieldMove(f, d);
    EXPECT_EQ(m.rule, 0);
    EXPECT_FALSE(m.callNextZone);
    // Blank, depending on another field and skippable: moves on.
    f.ignoreBasedOnField = 1;
    f.canSkip = true;
    m = FieldWalk::FirstFieldMove(f, d);
    EXPECT_EQ(m.rule, 3);
    EXPECT_TRUE(m.callNextZone);
    // Imported zone exceptions without their walk: no automatic move.
    d.importZoneExceptions = true;
    EXPECT_FALSE(FieldWalk::FirstFieldMove(f, d).callNextZone);
}

// The second flag of an entry marks a hit and the first marks it as processed. The walk leaves its
// start, passes processed entries without a hit and stops at the first other one, or at the end of
// the list in its direction.
TEST(FieldWalkTest, HitValueWalkFindsTheNextFieldOrStopsAtTheEnd)
{
    const QList<FieldWalk::WalkEntry> fields = {
        {true, false}, {true, false}, {true, true}, {true, false}, {false, false}};
    EXPECT_EQ(FieldWalk::HitValueTarget(fields, 0, true), 2);  // the hit
    // The start itself is a hit but is not returned. Entry 3 is processed without a hit and is
    // passed, which leaves 4.
    EXPECT_EQ(FieldWalk::HitValueTarget(fields, 2, true), 4);  // not processed
    EXPECT_EQ(FieldWalk::HitValueTarget(fields, 4, true), 4);  // from the last, the last again
    EXPECT_EQ(FieldWalk::HitValueTarget(fields, 2, false), 0); // off the start: the first
    // An empty list has no valid index, so callers must check for -1 before using the result.
    EXPECT_EQ(FieldWalk::HitValueTarget({}, 0, true), -1);
}

// A request succeeds only at depth 0, but a refused one is counted too.
TEST(FieldWalkTest, TheGateLetsOneRequestWorkUntilReset)
{
    FieldWalk::ProcessingGate gate;
    EXPECT_TRUE(gate.request());
    EXPECT_FALSE(gate.request()); // the focus the field's finish gives
    EXPECT_EQ(gate.depth(), 2);
    // Takes the depth from 2 to 1, not to 0, so the next request is still refused. If refused
    // requests were not counted, this release would open the gate too early.
    gate.release(); // the Next Zone walk subtracts one per field
    EXPECT_FALSE(gate.request());
    // Clears the whole count at once, whatever number of refused requests has piled up.
    gate.reset();
    EXPECT_TRUE(gate.request());
}
