#include "forms/ThemeIcons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStandardPaths>

namespace ThemeIcons {

namespace {
// How many folders above the program's a source tree is looked for (build/src/velmora,
// build/tests/test_x, a preset's build folder one deeper).
constexpr int kSourceTreeDepth = 4;

bool holdsTheme(const QString& folder)
{
    return QFileInfo::exists(folder + QLatin1Char('/') + kThemeName + QStringLiteral("/index.theme"));
}

// A base icon with a small badge in its lower right corner on a disc of the window
// colour, so the badge reads over the base.
class BadgedIconEngine : public QIconEngine
{
public:
    BadgedIconEngine(const QString& name, const QIcon& base, const QIcon& badge)
        : m_name(name), m_base(base), m_badge(badge)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        m_base.paint(painter, rect, Qt::AlignCenter, mode, state);
        const int side = qMax(6, (rect.width() * 5 + 4) / 8);
        const QRect badge(rect.right() - side + 1, rect.bottom() - side + 1, side, side);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QGuiApplication::palette().color(QPalette::Window));
        painter->drawEllipse(QRectF(badge).adjusted(-0.5, -0.5, 0.5, 0.5));
        painter->restore();
        m_badge.paint(painter, badge.adjusted(1, 1, -1, -1), Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // Drawn once per size, mode and state (and window colour, which the disc takes): a
    // toolbar asks for its buttons' pixmaps on every repaint.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QSize pixels = size * scale;
        const QString key = QStringLiteral("%1x%2/%3/%4/%5/%6")
                                .arg(pixels.width())
                                .arg(pixels.height())
                                .arg(int(mode))
                                .arg(int(state))
                                .arg(scale)
                                .arg(QGuiApplication::palette().color(QPalette::Window).rgba());
        if (const auto it = m_drawn.constFind(key); it != m_drawn.cend()) return *it;
        QPixmap pixmap(pixels);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(0, 0), pixmap.size()), mode, state);
        }
        pixmap.setDevicePixelRatio(scale);
        m_drawn.insert(key, pixmap);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new BadgedIconEngine(m_name, m_base, m_badge); }
    QString key() const override { return QStringLiteral("ThemeIcons::Badged"); }
    QString iconName() override { return m_name; }
    bool isNull() override { return m_base.isNull() || m_badge.isNull(); }

private:
    QString m_name;
    QIcon m_base;
    QIcon m_badge;
    QHash<QString, QPixmap> m_drawn;
};
} // namespace

QStringList ShippedFolders()
{
    QStringList folders;
    const QString program = QCoreApplication::applicationDirPath();
    const QString beside = program + QStringLiteral("/icons");
    if (holdsTheme(beside)) folders.append(beside);
    QDir dir(program);
    for (int up = 0; up < kSourceTreeDepth && dir.cdUp(); ++up) {
        const QString source = dir.absoluteFilePath(QStringLiteral("resources/icons"));
        if (holdsTheme(source)) {
            folders.append(source);
            break;
        }
    }
    return folders;
}

void Install()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    QStringList paths;
    paths.append(QDir::homePath() + QStringLiteral("/.icons"));
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        paths.append(data + QStringLiteral("/icons"));
    paths.append(ShippedFolders());
    for (const QString& qtPath : QIcon::themeSearchPaths())
        if (!paths.contains(qtPath)) paths.append(qtPath);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(kThemeName);
}

QIcon Icon(const QString& name)
{
    Install();
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon();
}

QIcon BadgedIcon(const QString& base, const QString& badge)
{
    const QIcon baseIcon = Icon(base);
    const QIcon badgeIcon = Icon(badge);
    if (baseIcon.isNull() || badgeIcon.isNull()) return QIcon();
    return QIcon(new BadgedIconEngine(base, baseIcon, badgeIcon));
}

} // namespace ThemeIcons
