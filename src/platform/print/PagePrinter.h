#pragma once
// Printing page images: one shared printer (the system's default at first, then the one
// the operator chose, kept between print runs) and one print document at a time drawn
// onto it. Sizes and places are in the printer's device pixels, inside its printable area.
//
// Tests send every print document into a PDF file instead of a printer (setOutputFileForTests).

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

class PagePrinter
{
public:
    // The shared printer, made on first use.
    static QPrinter& printer();
    // Every print document from now on goes into this PDF file (empty: to the printer).
    static void setOutputFileForTests(const QString& pdfFile);
    // Points the shared printer at the tests' PDF file when one is set (begin() does it;
    // a print document drawn on the printer by other means, such as a print preview's,
    // asks for it first).
    static void applyOutputFileForTests();

    // The system's printers; a printer's number is its place in this list (from 0).
    static QStringList printerNames();
    // Makes printer number n the shared printer; false (nothing changed) when there is no
    // such printer.
    [[nodiscard]] static bool selectPrinterNumber(int number);
    // Makes the system's default printer the shared printer.
    static void selectDefaultPrinter();
    // The number of the shared printer; 0 when it is none of the system's printers.
    static int printerNumber();

    PagePrinter();
    ~PagePrinter();
    PagePrinter(const PagePrinter&) = delete;
    PagePrinter& operator=(const PagePrinter&) = delete;

    // Starts the print document; false with the reason when the printer cannot be opened.
    [[nodiscard]] bool begin(QString* error);
    // The printable area of a sheet (device pixels, origin at its top-left).
    QSize printableSize() const;
    // Draws the image into the target rectangle (device pixels) of the current sheet.
    [[nodiscard]] bool drawImage(const QImage& image, const QRect& target, QString* error);
    [[nodiscard]] bool newPage(QString* error);
    // Ends the document (sends it to the printer or closes the file); also done on
    // destruction.
    [[nodiscard]] bool end();

private:
    QPainter m_painter;
    bool m_active = false;
};
