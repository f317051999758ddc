#include "forms/ThemeIcons.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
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

[[nodiscard]] bool holdsTheme(const QString& folder)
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
    [[nodiscard]] bool isNull() override { return m_base.isNull() || m_badge.isNull(); }

private:
    QString m_name;
    QIcon m_base;
    QIcon m_badge;
    QHash<QString, QPixmap> m_drawn;
};

// A theme's icon that is one file (or one file per size), under the name it was asked by.
class ThemeFileIconEngine : public QIconEngine
{
public:
    ThemeFileIconEngine(const QString& name, const QIcon& files) : m_name(name), m_files(files) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        m_files.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_files.pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return m_files.pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_files.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_files.availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new ThemeFileIconEngine(m_name, m_files); }
    QString key() const override { return QStringLiteral("ThemeIcons::File"); }
    QString iconName() override { return m_name; }
    [[nodiscard]] bool isNull() override { return m_files.isNull(); }

private:
    QString m_name;
    QIcon m_files;
};

// The search folders Install() gave Qt, and the shipped copies searched after them.
struct InstalledFolders
{
    QStringList searchPaths;
    QStringList shipped;
};

InstalledFolders& installed()
{
    static InstalledFolders folders;
    return folders;
}

// The theme's icons, each looked up once: in the installed theme through Qt (which reads
// the theme's icon cache, so a look-up costs a few file checks), else in the shipped copy.
// The shipped copy has no such cache, and Qt looks for each name in each folder the
// installed theme's index names (about a hundred for Adwaita, six hundred for hicolor) in
// each copy: thousands of failed file look-ups per start. Here each folder of the shipped
// copy is listed once and a name is found in memory. The shipped copy fills in only while
// Qt searches the folders Install() set; a caller that sets folders of its own gets what
// they hold. Made again when the theme or its search folders change.
class ThemeFiles
{
public:
    static ThemeFiles& current()
    {
        static ThemeFiles files;
        const QStringList paths = QIcon::themeSearchPaths();
        const QString theme = QIcon::themeName();
        if (files.m_qtPaths != paths || files.m_themeName != theme) {
            files = ThemeFiles(paths == installed().searchPaths ? installed().shipped : QStringList(), theme);
            files.m_qtPaths = paths;
        }
        return files;
    }

    // The icon of exactly that name: the installed theme's, else the shipped copy's (from
    // the first theme of its chain, the theme then the themes it inherits, hicolor last,
    // that has it); null when neither has.
    QIcon icon(const QString& name)
    {
        if (const auto it = m_icons.constFind(name); it != m_icons.cend()) return *it;
        if (QIcon::hasThemeIcon(name)) return *m_icons.insert(name, QIcon::fromTheme(name));
        QIcon found;
        QStringList visited;
        QStringList pending{m_themeName};
        while (found.isNull() && !pending.isEmpty()) {
            const QString themeName = pending.takeFirst();
            if (themeName.isEmpty() || visited.contains(themeName)) continue;
            visited << themeName;
            const Theme& theme = themeNamed(themeName);
            if (const QList<File> files = filesOf(theme, name); !files.isEmpty()) found = iconOf(files);
            pending = theme.parents + pending;
        }
        if (!found.isNull()) found = QIcon(new ThemeFileIconEngine(name, found));
        m_icons.insert(name, found);
        return found;
    }

private:
    struct Folder
    {
        QString path;
        int size = 0;
    };
    struct File
    {
        QString path;
        int size = 0;
        bool scalable = false;
    };
    // The icon files of one folder of one copy of a theme.
    struct Listing
    {
        QString folder;
        int size = 0;
        QByteArray names; // "\n" and each .png and .svg file's name and "\n" (a few bytes a file)
    };
    struct Theme
    {
        QStringList parents;
        // In the order of the search folders, then of the theme's folders.
        QList<Listing> listings;
    };

    // The files of an icon in a theme: in each folder, its picture or else its drawing.
    static QList<File> filesOf(const Theme& theme, const QString& name)
    {
        QList<File> files;
        const QByteArray entry = '\n' + QFile::encodeName(name);
        for (const Listing& listing : theme.listings) {
            if (listing.names.contains(entry + ".png\n"))
                files.append(File{listing.folder + QLatin1Char('/') + name + QStringLiteral(".png"),
                                  listing.size, false});
            else if (listing.names.contains(entry + ".svg\n"))
                files.append(File{listing.folder + QLatin1Char('/') + name + QStringLiteral(".svg"),
                                  listing.size, true});
        }
        return files;
    }

