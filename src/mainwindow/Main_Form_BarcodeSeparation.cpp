// Barcode separation of the working document: the searches of the display's barcode split,
// run on all cores with a progress window whose Cancel ends them.
#include "mainwindow/Main_Form.h"

#include "forms/Progress_Dialog.h"
#include "platform/imaging/ImageFiles.h"
#include "recognition/BCR_Code.h"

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
    return found;
}
