#pragma once
// The checks of a field's value when the operator leaves it, as plain functions of what
// the index panel knows: the rules of the field check that need no dictionary or data
// source (mandatory, length, file and folder characters, number formats, range, zero fill,
// dates), the tests of a blank and a skippable field, the hit count of an OMR group, and
// the spelling walk with its change list. The panel (src/zdx/entry) runs the rest of the
// check (spelling, ODBC validation, list update, page-number offset) and shows the result.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class ZDX_Class;

namespace FieldValidation {

// What the checks read of a field's definition and state.
struct Field
{
    QString name;
    bool isMandatory = false;
    bool isNumeric = false;
    bool isDate = false;
    QString format;
    QString dateMask;
    int32_t minLength = 1;
    int32_t maxLength = 50;
    QString rangeFrom;
    QString rangeTo;
    int32_t fillZeros = 0;
    QString blankValue;
    int32_t ignoreBasedOnField = 0; // 1-based field number, 0 none
    bool ignoreWhenFieldIsBlank = false;
    bool useFieldAsFilename = false;
    bool useFieldAsSubdirectoryName = false;
    bool useZoneAsOMRZone = false;
    QString hitValue = QStringLiteral("1");
    QString missValue = QStringLiteral("0");
    bool validationError = false;
    bool autoMoveToNextField = false;
    bool autoSubmitDocument = false;
    int32_t partnerOffset = 0;
    bool hideFieldFromOperator = false;
    bool browsesDocuShare = false; // BrowseDocushareFolder or AppendDocushareFile
};

// The field that IgnoreBasedOnField names: its value and its own blank value. A number
// that names no field reads as an empty value with an empty blank value (blank).
struct IgnoreSource
{
    QString value;
    QString blankValue;
};

// An OMR field's value is blank when it is neither the hit nor the miss value; any other
// field's when it is empty.
[[nodiscard]] bool IsFieldValueBlank(const Field& f, const QString& value);

// Whether the field may be passed over: by the field its ignore rule names (blank or not
// blank as the rule asks), else when it is clean and either moves on by itself with a
// value other than its blank value, or is the hidden second field of a partner pair.
[[nodiscard]] bool CanSkipField(const Field& f, const QString& value, const IgnoreSource& source);

// A value fits a number mask ("999.99") when, with one leading sign dropped from both, it
// has no more "."-parts than the mask and each part is digits only and no longer than the
// mask's part at the same place (an empty part fits).
[[nodiscard]] bool FitsNumberMask(const QString& value, const QString& mask);

// The result of the rules before spelling.
struct Check
{
    bool valid = true;
    bool done = false; // valid, and no later rule runs (a skipped mandatory field)
    QString value;     // the value after the rules (blank value, zero fill)
    QString message;   // FieldValidationMessage when not valid
    QString logNote;   // a value the range rule could not read as a whole number
};

// The rules from a field without a name to the date, in their order; the first failing
// rule gives its message. canSkip is CanSkipField for the field; docuShareBrowseAction is
// the job's LastDocuShareBrowseAction.
Check CheckValue(const Field& f, const QString& value, bool canSkip, int32_t docuShareBrowseAction);

// ---- OMR groups ---------------------------------------------------------------------

struct GroupMember
{
    bool pureOMR = false; // OMR zone and no other kind of zone
    QString value;
    QString hitValue;
    bool ignored = false; // its ignore rule applies (named field is a recognition field)
};
// A pure OMR member counts when its value is its hit value, any other when not empty.
int32_t GroupHitCount(const QList<GroupMember>& members);
// Valid with no members, with an allowed count, or when every member is ignored.
[[nodiscard]] bool GroupHitsValid(const QList<GroupMember>& members, const QList<int32_t>& validHits);
QString GroupHitMessage(int32_t count, const QString& groupName, const QString& validHits);

// The OMR group check of group groupIndex of zdx, used wherever a group is checked (the
// panel's field check and Next Zone, Submit, Route and Delete): "" when its hit count is
// valid or every member is ignored by its rule (the field the rule names is a recognition
// field, blank or not blank as the rule asks), else the hit-count message. values are the
// field values by index. *firstMember gets the first member's index (-1 without members).
QString OMRGroupCheck(ZDX_Class& zdx, int32_t groupIndex, const QStringList& values, int32_t* firstMember);

// ---- Spelling -----------------------------------------------------------------------

enum class SpellingAnswer { Cancel, Ignore, Change };
struct SpellingReply
{
    SpellingAnswer answer = SpellingAnswer::Cancel;
    QString changeTo;
};
struct SpellingHooks
{
    std::function<bool(const QString& word)> contains;      // letter case ignored, numbers found
    std::function<QString(const QString& word)> changeWord; // the change list ("" none)
    std::function<SpellingReply(const QString& word)> ask;  // the spelling dialog
    std::function<void(const QString& value)> rewrite;      // the value after each change
};
struct SpellingResult
{
    bool cancelled = false;
    QString value;
};
// Walks the words of value (split at single blanks; empty words passed over). A word the
// dictionary knows is passed; else the change list's replacement takes its place and the
// same place is checked again; else the operator is asked. The walk ends: a replacement
// that the change list has used on the way to a place (one that keeps the word, as
// "Pty" -> "Pty Ltd", or puts a word before it, or a cycle a -> b -> a) is not used again
// at the places it made, nor where it already stands (ZDX_Code::ReplacementInPlace: the
// value's check put it there); the operator is asked about the word instead. A word the
// operator's own change keeps is passed over.
SpellingResult SpellingWalk(const QString& value, const SpellingHooks& hooks);

} // namespace FieldValidation
