#include "audit/library/ConfigTable_Class.h"

#include "audit/library/DocsSql.h"
#include "audit/library/Docs_Code.h"

namespace {
const QString kConfigTableModule = QStringLiteral("ConfigTable_Class");
}

void ConfigTable_Class::gxGetValue(const QString& setting)
{
    m_setting = setting;
    TarvixResult result;
    DocsSql::Send(DocsSql::ConfigValue(setting), result, kConfigTableModule, QStringLiteral("gxGetValue"));
    if (!result.hasRows()) {
        m_value.clear();
        return;
    }
    const QString value = result.value(0, 0);
    m_value = value.isEmpty() ? QStringLiteral("-1") : value;
}

void ConfigTable_Class::gxSetValue(const QString& setting, const QString& value)
{
    QString stored = value;
    // The batch folder is kept with every backslash doubled; start-up undoubles it.
    if (setting.toUpper() == QStringLiteral("BATCH_LOCATION"))
        stored.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));

    gxGetValue(setting);
    const bool exists = !m_value.isEmpty();
    m_setting = setting;
    m_value = stored;

    TarvixResult result;
    const DocsSql::Statement statement =
        exists ? DocsSql::ConfigUpdate(setting, stored)
               : DocsSql::ConfigInsert(DocsSql::CurrentDialect(), setting, stored);
    DocsSql::Send(statement, result, kConfigTableModule, QStringLiteral("gxSetValue"));
}
