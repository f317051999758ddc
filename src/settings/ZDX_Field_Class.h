#pragma once
// One field of a ZDX: a named value by which a document is indexed, usually read from a
// zone of a template page. Its 184 stored settings are the key table below; every key is
// the stem followed by the field's Index ("IndexZoneLeft12"), stored in the ZDX's section
// and "_Zones" (fields 0 to 199), "_Zones1" (200 to 399) and so on; the ZDX's field
// defaults in its "_Defaults" section with Index 0. Each setting reads its default from
// "ZDX FIELD DEFAULTS" under the stem and "0" unless the line names another defaults key.
// A field of an older store keeps its keys in the ZDX's own section: it is read from there
// and written to "_Zones" at its next save.
//
// Besides the stored settings a field carries the value of the document being indexed
// (FieldValue and the other runtime members), which no load, save or copy touches but
// Retain, which a copy carries.

#include "foundation/ZoneRect.h"
#include "settings/SettingsObject.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class ZDX_Class;
class ZDX_Fields_Collection;

// One line per stored setting, in the order load, save and copy run them (and so the order
// of the keys in a newly written section). Lines whose property starts with "Stored" hold
// the stored text of a setting whose accessors take another form (number lists, the name
// list of the database search, PositionInFile with its source type).
#define ZDX_FIELD_KEYS(X)                                                                                    \
    X(String, Name, "IndexName", "", FieldKey.alwaysStored())                                                \
    X(Long, SearchZoneSize, "SearchZoneSize", 0, FieldKey.defaultsUnder("SearchZoneSize"))                   \
    X(String, SearchTerms, "SearchTerms", "", FieldKey)                                                      \
    X(Boolean, PartialSearchMatch, "PartialSearchMatch", false, FieldKey)                                    \
    X(Boolean, ShowSearchBorder, "ShowSearchBorder", true,                                                   \
      FieldKey.defaultsUnder("DoNotRopeOffSearchArea0"))                                                     \
    X(Long, TargetWordLocation, "TargetWordLocation", 0, FieldKey)                                           \
    X(Long, TargetReturnType, "TargetReturnType", 0, FieldKey.defaultsUnder("TargetReturnType"))             \
    X(Long, TargetReturnWordCount, "TargetReturnWordCount", 1,                                               \
      FieldKey.defaultsUnder("TargetReturnWordCount"))                                                       \
    X(Long, TargetReturnLineCount, "TargetReturnLineCount", 1,                                               \
      FieldKey.defaultsUnder("TargetReturnLineCount"))                                                       \
    X(String, TargetWordContains, "TargetWordContains", "", FieldKey)                                        \
    X(Boolean, DisplayOCRWordList, "DisplayOCRWordList", false, FieldKey)                                    \
    X(Boolean, AcceptNonListEntry, "IndexAcceptNonListEntry", false, FieldKey)                               \
    X(Boolean, AppendDocushareFile, "IndexAppendDocushareFile", false, FieldKey)                             \
    X(Long, IgnoreBasedOnField, "IndexBlankZoneNo", 0, FieldKey)                                             \
    X(Long, ImageFilename, "ZoneImageFilename", 0, FieldKey)                                                 \
    X(Boolean, BrowseDocushareFolder, "IndexBrowseDocushareFolder", false, FieldKey)                         \
    X(Boolean, BrowseExplorerFolder, "IndexBrowseExplorerFolder", false, FieldKey)                           \
    X(String, DateMask, "IndexDateMask", "", FieldKey)                                                       \
    X(String, Default, "IndexDefault", "", FieldKey)                                                         \
    X(Boolean, EnableZoneDespeckle, "IndexEnableZoneDespeckle", false, FieldKey)                             \
    X(Boolean, EnableZoneDeskew, "EnableZoneDeskew", false, FieldKey)                                        \
    X(Boolean, EnableZoneNegation, "EnableZoneNegation", false, FieldKey)                                    \
    X(Boolean, EnableZoneEnhancementThicker, "IndexEnableZoneEnhancementThicker", false, FieldKey)           \
    X(Boolean, EnableZoneEnhancementThinner, "IndexEnableZoneEnhancementThinner", false, FieldKey)           \
    X(Boolean, EnableZoneRemoveCombs, "IndexEnableZoneRemoveCombs", false, FieldKey)                         \
    X(Boolean, EnableZoneRemoveLines, "IndexEnableZoneRemoveLines", false, FieldKey)                         \
    X(Long, ExtractItem, "IndexExtractItem", 0, FieldKey)                                                    \
    X(Long, FillZeros, "IndexFillZeros", 0, FieldKey)                                                        \
    X(String, Format, "IndexFormat", "", FieldKey)                                                           \
    X(Boolean, HideFieldFromOperator, "IndexHideFieldFromOperator", false, FieldKey)                         \
    X(Boolean, HideZoneFromOperator, "IndexHideZoneFromOperator", false, FieldKey)                           \
    X(Boolean, IgnoreWhenFieldIsBlank, "IgnoreOnBlankZone", true, FieldKey)                                  \
    X(Long, ZoneOMRAdjustedHeight, "ZoneOMRAdjustedHeight", 0, FieldKey)                                     \
    X(Long, ZoneOMRAdjustedWidth, "ZoneOMRAdjustedWidth", 0, FieldKey)                                       \
    X(Long, ZoneOMRBorderPercentage, "ZoneOMRBorderPercentage", 0, FieldKey)                                 \
    X(Long, HitFillMaximumPercentage, "IndexHitFillMaximumPercentage", 100, FieldKey)                        \
    X(Long, HitFillMinimumPercentage, "IndexHitFillMinimumPercentage", 5, FieldKey)                          \
    X(Long, HitFillQuestionablePercentage, "IndexHitFillQuestionablePercentage", 1, FieldKey)                \
    X(String, HitValue, "IndexHitValue", "1", FieldKey)                                                      \
    X(Long, ICRConfidenceThreshold, "IndexICRConfidenceThreshold", 90, FieldKey)                             \
    X(Long, ICRMinimumCharacterHeight, "ICRMinimumCharacterHeight", 1, FieldKey)                             \
    X(Long, ICRMaximumCharacterHeight, "ICRMaximumCharacterHeight", 200, FieldKey)                           \
    X(Long, ICRZoneRecSet, "IndexICRZoneRecSet", 64, FieldKey)                                               \
    X(Boolean, IsDate, "IndexIsDate", false, FieldKey)                                                       \
    X(Boolean, IsMandatory, "IndexIsMandatory", false, FieldKey)                                             \
    X(Boolean, IsNumeric, "IndexIsNumeric", false, FieldKey)                                                 \
    X(Boolean, DisableDataEntry, "IndexZDXDisableDataEntry", false, FieldKey)                                \
    X(String, KeepLeftOf, "IndexKeepLeftOf", "", FieldKey)                                                   \
    X(String, KeepRightOf, "IndexKeepRightOf", "", FieldKey)                                                 \
    X(Boolean, AutoMoveToNextField, "IndexZDXAutoMoveToNextZone", false, FieldKey)                           \
    X(Boolean, AutoSubmitDocument, "IndexZDXAutoPressSubmitButton", false, FieldKey)                         \
    X(Boolean, ZDXEnableODBCLookup, "IndexZDXEnableODBCLookup", false, FieldKey)                             \
    X(Boolean, ZDXEnableODBCValidation, "IndexZDXEnableODBCValidation", false, FieldKey)                     \
    X(Long, ZDXIncrementPreviousValueBy, "IndexZDXIncrementPreviousValueBy", 0, FieldKey)                    \
    X(Long, OCREngine, "OCR_Engine", 0, FieldKey)                                                            \
    X(String, ZDXODBCDSN, "IndexZDXODBCDSN", "", FieldKey)                                                   \
    X(String, ZDXODBCUserid, "IndexZDXODBCUserid", "", FieldKey)                                             \
    X(Encrypted, ZDXODBCPassword, "IndexZDXODBCPassword", "", FieldKey)                                      \
    X(String, ZDXODBCSQLStatement, "IndexZDXODBCSQLStatement", "", FieldKey)                                 \
    X(Long, ZDXRebuildODBCLookupList, "IndexZDXRebuildODBCLookupList", 0, FieldKey)                          \
    X(String, ZDXValidateODBCDSN, "IndexZDXValidateODBCDSN", "", FieldKey)                                   \
    X(String, ZDXValidateODBCUserid, "IndexZDXValidateODBCUserid", "", FieldKey)                             \
    X(Encrypted, ZDXValidateODBCPassword, "IndexZDXValidateODBCPassword", "", FieldKey)                      \
    X(String, ZDXValidateODBCSQLStatement, "IndexZDXValidateODBCSQLStatement", "", FieldKey)                 \
    X(Long, ZDXRebuildValidateODBCLookupList, "IndexZDXRebuildValidateODBCLookupList", 0, FieldKey)          \
    X(String, CharactersToRemove, "IndexZDXRemoveZoneCharacters", "", FieldKey)                              \
    X(Boolean, ZDXReusePreviousFieldValue, "IndexZDXReusePreviousFieldValue", false, FieldKey)               \
    X(Long, ZDXRowsInZone, "IndexZDXRowsInZone", 0, FieldKey)                                                \
    X(Boolean, UseFieldinPDFKeyword, "IndexUseFieldinPDFKeyword", false, FieldKey)                           \
    X(Boolean, UseFieldinPDFBookmark, "UseFieldinPDFBookmark", false, FieldKey)                              \
    X(String, PrefixCharacters, "IndexZDXZonePrefixCharacters", "", FieldKey)                                \
    X(String, SuffixCharacters, "IndexZDXZoneSuffixCharacters", "", FieldKey.defaultsReadOnly())             \
    X(Long, Length, "IndexLength", 0, FieldKey)                                                              \
    X(Long, MaskEndColumn, "IndexMaskEndColumn", 255, FieldKey)                                              \
    X(Long, MaskEndColumn1, "IndexUseColumnsEnd", 255, FieldKey.defaultsUnder("IndexMaskEndColumn10"))       \
    X(Long, MaskStartColumn, "IndexMaskStartColumn", 1, FieldKey)                                            \
    X(Long, MaskStartColumn1, "IndexUseColumnsStart", 1, FieldKey.defaultsUnder("IndexMaskStartColumn10"))   \
    X(Long, MaxLength, "IndexMaxLength", 50, FieldKey)                                                       \
    X(Long, MinLength, "IndexMinLength", 1, FieldKey)                                                        \
    X(String, MissValue, "IndexMissValue", "0", FieldKey)                                                    \
    X(Long, OCRConfidenceThreshold, "IndexOCRConfidenceThreshold", 90, FieldKey)                             \
    X(Boolean, PrependDocushareFile, "IndexPrependDocushareFile", false, FieldKey)                           \
    X(Long, GlobalVariableNumber, "IndexGlobalVariableNumber", 0, FieldKey)                                  \
    X(Long, PreviousValueField, "IndexPrevZoneNumber", 0, FieldKey)                                          \
    X(String, RangeFrom, "IndexRangeFrom", "", FieldKey)                                                     \
    X(String, RangeTo, "IndexRangeTo", "", FieldKey)                                                         \
    X(String, RetainedValue, "IndexRetain", "", FieldKey)                                                    \
    X(String, ReplaceInputStringFrom, "IndexZDXReplaceZoneInputStringFrom", "", FieldKey)                    \
    X(String, ReplaceInputStringTo, "IndexZDXReplaceZoneInputStringTo", "", FieldKey)                        \
    X(String, ReplaceOutputStringFrom, "IndexZDXReplaceZoneOutputStringFrom", "", FieldKey)                  \
    X(String, ReplaceOutputStringTo, "IndexZDXReplaceZoneOutputStringTo", "", FieldKey)                      \
    X(String, InputValidationMask, "IndexZDXZoneInputValidationMask", "", FieldKey)                          \
    X(String, TooltipMessage, "IndexZDXZoneToolTipMessage", "", FieldKey)                                    \
    X(Boolean, ZDXProcessZoneOnBatchHeaderPageOnly, "IndexZDXProcessZoneOnBatchHeaderPageOnly", false,       \
      FieldKey)                                                                                              \
    X(Long, MeridioBrowseType, "MeridioBrowseType", 0, FieldKey)                                             \
    X(Boolean, SortList, "IndexSortList", false, FieldKey)                                                   \
    X(String, SplitDelimiter, "IndexSplitDelimiter", "\\", FieldKey)                                         \
    X(Long, TRIMBrowseButtonType, "IndexTRIMBrowseButtonType", 0, FieldKey)                                  \
    X(String, TRIMLookupSetName, "IndexTRIMLookupSetName", "", FieldKey)                                     \
    X(Boolean, UpdateList, "IndexUpdateList", false, FieldKey)                                               \
    X(Boolean, UseBarcode, "IndexUseBarcode", false, FieldKey)                                               \
    X(Boolean, UseBarcode2, "IndexUseBarcodeNo2", false, FieldKey.defaultsUnder("IndexUseBarcode20"))        \
    X(Boolean, UseDoc2Barcode, "IndexUseDoc2Barcode", false, FieldKey)                                       \
    X(Boolean, UseDoc2Barcode2, "IndexUseDoc2BarcodeNo2", false,                                             \
      FieldKey.defaultsUnder("IndexUseDoc2Barcode20"))                                                       \
    X(Boolean, UseBatchHeaderBarcode, "IndexUseBatchHeaderBarcode", false, FieldKey)                         \
    X(Boolean, UseBatchHeaderBarcode2, "IndexUseBatchHeaderBarcodeNo2", false,                               \
      FieldKey.defaultsUnder("IndexUseBatchHeaderBarcode20"))                                                \
    X(Boolean, UseBarcodeMask, "IndexUseBarcodeMask", false, FieldKey)                                       \
    X(Boolean, UseFieldAsFilename, "IndexUseFieldAsFilename", false, FieldKey)                               \
    X(Boolean, UseFieldAsSubdirectoryName, "IndexUseFieldAsSubDirectoryName", false, FieldKey)               \
    X(Long, TruncateDirectoryNameAfter, "TruncateDirectoryNameAfter", 0, FieldKey)                           \
    X(String, SubDirectoryRange, "IndexSubDirectoryRange", "", FieldKey)                                     \
    X(Boolean, UseFieldAsPageNumberOffset, "IndexUseFieldAsPageNumberOffset", false, FieldKey)               \
    X(Boolean, UseFieldAsRoutingText, "IndexUseFieldAsRoutingText", false, FieldKey)                         \
    X(Boolean, UseTodaysDate, "IndexUseTodaysDate", false, FieldKey)                                         \
    X(Boolean, UseCurrentTime, "IndexUseCurrentTime", false, FieldKey)                                       \
    X(Boolean, UseBrowseDialogDirectoryName, "IndexUseBrowseDialogDirectoryName", false, FieldKey)           \
    X(Boolean, UseZoneAsBCRZone, "IndexUseZoneAsBCRZone", false, FieldKey)                                   \
    X(Boolean, UseZoneAsICRZone, "IndexUseZoneAsICRZone", false, FieldKey)                                   \
    X(Boolean, UseZoneAsImage, "IndexUseZoneAsImage", false, FieldKey)                                       \
    X(String, ZoneImageOutputType, "ZoneImageOutputType", "TIF", FieldKey)                                   \
    X(Boolean, UseZoneAsOCRZone, "IndexUseZoneAsOCRZone", false, FieldKey)                                   \
    X(Boolean, UseZoneAsOMRZone, "IndexUseZoneAsOMRZone", false, FieldKey)                                   \
    X(Boolean, UseDiscover, "UseDiscover", false, FieldKey.defaultsUnder("UseDiscover"))                     \
    X(Boolean, UseFormLevelOMRZoneDefaults, "IndexUseFormLevelOMRZoneDefaults", false, FieldKey)             \
    X(String, ZoneBarcodeType, "IndexZoneBarcodeType", "UNKNOWN", FieldKey)                                  \
    X(Long, ZoneBottom, "IndexZoneBottom", 0, FieldKey)                                                      \
    X(Boolean, ZoneCoordinates, "IndexZoneCoordinates", true, FieldKey)                                      \
    X(Long, ZoneDespecklePixels, "IndexZoneDespecklePixels", 1, FieldKey)                                    \
    X(Long, ResizeZoneHorizontally, "ResizeZoneHorizontally", 0, FieldKey)                                   \
    X(Long, ResizeZoneVertically, "ResizeZoneVertically", 0, FieldKey)                                       \
    X(Long, ColourRedStart, "ColourRedStart", 0, FieldKey)                                                   \
    X(Long, ColourRedEnd, "ColourRedEnd", 0, FieldKey)                                                       \
    X(Long, ColourRedReplace, "ColourRedReplace", 0, FieldKey)                                               \
    X(Long, ColourGreenStart, "ColourGreenStart", 0, FieldKey)                                               \
    X(Long, ColourGreenEnd, "ColourGreenEnd", 0, FieldKey)                                                   \
    X(Long, ColourGreenReplace, "ColourGreenReplace", 0, FieldKey)                                           \
    X(Long, ColourBlueStart, "ColourBlueStart", 0, FieldKey)                                                 \
    X(Long, ColourBlueEnd, "ColourBlueEnd", 0, FieldKey)                                                     \
    X(Long, ColourBlueReplace, "ColourBlueReplace", 0, FieldKey)                                             \
    X(Long, ZoneLeft, "IndexZoneLeft", 0, FieldKey)                                                          \
    X(Long, ZonePageLeftMargin, "IndexZonePageLeftMargin", 0, FieldKey)                                      \
    X(Long, ZonePageNumber, "IndexZonePageNumber", 1, FieldKey)                                              \
    X(Long, ZonePageTopMargin, "IndexZonePageTopMargin", 0, FieldKey)                                        \
    X(Long, ZoneRemoveLineGteLenPixels, "IndexZoneRemoveLineGteLenPixels", 64, FieldKey)                     \
    X(Long, ZoneRemoveLineLteWidthPixels, "IndexZoneRemoveLineLteWidthPixels", 6, FieldKey)                  \
    X(Long, ZoneRight, "IndexZoneRight", 0, FieldKey)                                                        \
    X(Long, ZoneTop, "IndexZoneTop", 0, FieldKey)                                                            \
    X(Boolean, CreateDocushareFolder, "IndexCreateDocushareFolder", false, FieldKey)                         \
    X(Long, ICROCRType, "IndexICROCRType", 0, FieldKey)                                                      \
    X(String, ICROCRLanguage, "ICROCRLanguage", "English", FieldKey)                                         \
    X(String, ReadBarcodeNumber, "IndexReadBarcodeNumber", "1", FieldKey)                                    \
    X(String, BarcodeStartsWith, "IndexBarcodeStartsWith", "", FieldKey)                                     \
    X(Long, BarcodeMinimumLength, "IndexBarcodeMinimumLength", 0, FieldKey)                                  \
    X(Long, BarcodeMaximumLength, "IndexBarcodeMaximumLength", 0, FieldKey)                                  \
    X(Boolean, BarcodeLocatedAnywhere, "IndexBarcodeLocatedAnywhere", false, FieldKey)                       \
    X(Boolean, ZoneLocatedRelativeToCorner, "IndexZoneLocatedRelativeToCorner", false, FieldKey)             \
    X(Boolean, RotateAutoBCR, "IndexRotateAutoBCR", false, FieldKey)                                         \
    X(Long, IndexCase, "IndexCase", 0, FieldKey)                                                             \
    X(String, InputCharactersToRemove, "IndexZDXRemoveZoneInputCharacters", "", FieldKey)                    \
    X(String, StoredDB_SearchableColumns, "DB_SearchableColumns", "", FieldKey)                              \
    X(String, StoredDB_SearchableColumnsCase, "DB_SearchableColumnsCase", "", FieldKey)                      \
    X(String, StoredDB_DisplayColumns, "DB_DisplayColumns", "", FieldKey)                                    \
    X(String, StoredDB_ReturnColumns, "DB_ReturnColumns", "", FieldKey)                                      \
    X(String, StoredDB_ColumnNames, "DB_ColumnNames", "", FieldKey)                                          \
    X(String, DB_ColumnDelimiter, "DB_ColumnDelimiter", "", FieldKey)                                        \
    X(String, DB_SearchTitle, "DB_SearchTitle", "", FieldKey.alwaysStored())                                 \
    X(String, StoredDB_ColumnTypes, "DB_ColumnTypes", "", FieldKey)                                          \
    X(Long, DB_MaxRows, "DB_MaxRows", 0, FieldKey)                                                           \
    X(String, DictionaryName, "DictionaryName", "None", FieldKey)                                            \
    X(Long, PartnerOffset, "PartnerOffset", 0, FieldKey)                                                     \
    X(Long, QAS_BrowseType, "QAS_BrowseType", 0, FieldKey.defaultsUnder("QAS_LookupType0"))                  \
    X(String, ZDXOutputFieldFormat, "IndexZDXOutputFieldFormat", "None", FieldKey)                           \
    X(Boolean, ReplaceDocushareFile, "IndexReplaceDocushareFile", false, FieldKey)                           \
    X(Long, ObjectiveBrowseButtonType, "IndexObjectiveBrowseButtonType", 0, FieldKey)                        \
    X(String, ObjectiveParentFolder, "IndexObjectiveParentFolder", "", FieldKey)                             \
    X(String, ObjectiveWorkflowObjectTypes, "IndexObjectiveWorkflowObjectTypes", "", FieldKey)               \
    X(Long, WorkSite8XBrowseButtonType, "IndexWorkSite8XBrowseButtonType", 0, FieldKey)                      \
    X(String, WorkSite8XCustomAttribute, "IndexWorkSite8XCustomAttribute", "1", FieldKey)                    \
    X(String, WorkSite8XParentCustomAttribute, "IndexWorkSite8XParentCustomAttribute", "0", FieldKey)        \
    X(String, ZDXWindowTitle, "IndexZDXWindowTitle", "", FieldKey)                                           \
    X(String, StoredPositionInFile, "PositionInFile", "", FieldKey)                                          \
    X(Long, FieldSequenceNumber, "FieldSequenceNumber", 0, FieldKey)                                         \
    X(Boolean, IncrementSequenceAfterDoc, "IncrementSequenceAfterDoc", false, FieldKey)                      \
    X(Boolean, IncrementSequenceAfterBatch, "IncrementSequenceAfterBatch", false, FieldKey)

