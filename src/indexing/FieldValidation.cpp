#include "indexing/FieldValidation.h"

#include "foundation/Common_Functions_Dates.h"
#include "platform/text/FormatText.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "zdx/model/ZDX_Code_Dictionary.h"

#include <QRegularExpression>

#include <cmath>

namespace FieldValidation {
namespace {

const QString kFieldValidationMandatory = QStringLiteral("Mandatory field requires input!");

QString validationWithoutBlanks(const QString& text)
{
    return QString(text).remove(u' ');
}

[[nodiscard]] bool validationIsGroupingMask(const QString& format)
{
    for (const QString& mask : OCR_Code::GetNumberFormatMasks())
        if (mask.compare(format, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Digits with an optional sign: no point, no exponent.
[[nodiscard]] bool validationIsWholeNumberText(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    return whole.match(text).hasMatch();
}

// The value read as a whole number (rounded half to even); false when it does not read.
[[nodiscard]] bool validationWholeValue(const QString& text, double& value)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d)) return false;
    value = std::nearbyint(d);
    return true;
}

// A sub-folder value names folders below the output folder: no part may climb out of it
// or start from the root.
[[nodiscard]] bool validationLeavesOutputFolder(const QString& value)
{
    if (value.startsWith(u'\\')) return true;
    for (const QString& part : value.split(u'\\'))
        if (part.trimmed() == QLatin1String("..") || part.trimmed() == QLatin1String(".")) return true;
    return false;
}

} // namespace

bool IsFieldValueBlank(const Field& f, const QString& value)
{
    if (f.useZoneAsOMRZone) return value != f.missValue && value != f.hitValue;
    return value.isEmpty();
}

bool CanSkipField(const Field& f, const QString& value, const IgnoreSource& source)
{
    if (f.ignoreBasedOnField >= 1) {
        const bool sourceBlank = source.value == source.blankValue;
        return f.ignoreWhenFieldIsBlank ? sourceBlank : !sourceBlank;
    }
    if (f.validationError) return false;
    if (value != f.blankValue && (f.autoMoveToNextField || f.autoSubmitDocument)) return true;
    return f.partnerOffset < 0 && f.hideFieldFromOperator;
}

bool FitsNumberMask(const QString& value, const QString& mask)
{
    auto unsigned_ = [](QString t) {
        if (t.startsWith(u'+') || t.startsWith(u'-')) t.remove(0, 1);
        return t;
    };
    const QStringList parts = unsigned_(value).split(u'.');
    const QStringList maskParts = unsigned_(mask).split(u'.');
    if (parts.size() > maskParts.size()) return false;
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const QString& p = parts[k];
        if (p.size() > maskParts[k].size()) return false;
        for (QChar c : p)
            if (c < u'0' || c > u'9') return false;
    }
    return true;
}

