#include "capture/PollingRules.h"

#include <QStringList>

namespace PollingRules {
EmptyQueueStep AfterEmptyQueue(bool keepPolling, bool useAutoProfiling, bool stopPolling,
                               bool operatorCancelled)
{
    if (operatorCancelled) return EmptyQueueStep::Stop;
    if (!keepPolling) return EmptyQueueStep::Report;
    if (useAutoProfiling && stopPolling) return EmptyQueueStep::Stop;
    return EmptyQueueStep::Wait;
}

bool IsLoadableWorkFile(const QString& name)
{
    static const QStringList kinds = {QStringLiteral("tif"), QStringLiteral("pdf"), QStringLiteral("jpg"),
                                      QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("png")};
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return false;
    const QString extension = name.mid(dot + 1).toLower();
    return !extension.contains(u'/') && kinds.contains(extension);
}

QString CascadeTarget(const QString& cascadedJobName)
{
    const QString name = cascadedJobName.trimmed();
    if (name.isEmpty() || name.compare(QStringLiteral("(None)"), Qt::CaseInsensitive) == 0) return QString();
    return name;
}

QString QueueRunRefusal(bool pollingEnabled, bool documentLoaded)
{
    if (!pollingEnabled) return QStringLiteral("This option is not currently enabled on the Profiling tab");
    if (documentLoaded)
        return QStringLiteral("This option is inactive when images are displayed!\r\n"
                              "Please process the current documents and then try again");
    return QString();
}

} // namespace PollingRules