class ZDX_Field_Class : public SettingsObject
{
public:
    static constexpr KeyOptions FieldKey = KeyOptions();

    VELMORA_SETTINGS_KEYS(ZDX_Field_Class, ZDX_FIELD_KEYS)

public:
    static const SettingsKind& Kind();
    ZDX_Field_Class();
    ~ZDX_Field_Class() override;

    // ---- Identity ------------------------------------------------------------------
    // Fields are kept in blocks of 200: the first in the ZDX section's "_Zones" section,
    // block k in "_Zones" followed by k.
    static constexpr int32_t FieldsPerSection = 200;
    static QString ZonesSectionOf(const QString& zdxSection, int32_t fieldIndex);
    // The 0-based place in the fields collection; every key of the field ends with it.
    int32_t Index() const { return m_index; }
    void setIndex(int32_t index);
    // The field's number as other fields and the placeholder tokens name it.
    int32_t Number() const { return m_index + 1; }
    QString name() { return Name(); }
    ZDX_Fields_Collection* Parent() const { return m_parent; }
    void setParent(ZDX_Fields_Collection* parent) { m_parent = parent; }
    [[nodiscard]] bool IsDefault() const { return m_isDefault; }
    void setIsDefault(bool on) { m_isDefault = on; }
    // The field defaults: the ZDX section and "_Defaults"; any other field the "_Zones"
    // section of its block of 200, or the ZDX section itself for the older layout. Raises
    // when the field belongs to no collection of a ZDX.
    QString SectionName() const override;
    [[nodiscard]] bool UseZonesSection() const { return m_useZonesSection; }
    void setAutoLoad(bool on) override;
    void setAutoSave(bool on) override;