Check CheckValue(const Field& f, const QString& input, bool canSkip, int32_t docuShareBrowseAction)
{
    Check r;
    r.value = input;
    auto fail = [&r](const QString& message) {
        r.valid = false;
        r.message = message;
        return r;
    };
    // 2. A field without a name.
    if (f.name.isEmpty()) {
        r.done = true;
        return r;
    }
    // 3. Mandatory and blank.
    if (f.isMandatory && IsFieldValueBlank(f, r.value)) {
        if (docuShareBrowseAction >= 1 && f.browsesDocuShare) return fail(kFieldValidationMandatory);
        if (!canSkip) return fail(kFieldValidationMandatory);
        if (f.ignoreBasedOnField >= 1) r.value = f.blankValue;
        r.done = true;
        return r;
    }
    // 4. Minimum length.
    if (!canSkip) {
        if (r.value.size() < f.minLength && !f.useZoneAsOMRZone && !f.isDate &&
            (!r.value.isEmpty() || f.isMandatory))
            return fail(QStringLiteral("This field requires at least %1 characters").arg(f.minLength));
    } else if (f.ignoreBasedOnField >= 1) {
        r.value = f.blankValue;
    }
    // 5. File-name characters.
    static const QRegularExpression fileNameCharacters(QStringLiteral("[<>\\\\/*\"|?:]"));
    static const QRegularExpression folderCharacters(QStringLiteral("[<>/*\"|?:]"));
    const QString characterLine = QStringLiteral("\\ / : * ? < > | \"");
    const QString folderLine = QStringLiteral("\\ : * ? < > | \"");
    if (f.useFieldAsFilename && !f.isDate && fileNameCharacters.match(r.value).hasMatch())
        return fail(
            QStringLiteral("A field used in a filename cannot contain any of the following characters") +
            QStringLiteral("\r\n") + characterLine);
    // 6. Sub-folder characters.
    if (f.useFieldAsSubdirectoryName) {
        if (f.isDate && !f.dateMask.isEmpty()) {
            if (folderCharacters.match(f.dateMask).hasMatch())
                return fail(
                    QStringLiteral("The date mask for field used in a subdirectory name cannot contain "
                                   "any of the following characters") +
                    QStringLiteral("\r\n") + folderLine);
        } else if (folderCharacters.match(r.value).hasMatch() || validationLeavesOutputFolder(r.value)) {
            return fail(
                QStringLiteral("A field used in a subdirectory name cannot contain any of the following "
                               "characters") +
                QStringLiteral("\r\n") + folderLine);
        }
    }
    // 7. Number format.
    if (f.isNumeric && !r.value.isEmpty()) {
        const QString formatMessage =
            QStringLiteral("Invalid field format, requires %1 number format!").arg(f.format);
        if (f.format == QLatin1String("999.99")) {
            const qsizetype point = r.value.indexOf(u'.') + 1;
            if (r.value.size() != point + 2)
                return fail(QStringLiteral("Invalid field format, requires 999.99 number format!"));
        } else if (f.format == QLatin1String("999")) {
            if (!FitsNumberMask(r.value, QString(std::max(0, f.maxLength), u'9'))) return fail(formatMessage);
        } else {
            const QString bare = validationWithoutBlanks(r.value);
            const QString bareFormat = validationWithoutBlanks(f.format);
            if (validationIsGroupingMask(f.format) && bare.size() != bareFormat.size())
                return fail(formatMessage);
            if (!FitsNumberMask(bare, bareFormat)) return fail(formatMessage);
        }
    }
    // 8. Range, with whole-number bounds. A value that does not read as a whole number
    // (an empty optional value) is not held against the bounds.
    if (f.isNumeric && validationIsWholeNumberText(f.rangeFrom) && validationIsWholeNumberText(f.rangeTo)) {
        double v = 0;
        if (!validationWholeValue(r.value, v)) {
            r.logNote = QStringLiteral("the value \"%1\" is not a whole number; the range was not applied")
                            .arg(r.value);
        } else {
            if (v < f.rangeFrom.trimmed().toDouble())
                return fail(QStringLiteral("Minimum range rule violated!, this field requires a value >= ") +
                            f.rangeFrom);
            if (v > f.rangeTo.trimmed().toDouble())
                return fail(QStringLiteral("Maximum range rule violated!, this field requires a value <= ") +
                            f.rangeTo);
        }
    }
    // 9. Zero fill.
    if (f.isNumeric && f.fillZeros >= 1) {
        bool ok = false;
        const double d = r.value.trimmed().toDouble(&ok);
        if (ok) r.value = FormatText::formatNumber(d, QString(f.fillZeros, u'0'));
    }
    // 10. Date.
    if (f.isDate && (!r.value.trimmed().isEmpty() || f.isMandatory)) {
        if (!Common_Functions::IsDateInFormat(r.value, f.format))
            return fail(QStringLiteral("Invalid Date Format, requires %1!").arg(f.format));
    }
    return r;
}

int32_t GroupHitCount(const QList<GroupMember>& members)
{
    int32_t count = 0;
    for (const GroupMember& m : members)
        if (m.pureOMR ? m.value == m.hitValue : !m.value.isEmpty()) ++count;
    return count;
}

bool GroupHitsValid(const QList<GroupMember>& members, const QList<int32_t>& validHits)
{
    if (members.isEmpty()) return true;
    if (validHits.contains(GroupHitCount(members))) return true;
    for (const GroupMember& m : members)
        if (!m.ignored) return false;
    return true;
}

QString GroupHitMessage(int32_t count, const QString& groupName, const QString& validHits)
{
    return QStringLiteral("A hit count of %1 is invalid for group %2 - valid hit counts are %3")
        .arg(count)
        .arg(groupName, validHits);
}

