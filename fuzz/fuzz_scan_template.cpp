// libFuzzer target for the scan-template conversion: the input is a template file.
// Whatever the file holds, a converted document must save and load back as XML.

#include "FuzzScratch.h"
#include "foundation/SimpleXMLNode_Class.h"
#include "foundation/XSTtoXML_Class.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString input = QStringLiteral("/dev/shm/velmora-fuzz-xst-%1.xst").arg(::getpid());
    static const QString output = QStringLiteral("/dev/shm/velmora-fuzz-xst-%1.xml").arg(::getpid());
    static const FuzzScratch::RemovedAtExit cleanup({input, output});
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    XSTtoXML_Class xst;
    xst.setXST_FilePath(input);
    if (!xst.XMLDocument()) __builtin_trap(); // an existing file always converts
    if (!xst.XMLDocument()->Save(output)) __builtin_trap();
    SimpleXMLNode_Class back;
    if (!back.LoadDocumentNode(output, true, false, false)) __builtin_trap(); // the output is well-formed
    if (back.Node()->name() != QLatin1String("xerox_template")) __builtin_trap();
    return 0;
}
