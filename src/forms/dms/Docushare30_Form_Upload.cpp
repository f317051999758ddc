// The Upload button of Docushare30_Form: the new document is made in stages, each with its
// own message when it fails; checks of what the operator typed keep the dialog open.

#include "forms/dms/Docushare30_Form.h"
#include "forms/dms/Docushare30_Form_Detail.h"

#include "connectors/docushare/Docushare_Code.h"
#include "connectors/docushare/Docushare_Properties.h"
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <QScopeGuard>
#include <QVariant>

#include <memory>

namespace {

// Error number of a failed stage; its description is the stage's message.
constexpr int32_t kDocushare30StageFailed = -100125;

// The upload's progress lines go to the log at Info level; failures are logged apart through
// Debug_Code::LogError.
void logUploadStep(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Info);
}

// Leaves the current stage by exception, so code after a failed check may count on the object
// being there. The catch at the end of cmdProfile_Click logs this message, while the box the
// operator sees shows the text held in stage.
[[noreturn]] void failDocushare30Stage(const QString& message)
{
    Err::raise(kDocushare30StageFailed, Docushare30_FormDetail::kModule, message);
}

// Custom dates of the profile dialog are always DD/MM/YYYY.
const QString kDocushare30DateLength = QStringLiteral("10");
// Shown as a warning only: setCustomProperties goes on with the slot after this box.
const QString kDocushare30InvalidMenu =
    QStringLiteral("Invalid Menu value. Required in format 0.Option1, 1.Option2, 2.Option3 etc");

} // namespace

