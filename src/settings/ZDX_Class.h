#pragma once
// A ZDX: a named indexing definition. Its own settings (template and designer options,
// exception rerouting, up to two index files per document, index-panel options and the
// document-management logins) live in the section "ZDX_" and the name, with their
// defaults in "ZDX DEFAULTS"; loaded, saved and copied by the settings-object routine
// over the key table below.
//
// The parts of a ZDX keep their own sections: the fields SectionName() & "_Zones" (and
// "_Zones1", ... for every further block of 200 fields), the field defaults "_Defaults",
// the OMR groups "_Groups" and the template pages "_Page" & page index. The fields, their
// defaults, the OMR groups and the template pages are loaded, saved, copied and deleted
// with the ZDX, so a ZDX never loses or leaves behind its parts.

#include "settings/SettingsObject.h"
#include "settings/ZDX_OMRGroups.h"
#include "settings/ZDX_TemplatePages.h"

#include <QString>

#include <cstdint>
#include <memory>

class ZDX_Field_Class;
class ZDX_Fields_Collection;

// One line per stored key, in the order load, save and copy run them. The per-file keys
// take the index file (0 or 1) and run file by file (every per-file key of file 0, then of
// file 1); UseFixedWidthFields and UseQuotedFields always carry the digit, the others carry
// none for file 0 and read their default under the bare key.
#define ZDX_KEYS(X)                                                                                          \
    X(String, OMRGroupDefaultName, "OMRGroupDefaultName", "Group ", KeyOptions())                            \
    X(String, OMRGroupValidHits, "OMRGroupValidHits", "1", KeyOptions())                                     \
    X(String, TemplatePath, "TemplatePath", "", KeyOptions())                                                \
    X(Long, TemplatePageNumber, "TemplatePageNumber", 1, KeyOptions())                                       \
    X(Long, ZoneCreationMode, "ZoneCreationMode", 0, KeyOptions())                                           \
    X(Long, GroupCreationMode, "GroupCreationMode", 0, KeyOptions())                                         \
    X(Boolean, CombineZDXOutput, "CombineZDXOutput", false, KeyOptions())                                    \
    X(Long, LastZDXRuleTab, "LastZDXRuleTab", 0, KeyOptions())                                               \
    X(Boolean, RunFieldValidationFirst, "RunFieldValidationFirst", false, KeyOptions())                      \
    X(String, DefaultRerouteDataExceptionJobType, "DefaultRerouteDataExceptionJobtype", "", KeyOptions())    \
    X(Boolean, AutoRerouteExceptions, "AutoRerouteExceptions", false, KeyOptions())                          \
    X(Boolean, AutoRerouteExceptionsOnSubmit, "AutoRerouteExceptionsOnSubmit", false, KeyOptions())          \
    X(Boolean, HideZDXZonesDuringProcessing, "HideZDXZonesDuringProcessing", false, KeyOptions())            \
    X(String, DefaultRerouteRegoExceptionJobType, "DefaultRerouteRegoExceptionJobtype", "", KeyOptions())    \
    X(String, PointExceptionJobType, "PointExceptionJobType", "", KeyOptions())                              \
    X(Long, DefaultViewerImagePosition, "DefaultViewerImagePosition", 0, KeyOptions())                       \
    X(Boolean, DiscardZDXOutputFile, "DiscardZDXOutputFile", false, KeyOptions())                            \
    X(Boolean, DiscardZDXOutputimage, "DiscardZDXOutputImage", false, KeyOptions())                          \
    X(String, EDRMSIntegrationType, "EDRMSIntegrationType", "", KeyOptions().alwaysStored())                 \
    X(Boolean, ForceZDXOutputFileToTopLevel, "ForceZDXOutputFileToTopLevel", false, KeyOptions())            \
    X(String, ZDXOptionalOutputFolder, "ZDXOptionalOutputFolder", "",                                        \
      ZDX_Class::PerFileBare("ZDXOptionalOutputFolder"))                                                     \
    X(Boolean, UseFixedWidthFields, "UseFixedWidthFields", false, ZDX_Class::PerFile)                        \
    X(Boolean, UseQuotedFields, "UseQuotedFields", true, ZDX_Class::PerFile)                                 \
    X(String, ZDXOutputIndexDataRecordFormat, "ZDXOutputIndexDataRecordFormat", "",                          \
      ZDX_Class::PerFileBare("ZDXOutputIndexDataRecordFormat"))                                              \
    X(String, ZDXOutputIndexHeaderRecordFormat, "ZDXOutputIndexHeaderRecordFormat",                          \
      "Your record header value goes here", ZDX_Class::PerFileBare("ZDXOutputIndexHeaderRecordFormat"))      \
    X(String, ZDXOutputIndexTrailerRecordFormat, "ZDXOutputIndexTrailerRecordFormat",                        \
      "Total Records = <<COUNT>>", ZDX_Class::PerFileBare("ZDXOutputIndexTrailerRecordFormat"))              \
    X(String, ZDXOutputFieldDelimiter, "ZDXOutputFieldDelimiter", ",",                                       \
      ZDX_Class::PerFileBare("ZDXOutputFieldDelimiter"))                                                     \
    X(String, ZDXOutputFileExtension, "ZDXOutputFileExtension", ".txt",                                      \
      ZDX_Class::PerFileBare("ZDXOutputFileExtension"))                                                      \
    X(Boolean, UseZDXOutputIndexDataRecordFormat, "UseZDXOutputIndexDataRecordFormat", false,                \
      ZDX_Class::PerFileBare("UseZDXOutputIndexDataRecordFormat"))                                           \
    X(Boolean, UseZDXOutputIndexHeaderRecordFormat, "UseZDXOutputIndexHeaderRecordFormat", false,            \
      ZDX_Class::PerFileBare("UseZDXOutputIndexHeaderRecordFormat"))                                         \
    X(Boolean, UseZDXOutputIndexTrailerRecordFormat, "UseZDXOutputIndexTrailerRecordFormat", false,          \
      ZDX_Class::PerFileBare("UseZDXOutputIndexTrailerRecordFormat"))                                        \
    X(Boolean, ShowHiddenFieldsFirstDocumentOnly, "ZDXShowHiddenZonesAfterScanOrImport", false,              \
      KeyOptions())                                                                                          \
    X(Boolean, ClearReuseFieldsAtBatchStart, "ZDXClearReuseFieldsAtBatchStart", false, KeyOptions())         \
    X(Boolean, UseImportFileNameAsZDXOutputFileName, "UseImportFileNameAsZDXOutputFileName", false,          \
      KeyOptions())                                                                                          \
    X(String, LastZDXOutPutFileName, "LastZDXOutPutFileName", "", KeyOptions())                              \
    X(Boolean, MakeBackupCopyOfIndexFiles, "MakeBackupCopyOfIndexFiles", false, KeyOptions())                \
    X(Boolean, AutoRouteOnPointFailure, "AutoRouteOnPointFailure", false, KeyOptions())                      \
    X(Boolean, OutputBothTIFFormats, "OutputBothTIFFormats", false, KeyOptions())                            \
    X(Boolean, ReplaceSystemDateTimeWithFileDateTimeValues, "ReplaceSystemDateTimeWithFileDateTimeValues",   \
      false, KeyOptions())                                                                                   \
    X(String, OutputFileNameFieldDelimiter, "OutputFileNameFieldDelimiter", "_", KeyOptions())               \
    X(Boolean, OutputFileNameRemoveConsecutiveDelimiters, "OutputFileNameRemoveConsecutiveDelimiters",       \
      false, KeyOptions())                                                                                   \
    X(Boolean, OutputZDXAsCustomFormat, "OutputZDXAsCustomFormat", false, KeyOptions())                      \
    X(Boolean, OutputZDXAsXML, "OutputZDXAsXML", false, KeyOptions())                                        \
    X(Boolean, NoOutputFile, "NoOutputFile", false, KeyOptions())                                            \
    X(Boolean, PromptForZDXOutPutFileName, "PromptForZDXOutPutFileName", false, KeyOptions())                \
    X(Boolean, DisableZDXPrint, "DisableZDXPrint", false, KeyOptions())                                      \
    X(Boolean, DisableZDXEmail, "DisableZDXEmail", false, KeyOptions())                                      \
    X(Boolean, DisableZDXDelete, "DisableZDXDelete", false, KeyOptions())                                    \
    X(Boolean, DisableZDXRoute, "DisableZDXRoute", false, KeyOptions())                                      \
    X(String, UploadName, "UploadName", "", KeyOptions())                                                    \
    X(Boolean, RetainDeletedImages, "RetainDeletedImages", true, KeyOptions())                               \
    X(Boolean, SuppressZDXMessages, "SuppressZDXMessages", true, KeyOptions())                               \
    X(Boolean, UseZDXEditLineLargeFont, "UseZDXEditLineLargeFont", false, KeyOptions())                      \
    X(String, DocuShareServerURL, "DocuShareServerURL", "", KeyOptions())                                    \
    X(String, DocuShareUserid, "DocuShareUserid", "", KeyOptions())                                          \
    X(Encrypted, DocuSharePassword, "DocuSharePassword", "", KeyOptions())                                   \
    X(String, MeridioServer, "MeridioServer", "", KeyOptions())                                              \
    X(String, MeridioUser, "MeridioUser", "", KeyOptions())                                                  \
    X(Encrypted, MeridioPassword, "MeridioPassword", "", KeyOptions())                                       \
    X(Boolean, MeridioAllowPlainHttp, "MeridioAllowPlainHttp", false, KeyOptions())                          \
    X(String, ObjectiveServer, "ObjectiveServer", "", KeyOptions())                                          \
    X(String, ObjectivePort, "ObjectivePort", "8008", KeyOptions())                                          \
    X(String, ObjectiveUserid, "ObjectiveUserid", "", KeyOptions())                                          \
    X(Encrypted, ObjectivePassword, "ObjectivePassword", "", KeyOptions())                                   \
    X(String, ObjectiveVersion, "ObjectiveVersion", "7.0", KeyOptions())                                     \
    X(String, TRIMDatabaseName, "TRIMDatabase", "45", KeyOptions())                                          \
    X(String, WorkSite8XServer, "WorkSite8XServer", "", KeyOptions())                                        \
    X(String, WorkSite8XUserid, "WorkSite8XUserid", "", KeyOptions())                                        \
    X(Encrypted, WorkSite8XPassword, "WorkSite8XPassword", "", KeyOptions())                                 \
    X(String, WorkSite8XDatabase, "WorkSite8XDatabase", "", KeyOptions())

