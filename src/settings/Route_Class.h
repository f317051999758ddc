#pragma once
// A routing type (route): where documents are picked up (a source folder, mailboxes, FTP
// sources), how they are split, cleaned and recognised, which folders receive logs, failed
// files and outbound faxes, and how often the routing monitor polls. Its section is
// "Routing_" and the name, its defaults "ROUTE DEFAULTS". It owns its ordered rules
// (RoutingRules), which are loaded, saved and copied with it.
// One line per key: type, property, stored key, built-in default, options (SettingsKeys.h).

#include "settings/RouteRules_Collection.h"
#include "settings/SettingsObject.h"

#include <QString>

#include <cstdint>
#include <memory>

// The four folders (SourcePath, AuditPath, ErrorPath, OutboundFaxesPath) default to the
// "Input", "Audit", "Errors" and "Outbound" folders of the routing folder; they have no
// defaults entry and are written on every save. RoutingType and OCREngine are upgraded
// from the Boolean keys of older versions when read from the store.
// FTPImportAllowPlain(i) lets FTP source i be fetched without TLS when the server offers
// none, FTPImportCAFile(i) names the only authorities trusted for it (as the rules'
// FTPAllowPlain and FTPCAFile do for their FTP output).
// FaxFromMailSenders and FaxFromMailNumbers are the allow-lists of fax requests that arrive
// by mail (";"-separated); while either is empty nothing that came by mail is faxed.
#define ROUTE_KEYS(X)                                                                                        \
    X(Encrypted, POP3Password, "POP3Password", "", KeyOptions().indexed(3))                                  \
    X(String, POP3Server, "POP3Server", "", KeyOptions().indexed(3))                                         \
    X(String, POP3Username, "POP3Username", "", KeyOptions().indexed(3))                                     \
    X(Boolean, FTPImportEnabled, "FTPImportEnabled", false, KeyOptions().indexed(4))                         \
    X(String, FTPImportFolder, "FTPImportFolder", "", KeyOptions().indexed(4))                               \
    X(String, FTPImportUser, "FTPImportUser", "", KeyOptions().indexed(4))                                   \
    X(Encrypted, FTPImportPassword, "FTPImportPassword", "", KeyOptions().indexed(4))                        \
    X(String, FTPImportServer, "FTPImportServer", "", KeyOptions().indexed(4))                               \
    X(String, FTPImportPort, "FTPImportPort", "21", KeyOptions().indexed(4))                                 \
    X(Boolean, FTPImportAllowPlain, "FTPImportAllowPlain", false, KeyOptions().indexed(4))                   \
    X(String, FTPImportCAFile, "FTPImportCAFile", "", KeyOptions().indexed(4))                               \
    X(String, FilesToDelete, "FilesToDelete", "", KeyOptions())                                              \
    X(String, FilesToImport, "FilesToImport", "*.tif|*.jpg|*.pdf|*.bmp|*.gif|*.png", KeyOptions())           \
    X(Long, TreatUnsupportedFilesAs, "TreatUnsupportedFilesAs", -1, KeyOptions())                            \
    X(Long, PDFImportResolution, "PDFImportResolution", 200, KeyOptions())                                   \
    X(String, AuditPath, "AuditPath", "", KeyOptions().alwaysStored())                                       \
    X(Boolean, BackupAuditImages, "BackupAuditImages", false, KeyOptions())                                  \
    X(Boolean, BackupOCROutputText, "BackupOCROutputText", false, KeyOptions())                              \
    X(String, BarcodeFieldDelimiter, "BarcodeFieldDelimiter", "", KeyOptions())                              \
    X(Long, BarcodeFixedPageCount, "BarcodeFixedPageCount", -1, KeyOptions())                                \
    X(String, BarcodeLocation, "BarcodeLocation", "A", KeyOptions())                                         \
    X(Long, BarcodeMaskEndingColumn, "BarcodeMaskEndingColumn", 255, KeyOptions())                           \
    X(Long, BarcodeMaskStartingColumn, "BarcodeMaskStartingColumn", 1, KeyOptions())                         \
    X(String, BarcodeType, "BarcodeType", "UNKNOWN", KeyOptions())                                           \
    X(String, BarcodeStartsWith, "BarcodeStartsWith", "", KeyOptions())                                      \
    X(Long, BarcodeMinimumLength, "BarcodeMinimumLength", 0, KeyOptions())                                   \
    X(Long, BarcodeMaximumLength, "BarcodeMaximumLength", 0, KeyOptions())                                   \
    X(Boolean, CreateBarcodeCSVOutput, "CreateBarcodeCSVOutput", false, KeyOptions())                        \
    X(Boolean, CropBorder, "CropBorder", false, KeyOptions())                                                \
    X(Long, CropBorderPixels, "CropBorderPixels", 0, KeyOptions())                                           \
    X(Boolean, DarkenImage, "DarkenImage", false, KeyOptions())                                              \
    X(Boolean, Deskew, "Deskew", false, KeyOptions())                                                        \
    X(Boolean, Despeckle1, "Despeckle1", false, KeyOptions())                                                \
    X(Boolean, Despeckle3, "Despeckle3", false, KeyOptions())                                                \
    X(Boolean, DiscardFirstPage, "DiscardFirstPage", false, KeyOptions())                                    \
    X(Long, SeparatorType, "SeparatorType", 3, KeyOptions())                                                 \
    X(Long, SeperatorPageWhitePercent, "SeperatorPageWhitePercent", 9000, KeyOptions())                      \
    X(Long, FixedPageCount, "FixedPageCount", 1, KeyOptions())                                               \
    X(Boolean, DownloadEmails1, "DownloadEmails1", false, KeyOptions())                                      \
    X(Boolean, DownloadEmails2, "DownloadEmails2", false, KeyOptions())                                      \
    X(Boolean, EnableAuditLog, "EnableAuditLog", false, KeyOptions())                                        \
    X(String, ErrorPath, "ErrorPath", "", KeyOptions().alwaysStored())                                       \
    X(String, FaxNumberDiallingPrefix, "FaxNumberDiallingPrefix", "", KeyOptions())                          \
    X(String, FaxNumberKeepLeftOf, "FaxNumberKeepLeftOf", "", KeyOptions())                                  \
    X(String, FaxNumberKeepRightOf, "FaxNumberKeepRightOf", "", KeyOptions())                                \
    X(Boolean, ForceTIFOnly, "ForceTIFOnly", false, KeyOptions())                                            \
    X(Boolean, GetFilenameFromEmailRecipientAddress, "GetFilenameFromEmailRecipientAddress", false,          \
      KeyOptions())                                                                                          \
    X(Boolean, HaltOnError, "HaltOnError", true, KeyOptions())                                               \
    X(Boolean, ImportFTPFiles, "ImportFTPFiles", false, KeyOptions())                                        \
    X(String, LastRoutingName, "LastRoutingName", "_Default", KeyOptions())                                  \
    X(String, LastSubDirectory, "LastSubDirectory", "", KeyOptions())                                        \
    X(String, OutboundFaxesPath, "OutboundFaxesPath", "", KeyOptions().alwaysStored())                       \
    X(Long, OutputDensityH, "OutputDensityH", 200, KeyOptions())                                             \
    X(Long, OutputDensityV, "OutputDensityV", 200, KeyOptions())                                             \
    X(Long, PollingInterval, "PollingInterval", 5, KeyOptions())                                             \
    X(Boolean, PrintEachDocument, "PrintEachDocument", false, KeyOptions())                                  \
    X(Boolean, ProcessSubDirs, "ProcessSubDirs", false, KeyOptions())                                        \
    X(Boolean, RemoveSubDirs, "RemoveSubDirs", false, KeyOptions())                                          \
    X(Boolean, RotateAutoBCR, "RotateAutoBCR", false, KeyOptions())                                          \
    X(Boolean, MaintainCreatedDate, "MaintainCreatedDate", false, KeyOptions())                              \
    X(Boolean, RotateImage, "RotateImage", false, KeyOptions())                                              \
    X(Boolean, RouteZDXIndexFile, "RouteZDXIndexFile", false, KeyOptions())                                  \
    X(String, LastRoutingRule, "LastRoutingRule", "UNMATCHED", KeyOptions())                                 \
    X(String, ROUTINGTemplateName, "ROUTINGTemplateName", "_Default", KeyOptions())                          \
    X(String, SourcePath, "SourcePath", "", KeyOptions().alwaysStored())                                     \
    X(Boolean, UpdateAuditDatabase, "UpdateAuditDatabase", false, KeyOptions())                              \
    X(Boolean, UseBarcodeAsFileName, "UseBarcodeAsFileName", false, KeyOptions())                            \
    X(Boolean, UseBarcodeMask, "UseBarcodeMask", false, KeyOptions())                                        \
    X(Long, RoutingType, "RoutingType", 1, KeyOptions())                                                     \
    X(Long, OCREngine, "OCR_Engine", 0, KeyOptions())                                                        \
    X(Boolean, UseOPSilentMode, "UseOPSilentMode", false, KeyOptions())                                      \
    X(Long, SecondsToIgnoreFile, "SecondsToIgnoreFile", 2, KeyOptions())                                    \
    X(String, FaxFromMailSenders, "FaxFromMailSenders", "", KeyOptions())                                    \
    X(String, FaxFromMailNumbers, "FaxFromMailNumbers", "", KeyOptions())

