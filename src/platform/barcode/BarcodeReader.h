#pragma once
// The barcode control: reads the barcodes of a page image, or of an area of it, restricted
// to a symbology mask, and reports for each barcode its text, type name, angle and
// position (Barcode::Result).
//
// Pages from outside (scans, imported files) are read in the decode helper process by
// default, with a time and memory limit per page: when a reader aborts or hangs on a page
// (zxing-cpp 1.4 does on some real pages) only that reader's reading of that page is lost;
// the page is read again with the readers that did not run, so zbar still reads the
// linear symbologies. Pages the program drew itself may be read in this process instead
// (setOptions with inProcess).

#include "platform/barcode/BarcodeTypes.h"

#include "platform/imaging/PixImage.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

class BarcodeReader
{
public:
    struct Options
    {
        // Each reader of a page may run this long (milliseconds) before it is given up.
        int timeoutMs = 30000;
        // Address space of the helper (bytes).
        int64_t memoryLimitBytes = int64_t(2) << 30;
        // The helper program; empty: the velmora-decode beside the program.
        QString program;
        // Read in this process (only for pages the program made itself).
        bool inProcess = false;
        // When given and set (from any thread), a reading in the helper stops at once and
        // reports that it was cancelled (a reading in this process runs to its end).
        const std::atomic<bool>* cancel = nullptr;
    };

    BarcodeReader() = default;

    void setOptions(const Options& options) { m_options = options; }
    const Options& options() const { return m_options; }

    // The page to read (kept until replaced).
    void setImage(const PixImage& page) { m_page = page; }
    const PixImage& image() const { return m_page; }
    // The symbologies to read: the mask bits of Barcode::Symbology, 0 for all.
    void setSymbologyMask(int32_t mask) { m_mask = mask; }
    int32_t symbologyMask() const { return m_mask; }

    // Reads the area (left, top, width, height in page pixels; all 0 = the whole page; an
    // area reaching past the page is cut to it). Returns true when at least one barcode was
    // found and no error is reported.
    [[nodiscard]] bool read(int left = 0, int top = 0, int width = 0, int height = 0);

    // The barcodes of the last read, top to bottom, then left to right.
    const Barcode::Results& results() const { return m_results; }
    int count() const { return int(m_results.size()); }

    // Why the last read failed: no page, the page could not be handed to the helper, or
    // every reader of the page was lost. Empty when it ran.
    const QString& lastError() const { return m_error; }
    // Readers lost on the last page (aborted, past the time or memory limit) while others
    // read it; one sentence each.
    const QStringList& lostReaders() const { return m_lost; }

private:
    [[nodiscard]] bool readInHelper(const Barcode::GreyImage& area, const QStringList& readers);

    Options m_options;
    PixImage m_page;
    int32_t m_mask = 0;
    Barcode::Results m_results;
    QString m_error;
    QStringList m_lost;
};
