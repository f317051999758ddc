/*
 * Starts, searches and shuts down the address-capture interface, with one shared flag telling
 * whether it is running. LookupQASAddress is the path a field takes: it makes sure the interface
 * is started, checks the field's browse type, runs the search and turns the outcome into a value
 * or a message. Calls reach the interface through library(), which raises when loading fails, so
 * each caller has a trap or a try around it. Codes the interface returns do not raise; they are
 * tested after the call and logged through LogQASError.
 */
#include "connectors/qas/QAS_Code.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "platform/dms/ClientBuffers.h"
#include "platform/dms/qas/QasLibrary.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

namespace QAS_Code {

namespace {
const QString kModule = QStringLiteral("QAS_Code");
constexpr int32_t kBufferLength = 256;

// Gives a reference, so the same call reads the flag and sets it, as in started() = true.
bool& started()
{
    static bool s = false;
    return s;
}

// The interface; raises the loader's error when it is not installed.
Qas::Library& library()
{
    QString error;
    Qas::Library* lib = Qas::LoadLibrary(&error);
    if (!lib) Err::raise(48, kModule, error);
    return *lib;
}
} // namespace

bool QASStarted()
{
    return started();
}

namespace {
// The interface's message of a negative code; "" for others.
QString qasMessage(int32_t code)
{
    QString message;
    // This runs while another error is being reported, so trouble here is trapped quietly and the
    // code is still logged, with an empty message.
    if (code < 0)
        TrapQuietlyAndGoOn([&] {
            // The buffer is handed over filled with blanks, and trimmed() takes off those left
            // around the message.
            QByteArray buffer(kBufferLength, ' ');
            library().QAErrorMessage(code, &buffer, kBufferLength);
            message = ClientBuffers::Text(buffer).trimmed();
        });
    return message;
}
} // namespace

void LogQASError(int32_t code, const QString& procedure)
{
    // A positive code has no message, so 5 is logged as "QAS: 5 : ".
    Debug_Code::LogError(kModule, procedure,
                         QStringLiteral("QAS: ") + QString::number(code) + QStringLiteral(" : ") + qasMessage(code));
}

bool QAS_Initialise(bool restart)
{
    if (started() && !restart) return true;
    Qas::Library* lib = nullptr;
    // Loading has a try of its own because its failure is shown to the operator, while a start the
    // interface refuses is only logged.
    try {
        lib = &library();
    } catch (const AppError& e) {
        Err::trap(e);
        Debug_Code::LogError(kModule, QStringLiteral("QAS_Initialise"), e.description());
        MsgBox(QStringLiteral("QAS Initialise Error: ") + e.description(), MsgBoxStyle::Critical);
        return false;
    }
    bool usable = false;
    // A start that raised is logged and leaves the address search unusable.
    if (!Trap(kModule, QStringLiteral("QAS_Initialise"), [&] {
        // A restart shuts down first, whatever the flag says, so that the start below does not
        // meet a running interface.
        if (restart) lib->QAProWV_UIShutdown(0);
        const int32_t code = lib->QAProWV_UIStartup(QString::fromLatin1(kQasWindowTitle), QString(), QString(),
                                                    QString(), QString(), 4);
        if (code == 0) {
            started() = true;
            usable = true;
            return;
        }
        // With the flag down, the next look-up tries to start again instead of returning early.
        started() = false;
        LogQASError(code, QStringLiteral("QAS_Login"));
        lib->QAProWV_UIShutdown(code);
    }))
        usable = false;
    return usable;
}

QStringList QAS_AddressSearch(QString* missing, QString* failed)
{
    const QString proc = QStringLiteral("QAS_AddressSearch");
    QStringList lines;
    if (missing) missing->clear();
    if (failed) failed->clear();
    const auto refused = [&](const char* call, int32_t code) {
        LogQASError(code, proc);
        if (failed)
            *failed = QLatin1String(call) + QStringLiteral(" ") + QString::number(code) + QStringLiteral(": ") +
                      qasMessage(code);
    };
    // A search that raised part way has no whole address: none is given, and the failure is said.
    if (!Trap(kModule, proc, [&] {
        Qas::Library& lib = library();
        // The answer has three meanings: negative is a refusal, zero means nothing was picked, and
        // a positive number goes on to the lines. The result count below differs, as there any
        // code but zero is a refusal.
        const int32_t found = lib.QAProWV_UISearch(QStringLiteral(" "));
        if (found < 0) {
            refused("QAProWV_UISearch", found);
            return;
        }
        if (found == 0) return;
        int32_t count = 0;
        if (const int32_t code = lib.QAProWV_UIResultCount(&count)) {
            refused("QAProWV_UIResultCount", code);
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            QByteArray buffer(kBufferLength, ' ');
            const int32_t code = lib.QAProWV_UIGetResult(i, &buffer, kBufferLength);
            if (code != 0) {
                // The other lines joined would pass for the whole address: there is none.
                LogQASError(code, proc);
                lines.clear();
                if (missing)
                    *missing = QStringLiteral("line %1 of %2").arg(i + 1).arg(count);
                return;
            }
            lines << ClientBuffers::Text(buffer);
        }
    })) {
        lines.clear();
        // A reason already written by refused is kept, since it names the call that failed.
        if (failed && failed->isEmpty()) *failed = Err::current().description;
    }
    return lines;
}

std::optional<QString> LookupQASAddress(int32_t fieldIndex)
{
    if (!QAS_Initialise(false)) return std::nullopt;
    // Stays 0 when there is no current ZDX, when the index is out of range or when reading the
    // field raises, and each of these then ends in nullopt.
    int32_t browseType = 0;
    TrapQuietlyAndGoOn([&] {
        ZDX_Class* zdx = RequireSettings().CurrentZDX();
        if (!zdx || fieldIndex < 0 || fieldIndex >= zdx->Fields().Count()) return;
        browseType = zdx->Fields().item_index(fieldIndex)->QAS_BrowseType();
    });
    if (browseType != 1) return std::nullopt;
    QString missing;
    QString failed;
    const QStringList lines = QAS_AddressSearch(&missing, &failed);
    // At most one of the two messages appears: a refusal returns before any line is read, and a
    // missing line ends the search at once. In both cases lines is empty, so the function goes on
    // to return nullopt.
    if (!failed.isEmpty())
        MsgBox(QStringLiteral("The address search failed (") + failed + QStringLiteral("); the field is unchanged."),
               MsgBoxStyle::Exclamation);
    if (!missing.isEmpty())
        MsgBox(QStringLiteral("The address picked could not be read in full (") + missing +
                   QStringLiteral(" is missing); the field is unchanged."),
               MsgBoxStyle::Exclamation);
    if (lines.isEmpty()) return std::nullopt;
    return lines.join(QStringLiteral(", "));
}

void QAS_Terminate()
{
    if (!started()) return;
    TrapAndGoOn(kModule, QStringLiteral("QAS_Terminate"), [] {
        // Lowered before the call, so a shutdown that raises still leaves the interface marked as
        // stopped and a second QAS_Terminate does nothing.
        started() = false;
        library().QAProWV_UIShutdown(0);
    });
}

QString GetQASSystemInfo()
{
    QStringList lines;
    TrapAndGoOn(kModule, QStringLiteral("GetQASSystemInfo"), [&] {
        Qas::Library& lib = library();
        // The loop has no upper limit of its own. It ends at the first index the interface answers
        // with a code other than zero.
        for (int32_t i = 0;; ++i) {
            QByteArray buffer(kBufferLength, ' ');
            if (lib.QASystemInfo(i, &buffer, kBufferLength) != 0) break;
            lines << ClientBuffers::Text(buffer);
        }
        QByteArray last(kBufferLength, ' ');
        lib.QASystemInfo(-1, &last, kBufferLength);
    });
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace QAS_Code
