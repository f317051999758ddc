/*
 * Works out what a finished document leaves behind: output values, PDF texts, the mandatory check,
 * and the values and numbers that the next document starts from. The functions keep no state of
 * their own; what carries over is written into the fields of the ZDX_Class or into the lists and
 * strings of the caller. Values are matched to fields by position, so a list must keep the order
 * of the field collection.
 */
#include "indexing/DocumentOutcome.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "output/PDF_Code_TiffToText.h"
#include "output/Profile_Code_ZDXIndex.h"
#include "platform/imaging/ImageControl.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "zdx/model/ZDX_Code_Tokens.h"

#include <QDir>
#include <QFileInfo>

namespace DocumentOutcome {

QString RemoveOutputCharacters(ZDX_Field_Class& field, const QString& value)
{
    return Profile_Code::RemoveOutputCharacters(field, value);
}

namespace {
QString documentOutcomeAffix(const QString& text, const QDateTime& now)
{
    if (text.isEmpty()) return text;
    return ZDX_Code::ReplaceSystemVariables(text, now, QString(), -1, QString(), -1, QString());
}
} // namespace

// System tokens are filled in the prefix and suffix only; value is not searched for them here. The
// removal runs on the joined text, so it applies to the prefix and suffix too.
QString OutputValue(ZDX_Field_Class& field, const QString& value, const QDateTime& now)
{
    return RemoveOutputCharacters(field, documentOutcomeAffix(field.PrefixCharacters(), now) + value +
                                             documentOutcomeAffix(field.SuffixCharacters(), now));
}

void AppendPdfTexts(ZDX_Class& zdx, const QStringList& outputValues, QString& keywords, QString& bookmark)
{
    ZDX_Fields_Collection& fields = zdx.Fields();
    // When there are fewer values than fields, the fields beyond the list add nothing.
    for (int32_t i = 0; i < fields.Count() && i < outputValues.size(); ++i) {
        ZDX_Field_Class& f = *fields.item_index(i);
        // An empty value still adds its blank. The values "", "A", "" and "B" give "A  B" after
        // the trimming below, with two blanks left in the middle.
        if (f.UseFieldinPDFKeyword()) keywords += u' ' + outputValues[i];
        if (f.UseFieldinPDFBookmark()) bookmark += u' ' + outputValues[i];
    }
    for (QString* text : {&keywords, &bookmark}) {
        while (text->endsWith(u' '))
            text->chop(1);
        while (text->startsWith(u' '))
            text->remove(0, 1);
    }
}

QString MinimalFieldCheck(ZDX_Field_Class& field, const QString& value, bool ignoreRuleApplies)
{
    if (!field.IsMandatory() || ignoreRuleApplies) return QString();
    bool blank = value.trimmed().isEmpty();
    // A pure OMR field whose value is neither its hit nor its miss value counts as blank.
    if (!blank && field.UseZoneAsOMRZone() && !field.UseZoneAsBCRZone() && !field.UseZoneAsICRZone() &&
        !field.UseZoneAsOCRZone())
        blank = value != field.HitValue() && value != field.MissValue();
    return blank ? QStringLiteral("Mandatory field requires input!") : QString();
}

void CarryValues(ZDX_Class& zdx, const QStringList& values, int32_t savedPageCount, QStringList& globals)
{
    ZDX_Fields_Collection& fields = zdx.Fields();
    for (int32_t i = 0; i < fields.Count(); ++i) {
        ZDX_Field_Class& f = *fields.item_index(i);
        if (f.UseFieldAsPageNumberOffset() && f.ZDXReusePreviousFieldValue() && f.Retain()) {
            bool ok = false;
            const qlonglong start = f.RetainedValue().trimmed().toLongLong(&ok);
            // A retained "12" and 5 saved pages give "17". Text that is not a number counts as 0,
            // which gives "5".
            f.setRetainedValue(QString::number((ok ? start : 0) + savedPageCount));
        }
        const int32_t g = f.GlobalVariableNumber();
        if (g >= 1) {
            // Global numbers start at 1 and are used directly as the index, so entry 0 is not
            // written here. Number 3 on an empty list grows it to four entries.
            while (globals.size() <= g)
                globals << QString();
            // A field without a value overwrites the old global with an empty text. When two
            // fields share a number, the later one wins.
            globals[g] = i < values.size() ? values[i] : QString();
        }
    }
}

bool AdvanceSequences(ZDX_Class& zdx, bool documentDone)
{
    bool clearFirstDocument = false;
    ZDX_Fields_Collection& fields = zdx.Fields();
    for (int32_t i = 0; i < fields.Count(); ++i) {
        ZDX_Field_Class& f = *fields.item_index(i);
        // This stands before the sequence test, because a hidden field counts even when it has no
        // sequence number.
        if (documentDone && f.HideFieldFromOperator()) clearFirstDocument = true;
        if (f.FieldSequenceNumber() < 1) continue;
        bool changed = false;
        // This step does not look at documentDone, unlike the batch step below.
        if (f.IncrementSequenceAfterDoc()) {
            f.setFieldSequenceNumber(f.FieldSequenceNumber() + 1);
            changed = true;
        }
        // The flag lets the batch step count once. A field with both options at 7 goes to 9 after
        // the first document that is output, and to 10 after the next while the flag stays set.
        if (documentDone && f.IncrementSequenceAfterBatch() && !f.BatchSequenceUpdated()) {
            f.setFieldSequenceNumber(f.FieldSequenceNumber() + 1);
            f.setBatchSequenceUpdated(true);
            changed = true;
        }
        // The number moves on in memory either way; one not stored would come round again
        // after the next start, so it is named in the log.
        if (changed && !f.Save())
            Debug_Code::LogError(QStringLiteral("DocumentOutcome"), QStringLiteral("AdvanceSequences"),
                                 QStringLiteral("The sequence number %1 of the field %2 of %3 could not be saved")
                                     .arg(f.FieldSequenceNumber())
                                     .arg(f.name(), zdx.name()));
    }
    return clearFirstDocument;
}

// Only builds the path: field 4 with the type "TIF" gives "zone_4_image.tif" in the cache folder.
// The same field and type give the same name again.
QString ZoneImageFile(const QString& cacheFolder, int32_t fieldNumber, const QString& type)
{
    return QDir(cacheFolder)
        .filePath(QStringLiteral("zone_") + QString::number(fieldNumber) + QStringLiteral("_image.") +
                  type.toLower());
}

} // namespace DocumentOutcome
