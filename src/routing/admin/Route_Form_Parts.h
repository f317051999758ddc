#pragma once
// What the Routing Admin window's source files share: the module name its logged errors
// carry, the key of its stored position, and the makers of its named controls.

#include <QLabel>
#include <QPushButton>
#include <QString>

#include <cstdint>

namespace RouteFormParts {

inline const QString kModule = QStringLiteral("Route_Form");
inline const QString kPositionKey = QStringLiteral("Route");

// The polling interval a route may have, in seconds, and the one a route without a valid
// interval polls with.
inline constexpr int32_t kMinPollingInterval = 1;
inline constexpr int32_t kMaxPollingInterval = 999;
inline constexpr int32_t kDefaultPollingInterval = 5;
[[nodiscard]] inline bool IsPollingInterval(qint64 seconds)
{
    return seconds >= kMinPollingInterval && seconds <= kMaxPollingInterval;
}

// What the longest file or folder name routing makes from a route's name adds to the
// name, in bytes: the pickup's claim folder "<computer>-<route>-<8 hex digits>" with a
// computer name of up to 64 bytes (the route's lock "<route>.routing.lck" adds 12).
inline constexpr int kRouteFileNameExtraBytes = 64 + 1 + 1 + 8;

inline QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

inline QLabel* label(QWidget* parent, const QString& name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// The object name of element i of a control array: "name_i".
inline QString indexed(const char* name, int32_t i)
{
    return QLatin1String(name) + QLatin1Char('_') + QString::number(i);
}

} // namespace RouteFormParts