    // ---- Life cycle ----------------------------------------------------------------
    using SettingsObject::Load;
    using SettingsObject::Save;
    // With postponeSave the section stays in the store's cache; the fields collection
    // writes the "_Zones" sections once for all its fields.
    [[nodiscard]] bool Save(bool postponeSave);
    // Writes every setting (and Retain) into the target under the target's own Index and
    // section; a given collection first becomes the target's parent. The target is then
    // marked loaded, whatever the outcome.
    [[nodiscard]] bool CopyTo(ZDX_Field_Class& target, ZDX_Fields_Collection* targetParent,
                              bool postponeSave);
    [[nodiscard]] bool CopyTo(SettingsObject& target) override;
    // The field defaults lose their section; every field drops its store (an ordinary
    // field's keys stay where they are: the collection looks after them). False (logged,
    // the store kept) when the defaults' section could not be deleted.
    [[nodiscard]] bool Delete();

    // ---- References ----------------------------------------------------------------
    // The Index of every other field of the collection whose IgnoreBasedOnField or
    // PreviousValueField names this field.
    QList<int32_t> ReferencedBy() const;
    int32_t ReferenceCount() const { return static_cast<int32_t>(ReferencedBy().size()); }

    // ---- Settings with accessors of their own ---------------------------------------
    // The database search lists, as numbers (empty and non-numeric parts dropped) and as
    // names (split at ",").
    QList<int32_t> DB_SearchableColumns() { return numbers(Key_StoredDB_SearchableColumns); }
    void setDB_SearchableColumns(const QList<int32_t>& v) { setNumbers(Key_StoredDB_SearchableColumns, v); }
    QList<int32_t> DB_SearchableColumnsCase() { return numbers(Key_StoredDB_SearchableColumnsCase); }
    void setDB_SearchableColumnsCase(const QList<int32_t>& v)
    {
        setNumbers(Key_StoredDB_SearchableColumnsCase, v);
    }
    QList<int32_t> DB_DisplayColumns() { return numbers(Key_StoredDB_DisplayColumns); }
    void setDB_DisplayColumns(const QList<int32_t>& v) { setNumbers(Key_StoredDB_DisplayColumns, v); }
    QList<int32_t> DB_ReturnColumns() { return numbers(Key_StoredDB_ReturnColumns); }
    void setDB_ReturnColumns(const QList<int32_t>& v) { setNumbers(Key_StoredDB_ReturnColumns, v); }
    QList<int32_t> DB_ColumnTypes() { return numbers(Key_StoredDB_ColumnTypes); }
    void setDB_ColumnTypes(const QList<int32_t>& v) { setNumbers(Key_StoredDB_ColumnTypes, v); }
    QStringList DB_ColumnNames();
    void setDB_ColumnNames(const QStringList& names);
    // Where the value lies in an imported index file. Source type 1 (the double-key
    // verification import) gives "//file/" and the name with blanks as "_" when the ZDX
    // writes XML, else the Index; any other source type the stored text.
    QString PositionInFile(int32_t sourceType);
    void setPositionInFile(const QString& v, int32_t sourceType = 0);

