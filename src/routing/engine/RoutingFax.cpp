// Sending one fax through the fax layer (platform/fax), in the order of its calls: the send
// object set up with the route's dialling prefix and the number, one page file per page of
// the TIFF, then Send. Routing runs unattended: a failure shows no box and stops nothing;
// it is logged and its reason handed back, and the pass sets the document or the fax
// request aside (or halts, when the route says so) with that reason.

#include "routing/engine/RoutingFax.h"

#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "platform/fax/FaxOutbox.h"
#include "platform/imaging/TiffFile.h"
#include "platform/system/FileSystem.h"
#include "routing/engine/RoutedOutputs.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace Routing_Code {
namespace {
const QString kFaxModule = QStringLiteral("Routing_Code");

// Writes the reason to the error log, hands it to the caller when error is not null, and returns
// false, so that a failing path in SubmitFax can end with a single return.
[[nodiscard]] bool failFax(const QString& message, QString* error)
{
    Debug_Code::LogError(kFaxModule, QStringLiteral("SubmitFax"), message);
    if (error) *error = message;
    return false;
}
} // namespace

// Compares with the characters 0 to 9 themselves and not with QChar::isDigit, which also accepts
// the digits of other scripts. One digit other than 0 is needed somewhere: "0049" passes, "000"
// and the empty string do not.
bool IsFaxNumber(const QString& number)
{
    if (number.isEmpty()) return false;
    bool anyNonZero = false;
    for (const QChar c : number) {
        if (c < u'0' || c > u'9') return false;
        if (c != u'0') anyNonZero = true;
    }
    return anyNonZero;
}

bool SubmitFax(const QString& folder, const QString& name, const QString& number, QString* error)
{
    const QString source = FileSystem::BuildPath(folder, name);
    if (!IsFaxNumber(number)) {
        // Picks the message for a number already refused. An empty one or "12a" gets the filename
        // message; "000" passes this test and is reported as invalid. isDigit is wider than
        // IsFaxNumber, so digits of another script also end up as invalid.
        const bool digitsOnly = !number.isEmpty() && std::all_of(number.begin(), number.end(),
                                                                 [](QChar c) { return c.isDigit(); });
        if (!digitsOnly)
            return failFax(QStringLiteral("Unable to derive a numeric phone number from the filename ") +
                               source + QStringLiteral("!"),
                           error);
        return failFax(QStringLiteral("Invalid fax number!"), error);
    }
    Route_Class* route = RequireSettings().CurrentRoute();
    // Without a current route the fax is set up with an empty dialling prefix.
    const QString prefix = route ? route->FaxNumberDiallingPrefix() : QString();
    const QString outbox = RequireUserSettings().FaxOutboxFolder();
    // These three carry the outcome out of the trapped body, where a return leaves just the lambda
    // and not SubmitFax.
    bool ok = false;
    QString failure;
    QStringList pageFiles; // made here; a fax that is not sent leaves none behind
    const bool ran = Trap(kFaxModule, QStringLiteral("SubmitFax"), [&] {
        Fax::FaxSend send(outbox);
        send.SetAreaCode(QString());
        send.SetCountryCode(QString());
        send.SetDialPrefix(prefix);
        send.SetNumber(number);
        send.SetExtension(QString());
        send.SetTo(QStringLiteral("Velmora Routing"));
        send.SetHold(0);
        send.AddRecipient();
        send.SetPreviewFax(0);
        send.EnableBillingCodeKeyWords(0);
        send.SetUseCover(0);
        send.SetUseCreditCard(0);
        send.SetResolution(1);
        send.SetUsePrefix(0);
        send.SetDeleteAfterSend(1);
        send.ShowCallProgress(0);
        // Hides the parameter of the same name: the page count and the converter write their
        // reasons here, and the caller's string is set through failFax alone.
        QString error;
        const int pages = TiffFile::pageCount(source, &error);
        if (pages < 1) {
            failure =
                QStringLiteral("Winfax pro Error: the pages of %1 cannot be read: %2").arg(source, error);
            return;
        }
        const QFileInfo info(source);
        // Pages count from 1. For scan.tif with two pages this makes scan_1.fxr and scan_2.fxr
        // beside the source, attached in page order.
        for (int i = 1; i <= pages; ++i) {
            Fax::FaxConverter converter;
            converter.FXFormat = 0;
            const QString pageFile =
                FileSystem::BuildPath(folder, info.completeBaseName() + QStringLiteral("_%1.fxr").arg(i));
            if (!converter.ConvertPageToFX(source, i, pageFile, QString(), &error)) {
                failure = QStringLiteral("Winfax pro Error: page %1 of %2 cannot be converted: %3")
                              .arg(i)
                              .arg(source, error);
                return;
            }
            pageFiles << pageFile;
            send.AddAttachmentFile(pageFile);
        }
        if (send.Send(0) != 0) {
            Debug_Code::LogMessage(
                QStringLiteral("Routing: the fax to %1 was not submitted: %2").arg(number, send.lastError()),
                Debug_Code::Warning);
            failure =
                QStringLiteral("There was a error submitting the fax to Windfax Pro! ") + send.lastError();
            return;
        }
        Debug_Code::LogMessage(QStringLiteral("Routing: fax of %1 to %2%3 submitted as %4")
                                   .arg(source, prefix, number, send.lastJobFolder()),
                               Debug_Code::Info);
        // Reached after Send returned 0; each earlier return, or a trapped error, leaves ok false
        // and so has the page files removed below.
        ok = true;
    });
    if (!ok)
        for (const QString& page : std::as_const(pageFiles))
            QFile::remove(page);
    // Tested before ok, because an error that cut the body short leaves ok false too but sets no
    // failure text of its own; the reason then comes from Err.
    if (!ran)
        return failFax(QStringLiteral("Winfax pro Error: ") + QString::number(Err::current().number) +
                           QStringLiteral(" ") + Err::current().description,
                       error);
    if (!ok) return failFax(failure, error);
    return true;
}

} // namespace Routing_Code
