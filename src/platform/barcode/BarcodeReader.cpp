/*
 * Reads a page's barcodes either directly in this process or through the decode helper, then
 * filters the results by mask and sorts them. The helper path writes the grey area to a temporary
 * file and starts the helper again after each lost reader, with only the readers that come after
 * it. Both paths gather into m_results, which read clears first along with the error and the lost
 * readers.
 */
#include "platform/barcode/BarcodeReader.h"

#include "platform/barcode/BarcodeEngines.h"
#include "platform/barcode/BarcodeJob.h"
#include "platform/system/DecodeWorker.h"

#include <QDir>
#include <QTemporaryFile>

#include <map>

namespace {
// Words the loss for the user in the units of the limits: 30000 ms is shown as 30 s, and 2 << 30
// bytes as 2048 MB.
QString lostSentence(const QString& reader, const DecodeWorker::Result& result,
                     const DecodeWorker::Options& options)
{
    using O = DecodeWorker::Outcome;
    switch (result.outcome) {
    case O::TimedOut:
        return QStringLiteral("the %1 reader took longer than the time limit of %2 s on this page")
            .arg(reader)
            .arg(options.timeoutMs / 1000.0);
    case O::OutOfMemory:
        return QStringLiteral("the %1 reader needed more than the memory limit of %2 MB on this page")
            .arg(reader)
            .arg(options.memoryLimitBytes >> 20);
    default:
        return QStringLiteral("the %1 reader failed on this page: %2").arg(reader, result.message);
    }
}
} // namespace

// False does not always come with an error: an area wholly off the page, a mask no reader serves
// and a page without barcodes all leave m_error empty.
bool BarcodeReader::read(int left, int top, int width, int height)
{
    m_results.clear();
    m_error.clear();
    m_lost.clear();
    if (m_page.isNull()) {
        m_error = QStringLiteral("there is no page to read barcodes from");
        return false;
    }
    QRect area(left, top, width, height);
    if (left == 0 && top == 0 && width == 0 && height == 0)
        area = QRect(0, 0, m_page.width(), m_page.height());
    area = area.intersected(QRect(0, 0, m_page.width(), m_page.height()));
    const QStringList readers = Barcode::readersFor(m_mask);
    if (area.isEmpty() || readers.isEmpty()) return false;

    const Barcode::GreyImage grey = Barcode::greyArea(m_page, area);
    if (grey.pixels.empty()) {
        m_error = QStringLiteral("the page could not be prepared for the barcode readers");
        return false;
    }
    if (m_options.inProcess) {
        for (const QString& reader : readers)
            m_results = Barcode::mergeResults(m_results, Barcode::readWith(reader, grey, m_mask));
    } else if (!readInHelper(grey, readers)) {
        // Readers that finished before the failure have already merged their results; they are
        // dropped so that a failed read reports none.
        m_results.clear();
        return false;
    }
    // What comes back from the helper is checked against the mask again.
    std::erase_if(m_results,
                  [this](const Barcode::Result& r) { return !Barcode::maskAccepts(m_mask, r.symbology); });
    Barcode::sortResults(&m_results);
    return !m_results.empty();
}

// Returns false only when the reading as a whole failed. Lost readers still give true, with a
// sentence each in m_lost.
bool BarcodeReader::readInHelper(const Barcode::GreyImage& area, const QStringList& readers)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/velmora-barcode-XXXXXX.grey"));
    const QByteArray bytes = Barcode::encodeGreyImage(area);
    // The helper opens the file by name from another process, so every byte must have left this
    // process's buffer before it starts.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
        m_error =
            QStringLiteral("the page could not be handed to the barcode reader: %1").arg(file.errorString());
        return false;
    }
    // Closing keeps the file on disk; it is removed when the object goes out of scope, so each run
    // of the loop below can open it again.
    file.close();

    DecodeWorker::Options options;
    options.timeoutMs = m_options.timeoutMs;
    options.memoryLimitBytes = m_options.memoryLimitBytes;
    options.program = m_options.program;
    options.cancel = m_options.cancel;

    QStringList remaining = readers;
    while (!remaining.isEmpty()) {
        // Results are taken per reader once it reports that it has finished.
        std::map<QString, Barcode::Results> pending;
        QStringList done;
        const auto onLine = [&](const QString& line) {
            Barcode::Result r;
            if (Barcode::parseResultLine(line, &r)) {
                // Held back until the reader's done line. The map is new for each run, so what a
                // reader found before dying is discarded with it.
                if (remaining.contains(r.reader)) pending[r.reader].push_back(r);
            } else if (line.startsWith(BarcodeJob::kDoneLine + QLatin1Char('\t'))) {
                const QString reader = line.mid(BarcodeJob::kDoneLine.size() + 1);
                // A repeated done line, or one for a reader not asked for in this run, is ignored,
                // so each reader is merged at most once per run.
                if (remaining.contains(reader) && !done.contains(reader)) {
                    done << reader;
                    m_results = Barcode::mergeResults(m_results, pending[reader]);
                }
            }
            return true;
        };
        const DecodeWorker::Result run = DecodeWorker::run(
            BarcodeJob::kJobName,
            {file.fileName(), QString::number(m_mask), remaining.join(QLatin1Char(','))}, options, onLine);
        using O = DecodeWorker::Outcome;
        if (run.outcome == O::Done) break;
        if (run.outcome == O::Stopped) {
            m_error = QStringLiteral("the barcode reading was cancelled");
            return false;
        }
        if (run.outcome == O::NotStarted || run.outcome == O::Failed) {
            // The helper is missing or refused the page: no reader can do better.
            m_error = QStringLiteral("the barcode reader could not read the page: %1").arg(run.message);
            return false;
        }
        // The reader that was running when the helper died is given up; the readers after
        // it get the page again.
        QString lost;
        // The helper runs the readers in the order given, so the first one without a done line is
        // the one that was running.
        for (const QString& r : remaining)
            if (!done.contains(r)) {
                lost = r;
                break;
            }
        if (lost.isEmpty()) break; // died after the last reader finished
        m_lost << lostSentence(lost, run, options);
        const qsizetype at = remaining.indexOf(lost);
        // With patch, zxing and zbar remaining and a death in zxing, patch is already merged,
        // zxing is lost and only zbar runs next. The list gets shorter each time, so the loop
        // ends.
        remaining = remaining.mid(at + 1);
    }
    // Nothing found while a reader was lost: the page may hold codes only it reads.
    if (m_results.empty() && !m_lost.isEmpty()) m_error = m_lost.join(QStringLiteral("; "));
    return true;
}
