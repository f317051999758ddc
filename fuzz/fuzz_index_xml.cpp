// libFuzzer target for the XML index file: the document as the index file reads it, and
// the XPath addressing of its values.
// Input: the first line is the XPath expression, the rest is the document.

#include "platform/xml/XmlPath.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype newline = input.indexOf('\n');
    const QString xpath = QString::fromUtf8(newline < 0 ? input : input.left(newline));
    const QByteArray bytes = newline < 0 ? QByteArray() : input.mid(newline + 1);

    Xml::LoadOptions options;
    options.preserveWhitespace = true;
    Xml::Document document(options);
    if (!document.loadXml(bytes)) {
        if (document.lastError().isEmpty()) __builtin_trap(); // a refusal always says why
        if (!document.topNodes().empty()) __builtin_trap();   // and leaves nothing behind
    }

    QList<Xml::PathNode> nodes;
    QString error;
    if (Xml::SelectNodes(document, xpath, &nodes, &error)) {
        for (const Xml::PathNode& n : nodes) {
            (void)n.text(document);
            (void)n.firstChildText(document);
        }
    } else if (!nodes.isEmpty() || error.isEmpty()) {
        __builtin_trap();
    }
    // Fixed expressions over every node: each node comes once, in document order.
    for (const char* fixed : {"//node()", "//@*", "//*[last()]/..", "//text()"}) {
        if (!Xml::SelectNodes(document, QString::fromLatin1(fixed), &nodes, &error)) __builtin_trap();
        for (qsizetype i = 1; i < nodes.size(); ++i)
            if (nodes.at(i - 1).node == nodes.at(i).node &&
                nodes.at(i - 1).attribute == nodes.at(i).attribute)
                __builtin_trap();
    }
    return 0;
}
