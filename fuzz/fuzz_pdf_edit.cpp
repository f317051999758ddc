// libFuzzer target for the PDF editing layer, which opens files from outside (a routed
// input file loses its first page, an existing destination gets pages added): open,
// watermark, bookmark, keywords, protection, pages of a second copy added, first page
// cut, and the result written. A file the layer cannot read must be refused, never crash,
// hang or leak, and a refused file must keep its bytes.

#include "platform/pdf/PdfEditor.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString in = dir.filePath(QStringLiteral("in.pdf"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    {
        QFile file(in);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 0;
    }
    {
        PdfEditor pdf, copy;
        if (pdf.open(in) && copy.open(in)) {
            PdfEditor::Watermark mark;
            mark.text = QStringLiteral("Fuzz (copy) \\ é");
            mark.rotationDegrees = 45;
            pdf.addWatermark(mark);
            pdf.addOutlineItem(QStringLiteral("Mark"), pdf.pageCount() - 1);
            pdf.setKeywords(QStringLiteral("a, b"));
            pdf.appendPages(copy);
            pdf.removeFirstPages(1);
            if (size % 2) pdf.setEncryption(QStringLiteral("u"), QString(), PdfEditor::Permissions());
            pdf.write(out);
        }
        // Writing over the input: when it fails, the input keeps its bytes.
        PdfEditor again;
        if (again.open(in) && again.setKeywords(QStringLiteral("k")) && !again.write(in)) {
            QFile file(in);
            if (!file.open(QIODevice::ReadOnly) || file.readAll() != bytes) std::abort();
        }
    }
    QFile::remove(out);
    return 0;
}
