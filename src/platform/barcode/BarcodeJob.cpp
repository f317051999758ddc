/*
 * Runs inside the decode helper: checks the job's arguments, loads the grey image file and lets
 * each named reader work on it in turn. Everything found goes out as text lines, and a done line
 * closes each reader, which is what BarcodeReader waits for before it accepts that reader's
 * results.
 */
#include "platform/barcode/BarcodeJob.h"

#include "platform/barcode/BarcodeEngines.h"

#include <QFile>

namespace BarcodeJob {
int readJob(const QStringList& arguments, const BeforeReader& beforeReader)
{
    if (arguments.size() != 3) return DecodeWorker::fail(QStringLiteral("barcode-read needs 3 arguments"));
    bool maskOk = false;
    const int32_t mask = arguments[1].toInt(&maskOk);
    if (!maskOk) return DecodeWorker::fail(QStringLiteral("the symbology mask is not a number"));
    const QStringList readers = arguments[2].split(QLatin1Char(','), Qt::SkipEmptyParts);
    // All names are checked before the file is opened, so a bad name fails the job before any
    // result is reported.
    for (const QString& r : readers)
        if (r != Barcode::kPatchReader && r != Barcode::kZxingReader && r != Barcode::kZbarReader)
            return DecodeWorker::fail(QStringLiteral("unknown barcode reader %1").arg(r));

    QFile file(arguments[0]);
    if (!file.open(QIODevice::ReadOnly))
        return DecodeWorker::fail(QStringLiteral("cannot open %1: %2").arg(arguments[0], file.errorString()));
    // The header is 36 bytes; nothing larger than the largest page is read.
    if (file.size() > Barcode::kMaxPixels + 64)
        return DecodeWorker::fail(QStringLiteral("the page image is larger than the limit"));
    const QByteArray bytes = file.readAll();
    Barcode::GreyImage image;
    QString error;
    if (!Barcode::decodeGreyImage(bytes, &image, &error)) return DecodeWorker::fail(error);

    for (const QString& reader : readers) {
        if (beforeReader) beforeReader(reader);
        for (const Barcode::Result& r : Barcode::readWith(reader, image, mask))
            DecodeWorker::reportLine(Barcode::formatResultLine(r));
        // Must follow the reader's last result: the parent merges what it has collected for the
        // reader when this line arrives.
        DecodeWorker::reportLine(kDoneLine + QLatin1Char('\t') + reader);
    }
    return 0;
}

std::map<QString, DecodeWorker::Job> jobs()
{
    return {{kJobName, [](const QStringList& arguments) { return readJob(arguments); }}};
}
} // namespace BarcodeJob
