// The decode helper: runs one job of the program's decoders of outside files (PDF pages,
// barcode reading of pages) in a process of its own, under the limits its parent set
// (platform/system/DecodeWorker).

#include "platform/barcode/BarcodeJob.h"
#include "platform/pdf/PdfImport.h"
#include "platform/system/DecodeWorker.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::map<QString, DecodeWorker::Job> jobs = PdfImport::jobs();
    jobs.merge(BarcodeJob::jobs());
    return DecodeWorker::workerMain(argc, argv, jobs);
}
