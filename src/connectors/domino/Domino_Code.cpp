#include "connectors/domino/Domino_Code.h"

#include "connectors/common/ConnectorProgress.h"
#include "connectors/common/Connector_Code.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "platform/dms/domino/Notes.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cmath>
#include <limits>

namespace Domino_Code {

namespace {
const QString kModule = QStringLiteral("Domino_Code");
const QString kProcedure = QStringLiteral("UploadDomino");

void logInfo(const QString& text)
{
    Debug_Code::LogMessage(text, 8);
}

// The value an item is written with, by the row's type (invalid for a type that writes
// nothing); false with the reason when the value does not convert. Whole numbers are of 32
// bits: the nearest, a half to the even neighbour.
[[nodiscard]] bool itemValue(const QString& type, const QString& value, QVariant* item, QString* reason)
{
    *item = QVariant();
    if (type != QLatin1String("Float") && type != QLatin1String("Integer")) {
        if (type == QLatin1String("String")) *item = value;
        return true;
    }
    double v = 0;
    if (!Common_Functions::ToLocaleNumber(value, &v)) {
        *reason = QStringLiteral("the value \"") + value + QStringLiteral("\" is not a number");
        return false;
    }
    if (type == QLatin1String("Float")) {
        *item = v;
        return true;
    }
    v = std::nearbyint(v);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        *reason = QStringLiteral("the value \"") + value + QStringLiteral("\" is not a 32-bit whole number");
        return false;
    }
    *item = QVariant::fromValue<int32_t>(static_cast<int32_t>(v));
    return true;
}

[[nodiscard]] bool upload()
{
    logInfo(QStringLiteral("New file, uploading to Domino"));
    const QList<Connector_Code::UploadMappingRow> rows = Connector_Code::UploadMappingRows(QStringLiteral("Domino"));
    QString document;
    if (!Connector_Code::UploadDocumentFile(rows, &document)) return false;
    VelmoraSettings_Class* root = SettingsIfLoaded();
    Upload_Class* type = root ? root->CurrentUpload() : nullptr;
    if (!type) return Connector_Code::FailUpload(QStringLiteral("No upload type is chosen"));

    // Every value is prepared, and every mandatory one checked, before Domino is reached.
    QList<std::pair<QString, QVariant>> items;
    for (int i = 1; i < rows.size(); ++i) {
        logInfo(QStringLiteral("New file, parsing Domino index field ") + QString::number(i));
        const Connector_Code::UploadMappingRow& row = rows[i];
        if (row.FieldName.isEmpty() || row.InputFieldNumber == 0) continue;
        const QString value = Connector_Code::MappingValue(row);
        if (value.trimmed().isEmpty()) {
            if (row.FieldMandatory)
                return Connector_Code::FailBlankMandatory(row);
            continue;
        }
        // Fixed names (Author, Title, ...) and items alike are written by their type; a value
        // that does not convert fails the row before Domino is reached.
        QVariant item;
        QString reason;
        if (!itemValue(row.FieldType, value, &item, &reason))
            return Connector_Code::FailUpload(QStringLiteral("Domino item ") + row.FieldName + QStringLiteral(": ") + reason);
        if (item.isValid()) items.append({row.FieldName, item});
    }

    logInfo(QStringLiteral("Storing File"));
    QString error;
    std::unique_ptr<Notes::Session> session = Notes::CreateSession(&error);
    if (!session) Err::raise(429, kModule, error);
    std::unique_ptr<Notes::Database> database = session->GetDatabase(type->DominoServer(), type->DominoDataBase());
    // Each failure keeps its text and adds what Notes said: a database that is not there and
    // one Notes refused to open read apart.
    const auto failWith = [](const QString& text, const QString& notesSaid) {
        if (!notesSaid.isEmpty()) Debug_Code::LogError(kModule, kProcedure, notesSaid);
        return Connector_Code::FailUpload(notesSaid.isEmpty() ? text : text + u' ' + notesSaid);
    };
    if (!database) return failWith(QStringLiteral("Unable to connect to Domino database!"), session->lastError());
    std::unique_ptr<Notes::Document> doc = database->CreateDocument();
    Notes::RichTextItem* attachment = nullptr;
    const bool made = doc && doc->setForm(type->DominoFormName()) && doc->setSaveMessageOnSend(true) &&
                      (attachment = doc->CreateRichTextItem(QStringLiteral("Attachment"))) &&
                      attachment->EmbedObject(Notes::kEmbedAttachment, QString(), document,
                                              QStringLiteral("Attachment"));
    if (!made)
        return failWith(QStringLiteral("Unable to create document to upload to Domino database!"),
                        !doc ? QString() : attachment ? attachment->lastError() : doc->lastError());
    // An item Domino refuses fails the row: the document is not saved without it.
    for (const auto& [name, value] : items)
        if (!doc->ReplaceItemValue(name, value))
            return Connector_Code::FailUpload(QStringLiteral("Unable to set the Domino item ") + name +
                                              QStringLiteral(": ") + doc->lastError());

    Connector_Code::ProgressShown progress(QStringLiteral("Uploading to Domino ... Please Wait"), 1);
    QCoreApplication::processEvents();
    const bool saved = doc->setPostedDate(QDateTime::currentDateTime()) &&
                       (!type->DominoComputeWithForm() || doc->ComputeWithForm(false, false)) &&
                       doc->Save(false, false);
    if (!saved) return failWith(QStringLiteral("Upload failed to Domino database!"), doc->lastError());
    Connector_Code::Progress().SetValue(1);
    QCoreApplication::processEvents();
    return true;
}
} // namespace

bool UploadDomino()
{
    return TrapOr(kModule, kProcedure, false, [] { return upload(); });
}

} // namespace Domino_Code
