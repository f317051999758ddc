// Barcode separation of the working document: the searches of the display's barcode split,
// run on all cores with a progress window whose Cancel ends them, and the pages no barcode
// reader could read named to the operator.
#include "mainwindow/Main_Form.h"

#include "forms/Progress_Dialog.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "platform/imaging/ImageFiles.h"
#include "recognition/BCR_Code.h"
#include "recognition/BarcodeGlobals.h"

bool Main_Form::findBarcodeDocument(const BCR_Code::SeparationSettings& settings)
{
    const int32_t pages = std::max(0, ImageFiles::pageCount(doc.mcFileName));
    Progress_Dialog progress(this);
    progress.setObjectName(QStringLiteral("BarcodeSeparation_Progress"));
    // The bar never fills: the search ends the window itself.
    progress.ShowDialog(settings.batchHeaderMode ? QStringLiteral("Batch Header Barcode")
                                                 : QStringLiteral("Barcode Separation"),
                        true, QStringLiteral("Reading barcodes"), true, pages + 1, false, 0, false);
    const bool found = BCR_Code::FindDocumentWithBarcode(doc.mcFileName, settings, &progress);
    progress.hide();
    tellUnreadBarcodePages();
    return found;
}

void Main_Form::tellUnreadBarcodePages()
{
    const QString message = BCR_Code::UnreadPagesMessage(Barcodes().UnreadBarcodePages);
    if (message.isEmpty()) {
        m_unreadBarcodePagesTold.clear();
        return;
    }
    Debug_Code::LogMessage(QString(message).replace(QStringLiteral("\r\n"), QStringLiteral(" ")),
                           Debug_Code::SevereWarning);
    // Once for the same pages of the same file (a turn or a page edit displays it again); an
    // unattended queue has only the log.
    const QString told = doc.mcFileName + u'|' + message;
    if (queueRunsUnattended() || told == m_unreadBarcodePagesTold) return;
    m_unreadBarcodePagesTold = told;
    MsgBox(message, MsgBoxStyle::Exclamation, QStringLiteral("Barcode Separation"));
}
