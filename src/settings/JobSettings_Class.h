#pragma once
// A job: the capture profile a job button starts. About 310 stored settings in the section
// "Settings_" and the job name, with their defaults in "JOB DEFAULTS"; loaded, saved and
// copied by the settings-object routine (SettingsObject) over the key table below, plus
// the properties worked out from other properties and the upgrades of older stored forms.
//
// Rows with more to them than the common rule:
// - UpdateAuditDatabase, DefInputDirectory, DefOutputDirectory and PagesToScan have no
//   defaults entry and are written whatever their value; the folders and the page count
//   default to the user's settings (ApplicationDataPath and PagesToScan_Default of the
//   installed root settings; without one, beside the job's settings file and 999).
// - OCREngine, InputSource and ForceTitleCaseFilename are upgraded from the keys older
//   versions stored (UseOCREngine1/UseOP12/UseOP14/UseOP15, ImportZDXIndexFile,
//   ForceSentenceCaseForFilename) when the job is read from its store.
// - Stored values read otherwise: UploadName "_None" reads "", HalfTones and Dropout ""
//   and "None" read "(None)", IntegrationType "DOCUSHARE30" and older display names read
//   as their codes and any other unknown text as "NONE".
// - The seven DocuShare custom-field keys are indexed 0 to 2 with one defaults entry
//   (index 0) and are loaded, saved and copied index by index.

#include "settings/JobKeys_Acquisition.h"
#include "settings/JobKeys_Destinations.h"
#include "settings/JobKeys_Enhancement.h"
#include "settings/JobKeys_Output.h"
#include "settings/SettingsObject.h"

#include <QString>
#include <QStringList>

#include <cstdint>

#define JOB_KEYS(X)                                                                                          \
    JOB_KEYS_ACQUISITION(X)                                                                                  \
    JOB_KEYS_ENHANCEMENT(X)                                                                                  \
    JOB_KEYS_DESTINATIONS(X)                                                                                 \
    JOB_KEYS_OUTPUT(X)

class JobSettings_Class : public SettingsObject
{
    // The seven DocuShare custom-field properties: indexes 0 to 2, copied index by index.
    static constexpr KeyOptions DocuShareCustomField =
        KeyOptions().indexed(3).inIndexGroup("DocushareCustom");

    VELMORA_SETTINGS_KEYS(JobSettings_Class, JOB_KEYS)

public:
    static const SettingsKind& Kind();
    explicit JobSettings_Class(const QString& name = QString()) : SettingsObject(Kind(), name) {}

    // Worked out from other properties; no key of their own, not copied.
    // ProfileFileType "PDF" with UseTextSearchablePDF, or "RTF", "XLS", "TXT" (any case).
    [[nodiscard]] bool CreateText();
    // The number of IEDeskewType (exact text): Normal and Fax 0, Adjust Size 1, Preserve
    // Crop 2, Preserve Resize 3, Preserve Resample 4, Preserve PicResize 5, else 0.
    int32_t IEDeskewTypeIndex();
    // The folder-walk depth of a folder import: 0 without sub-folders, -1 (no limit) with
    // multi-level sub-folders, else 1.
    int32_t MaximumFolderImportDepth();
    // Separator pages are black: SeperatorPageWhitePercent at most 6500 (65 % white).
    [[nodiscard]] bool UseBlackSeparator();
    // The display name of IntegrationType; the write takes a display name (older ones too)
    // and sets IntegrationType to its code, "NONE" for any other text.
    QString IntegrationTypeFull();
    void setIntegrationTypeFull(const QString& displayName);
    // Bits 1, 2 and 4 of DisableFeatures; a write changes only its own bit.
    [[nodiscard]] bool DisablePrint();
    void setDisablePrint(bool on);
    [[nodiscard]] bool DisableDelete();
    void setDisableDelete(bool on);
    [[nodiscard]] bool DisableSave();
    void setDisableSave(bool on);

    // The destination codes and their display names (exact text).
    [[nodiscard]] static bool IsIntegrationTypeCode(const QString& code);
    static QString IntegrationTypeDisplayName(const QString& code);
    static QString IntegrationTypeCode(const QString& displayName);

protected:
    QVariant builtInDefault(int key, int index) const override;
    void adjustAccess(KeyAccess& access) override;

private:
    [[nodiscard]] bool featureDisabled(int32_t bit);
    void setFeatureDisabled(int32_t bit, bool on);

    // Older stored forms: the Boolean engine keys of OCR_Engine, the Boolean of
    // InputSource, and the sentence-case key of ForceTitleCaseFilename.
    static const OlderKeyForm OlderOCREngineKeys;
    static const OlderKeyForm OlderInputSourceKey;
    static const OlderKeyForm OlderTitleCaseKey;
};
