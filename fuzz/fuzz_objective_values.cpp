// libFuzzer target for the Objective values index rows carry: KESTRA file numbers and their
// sub-folder text, folder ids as typed, the catalogue dates and Booleans of both versions, the
// workflow value, custom row names and search-query values. Input: a text, a newline, then a
// second text (the field length of the date rules).

#include "connectors/objective/ObjectiveValues.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf('\n');
    const QString text = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString length = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));

    QString file, sub;
    if (ObjectiveValues::SplitKestraValue(text, &file, &sub) && (file.isEmpty() || sub.isEmpty())) std::abort();
    (void)ObjectiveValues::ConvertKestraFileNumber(text);
    // A folder id keeps its first character, in lower case.
    const QString id = ObjectiveValues::NormaliseFolderId(text);
    if (!text.isEmpty() && (id.isEmpty() || id.size() > text.size())) std::abort();
    for (const QString& l : {length, QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("6")}) {
        (void)ObjectiveValues::Objective70Date(text, l);
        (void)ObjectiveValues::Objective63DateText(ObjectiveValues::Objective63Date(text, l));
    }
    (void)ObjectiveValues::Objective63Boolean(text);
    (void)ObjectiveValues::SplitWorkflowValue(text);
    (void)ObjectiveValues::SplitCatalogueEntryName(text);
    // A quoted value never ends its quotes early: every quote inside is escaped.
    const QString quoted = ObjectiveValues::QuotedQueryValue(text);
    for (qsizetype i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted.at(i) == u'\\') {
            ++i;
            continue;
        }
        if (quoted.at(i) == u'"') std::abort();
    }
    return 0;
}