class Route_Class : public SettingsObject
{
    VELMORA_SETTINGS_KEYS(Route_Class, ROUTE_KEYS)

public:
    static const SettingsKind& Kind();
    explicit Route_Class(const QString& name = QString());
    ~Route_Class() override;

    // The route's ordered rules.
    RouteRules_Collection& RoutingRules() const { return *m_rules; }
    // The rule named by LastRoutingRule, or null.
    RouteRules_Collection::ItemPtr CurrentRule();
    // The folder-walk depth of the pickup: 1 with sub-folders, else 0.
    int32_t MaximumFolderImportDepth() { return ProcessSubDirs() ? 1 : 0; }

    // The routing folder of routes and rules on a store: "Routing" in the user's data folder
    // (ApplicationDataPathOr).
    static QString RoutingFolder(const SettingsStore_Class* store);

    // The store reaches the rules too.
    void setSettingsStore(SettingsStore_Class* store) override;
    // Reads the route, then its rules; a LastRoutingRule that names no rule becomes the
    // last rule's name.
    [[nodiscard]] bool Load() override;
    // Writes the route, then its rules and their list.
    [[nodiscard]] bool Save() override;
    // Copies the route's rules into the target route (another route than this one), then the
    // route's own values; the target is named and given its store by the caller.
    [[nodiscard]] bool CopyTo(SettingsObject& target) override;

protected:
    QVariant builtInDefault(int key, int index) const override;
    void adjustAccess(KeyAccess& access) override;

private:
    std::unique_ptr<RouteRules_Collection> m_rules;
};
