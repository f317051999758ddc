#include "platform/system/KeyboardState.h"

#include <QDir>
#include <QFile>

namespace KeyboardState {

bool capsLockOn()
{
    // Each keyboard has an LED "inputN::capslock" whose brightness is 1 while it is on.
    const QDir leds(QStringLiteral("/sys/class/leds"));
    const QStringList names = leds.entryList({QStringLiteral("*::capslock")}, QDir::Dirs | QDir::System);
    for (const QString& name : names) {
        QFile brightness(leds.filePath(name) + QStringLiteral("/brightness"));
        if (!brightness.open(QIODevice::ReadOnly)) continue;
        if (brightness.read(16).trimmed().toInt() > 0) return true;
    }
    return false;
}

} // namespace KeyboardState
