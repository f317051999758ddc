#pragma once
// Every print document goes into a PDF file for the life of this object, and to the printer
// again afterwards: what the print window printed is read back from the file.

#include "platform/print/PagePrinter.h"

#include <QString>

class PrintedToFile
{
public:
    explicit PrintedToFile(const QString& pdf) : m_pdf(pdf) { PagePrinter::setOutputFileForTests(pdf); }
    ~PrintedToFile() { PagePrinter::setOutputFileForTests(QString()); }
    PrintedToFile(const PrintedToFile&) = delete;
    PrintedToFile& operator=(const PrintedToFile&) = delete;

    const QString& file() const { return m_pdf; }

private:
    QString m_pdf;
};
