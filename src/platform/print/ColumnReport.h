#pragma once
// A report laid out in columns on the sheets of a paged device (a printer, its print
// preview, a PDF file): a report header on the first sheet (a heading, a title and lines
// of labelled values), the column captions at the top of every sheet, one detail line per
// row, the sheet number at the foot of every sheet ("Page:  n"), and a report footer
// after the last detail line (lines in the columns, a rule, a closing text). Sheets follow
// one another as the lines fill them. A text wider than its column is cut short with an
// ellipsis.

#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

class ColumnReport
{
public:
    struct Column
    {
        QString caption;
        int weight = 1; // its share of the sheet's width
        bool alignRight = false;
    };
    // One piece of a header line; the pieces of a line follow each other left to right.
    struct Piece
    {
        QString text;
        bool bold = false;
    };
    using HeaderLine = QList<Piece>;

    QString heading;
    QString title;
    QList<HeaderLine> headerLines;
    QList<Column> columns;
    QList<QStringList> details;
    // Report footer: lines in the columns, then (when set) a rule, then the closing text.
    QList<QStringList> footerRows;
    bool ruleAfterFooterRows = false;
    QString endText;
    QString pageFooterPrefix = QStringLiteral("Page:  ");

    // Gives the device the reports' sheet: A4, landscape, margins of 10 mm.
    static void prepareDevice(QPagedPaintDevice& device);

    // Draws the report from its first sheet onto the device (a device a painter can begin
    // on); false with the reason when it cannot be drawn. *sheets: how many were drawn.
    [[nodiscard]] bool paint(QPagedPaintDevice& device, QString* error, int* sheets = nullptr) const;
};
