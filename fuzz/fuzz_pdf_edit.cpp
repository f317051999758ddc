// libFuzzer target for the PDF editing layer, which opens files from outside (a routed
// input file loses its first page, an existing destination gets pages added): open,
// watermark, bookmark, keywords, protection, pages of a second copy added, first page
// cut, and the result written. A file the layer cannot read must be refused, never crash,
// hang or leak, and a refused file must keep its bytes.

#include "foundation/Trap.h"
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
            DropResult(pdf.addWatermark(mark), "an edit the input refuses is a result too");
            DropResult(pdf.addOutlineItem(QStringLiteral("Mark"), pdf.pageCount() - 1),
                       "an edit the input refuses is a result too");
            DropResult(pdf.setKeywords(QStringLiteral("a, b")), "an edit the input refuses is a result too");
            DropResult(pdf.appendPages(copy), "an edit the input refuses is a result too");
            DropResult(pdf.removeFirstPages(1), "an edit the input refuses is a result too");
            if (size % 2)
                DropResult(pdf.setEncryption(QStringLiteral("u"), QString(), PdfEditor::Permissions()),
                           "an edit the input refuses is a result too");
            DropResult(pdf.write(out), "an edit the input refuses is a result too");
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