    ThemeFiles() = default;
    ThemeFiles(const QStringList& searchPaths, const QString& themeName)
        : m_searchPaths(searchPaths), m_themeName(themeName)
    {
    }

    // A theme icon from its files: the first scalable drawing, else the pictures of each size.
    static QIcon iconOf(const QList<File>& files)
    {
        for (const File& file : files)
            if (file.scalable) return QIcon(file.path);
        QIcon icon;
        for (const File& file : files)
            icon.addFile(file.path, QSize(file.size, file.size));
        return icon;
    }

    // The folders an index.theme names (each section with a Size), and the themes it
    // inherits; every theme falls back to hicolor.
    static QList<Folder> readIndex(const QString& indexFile, QStringList* parents)
    {
        QList<Folder> folders;
        QFile file(indexFile);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return folders;
        QString section;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                section = line.mid(1, line.size() - 2);
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0) continue;
            const QString key = line.left(eq).trimmed();
            const QString value = line.mid(eq + 1).trimmed();
            if (section == QLatin1String("Icon Theme") && key == QLatin1String("Inherits")) {
                for (const QString& parent : value.split(u',', Qt::SkipEmptyParts))
                    if (!parent.trimmed().isEmpty()) parents->append(parent.trimmed());
            } else if (key == QLatin1String("Size") && section != QLatin1String("Icon Theme")) {
                if (const int size = value.toInt(); size > 0) folders.append(Folder{section, size});
            }
        }
        return folders;
    }

    const Theme& themeNamed(const QString& name)
    {
        if (const auto it = m_themes.constFind(name); it != m_themes.cend()) return *it;
        Theme theme;
        QStringList contentFolders;
        QList<Folder> folders;
        bool indexed = false;
        for (const QString& path : m_searchPaths) {
            const QString folder = path + QLatin1Char('/') + name;
            if (!QFileInfo(folder).isDir()) continue;
            contentFolders << folder;
            if (!indexed && QFileInfo::exists(folder + QStringLiteral("/index.theme"))) {
                indexed = true;
                folders = readIndex(folder + QStringLiteral("/index.theme"), &theme.parents);
            }
        }
        // A theme without an index stands for the fallback theme, as in Qt's own look-up.
        if (!theme.parents.contains(QStringLiteral("hicolor"))) theme.parents << QStringLiteral("hicolor");
        for (const QString& content : contentFolders) {
            for (const Folder& folder : folders) {
                Listing listing{content + QLatin1Char('/') + folder.path, folder.size, QByteArray("\n")};
                QDirIterator entries(listing.folder, QDir::Files | QDir::NoDotAndDotDot);
                while (entries.hasNext()) {
                    entries.next();
                    const QString fileName = entries.fileName();
                    if (fileName.endsWith(QLatin1String(".png")) || fileName.endsWith(QLatin1String(".svg")))
                        listing.names += QFile::encodeName(fileName) + '\n';
                }
                if (listing.names.size() > 1) theme.listings.append(listing);
            }
        }
        return *m_themes.insert(name, theme);
    }

    QStringList m_qtPaths;
    QStringList m_searchPaths; // of the shipped copies
    QString m_themeName;
    QHash<QString, Theme> m_themes;
    QHash<QString, QIcon> m_icons;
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
    static bool done = false;
    if (done) return;
    done = true;
    QStringList paths;
    paths.append(QDir::homePath() + QStringLiteral("/.icons"));
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        paths.append(data + QStringLiteral("/icons"));
    for (const QString& qtPath : QIcon::themeSearchPaths())
        if (!paths.contains(qtPath)) paths.append(qtPath);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(kThemeName);
    installed().searchPaths = QIcon::themeSearchPaths();
    installed().shipped = ShippedFolders();
}

QIcon Icon(const QString& name)
{
    Install();
    return ThemeFiles::current().icon(name);
}

QIcon BadgedIcon(const QString& base, const QString& badge)
{
    const QIcon baseIcon = Icon(base);
    const QIcon badgeIcon = Icon(badge);
    if (baseIcon.isNull() || badgeIcon.isNull()) return QIcon();
    return QIcon(new BadgedIconEngine(base, baseIcon, badgeIcon));
}

} // namespace ThemeIcons
