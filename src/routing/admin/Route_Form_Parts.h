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
