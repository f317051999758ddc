/*
 * Declares a stored item whose content is wholly a key table: two macro lists name the keys, and
 * the class turns them into typed properties that SettingsObject loads, saves and copies. The
 * mapping list holds 37 columns of twelve rows each and the other list 53 single values, so one
 * item stores 37 x 12 + 53 = 497 values. A value just read from the store passes through
 * adjustAccess, where older key forms are taken over. The stored key text in a list belongs to the
 * file format and may differ from the property name: DocuShareUsePDF is kept as "DSUsePDF".
 */
#pragma once
// An upload type: how the upload run sends the rows of a delimited index file to one
// destination system. Its section is "Upload_" and the name, its defaults "UPLOAD
// DEFAULTS". It keeps the keys of every destination family, whichever destination
// EDRMSTab names: the connection settings and twelve mapping rows of field name, type,
// length and mandatory flag per family, plus one input field number per row.
// One line per key: type, property, stored key, built-in default, options (SettingsKeys.h).

#include "settings/SettingsObject.h"

#include <QString>

#include <cstdint>

// The mapping columns of the destination families and the input field of each row, loaded,
// saved and copied row by row.
#define UPLOAD_MAPPING_KEYS(X)                                                                               \
    X(String, DocuShareFieldLength, "DSFieldLength", "", Mapping)                                            \
    X(Boolean, DocuShareFieldMandatory, "DSFieldMandatory", false, Mapping)                                  \
    X(String, DocuShareFieldName, "DSFieldName", "", Mapping)                                                \
    X(String, DocuShareFieldType, "DSFieldType", "", Mapping)                                                \
    X(String, DominoFieldLength, "DominoFieldLength", "", Mapping)                                           \
    X(Boolean, DominoFieldMandatory, "DominoFieldMandatory", false, Mapping)                                 \
    X(String, DominoFieldName, "DominoFieldName", "", Mapping)                                               \
    X(String, DominoFieldType, "DominoFieldType", "", Mapping)                                               \
    X(String, VelmArchiveFieldName, "VelmArchiveFieldName", "", Mapping)                                     \
    X(String, VelmArchiveFieldType, "VelmArchiveFieldType", "String", Mapping)                               \
    X(String, VelmArchiveFieldLength, "VelmArchiveFieldLength", "", Mapping)                                 \
    X(Boolean, VelmArchiveFieldMandatory, "VelmArchiveFieldMandatory", false, Mapping)                       \
    X(Long, InputFieldNumber, "InputFieldNumber", 0, Mapping)                                                \
    X(String, TRIMFieldLength, "TRIMFieldLength", "", Mapping)                                               \
    X(Boolean, TRIMFieldMandatory, "TRIMFieldMandatory", false, Mapping)                                     \
    X(String, TRIMFieldName, "TRIMFieldName", "", Mapping)                                                   \
    X(String, TRIMFieldType, "TRIMFieldType", "", Mapping)                                                   \
    X(String, MeridioFieldName, "MeridioFieldName", "", Mapping)                                             \
    X(String, MeridioFieldType, "MeridioFieldType", "", Mapping)                                             \
    X(String, MeridioFieldLength, "MeridioFieldLength", "", Mapping)                                         \
    X(Boolean, MeridioFieldMandatory, "MeridioFieldMandatory", false, Mapping)                               \
    X(String, PowerDOCSFieldName, "PowerDOCSFieldName", "", Mapping)                                         \
    X(String, PowerDOCSFieldType, "PowerDOCSFieldType", "", Mapping)                                         \
    X(String, PowerDOCSFieldLength, "PowerDOCSFieldLength", "", Mapping)                                     \
    X(Boolean, PowerDOCSFieldMandatory, "PowerDOCSFieldMandatory", false, Mapping)                           \
    X(String, Objective63FieldName, "Objective63FieldName", "", Mapping)                                     \
    X(String, Objective63FieldType, "Objective63FieldType", "", Mapping)                                     \
    X(String, Objective63FieldLength, "Objective63FieldLength", "", Mapping)                                 \
    X(Boolean, Objective63FieldMandatory, "Objective63FieldMandatory", false, Mapping)                       \
    X(String, Objective70FieldName, "Objective70FieldName", "", Mapping)                                     \
    X(String, Objective70FieldType, "Objective70FieldType", "", Mapping)                                     \
    X(String, Objective70FieldLength, "Objective70FieldLength", "", Mapping)                                 \
    X(Boolean, Objective70FieldMandatory, "Objective70FieldMandatory", false, Mapping)                       \
    X(String, WorkSite8XFieldName, "WorkSite8XFieldName", "", Mapping)                                       \
    X(String, WorkSite8XFieldType, "WorkSite8XFieldType", "", Mapping)                                       \
    X(String, WorkSite8XFieldLength, "WorkSite8XFieldLength", "", Mapping)                                   \
    X(Boolean, WorkSite8XFieldMandatory, "WorkSite8XFieldMandatory", false, Mapping)