// Fills a new DocuShare item from the dialog and sends it. There are three ways out: a plain
// return keeps the dialog open for a correction, finish(Uploaded) ends a good upload, and
// finish(Failed) ends one that was refused or threw. The item belongs to this call, so a second
// try after a correction starts with a fresh one.
void Docushare30_Form::cmdProfile_Click()
{
    // A click that arrives while an upload is still under way is dropped. The guard below clears
    // the flag on each return and on an exception; without it one early return would leave the
    // button dead.
    if (m_uploading) return;
    m_uploading = true;
    const auto done = qScopeGuard([this] { m_uploading = false; });

    if (txtCollection->text().isEmpty()) {
        MsgBox(QStringLiteral("Please choose the collection you are saving into"), MsgBoxStyle::Exclamation);
        return;
    }
    logUploadStep(QStringLiteral("New file, adding it to an existing collection"));
    // Holds the message for the work in progress and is declared outside the try so that the catch
    // can read it. Set it before the calls it describes. It is still empty while the job and the
    // server are fetched, so an exception there is logged and ends the dialog without a box.
    QString stage;
    try {
        JobSettings_Class& job = Docushare30_FormDetail::currentJob();
        DocuShare::Server* server = Docushare_Code::DocuShareServer();

        stage = QStringLiteral("Invalid Server Object!");
        // A missing server and a refused object both end as a null root, so one check covers the
        // two. Past that check server is known to be non-null, which the later calls rely on. A
        // last error of "timeout" would make the message "Invalid Server Object! timeout".
        std::unique_ptr<DocuShare::Item> root =
            server ? server->CreateObject(QStringLiteral("Server")) : nullptr;
        if (!root && server && !server->lastError().isEmpty()) stage += u' ' + server->lastError();
        if (!root) failDocushare30Stage(stage);
        logUploadStep(QStringLiteral("New file, created DS server object"));

        stage = QStringLiteral("Invalid Item Object!");
        std::unique_ptr<DocuShare::Item> item = server->CreateObject(QStringLiteral("File"));
        if (!item && !server->lastError().isEmpty()) stage += u' ' + server->lastError();
        if (!item) failDocushare30Stage(stage);
        logUploadStep(QStringLiteral("New file, created DS item object"));

        // This text is shown only if resolving the type throws; a plain false returns below
        // without a second box.
        stage = QStringLiteral("Invalid Document_Type!");
        // A type the server lacks was told by its own box; the operator may correct the job.
        if (!Docushare_Code::ResolveObjectType(*item, job.DocuShareObjectType(), QStringLiteral("EDRMS")))
            return;

        stage = QStringLiteral("Invalid System Property!");
        logUploadStep(QStringLiteral("New file, set object file item typenum"));
        // One row per text property: the log line, the setter as a member pointer and the box it
        // reads. The rows run in order and the first setter that answers false ends the upload. A
        // further property of this kind needs only a row here.
        const struct
        {
            const char* logText;
            bool (DocuShare::Item::*set)(const QString&);
            QLineEdit* box;
        } properties[] = {
            {"New file, setting object file item name", &DocuShare::Item::setName, txtFilePath},
            {"New file, setting object file item title", &DocuShare::Item::setTitle, txtTitle},
            {"New file, setting object file item author", &DocuShare::Item::setAuthor, txtAuthor},
            {"New file, setting object file item summary", &DocuShare::Item::setSummary, txtSummary},
            {"New file, setting object file item description", &DocuShare::Item::setDescription,
             txtDescription},
            {"New file, setting object file item keywords", &DocuShare::Item::setKeywords, txtKeywords},
        };
        for (const auto& p : properties) {
            logUploadStep(QLatin1String(p.logText));
            if (!((*item).*p.set)(p.box->text())) failDocushare30Stage(stage);
        }
        logUploadStep(QStringLiteral("New file, setting object file item parent"));

        stage = QStringLiteral("Invalid DocuShare Collection Name!");
        // The box holds display text, so the parent's number has to be taken out of it. toInt
        // answers 0 for text that is no number, which is why isNumber is tested as well: a handle
        // of " 12 " gives 12, while "12a" gives 0 with isNumber false.
        const Docushare_Code::Target target = Docushare_Code::ParseTarget(txtCollection->text());
        bool isNumber = false;
        const int32_t parent = target.handle.trimmed().toInt(&isNumber);
        // Only a collection chosen by Browse (title, " -cf ", handle) names a parent.
        if (target.kind != Docushare_Code::TargetKind::NewInCollection || !isNumber)
            failDocushare30Stage(stage);
        // The client's words follow a collection it would not take: a refusal is no wrong name.
        if (!item->setParent(parent)) {
            if (item->lastCallRefused()) stage += u' ' + item->lastError();
            failDocushare30Stage(stage);
        }
        logUploadStep(QStringLiteral("New file, checking for custom properties"));

        stage = QStringLiteral("Invalid Custom Property!");
        // False means the operator has already been told which value to correct, so the dialog
        // stays open. A property that the client refuses throws instead and ends in the catch
        // below.
        if (!setCustomProperties(*item)) return;

        // The property message no longer fits from here on. The upload shows its own boxes, and an
        // empty stage keeps the outer catch from adding another.
        stage.clear();
        logUploadStep(QStringLiteral("Storing File"));
        int32_t result = 0;
        // An exception from the upload itself is handled here, with its own box and
        // finish(Failed); the outer catch is not reached for it.
        try {
            result = item->DSUpload();
        } catch (const std::exception& e) {
            Err::trap(e);
            MsgBox(QStringLiteral("Docushare Upload Error!"), MsgBoxStyle::Critical);
            finish(Failed);
            return;
        }
        if (result == DocuShare::kOk) {
            logUploadStep(QStringLiteral("Folder File upload worked okay"));
            finish(Uploaded);
            return;
        }
        // The client can also fail by result code without throwing. The text is built once, so the
        // log and the box say the same.
        const QString failure = Docushare_Code::CallFailed(QStringLiteral("DSUpload"), result, *item);
        Debug_Code::LogError(Docushare30_FormDetail::kModule, QStringLiteral("cmdProfile_Click"), failure);
        MsgBox(failure, MsgBoxStyle::OKOnly);
        finish(Failed);
    } catch (const std::exception& e) {
        // The exception is trapped first because the log line below reads its description from
        // Err::current().
        Err::trap(e);
        Debug_Code::LogError(Docushare30_FormDetail::kModule, QStringLiteral("cmdProfile_Click"),
                             Err::current().description);
        if (!stage.isEmpty()) MsgBox(stage, MsgBoxStyle::Critical);
        finish(Failed);
    }
}

