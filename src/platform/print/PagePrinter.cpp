/*
 * Draws images sheet by sheet through a painter opened on one QPrinter that all PagePrinter
 * objects share. A successful begin() sets m_active, which drawImage() and newPage() require and
 * end() clears. The chosen printer is a setting of the shared QPrinter, so it outlasts each
 * PagePrinter.
 */
#include "platform/print/PagePrinter.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {
QString& testOutputFile()
{
    static QString file;
    return file;
}
} // namespace

QPrinter& PagePrinter::printer()
{
    // A function-local static, because a QPrinter needs the application object to exist before it
    // is built.
    static QPrinter shared(QPrinter::HighResolution);
    return shared;
}

void PagePrinter::setOutputFileForTests(const QString& pdfFile)
{
    testOutputFile() = pdfFile;
}

QStringList PagePrinter::printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

bool PagePrinter::selectPrinterNumber(int number)
{
    const QStringList names = printerNames();
    // With three names, 0 to 2 pass and 3 is refused before the printer is touched.
    if (number < 0 || number >= names.size()) return false;
    printer().setPrinterName(names.at(number));
    return printer().printerName() == names.at(number);
}

void PagePrinter::selectDefaultPrinter()
{
    printer().setPrinterName(QPrinterInfo::defaultPrinterName());
}

int PagePrinter::printerNumber()
{
    // indexOf gives -1 for an unlisted name, raised here to 0, so 0 can also mean the first
    // printer.
    return std::max<int>(0, int(printerNames().indexOf(printer().printerName())));
}

PagePrinter::PagePrinter() = default;

PagePrinter::~PagePrinter()
{
    // A job its owner did not end (an error on the way out) is closed; owners that want to
    // know the job was printed call end() themselves.
    static_cast<void>(end());
}

void PagePrinter::applyOutputFileForTests()
{
    if (testOutputFile().isEmpty()) return;
    printer().setOutputFormat(QPrinter::PdfFormat);
    printer().setOutputFileName(testOutputFile());
}

bool PagePrinter::begin(QString* error)
{
    QPrinter& p = printer();
    // Must precede the painter's begin(): format and file name cannot change once printing has
    // started.
    applyOutputFileForTests();
    if (!p.isValid() || !m_painter.begin(&p)) {
        if (error) *error = QStringLiteral("The printer \"%1\" cannot be opened.").arg(p.printerName());
        return false;
    }
    m_active = true;
    return true;
}

QSize PagePrinter::printableSize() const
{
    return printer().pageLayout().paintRectPixels(printer().resolution()).size();
}

bool PagePrinter::drawImage(const QImage& image, const QRect& target, QString* error)
{
    if (!m_active) {
        if (error) *error = QStringLiteral("No print document is open.");
        return false;
    }
    if (image.isNull()) {
        if (error) *error = QStringLiteral("The page has no image.");
        return false;
    }
    // Smooths the image when the target's size differs from its own.
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter.drawImage(target, image);
    return true;
}

bool PagePrinter::newPage(QString* error)
{
    if (!m_active || !printer().newPage()) {
        if (error) *error = QStringLiteral("The printer refused a new sheet.");
        return false;
    }
    return true;
}

bool PagePrinter::end()
{
    if (!m_active) return true;
    // Cleared first, so the destructor's end() does nothing after an explicit one, even a failed
    // one.
    m_active = false;
    return m_painter.end();
}