QString OMRGroupCheck(ZDX_Class& zdx, int32_t groupIndex, const QStringList& values, int32_t* firstMember)
{
    if (firstMember) *firstMember = -1;
    ZDX_OMRGroup_Collection& groups = zdx.OMRGroups();
    if (groupIndex < 0 || groupIndex >= groups.Count()) return QString();
    ZDX_OMRGroup_Class& group = *groups.item_index(groupIndex);
    const QList<int32_t> numbers = group.Members();
    if (numbers.isEmpty()) return QString();
    if (firstMember) *firstMember = numbers.first() - 1;
    ZDX_Fields_Collection& fields = zdx.Fields();
    const int32_t count = fields.Count();
    auto valueOf = [&](int32_t index) { return index < values.size() ? values[index] : QString(); };
    auto isRecognitionField = [](ZDX_Field_Class& f) {
        return f.UseZoneAsOMRZone() || f.UseZoneAsBCRZone() || f.UseZoneAsICRZone() || f.UseZoneAsOCRZone();
    };
    QList<GroupMember> members;
    for (const int32_t n : numbers) {
        GroupMember m; // a number that names no field counts nothing and is not ignored
        if (n >= 1 && n <= count) {
            ZDX_Field_Class& f = *fields.item_index(n - 1);
            m.pureOMR = f.UseZoneAsOMRZone() && !f.UseZoneAsBCRZone() && !f.UseZoneAsICRZone() &&
                        !f.UseZoneAsOCRZone();
            m.value = valueOf(n - 1);
            m.hitValue = f.HitValue();
            const int32_t source = f.IgnoreBasedOnField();
            if (source >= 1 && source <= count) {
                ZDX_Field_Class& named = *fields.item_index(source - 1);
                if (isRecognitionField(named)) {
                    const bool blank = valueOf(source - 1) == named.BlankValue();
                    m.ignored = f.IgnoreWhenFieldIsBlank() ? blank : !blank;
                }
            }
        }
        members << m;
    }
    if (GroupHitsValid(members, group.ValidHitsArray())) return QString();
    return GroupHitMessage(GroupHitCount(members), group.GroupName(), group.ValidHits());
}

SpellingResult SpellingWalk(const QString& value, const SpellingHooks& hooks)
{
    SpellingResult r;
    // One place of the walk: its word, the words and replacements (lower case) that the
    // change list has already used on the way to it, and whether it is settled (the
    // operator kept the word in a change of their own).
    struct Place
    {
        QString word;
        QStringList used;
        bool settled = false;
    };
    QList<Place> places;
    for (const QString& word : value.split(u' '))
        places << Place{word, {}, false};
    auto joined = [&] {
        QStringList words;
        for (const Place& p : places)
            words << p.word;
        return words.join(u' ');
    };
    // Puts the replacement's words in the place of k. Every place the replacement makes
    // carries what the change list used on the way to k (so a replacement that holds the
    // word, or leads back to a word already seen, is not used again there); a place that
    // keeps the word (letter case ignored) is settled when asked for.
    auto replace = [&](qsizetype k, const QString& replacement, const QStringList& used, bool settleWord) {
        const QString word = places[k].word;
        QList<Place> made;
        bool kept = false;
        for (const QString& piece : replacement.split(u' ')) {
            Place p{piece, used, false};
            if (settleWord && !kept && piece.compare(word, Qt::CaseInsensitive) == 0) {
                p.settled = true;
                kept = true;
            }
            made << p;
        }
        places.remove(k);
        for (qsizetype m = 0; m < made.size(); ++m)
            places.insert(k + m, made[m]);
        r.value = joined();
        if (hooks.rewrite) hooks.rewrite(r.value);
    };
    // A replacement that already stands at the place (from an earlier check of the value).
    auto changeInPlace = [&](qsizetype k, const QString& change) {
        QStringList words;
        for (const Place& p : places)
            words << p.word;
        return ZDX_Code::ReplacementInPlace(words, k, change);
    };
    for (qsizetype k = 0; k < places.size();) {
        const QString word = places[k].word;
        if (word.isEmpty() || places[k].settled || hooks.contains(word)) {
            ++k;
            continue;
        }
        const QString change = hooks.changeWord ? hooks.changeWord(word) : QString();
        QStringList used = places[k].used;
        used << word.toLower();
        if (!change.isEmpty() && !used.contains(change.toLower()) && !changeInPlace(k, change)) {
            used << change.toLower();
            replace(k, change, used, false);
            continue; // the same place is checked again
        }
        const SpellingReply reply = hooks.ask(word);
        if (reply.answer == SpellingAnswer::Cancel) {
            r.cancelled = true;
            r.value = joined();
            return r;
        }
        if (reply.answer == SpellingAnswer::Ignore) {
            ++k;
            continue;
        }
        // The operator's text starts afresh; the word itself, when the text keeps it, is
        // not asked about again (asking once more would not end).
        replace(k, reply.changeTo, {}, true);
    }
    r.value = joined();
    return r;
}

} // namespace FieldValidation