    // ---- Zone ------------------------------------------------------------------------
    ZoneRect GetZoneRect();
    void SetZoneRect(const ZoneRect& r);
    int32_t ZoneWidth();
    int32_t ZoneHeight();

    // ---- Runtime values (never stored) ------------------------------------------------
    const QString& FieldValue() const { return m_fieldValue; }
    // The old value moves to RawValue; a different text clears SpellChecked.
    void setFieldValue(const QString& v);
    const QString& RawValue() const { return m_rawValue; }
    void ClearValue();
    [[nodiscard]] bool SpellChecked() const { return m_spellChecked; }
    void setSpellChecked(bool on) { m_spellChecked = on; }
    [[nodiscard]] bool ValidationError() const { return m_validationError; }
    void setValidationError(bool on) { m_validationError = on; }
    [[nodiscard]] bool isProcessed() const { return m_isProcessed; }
    void setIsProcessed(bool on) { m_isProcessed = on; }
    const QString& ZDXValue() const { return m_zdxValue; }
    void setZDXValue(const QString& v) { m_zdxValue = v; }
    [[nodiscard]] bool Retain() const { return m_retain; }
    void setRetain(bool on) { m_retain = on; }
    [[nodiscard]] bool BatchSequenceUpdated() const { return m_batchSequenceUpdated; }
    void setBatchSequenceUpdated(bool on) { m_batchSequenceUpdated = on; }
    [[nodiscard]] bool ZDXODBCLookupWasRebuilt() const { return m_lookupWasRebuilt; }
    void setZDXODBCLookupWasRebuilt(bool on) { m_lookupWasRebuilt = on; }
    double ZoneHRResize() const { return m_zoneHRResize; }
    void setZoneHRResize(double v) { m_zoneHRResize = v; }
    double ZoneVRResize() const { return m_zoneVRResize; }
    void setZoneVRResize(double v) { m_zoneVRResize = v; }
    // The prefix or suffix holds field or group tokens; kept by every write of either.
    [[nodiscard]] bool UsesOtherIndexValue() const { return m_usesOtherIndexValue; }
    // MissValue for an OMR field, else the empty text.
    QString BlankValue();
    // Prefix, value and suffix; with tokens in the prefix or suffix, expanded by the
    // installed field-token expansion.
    QString OutputValue();
    // 1 barcode, 2 OCR, 3 ICR, 4 OMR (the first flag set, in that order), 0 keyed.
    int32_t RecognitionType();
    void setRecognitionType(int32_t v);
    int32_t PartnerIndex() { return m_index + PartnerOffset(); }