// Copies the filled-in slots to the item and saves them together at the end. False means the
// operator typed something to correct, and the focus is on that slot; a failed conversion, set or
// save raises the stage error instead. Properties set before a false return are lost with the
// caller's item.
bool Docushare30_Form::setCustomProperties(DocuShare::Item& item)
{
    bool anySet = false;
    for (int i = 0; i < kSlots; ++i) {
        const QString name = lblCustomName[i]->text();
        // A slot without a label has no property behind it.
        if (name.isEmpty()) continue;
        const QString type = cmbCustomType[i]->currentText();
        // A Boolean takes its value from slotValue instead of the combo's text, and it is exempt
        // from the blank and mandatory checks.
        const bool isBoolean = type == QLatin1String("Boolean");
        const QString value = isBoolean ? slotValue(i) : cmbCustomValue[i]->currentText();
        // Blanks alone count as empty. An optional empty slot is skipped, so nothing is sent for
        // it; a mandatory one stops the upload.
        if (!isBoolean && value.trimmed().isEmpty()) {
            if (!chkMandatoryCustomField[i]->isChecked()) continue;
            MsgBox(QStringLiteral("This mandatory field can't be blank"), MsgBoxStyle::Critical);
            cmbCustomValue[i]->setFocus();
            return false;
        }
        // The profile dialog takes dates as DD/MM/YYYY and tells the operator otherwise.
        if (type == QLatin1String("Date") &&
            !Docushare_Code::PropertyDate(value, kDocushare30DateLength).isValid()) {
            MsgBox(QStringLiteral("Invalid date format, requires DD/MM/YYYY"), MsgBoxStyle::Critical);
            cmbCustomValue[i]->setFocus();
            return false;
        }
        if (type == QLatin1String("Email") && !value.contains(u'@')) {
            MsgBox(QStringLiteral("Invalid email address format"), MsgBoxStyle::Critical);
            cmbCustomValue[i]->setFocus();
            return false;
        }
        const int32_t code = Docushare_Code::PropertyCode(type);
        if (code == 0) continue; // a type outside the list sets nothing
        QVariant converted;
        QString error;
        // Separate from the return value: a Menu value that cannot be read still converts, with
        // this flag raised, and the property is set after the warning.
        bool menuInvalid = false;
        if (!Docushare_Code::ConvertPropertyValue(type, kDocushare30DateLength, value, &converted, &error,
                                                  &menuInvalid)) {
            Debug_Code::LogError(Docushare30_FormDetail::kModule, QStringLiteral("cmdProfile_Click"),
                                 name + QStringLiteral(": ") + error);
            failDocushare30Stage(QStringLiteral("Invalid Custom Property!"));
        }
        if (menuInvalid) MsgBox(kDocushare30InvalidMenu, MsgBoxStyle::Critical);
        if (!item.setCustomProp(name, code, converted))
            failDocushare30Stage(QStringLiteral("Invalid Custom Property!"));
        // "-1" in place of a Menu number that could not be read does not count as a value.
        if (!menuInvalid) anySet = true;
    }
    // Without a single counted value there is nothing to save, and the upload goes on.
    if (anySet) {
        // The number logged is the index of the last slot, whichever slots were filled.
        logUploadStep(QStringLiteral("New file, saving custom property for DS field ") +
                      QString::number(kSlots - 1));
        // The document is sent only with every property saved: a refused save stops it here.
        const int32_t result = item.DSSaveProps();
        if (result != DocuShare::kOk) {
            Debug_Code::LogError(Docushare30_FormDetail::kModule, QStringLiteral("cmdProfile_Click"),
                                 Docushare_Code::CallFailed(QStringLiteral("DSSaveProps"), result, item));
            failDocushare30Stage(QStringLiteral("Invalid Custom Property!"));
        }
    }
    return true;
}
