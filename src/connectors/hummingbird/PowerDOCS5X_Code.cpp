#include "connectors/hummingbird/PowerDOCS5X_Code.h"

#include "connectors/common/Connector_Code.h"
#include "connectors/common/ImportedDocument.h"
#include "connectors/common/UploadGlobals.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Debug_Code.h"
#include "foundation/OutsideFileNames.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstring>

namespace PowerDOCS5X_Code {

namespace {

const QString kModule = QStringLiteral("PowerDOCS5X_Code");
const QString kUploadProcedure = QStringLiteral("Upload_PowerDOCS5X");
const QString kOpenProcedure = QStringLiteral("Open_Hummingbird_DM_File");
// Error number of a DM client call that failed.
constexpr int32_t kDmCallFailed = -100101;

void logInfo(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Info);
}

// A failure: it ends the procedure through the trap, which logs it; the row's reason is its
// description.
[[noreturn]] void raise(const QString& description, int32_t number = kDmCallFailed)
{
    Err::raise(number, kModule, description);
}

// A description with what the DM client said, when it said something.
QString withDmWords(const QString& description, const QString& dmSaid)
{
    return dmSaid.trimmed().isEmpty() ? description : description + QStringLiteral(": ") + dmSaid;
}

// The profile attributes the library itself defines: set under their upper-case names with
// the value unchanged.
[[nodiscard]] bool isSystemAttribute(const QString& upperName)
{
    static const QStringList names{QStringLiteral("DOCNAME"), QStringLiteral("AUTHOR_ID"),
                                   QStringLiteral("TYPIST_ID"), QStringLiteral("TYPE_ID"),
                                   QStringLiteral("STORAGE")};
    return names.contains(upperName);
}

// A value as a Boolean (Connector_Code::ReadBooleanValue); anything else cannot be read.
[[nodiscard]] bool booleanOf(const QString& value)
{
    bool result = false;
    if (!Connector_Code::ReadBooleanValue(value, &result))
        raise(QStringLiteral("Type mismatch: \"") + value + QStringLiteral("\" is not a Boolean"),
              Err::TypeMismatch);
    return result;
}

// The date of a "Date" row, whatever its length: read by the date mask of the field that wrote
// the value, day first when none is known, with its century.
QDate dateOf(const QString& value, const QString& mask)
{
    const QDate date = Common_Functions::ReadDateByMask(value, mask);
    if (!date.isValid())
        raise(QStringLiteral("Type mismatch: \"") + value + QStringLiteral("\" is not a date"), Err::TypeMismatch);
    return date;
}

void setAttribute(HummingbirdDm::Profile& profile, const QString& name, const QVariant& value)
{
    if (!profile.SetAttribute(name, value))
        raise(withDmWords(QStringLiteral("The DM profile did not take the attribute ") + name + QStringLiteral(" = ") +
                              (value.metaType().id() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                                                                         : value.toString()),
                          profile.LastError()));
}

// A profile stored before its file could be written is taken out of the library again, so
// that the failed row leaves nothing there and sending it again stores it once. When the
// library refuses that too, the row says what it left there and why.
void removeStoredProfile(HummingbirdDm::Profile& profile)
{
    const int32_t number = profile.DocumentNumber();
    if (number == 0) return;
    if (profile.Remove()) {
        Debug_Code::LogMessage(QStringLiteral("Removed DM document ") + QString::number(number) +
                                   QStringLiteral(": its file could not be stored"),
                               Debug_Code::Warning);
        return;
    }
    Debug_Code::LogError(kModule, kUploadProcedure,
                         QStringLiteral("The DM document ") + QString::number(number) +
                             QStringLiteral(" could not be removed after its file failed"));
    Connector_Code::NoteLeftInStore(QStringLiteral("the DM document ") + QString::number(number),
                                    QString::number(number), profile.LastError());
}

// Takes out of the library the document an earlier run of the row left there (a number the
// row's _error line carries): true when it is out, or was gone already.
[[nodiscard]] bool removeLeftDocument(HummingbirdDm::Library& library, const QString& name, QString* reason)
{
    bool isNumber = false;
    const int32_t number = name.toInt(&isNumber);
    if (!isNumber || number <= 0) {
        Debug_Code::LogMessage(QStringLiteral("\"") + name + QStringLiteral("\" is no DM document number; nothing is taken up"),
                               Debug_Code::Warning);
        return true;
    }
    QString error;
    std::unique_ptr<HummingbirdDm::Profile> left = library.ProfileByNumber(number, &error);
    if (!left) {
        *reason = error;
        return error.isEmpty(); // no such document: nothing to take up
    }
    if (left->Remove()) return true;
    *reason = left->LastError();
    return false;
}

[[nodiscard]] bool upload()
{
    logInfo(QStringLiteral("Verifying the upload file exists!"));
    const QList<Connector_Code::UploadMappingRow> rows =
        Connector_Code::UploadMappingRows(QStringLiteral("PowerDOCS"));
    QString document;
    if (!Connector_Code::UploadDocumentFile(rows, &document)) return false;
    // Nothing goes to the library before every mandatory row has its value and every
    // mapped column is in the row.
    if (!Connector_Code::CheckMandatoryFields(rows.mid(2))) return false;
    for (int i = 1; i < rows.size(); ++i)
        if ((i == 1 || rows[i].IsUsed()) && rows[i].InputFieldNumber > UploadFieldCount())
            return Connector_Code::FailUpload(
                QStringLiteral(
                    "The input field %1 of the PowerDOCS field %2 lies beyond the row's last field (%3)")
                    .arg(rows[i].InputFieldNumber)
                    .arg(rows[i].FieldName.isEmpty() ? QString::number(i) : rows[i].FieldName)
                    .arg(UploadFieldCount()));
    VelmoraSettings_Class* root = SettingsIfLoaded();
    Upload_Class* type = root ? root->CurrentUpload() : nullptr;
    if (!type) return Connector_Code::FailUpload(QStringLiteral("No upload type is chosen"));

    logInfo(QStringLiteral("Connecting to Primary Library "));
    QString error;
    std::unique_ptr<HummingbirdDm::Application> application = HummingbirdDm::CreateApplication(&error);
    if (!application) raise(error);
    std::unique_ptr<HummingbirdDm::Library> library = application->CurrentLibrary();
    if (!library) raise(QStringLiteral("The DM client has no primary library"));
    // What an earlier run of the row left in the library goes before the row is filed again.
    if (!Connector_Code::TakeUpLeftovers(QStringLiteral("the DM document %1"),
                                         [&](const QString& name, QString* reason) {
                                             return removeLeftDocument(*library, name, reason);
                                         }))
        return false;
    std::unique_ptr<HummingbirdDm::Profile> profile = library->NewProfile(0, type->PowerDOCSAPPID());
    if (!profile)
        raise(withDmWords(QStringLiteral("The library ") + library->Name() +
                              QStringLiteral(" gave no new profile for the application ") + type->PowerDOCSAPPID(),
                          library->LastError()));
    const auto closeProfile = qScopeGuard([&] { profile->Close(); });

    logInfo(QStringLiteral("Setting system and user defined attributes"));
    const QString title = Connector_Code::MappingValue(rows[1]);
    if (rows[1].InputFieldNumber >= 1 && !title.trimmed().isEmpty())
        setAttribute(*profile, QStringLiteral("DOCNAME"), title);
    logInfo(QStringLiteral("Setting DOCNAME = ") + profile->Attribute(QStringLiteral("DOCNAME")).toString());

    for (int i = 2; i < rows.size(); ++i) {
        logInfo(QStringLiteral("New file, processing PowerDOCS index fields"));
        const Connector_Code::UploadMappingRow& row = rows[i];
        if (!row.IsUsed()) continue;
        const QString value = Connector_Code::MappingValue(row);
        if (value.trimmed().isEmpty()) continue; // a mandatory one failed above
        const QString upper = row.FieldName.trimmed().toUpper();
        if (isSystemAttribute(upper)) {
            setAttribute(*profile, upper, value);
            logInfo(QStringLiteral("Setting ") + upper + QStringLiteral(" = ") +
                    profile->Attribute(upper).toString());
            continue;
        }
        setAttribute(*profile, row.FieldName, value);
        const QString kind = row.FieldType.trimmed();
        if (kind == QLatin1String("Boolean"))
            setAttribute(*profile, row.FieldName,
                         booleanOf(value) ? QStringLiteral("1") : QStringLiteral("0"));
        else if (kind == QLatin1String("Date"))
            setAttribute(*profile, row.FieldName, dateOf(value, Connector_Code::MappingDateMask(row)));
    }

    // A stored profile stays only with its version written; every way out short of that
    // removes it, so a failed row leaves nothing and a resend stores the document once.
    bool stored = false;
    bool written = false;
    const auto removeUnwritten = qScopeGuard([&] {
        if (stored && !written) removeStoredProfile(*profile);
    });
    if (profile->Save(0)) {
        stored = true;
        std::unique_ptr<HummingbirdDm::Version> version = profile->DocumentVersion();
        if (!version)
            raise(QStringLiteral("The DM document ") + QString::number(profile->DocumentNumber()) +
                  QStringLiteral(" has no version"));
        if (!version->BeginWrite(0))
            raise(withDmWords(QStringLiteral("The version of DM document ") +
                                  QString::number(profile->DocumentNumber()) +
                                  QStringLiteral(" could not be opened for writing"),
                              version->LastError()));
        const QString target = version->FilePath();
        if (const int code = FileOps::copyOver(document, target))
            raise(QStringLiteral("The document ") + document + QStringLiteral(" could not be copied to ") +
                  target + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code)));
        if (!version->RegisterFile())
            raise(withDmWords(QStringLiteral("The DM client did not take the file of document ") +
                                  QString::number(profile->DocumentNumber()),
                              version->LastError()));
        // The document is stored with its file: a version the client keeps open is logged,
        // never a reason to take the stored document back.
        if (!version->Release(0))
            Debug_Code::LogError(kModule, kUploadProcedure,
                                 withDmWords(QStringLiteral("The DM client did not release the version of document ") +
                                                 QString::number(profile->DocumentNumber()),
                                             version->LastError()));
    } else {
        const QString why = profile->LastError();
        raise(QStringLiteral("The DM profile could not be stored") +
              (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    if (!profile->DocumentVersion()) raise(QStringLiteral("The stored DM document has no version"));
    written = true;
    return true;
}

// The name an import copy gets from the document's file: its cleaned last part, without
// leading points (no hidden file).
QString importName(const QString& path)
{
    QString name = OutsideFileNames::CleanBaseName(path);
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("file") : name;
}

void openFile()
{
    QString error;
    std::unique_ptr<HummingbirdDm::Application> application = HummingbirdDm::CreateApplication(&error);
    if (!application) raise(error);
    std::unique_ptr<HummingbirdDm::Profile> profile = application->ShowOpenDialog(1);
    if (!profile) return; // nothing chosen
    const auto closeProfile = qScopeGuard([&] { profile->Close(); });
    std::unique_ptr<HummingbirdDm::Version> version = profile->VersionOf(0, QStringLiteral("Versions"));
    if (!version)
        raise(QStringLiteral("The DM document ") + QString::number(profile->DocumentNumber()) +
              QStringLiteral(" has no version to import"));
    if (!version->Fetch())
        raise(QStringLiteral("The file of DM document ") + QString::number(profile->DocumentNumber()) +
              QStringLiteral(" could not be fetched"));
    const QString source = version->FilePath();
    if (!QFileInfo(source).isFile()) raise(QStringLiteral("The fetched DM file is not there: ") + source);

    std::unique_ptr<QTemporaryDir> folder = ImportedDocument::NewFolder(QStringLiteral("DMImport"), &error);
    if (!folder) raise(error);
    // The private folder is new and empty: the cleaned name is free in it as it stands.
    const QString copy = FileSystem::BuildPath(folder->path(), importName(source));
    if (const int code = FileOps::copyOver(source, copy))
        raise(QStringLiteral("The DM file ") + source +
              QStringLiteral(" could not be copied into the cache: ") +
              QString::fromLocal8Bit(std::strerror(code)));
    ImportedDocument::Keep(std::move(folder));
    Startup().ImportedDMSDocument = copy;
    logInfo(QStringLiteral("Hummingbird DM file imported as ") + copy);
}

} // namespace

bool Upload_PowerDOCS5X()
{
    if (TrapOr(kModule, kUploadProcedure, false, [] { return upload(); })) return true;
    // A call the writer trapped gives the row its reason, with the DM client's words.
    QString& reason = UploadState().UploadErrorText;
    if (reason.trimmed().isEmpty()) reason = Err::current().description;
    return false;
}

void Open_Hummingbird_DM_File()
{
    Startup().ImportedDMSDocument.clear();
    ReleaseImportedDocument();
    // An import that failed part way hands no document on.
    if (!Trap(kModule, kOpenProcedure, [] { openFile(); })) Startup().ImportedDMSDocument.clear();
}

void ReleaseImportedDocument()
{
    ImportedDocument::Release();
}

} // namespace PowerDOCS5X_Code