// The run settings and the connection settings of each destination.
#define UPLOAD_SCALAR_KEYS(X)                                                                                \
    X(String, FieldDelimiter, "FieldDelimiter", ",", KeyOptions())                                           \
    X(Long, DelayInterval, "DelayInterval", 0, KeyOptions())                                                 \
    X(String, EDRMSTab, "EDRMSTab", "DocuShare30", KeyOptions())                                             \
    X(Boolean, HaltOnError, "HaltOnError", true, KeyOptions())                                               \
    X(Boolean, ReverseFile, "ReverseFile", false, KeyOptions())                                              \
    X(String, MapInputFieldNamesTo, "MapInputFieldNamesTo", "", KeyOptions())                                \
    X(String, DocuShareObjectType, "DocuShareObjectType", "Document", KeyOptions())                          \
    X(Boolean, DocuShareUsePDF, "DSUsePDF", false, KeyOptions())                                             \
    X(String, DocuShareServerURL, "DocuShareServerURL", "", KeyOptions())                                    \
    X(String, DocuShareUserid, "DocuShareUserid", "", KeyOptions())                                          \
    X(Encrypted, DocuSharePassword, "DocuSharePassword", "", KeyOptions())                                   \
    X(Boolean, DominoComputeWithForm, "DominoComputeWithForm", false, KeyOptions())                          \
    X(String, DominoDataBase, "DominoDataBase", "yournotesdb.nsf", KeyOptions())                             \
    X(String, DominoFormName, "DominoFormName", "Memo", KeyOptions())                                        \
    X(String, DominoServer, "DominoServer", "", KeyOptions())                                                \
    X(String, VelmArchiveDiscPath, "VelmArchiveDiscPath", "", KeyOptions())                                  \
    X(Boolean, VelmArchiveStoreIndexes, "VelmArchiveStoreIndexes", true, KeyOptions())                       \
    X(Boolean, VelmArchiveStoreImagesWithOriginalFilenames, "VelmArchiveStoreImagesWithOriginalFilenames",   \
      true, KeyOptions())                                                                                    \
    X(Boolean, VelmArchiveUsePrivateSearchFiles, "VelmArchiveUsePrivateSearchFiles", false, KeyOptions())    \
    X(Long, VelmArchiveVolumeSizeInMB, "VelmArchiveVolumeSizeInMB", 0, KeyOptions())                         \
    X(String, InputTextFile, "InputTextFile", "", KeyOptions())                                              \
    X(String, ODBCCopyToPath, "ODBCCopyToPath", "", KeyOptions())                                            \
    X(String, ODBCRunCommand, "ODBCRunCommand", "", KeyOptions())                                            \
    X(Boolean, ODBCRunAsSecondUpload, "ODBCRunAsSecondUpload", false, KeyOptions())                          \
    X(String, ODBCDSN, "ODBCDSN", "", KeyOptions())                                                          \
    X(Encrypted, ODBCPassword, "ODBCPassword", "", KeyOptions())                                             \
    X(String, ODBCSQLStatement, "ODBCSQLStatement", "", KeyOptions())                                        \
    X(String, ODBCUserid, "ODBCUserid", "", KeyOptions())                                                    \
    X(String, TRIMDatabaseName, "TRIMDatabase", "45", KeyOptions())                                          \
    X(String, TRIMObjectType, "TRIMObjectType", "Document", KeyOptions())                                    \
    X(String, MeridioServer, "MeridioServer", "", KeyOptions())                                              \
    X(String, MeridioUser, "MeridioUser", "", KeyOptions())                                                  \
    X(Encrypted, MeridioPassword, "MeridioPassword", "", KeyOptions())                                       \
    X(String, MeridioUploadShare, "MeridioUploadShare", "", KeyOptions())                                    \
    X(Boolean, MeridioAllowPlainHttp, "MeridioAllowPlainHttp", false, KeyOptions())                          \
    X(String, PowerDOCSAPPID, "PowerDOCSAPP_ID", "ACROBAT", KeyOptions())                                    \
    X(String, Objective63Server, "Objective63Server", "Objective", KeyOptions())                             \
    X(String, Objective63Userid, "Objective63Userid", "", KeyOptions())                                      \
    X(Encrypted, Objective63Password, "Objective63Password", "", KeyOptions())                               \
    X(String, Objective63Port, "Objective63Port", "8008", KeyOptions())                                      \
    X(String, Objective63DocType, "Objective63DocType", "Document", KeyOptions())                            \
    X(String, Objective70Server, "Objective70Server", "Objective", KeyOptions())                             \
    X(String, Objective70Userid, "Objective70Userid", "", KeyOptions())                                      \
    X(Encrypted, Objective70Password, "Objective70Password", "", KeyOptions())                               \
    X(String, Objective70Port, "Objective70Port", "8008", KeyOptions())                                      \
    X(String, Objective70DocType, "Objective70DocType", "Document", KeyOptions())                            \
    X(String, WorkSite8XServer, "WorkSite8XServer", "", KeyOptions())                                        \
    X(String, WorkSite8XUserid, "WorkSite8XUserid", "", KeyOptions())                                        \
    X(Encrypted, WorkSite8XPassword, "WorkSite8XPassword", "", KeyOptions())                                 \
    X(String, WorkSite8XDatabase, "WorkSite8XDatabase", "", KeyOptions())                                    \
    X(String, WorkSite8XDocType, "WorkSite8XDocType", "DOC", KeyOptions())                                   \
    X(Boolean, KeepUploadFile, "KeepUploadFile", false, KeyOptions())                                        \
    X(Boolean, SingleLogFile, "SingleLogFile", true, KeyOptions())

