// The decode helper: runs one job of the program's decoders of outside files (PDF pages)
// in a process of its own, under the limits its parent set (platform/system/DecodeWorker).

#include "platform/pdf/PdfImport.h"
#include "platform/system/DecodeWorker.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return DecodeWorker::workerMain(argc, argv, PdfImport::jobs());
}
