#pragma once
// Sending one processed document out under its rule: the PDF when the rule asks for one,
// the first page dropped when the route asks, then the copy into the target folder (with
// version names), the e-mail, the FTP upload and the fax, then backups and printing, each
// recorded in the audit log and the audit database.

#include <QString>

class DocumentHandover;

namespace Routing_Code {

// P: the document (a TIFF in the route work folder); target: the output path before the
// format is applied (P, or a name built from ZDX fields); sub: the sub-folder text; text:
// the routing text. False when the document may not leave the work folder: its rule sends
// it nowhere, or an output it left for failed or was not made (RoutingState().FailureText
// then says why, as its error line will). handover, when given, records the outputs.
[[nodiscard]] bool RouteDocument(const QString& document, const QString& target, const QString& sub,
                                 const QString& text, DocumentHandover* handover = nullptr);
// Where the output made from document without its page 1 lies when the output would be the
// document itself: the document stays whole.
QString PageCutOutputPath(const QString& document);
// Sends folder/name to the fax number through the fax layer. A failure is logged, shows no
// box and stops nothing: false, and error (when given) says why.
[[nodiscard]] bool SubmitFax(const QString& folder, const QString& name, const QString& number,
                             QString* error = nullptr);
// Removes page 1 of a TIFF ("TIF") or PDF ("PDF", "PDFTS") output; a one-page file is
// left as it is. Routing runs unattended: a failed step is logged, shows no box, and gives
// false with the reason in *reason; the file is then as it was (the output must not go).
[[nodiscard]] bool DiscardFirstOutputPage(const QString& file, const QString& format, QString* reason);
[[nodiscard]] bool DiscardFirstTiffPage(const QString& file, QString* reason);

} // namespace Routing_Code