// The ZDX is the field source of its own OMR groups.
class ZDX_Class : public SettingsObject, private ZDX_OMRFieldSource
{
public:
    // The per-file keys: file 0 and file 1. PerFileBare: file 0's key has no digit and
    // both files read their default under the bare key.
    static constexpr int32_t IndexFileCount = 2;
    static constexpr KeyOptions PerFile = KeyOptions().indexed(IndexFileCount).inIndexGroup("IndexFile");
    static constexpr KeyOptions PerFileBare(const char* bareKey) { return PerFile.defaultsUnder(bareKey); }

    VELMORA_SETTINGS_KEYS(ZDX_Class, ZDX_KEYS)

public:
    static const SettingsKind& Kind();
    explicit ZDX_Class(const QString& name = QString());
    ~ZDX_Class() override;

    // "ZDX_" and the name; the parts' sections are named after it.
    QString SectionName() const override;
    // Passes the store on to the parts.
    void setSettingsStore(SettingsStore_Class* store) override;

    // The fields, and the field that a new or cleared field copies (whose parent is the
    // fields collection).
    ZDX_Fields_Collection& Fields() { return *m_fields; }
    ZDX_Field_Class& FieldDefaults() { return *m_fieldDefaults; }
    ZDX_OMRGroup_Collection& OMRGroups() { return m_omrGroups; }
    ZDX_TempPage_Collection& TemplatePages() { return m_templatePages; }

