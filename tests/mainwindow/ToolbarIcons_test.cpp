// The main toolbar's icons come from the Adwaita icon theme (the installed one, else the
// copy shipped in resources/icons), and its tool tips are the operator's texts.

#include "forms/ThemeIcons.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/ToolbarIcons.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Whether any pixel of the icon at 16 x 16 is drawn.
bool drawsSomething(const QIcon& icon)
{
    const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

// Restores the icon theme and its search paths after a test that changes them.
class ThemeState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ThemeIcons::Install();
        m_paths = QIcon::themeSearchPaths();
        m_theme = QIcon::themeName();
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_theme);
    }

private:
    QStringList m_paths;
    QString m_theme;
};

} // namespace

TEST(ToolbarButtons, ToolTipsAreTheOperatorsTexts)
{
    const std::pair<const char*, const char*> table[] = {
        {"ScanNew", "Scan New Document (F2)"},
        {"ScanAppend", "Scan and Append Pages"},
        {"ScanInsert", "Scan and Insert Pages"},
        {"ScanReplace", "Scan and Replace Pages"},
        {"Open", "Open File For Viewing"},
        {"Save", "Save"},
        {"CloseImages", "Close currently displayed images"},
        {"TrashCan", "Send Selected Pages To The Trash Can"},
        {"Print", "Print"},
        {"Rotate-90", "Rotate All -90"},
        {"Rotate+90", "Rotate All +90"},
        {"Rotate180", "Rotate All 180"},
        {"RemoveBorder", "Remove Border All"},
        {"Deskew", "Deskew All"},
        {"DespeckleFine", "Despeckle All Fine (1x1)"},
        {"DespeckleRough", "Despeckle All Rough (3x3)"},
        {"Invert", "Negate All"},
        {"Undo", "Undo"}, // the last page edit; "UndoAll" goes back to the undo copy
        {"Mirror", "Mirror All"},
        {"UndoAll", "Undo All"},
        {"QA", "Mark as QA'd"},
        {"Tools", "Show Annotation Palette"},
        {"PrevPage", "Previous Page"},
        {"PageNumSep", ""},
        {"NextPage", "Next Page"},
        {"Zoomin", "Zoom In"},
        {"Zoomout", "Zoom Out"},
        {"Profile", "Profile   F4"},
        {"Email", "Profile & Send Images Via Email"},
        {"OCR", "Ad Hoc OCR Document"},
    };
    QMainWindow window;
    Main_FormMenus menus(&window);
    QStringList keys;
    for (const auto& [key, tip] : table) {
        keys << QString::fromLatin1(key);
        QAction* button = menus.button(QString::fromLatin1(key));
        ASSERT_NE(button, nullptr) << key;
        if (*tip) {
            EXPECT_EQ(button->toolTip(), QString::fromLatin1(tip)) << key;
        }
    }
    EXPECT_EQ(Main_FormMenus::buttonKeys(), keys);
}

TEST_F(ThemeState, EveryButtonShowsADistinctThemeIcon)
{
    QMainWindow window;
    Main_FormMenus menus(&window);
    QList<std::pair<QString, QImage>> looks;
    for (const QString& key : Main_FormMenus::buttonKeys()) {
        if (key == QLatin1String("PageNumSep")) continue;
        const QIcon icon = menus.button(key)->icon();
        ASSERT_FALSE(icon.isNull()) << key.toStdString();
        // A drawn letter box has no name; a theme icon carries the theme's name for it.
        EXPECT_FALSE(icon.name().isEmpty()) << key.toStdString();
        // The installed theme's, or the shipped copy's that fills in for it.
        EXPECT_TRUE(ToolbarIcons::ThemeIconNames().contains(icon.name()))
            << key.toStdString() << " " << icon.name().toStdString();
        EXPECT_TRUE(drawsSomething(icon)) << key.toStdString();
        const QImage look = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        for (const auto& [other, otherLook] : looks)
            EXPECT_NE(look, otherLook) << key.toStdString() << " looks like " << other.toStdString();
        looks.append({key, look});
    }
    EXPECT_EQ(looks.size(), 29);
}

TEST_F(ThemeState, ShippedCopyAloneHoldsEveryToolbarIcon)
{
    const QStringList shipped = ThemeIcons::ShippedFolders();
    ASSERT_FALSE(shipped.isEmpty()) << "no icons/Adwaita beside the program nor in the source tree";
    for (const QString& folder : shipped)
        for (const char* licence : {"COPYING", "LGPL-3", "GPL-3"})
            EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Adwaita/") + QLatin1String(licence)))
                << folder.toStdString() << " " << licence;

    QIcon::setThemeSearchPaths({shipped.last()});
    QIcon::setThemeName(ThemeIcons::kThemeName);
    for (const QString& name : ToolbarIcons::ThemeIconNames()) {
        EXPECT_TRUE(QIcon::hasThemeIcon(name)) << name.toStdString();
        EXPECT_TRUE(drawsSomething(QIcon::fromTheme(name))) << name.toStdString();
    }
    QMainWindow window;
    Main_FormMenus menus(&window);
    for (const QString& key : Main_FormMenus::buttonKeys()) {
        if (key != QLatin1String("PageNumSep")) {
            EXPECT_FALSE(menus.button(key)->icon().name().isEmpty()) << key.toStdString();
        }
    }
}

// The pictures of the theme's icons at a few sizes and modes, by name (none for a null icon).
QList<QImage> looksOf(const QIcon& icon)
{
    QList<QImage> looks;
    if (icon.isNull()) return looks;
    for (const int side : {16, 24, 32})
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            looks << icon.pixmap(side, side, mode).toImage();
    return looks;
}

