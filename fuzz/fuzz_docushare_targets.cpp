// libFuzzer target for the DocuShare texts that index values carry: the target text that says
// where a document goes (a version switch and a handle, a collection handle, or a path of
// collection titles) and the values of typed document properties. Input: text, a newline,
// then a second text (the length of a Date row).

#include "connectors/docushare/Docushare_Code.h"
#include "connectors/docushare/Docushare_Properties.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf('\n');
    const QString text = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString other = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));

    const Docushare_Code::Target target = Docushare_Code::ParseTarget(text);
    if (target.kind != Docushare_Code::TargetKind::Invalid && target.kind != Docushare_Code::TargetKind::CollectionPath)
        (void)Docushare_Code::ParseTarget(target.name);
    for (const char* type : {"Boolean", "Currency", "Date", "Email", "Float", "Integer", "Menu", "String", "URL", "x"}) {
        QVariant converted;
        QString error;
        bool menuInvalid = false;
        (void)Docushare_Code::ConvertPropertyValue(QString::fromLatin1(type), other, text, &converted, &error,
                                                   &menuInvalid);
    }
    for (const char* length : {"10", "8"}) (void)Docushare_Code::PropertyDate(text, QString::fromLatin1(length));
    bool valid = false;
    (void)Docushare_Code::MenuNumber(text, &valid);
    return 0;
}