    // The ZDX's own values, then its fields, OMR groups, template pages (with their points
    // and omit zones) and field defaults, each whatever became of the one before; false when any
    // failed (the parts that loaded stay).
    [[nodiscard]] bool Load() override;
    // Nothing for a ZDX never loaded; else, in one file write, its own values, the fields
    // (each section once, then the count), the OMR groups, the template pages, the field
    // defaults and its
    // own section again.
    [[nodiscard]] bool Save() override;

    // Set by the registration-point search: fewer points were found on the first page than
    // its MinimumPoints. Reads false unless the first template page aligns by registration
    // points.
    [[nodiscard]] bool HasRegoException();
    void setHasRegoException(bool on) { m_hasRegoException = on; }

    // Any field is used as routing text.
    [[nodiscard]] bool UsesFieldAsRoutingText();

    // Point size of the index panel's edit line: 14 with UseZDXEditLineLargeFont, else 10.
    int32_t fontSize() { return UseZDXEditLineLargeFont() ? 14 : 10; }

    // Removes the ZDX's own section and the sections of its parts, then drops the store;
    // one write of the file (or part of the caller's file batch). False (logged) when a
    // deletion failed.
    [[nodiscard]] bool Delete();
    // After a deletion whose write failed: the store back, and a ZDX that was loaded reads
    // its parts again from the file, which still holds them.
    [[nodiscard]] bool RestoreAfterFailedDelete(SettingsStore_Class* store, bool wasLoaded) override;
    // Copies every stored setting into the target ZDX (its own section named after the
    // target) together with the stored parts, and writes them to the target's store.
    [[nodiscard]] bool CopyTo(SettingsObject& target) override;

protected:
    void adjustAccess(KeyAccess& access) override;

private:
    // The sections of the parts as the ZDX's own section counts them; with modelled, also
    // those of the parts copied as objects (OMR groups, template pages).
    QStringList partSections(bool withModelled);
    // Keys of the own section that no line of the key table stores (part counts, and the
    // part keys of ZDXs stored before the parts had sections of their own).
    [[nodiscard]] static bool isTableKey(const QString& key);
    void upgradeOnRead(KeyAccess& access);

    // The fields as the OMR groups read them, by field number (Index + 1).
    [[nodiscard]] bool FieldExists(int32_t fieldNumber) override;
    QString FieldName(int32_t fieldNumber) override;
    [[nodiscard]] bool FieldIsOMRZone(int32_t fieldNumber) override;
    QString FieldOutputValue(int32_t fieldNumber) override;
    QString FieldHitValue(int32_t fieldNumber) override;

    // "EDRMSIntegrationType" was in the section when it was last read from the store.
    bool m_edrmsTypeStored = false;
    bool m_hasRegoException = false;
    ZDX_OMRGroup_Collection m_omrGroups;
    ZDX_TempPage_Collection m_templatePages;
    std::unique_ptr<ZDX_Fields_Collection> m_fields;
    std::unique_ptr<ZDX_Field_Class> m_fieldDefaults;
};