// The installed theme's icons come through Qt's own look-up; the shipped copy, which the
// program reads itself (each folder once), fills in for the names the installed theme
// lacks. Each icon is the picture Qt's look-up gives over the installed folders and then
// the shipped copy; an icon of the installed theme wins over the shipped copy's; with
// search folders of a caller's own, the shipped copy does not fill in.
TEST_F(ThemeState, InstalledIconsFirstTheShippedCopyFillsIn)
{
    const QStringList installed = QIcon::themeSearchPaths();
    const QStringList shipped = ThemeIcons::ShippedFolders();
    ASSERT_FALSE(shipped.isEmpty());
    for (const QString& folder : shipped)
        ASSERT_FALSE(installed.contains(folder)) << "Qt itself searches the shipped copy";
    QStringList names = ToolbarIcons::ThemeIconNames();
    names << QStringLiteral("no-such-icon-symbolic");
    // An installed copy of the theme (in the user's data folder as Install() found it)
    // whose zoom-in is drawn as zoom-out, beside the system's.
    const QString adwaita = shipped.last() + QStringLiteral("/Adwaita/");
    const QString user = installed.value(1);
    ASSERT_TRUE(user.endsWith(QStringLiteral("/icons"))) << user.toStdString();
    const QString userTheme = user + QStringLiteral("/Adwaita");
    ASSERT_FALSE(QFileInfo::exists(userTheme));
    QDir().mkpath(userTheme + QStringLiteral("/scalable/actions"));
    ASSERT_TRUE(
        QFile::copy(adwaita + QStringLiteral("index.theme"), userTheme + QStringLiteral("/index.theme")));
    ASSERT_TRUE(QFile::copy(adwaita + QStringLiteral("scalable/actions/zoom-out-symbolic.svg"),
                            userTheme + QStringLiteral("/scalable/actions/zoom-in-symbolic.svg")));
    struct RemoveAfter
    {
        QString folder;
        ~RemoveAfter() { QDir(folder).removeRecursively(); }
    } removeAfter{userTheme};
    // The folders are read again once they change.
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeSearchPaths(installed);

    QList<QList<QImage>> ours;
    for (const QString& name : names) {
        const QIcon icon = ThemeIcons::Icon(name);
        if (!icon.isNull()) {
            EXPECT_EQ(icon.name(), name);
        }
        ours << looksOf(icon);
    }
    EXPECT_EQ(ours[names.indexOf(QStringLiteral("zoom-in-symbolic"))],
              ours[names.indexOf(QStringLiteral("zoom-out-symbolic"))])
        << "the installed theme's icon, not the shipped copy's";

    QIcon::setThemeSearchPaths(installed + shipped);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QIcon theirs = QIcon::hasThemeIcon(names[i]) ? QIcon::fromTheme(names[i]) : QIcon();
        EXPECT_EQ(ours[i].isEmpty(), theirs.isNull()) << names[i].toStdString();
        EXPECT_TRUE(ours[i] == looksOf(theirs)) << names[i].toStdString();
    }
    EXPECT_TRUE(ours[names.indexOf(QStringLiteral("velmora-invert-symbolic"))] ==
                looksOf(QIcon::fromTheme(QStringLiteral("velmora-invert-symbolic"))));

    // Folders of a caller's own: what they hold, and nothing from the shipped copy.
    QIcon::setThemeSearchPaths({userTheme.chopped(8)});
    EXPECT_FALSE(ThemeIcons::Icon(QStringLiteral("zoom-in-symbolic")).isNull());
    EXPECT_TRUE(ThemeIcons::Icon(QStringLiteral("document-open-symbolic")).isNull());
    QIcon::setThemeSearchPaths(installed);
}

TEST_F(ThemeState, WithoutTheThemeTheButtonsFallBackToDrawnIcons)
{
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(ThemeIcons::kThemeName);
    EXPECT_TRUE(ToolbarIcons::Icon(QStringLiteral("ScanAppend")).isNull());
    QMainWindow window;
    Main_FormMenus menus(&window);
    for (const QString& key : Main_FormMenus::buttonKeys()) {
        if (key == QLatin1String("PageNumSep")) continue;
        const QIcon icon = menus.button(key)->icon();
        EXPECT_FALSE(icon.isNull()) << key.toStdString();
        EXPECT_TRUE(drawsSomething(icon)) << key.toStdString();
    }
}

// Every window shows the toolbar, so its icons are drawn on every start: each shipped
// icon is a small plain vector drawing. (One with nine embedded full-size pictures once
// held the first paint of the main window for over a second.)
TEST(ToolbarButtons, ShippedIconsAreSmallPlainDrawings)
{
    const QStringList shipped = ThemeIcons::ShippedFolders();
    ASSERT_FALSE(shipped.isEmpty());
    constexpr qint64 kMostBytes = 8 * 1024;
    for (const QString& name : ToolbarIcons::ThemeIconNames()) {
        QStringList found;
        QDirIterator files(shipped.last(), {name + QStringLiteral(".svg"), name + QStringLiteral(".png")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            found << files.next();
        ASSERT_EQ(found.size(), 1) << name.toStdString() << ": " << found.join(u' ').toStdString();
        QFile file(found.first());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << found.first().toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_LE(bytes.size(), kMostBytes) << found.first().toStdString();
        EXPECT_FALSE(bytes.contains("<image")) << found.first().toStdString();
        EXPECT_FALSE(bytes.contains("data:")) << found.first().toStdString();
    }
}