// Joins both lists into the one table the class is built from, mapping columns first. Table order
// is also the order in which a load, save or copy runs the keys, with the mapping columns taken
// row by row: DocuShareFieldLength 0, DocuShareFieldMandatory 0 and so on through the 37 columns,
// then the same columns for row 1, and FieldDelimiter only after row 11. A key added to either
// list takes part in all three passes without further code. Changing the stored text of a key
// leaves values saved under the old text unread unless adjustAccess takes them over.
#define UPLOAD_KEYS(X)                                                                                       \
    UPLOAD_MAPPING_KEYS(X)                                                                                   \
    UPLOAD_SCALAR_KEYS(X)

// Adds to SettingsObject only the key table, the kind and the upgrade of older keys; the flags,
// the store, Load, Save and CopyTo are inherited as they are. The base deletes copy construction
// and assignment, so CopyTo is the way to duplicate an upload type, and it writes into the
// target's section. The settings of all destinations lie side by side under different keys, so a
// change of EDRMSTab leaves the mapping rows and connection settings of the former destination in
// place.
class Upload_Class : public SettingsObject
{
public:
    // The mapping rows 0 to 11.
    static constexpr int16_t MappingRows = 12;

private:
    // The options shared by the mapping columns. The index count gives each column twelve values,
    // at indexes 0 to 11, and the common group text is what makes a pass take the columns together
    // row by row; a column without it would run through its own twelve rows apart from the others.
    // UPLOAD_MAPPING_KEYS uses the bare name Mapping, so the constant must be in scope where the
    // table is expanded. It stands after MappingRows because the initializer of a static member
    // can use only members declared before it.
    static constexpr KeyOptions Mapping = KeyOptions().indexed(MappingRows).inIndexGroup("Mapping");

    // Brings in the members the rest of the class relies on: key ids such as Key_InputFieldNumber,
    // the table keyEntries() that those ids index, and getters such as EDRMSTab(). An id is the
    // position of its key in the joined list, so Key_DocuShareFieldLength is 0 and
    // Key_DocuShareFieldMandatory is 1. Inserting a key shifts the ids after it; the settings file
    // is not affected, since it knows a key by its stored text alone.
    VELMORA_SETTINGS_KEYS(Upload_Class, UPLOAD_KEYS)

public:
    // Returns the same object at each call. SettingsObject keeps a reference to its kind and no
    // copy, so the kind has to outlive every upload type made with it; a temporary or a local
    // object would not do.
    static const SettingsKind& Kind();
    // Makes a detached upload type: no store, auto-load and auto-save off, not marked as loaded.
    // In that state its properties are plain fields, and Save returns true without writing. The
    // name decides the section, so "Invoices" is kept in "Upload_Invoices"; an item made without a
    // name can get one later through setName.
    explicit Upload_Class(const QString& name = QString()) : SettingsObject(Kind(), name) {}

    // The number of Meridio mapping rows.
    int32_t MeridioFieldCount() const { return MappingRows; }

protected:
    // Older stored forms, upgraded while the upload type is read from the store: the input
    // field of a row stored as the text "Field " and its number under "InputField" and the
    // row, and the index file stored under one key per destination ("DSTxtInputFile", ...).
    // The old keys leave the cached section at once; the value reaches the file with the
    // next save.
    void adjustAccess(KeyAccess& access) override;
};
