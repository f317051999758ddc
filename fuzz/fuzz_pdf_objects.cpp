// libFuzzer target for the object side of PDF import, which runs in the decode helper
// before the renderer sees the file: qpdf reads the page list, the depth of the page tree
// (a deep tree is flattened into a copy that must read back with the same pages) and the
// images of every page. Must never crash, hang or leak.

#include "platform/pdf/PdfPages.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    PdfPages::inspectObjects(bytes);
    return 0;
}
