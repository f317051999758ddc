// libFuzzer target for the XML reader: the input is an XML file from outside (an index
// file). A document that loads must save as XML that loads again, and saving settles:
// saving what was loaded from a saved document gives the same bytes.

#include "platform/xml/XmlDocument.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const Xml::LoadOptions options{(data[0] & 1) != 0, false, true};
    Xml::Document first(options);
    if (!first.loadXml(QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1))))
        return 0;
    const QByteArray saved = first.toBytes();
    if (saved.isEmpty()) return 0; // a name the declared encoding cannot hold
    Xml::Document second(options);
    if (!second.loadXml(saved)) __builtin_trap();
    const QByteArray again = second.toBytes();
    Xml::Document third(options);
    if (!third.loadXml(again)) __builtin_trap();
    if (third.toBytes() != again) __builtin_trap();
    return 0;
}