    // The expansion of field and group tokens that OutputValue uses; the token module
    // installs it (a field cannot reach the index panel's values itself).
    using FieldTokenExpansion = std::function<QString(const QString&)>;
    static void setFieldTokenExpansion(FieldTokenExpansion expand);

protected:
    QVariant builtInDefault(int key, int index) const override;
    QString defaultsKeyFor(int key, int index) const override;
    void adjustAccess(KeyAccess& access) override;

private:
    // The ZDX section named by the parent collection; raises without one.
    QString zdxSection() const;
    QString zonesSection() const;
    QString ownKey(int key) const;
    QList<int32_t> numbers(int key);
    void setNumbers(int key, const QList<int32_t>& v);
    void upgradeOnRead(KeyAccess& access);
    void upgradeRenamedKey(KeyAccess& access);
    // "<<F", "<<S", "<<G" or "<<H" and ">>" in either text, case ignored.
    [[nodiscard]] static bool hasValueTokens(const QString& prefix, const QString& suffix);

    int32_t m_index = 0;
    ZDX_Fields_Collection* m_parent = nullptr;
    bool m_isDefault = false;
    bool m_useZonesSection = true;

    QString m_fieldValue, m_rawValue, m_zdxValue;
    bool m_spellChecked = false, m_validationError = false, m_isProcessed = false, m_retain = false;
    bool m_batchSequenceUpdated = false, m_lookupWasRebuilt = false, m_usesOtherIndexValue = false;
    double m_zoneHRResize = 0.0, m_zoneVRResize = 0.0;
};
