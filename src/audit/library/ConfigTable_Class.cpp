/*
 * Reads and writes one named setting of the library's table through DocsSql, and keeps the last
 * name and value in two fields. The write path first runs the read path, because only an answered
 * read tells whether an UPDATE or an INSERT is needed. Both calls overwrite the fields, even when
 * they fail.
 */
#include "audit/library/ConfigTable_Class.h"

#include "audit/library/DocsSql.h"
#include "audit/library/Docs_Code.h"
#include "foundation/Debug_Code.h"

namespace {
const QString kConfigTableModule = QStringLiteral("ConfigTable_Class");
}

bool ConfigTable_Class::gxGetValue(const QString& setting, QString* why)
{
    m_setting = setting;
    m_value.clear();
    TarvixResult result;
    if (!DocsSql::Send(DocsSql::ConfigValue(setting), result, kConfigTableModule,
                       QStringLiteral("gxGetValue"), why))
        return false;
    if (!result.hasRows()) return true;
    const QString value = result.value(0, 0);
    // An empty stored value becomes "-1" so that an empty m_value can only mean that no row came
    // back; gxSetValue relies on this.
    m_value = value.isEmpty() ? QStringLiteral("-1") : value;
    return true;
}

bool ConfigTable_Class::gxSetValue(const QString& setting, const QString& value)
{
    const QString procedure = QStringLiteral("gxSetValue");
    // A Batch_Location of C:\In is stored as C:\\In.
    QString stored = value;
    // The batch folder is kept with every backslash doubled; start-up undoubles it.
    if (setting.toUpper() == QStringLiteral("BATCH_LOCATION"))
        stored.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));

    // This read replaces both fields, so the row test must come before they take the new value.
    const bool read = gxGetValue(setting);
    // A row is there when the read gave one ("-1" stands for a row with an empty value).
    const bool exists = !m_value.isEmpty();
    m_setting = setting;
    m_value = stored;
    if (!read) {
        Debug_Code::LogError(kConfigTableModule, procedure,
                             QStringLiteral("\"%1\" was not written: the library's settings could not "
                                            "be read, so whether it holds the setting is not known")
                                 .arg(setting));
        return false;
    }

    TarvixResult result;
    const DocsSql::Statement statement =
        exists ? DocsSql::ConfigUpdate(setting, stored)
               : DocsSql::ConfigInsert(DocsSql::CurrentDialect(), setting, stored);
    return DocsSql::Send(statement, result, kConfigTableModule, procedure);
}
