// The main toolbar's icons come from the Adwaita icon theme (the installed one, else the
// copy shipped in resources/icons), and its tool tips are the operator's texts.

#include "forms/ThemeIcons.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/ToolbarIcons.h"
#include "support/TempFolder.h"

#include <QAction>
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
        EXPECT_TRUE(QIcon::hasThemeIcon(icon.name()))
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

// Icons are looked up by the program itself, each folder of the theme read once; each
// must be the picture the freedesktop look-up (Qt's own) gives for the same folders, also
// when one copy of the theme hides another's drawing: the copy in the earlier search
// folder wins.
TEST_F(ThemeState, EachIconIsThePictureOfTheThemeLookUp)
{
    const QStringList installed = QIcon::themeSearchPaths();
    const QString shipped = ThemeIcons::ShippedFolders().last();
    // A copy of the theme whose zoom-in is drawn as zoom-out, and whose Invert button has
    // a drawing in Adwaita itself (so hicolor's is not reached).
    TempFolder other;
    const QString adwaita = shipped + QStringLiteral("/Adwaita/");
    other.write(QStringLiteral("Adwaita/index.theme"),
                TempFolder::read(adwaita + QStringLiteral("index.theme")));
    const QByteArray zoomOut =
        TempFolder::read(adwaita + QStringLiteral("scalable/actions/zoom-out-symbolic.svg"));
    ASSERT_FALSE(zoomOut.isEmpty());
    other.write(QStringLiteral("Adwaita/scalable/actions/zoom-in-symbolic.svg"), zoomOut);
    other.write(QStringLiteral("Adwaita/scalable/actions/velmora-invert-symbolic.svg"), zoomOut);

    const std::pair<const char*, QStringList> setups[] = {
        {"installed", installed},
        {"shipped copy alone", {shipped}},
        {"other copy first", {other.path(), shipped}},
        {"shipped copy first", {shipped, other.path()}},
    };
    QStringList names = ToolbarIcons::ThemeIconNames();
    names << QStringLiteral("no-such-icon-symbolic");
    for (const auto& [setup, paths] : setups) {
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(ThemeIcons::kThemeName);
        for (const QString& name : names) {
            const QIcon ours = ThemeIcons::Icon(name);
            const QIcon theirs = QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon();
            ASSERT_EQ(ours.isNull(), theirs.isNull()) << setup << " " << name.toStdString();
            if (ours.isNull()) continue;
            EXPECT_EQ(ours.name(), name) << setup;
            for (const int side : {16, 24, 32})
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                    EXPECT_EQ(ours.pixmap(side, side, mode).toImage(),
                              theirs.pixmap(side, side, mode).toImage())
                        << setup << " " << name.toStdString() << " at " << side << " mode " << int(mode);
        }
    }
    // The copy searched first decides.
    QIcon::setThemeSearchPaths({other.path(), shipped});
    const QImage hidden = ThemeIcons::Icon(QStringLiteral("zoom-in-symbolic")).pixmap(16, 16).toImage();
    EXPECT_EQ(hidden, ThemeIcons::Icon(QStringLiteral("zoom-out-symbolic")).pixmap(16, 16).toImage());
    QIcon::setThemeSearchPaths({shipped, other.path()});
    const QImage own = ThemeIcons::Icon(QStringLiteral("zoom-in-symbolic")).pixmap(16, 16).toImage();
    EXPECT_NE(own, ThemeIcons::Icon(QStringLiteral("zoom-out-symbolic")).pixmap(16, 16).toImage());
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
