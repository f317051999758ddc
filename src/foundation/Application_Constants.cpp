/*
 * Serves fixed lists by reference and looks up a special field name by its position, so the order
 * of the entries is part of the contract: index 2 means "(Date Processed)".
 */
#include "foundation/Application_Constants.h"

namespace Application_Constants {

const QStringList& GetSpecialFieldNames()
{
    static const QStringList names{
        QStringLiteral("(Output File Name)"), QStringLiteral("(Operator Name)"),
        QStringLiteral("(Date Processed)"),   QStringLiteral("(Time Processed)"),
        QStringLiteral("(Pages Processed)"),  QStringLiteral("(Import File Name)"),
        QStringLiteral("(Import Path Name)"), QStringLiteral("(Computer Name)"),
    };
    return names;
}

QString GetSpecialFieldName(int32_t index)
{
    const QStringList& names = GetSpecialFieldNames();
    // The bounds are tested before the access, so -1 or 8 gives an empty text instead of reading
    // outside the list.
    return (index >= 0 && index < names.size()) ? names[index] : QString();
}

const QStringList& GetDictionaryLanguages()
{
    static const QStringList languages{
        QStringLiteral("Custom"),     QStringLiteral("Dutch"),      QStringLiteral("English AUS"),
        QStringLiteral("English UK"), QStringLiteral("English US"), QStringLiteral("French"),
        QStringLiteral("None"),
    };
    return languages;
}

} // namespace Application_Constants
