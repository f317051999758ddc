// The file and folder chooser: its filters and defaults, what the dialog is shown
// with, and what a confirmed or cancelled dialog leaves in the object.

#include "FormsTestSupport.h"
#include "forms/Dialog_Class.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {
// The result is a string of length 1, because QString keeps a NUL as an ordinary character.
// Converting a plain C string would stop at the NUL and give an empty string.
QString nul()
{
    return QString(QChar(0));
}

// Each test gets its own fixture object, and so a fresh folder: scans with three files, and other,
// which stays empty.
class FileDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(tmp.file(QStringLiteral("scans")));
        QDir().mkpath(tmp.file(QStringLiteral("other")));
        // The names cover a lower-case extension, an upper-case one and none at all.
        for (const char* name : {"scans/a.tif", "scans/b.TIF", "scans/noextension"})
            tmp.write(QString::fromUtf8(name), "x");
    }
    QString scans() const { return tmp.file(QStringLiteral("scans")); }
    TempFolder tmp;
};
} // namespace

TEST(DialogFilters, WithoutFiltersAllFilesIsTheOnlyOne)
{
    Dialog_Class d;
    EXPECT_EQ(d.FilterCount(), 0);
    EXPECT_TRUE(d.FilterList().isEmpty());
    EXPECT_EQ(d.Title(), QStringLiteral("Open File"));
    // The order of these checks matters: the filter list is empty before FileTypes() is called and
    // holds the all-files entry afterwards, so this getter changes the object.
    EXPECT_EQ(d.FileTypes(),
              QStringLiteral("All Files (*.*)") + nul() + QStringLiteral("*.*") + nul() + nul());
    EXPECT_EQ(d.FilterList(), QStringList{QStringLiteral("All Files (*.*)")});
    EXPECT_EQ(d.NameFilters(), QStringList{QStringLiteral("All Files (*)")}) << "every file, points or not";
}

// The last argument of AddFileType decides whether the mask is appended to the description in
// brackets: true gives "PDF Images (*.pdf)", false leaves "All Documents" bare.
TEST(DialogFilters, DescriptionsMasksAndTheDefaultFilter)
{
    Dialog_Class d;
    d.AddFileType(QStringLiteral("All Documents"), QStringLiteral("*.TIF;*.PDF"), false);
    d.AddFileType(QStringLiteral("PDF Images"), QStringLiteral("*.pdf"), true);
    d.AddFileType(QStringLiteral("Anything"), QStringLiteral("*.*"), true);
    EXPECT_EQ(d.FilterCount(), 3);
    EXPECT_EQ(d.FilterList(),
              (QStringList{QStringLiteral("All Documents"), QStringLiteral("PDF Images (*.pdf)"),
                           QStringLiteral("Anything (*.*)")}));
    // Each filter contributes its description, a NUL, its mask and a NUL. One more NUL ends the
    // whole list.
    EXPECT_EQ(d.FileTypes(), QStringLiteral("All Documents") + nul() + QStringLiteral("*.TIF;*.PDF") + nul() +
                                 QStringLiteral("PDF Images (*.pdf)") + nul() + QStringLiteral("*.pdf") +
                                 nul() + QStringLiteral("Anything (*.*)") + nul() + QStringLiteral("*.*") +
                                 nul() + nul());
    // Qt reads the patterns from the brackets, so the masks appear there even for a filter added
    // with false. Semicolons become spaces, and *.* becomes * because Qt would match *.* only
    // against names with a point.
    EXPECT_EQ(d.NameFilters(),
              (QStringList{QStringLiteral("All Documents (*.TIF *.PDF)"),
                           QStringLiteral("PDF Images (*.pdf)"), QStringLiteral("Anything (*)")}));

    // Default filter indexes count from 0, unlike SelectedFilterIndex(), which gives 2 for the
    // second filter in the save test.
    d.setDefaultFilter(1);
    EXPECT_EQ(d.DefaultFilter(), 1);
    EXPECT_EQ(d.DefaultExtension(), QStringLiteral(".pdf"));
    EXPECT_EQ(d.DefaultFilterName(), QStringLiteral("PDF Images (*.pdf)"));
    d.setDefaultFilter(0);
    EXPECT_EQ(d.DefaultExtension(), QStringLiteral(".TIF")) << "the first pattern of the mask";
    // Going back to the PDF filter first makes the next check meaningful: index 3 falls back to
    // filter 0, whose own extension would be .TIF, but .pdf must remain.
    d.setDefaultFilter(1);
    d.setDefaultFilter(3);
    EXPECT_EQ(d.DefaultFilter(), 0) << "beyond the last filter: the first";
    EXPECT_EQ(d.DefaultExtension(), QStringLiteral(".pdf")) << "and the extension stays";
    d.setDefaultFilter(2);
    EXPECT_EQ(d.DefaultExtension(), QString()) << "no extension to add for *.*";

    // The name is compared without regard to case and includes the bracketed mask. A name that is
    // not found selects the first filter.
    d.setDefaultFilterName(QStringLiteral("pdf images (*.PDF)"));
    EXPECT_EQ(d.DefaultFilter(), 1);
    d.setDefaultFilterName(QStringLiteral("Missing"));
    EXPECT_EQ(d.DefaultFilter(), 0);
}

TEST_F(FileDialog, OpenStartsInTheFolderOfTheFileUnlessAnInitialFolderIsGiven)
{
    Dialog_Class d;
    d.AddFileType(QStringLiteral("TIFF Images"), QStringLiteral("*.tif"), true);
    d.AddFileType(QStringLiteral("PDF Images"), QStringLiteral("*.pdf"), true);
    d.setDefaultFilter(1);
    d.setTitle(QStringLiteral("Browse"));
    d.setFilePath(scans() + QStringLiteral("/a.tif"));

    QString folder, title, filter, suffix;
    QFileDialog::FileMode mode{};
    bool resolves = true, native = true;
    // Casting to a reference throws if the window is not a QFileDialog. The handler serves both
    // OpenFile calls below, and each call overwrites the captured values.
    ModalAnswer answer([&](QWidget& w) {
        auto& dialog = dynamic_cast<QFileDialog&>(w);
        folder = dialog.directory().absolutePath();
        title = dialog.windowTitle();
        filter = dialog.selectedNameFilter();
        suffix = dialog.defaultSuffix();
        mode = dialog.fileMode();
        resolves = !dialog.testOption(QFileDialog::DontResolveSymlinks);
        native = !dialog.testOption(QFileDialog::DontUseNativeDialog);
        return int(QDialog::Rejected);
    });
    // Two of these flags show in the checks: NoDereferenceLinks turns off the resolving of links,
    // and FileMustExist limits the dialog to existing files.
    const int32_t imageFlags = OpenFileFlags::LongNames | OpenFileFlags::NoDereferenceLinks |
                               OpenFileFlags::Explorer | OpenFileFlags::FileMustExist;
    EXPECT_FALSE(d.OpenFile(nullptr, imageFlags));
    EXPECT_TRUE(d.UserCancelled());
    EXPECT_EQ(d.FilePath(), scans() + QStringLiteral("/a.tif")) << "a cancelled dialog leaves the path";
    EXPECT_EQ(folder, scans());
    EXPECT_EQ(title, QStringLiteral("Browse"));
    // The default filter wins over the extension of the preset file, a.tif.
    EXPECT_EQ(filter, QStringLiteral("PDF Images (*.pdf)"));
    // Qt's suffix has no leading point, though DefaultExtension() returns .pdf with one.
    EXPECT_EQ(suffix, QStringLiteral("pdf"));
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_FALSE(resolves);
    EXPECT_FALSE(native) << "the program's own dialog, which tests can answer";

    d.setInitialPath(tmp.file(QStringLiteral("other")));
    // The file path still points into scans, so this shows that the initial folder takes
    // precedence. Without FileMustExist, a name that does not exist yet may be entered.
    EXPECT_FALSE(d.OpenFile(nullptr, OpenFileFlags::PathMustExist));
    EXPECT_EQ(folder, tmp.file(QStringLiteral("other")));
    EXPECT_EQ(mode, QFileDialog::AnyFile);
    EXPECT_TRUE(resolves);
    // Two answers prove that the second call opened a dialog of its own and the values above are
    // not left over from the first.
    EXPECT_EQ(answer.count(), 2);
}

TEST_F(FileDialog, ConfirmedOpenGivesThePathAndClearsUserCancelled)
{
    Dialog_Class d;
    // Set beforehand so that the later false can only come from the confirmed dialog.
    d.setUserCancelled(true);
    ModalAnswer answer([&](QWidget& w) {
        auto& dialog = dynamic_cast<QFileDialog&>(w);
        dialog.selectFile(scans() + QStringLiteral("/b.TIF"));
        return acceptFileDialog(dialog);
    });
    EXPECT_TRUE(d.OpenFile(nullptr, OpenFileFlags::FileMustExist));
    EXPECT_FALSE(d.UserCancelled());
    EXPECT_EQ(d.FilePath(), scans() + QStringLiteral("/b.TIF"));
    EXPECT_EQ(d.SelectedFilterIndex(), 0) << "only the save dialog records the filter";
}

TEST_F(FileDialog, SeveralFilesComeAsTheFolderAndTheNamesSeparatedByNul)
{
    Dialog_Class d;
    d.setInitialPath(scans());
    QFileDialog::FileMode mode{};
    ModalAnswer answer([&](QWidget& w) {
        auto& dialog = dynamic_cast<QFileDialog&>(w);
        mode = dialog.fileMode();
        // This is the object name of the name field inside Qt's own dialog, so the lookup depends
        // on the native dialog being off. Several names are entered in quotes, separated by a
        // space.
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("\"a.tif\" \"noextension\""));
        return acceptFileDialog(dialog);
    });
    ASSERT_TRUE(d.OpenFiles(nullptr, OpenFileFlags::FileMustExist));
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    // The path reads scans folder, NUL, a.tif, NUL, noextension, which splits into three parts.
    // The names carry no folder.
    const QStringList parts = d.FilePath().split(QChar(0));
    ASSERT_EQ(parts.size(), 3) << d.FilePath().toStdString();
    EXPECT_EQ(parts[0], scans());
    EXPECT_EQ(QStringList(parts.mid(1)),
              (QStringList{QStringLiteral("a.tif"), QStringLiteral("noextension")}));
}

TEST_F(FileDialog, SaveRecordsTheChosenFilterAndAsksBeforeOverwritingWhenTold)
{
    Dialog_Class d;
    d.AddFileType(QStringLiteral("TIFF Images"), QStringLiteral("*.tif"), true);
    d.AddFileType(QStringLiteral("PDF Images"), QStringLiteral("*.pdf"), false);
    d.setDefaultFilter(0);
    d.setFilePath(scans() + QStringLiteral("/new.tif"));
    bool confirms = false;
    QFileDialog::AcceptMode acceptMode{};
    ModalAnswer answer([&](QWidget& w) {
        auto& dialog = dynamic_cast<QFileDialog&>(w);
        confirms = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        acceptMode = dialog.acceptMode();
        // Picks the second filter although the first is the default, so the recorded filter must
        // come from the dialog.
        dialog.selectNameFilter(dialog.nameFilters().at(1));
        // A bare name is taken relative to the dialog's folder, which came from the preset path
        // new.tif, hence scans/out.pdf.
        dialog.selectFile(QStringLiteral("out.pdf"));
        return acceptFileDialog(dialog);
    });
    ASSERT_TRUE(d.SaveFile(nullptr, true));
    EXPECT_TRUE(confirms);
    EXPECT_EQ(acceptMode, QFileDialog::AcceptSave);
    EXPECT_EQ(d.FilePath(), scans() + QStringLiteral("/out.pdf"));
    // Counted from 1, so position 1 in the dialog's list is recorded as 2, and 0 is left to mean
    // that no filter was recorded.
    EXPECT_EQ(d.SelectedFilterIndex(), 2);
    EXPECT_EQ(d.SelectedFilter(), QStringLiteral("PDF Images"));
    EXPECT_EQ(d.SelectedFilterMask(), QStringLiteral("*.pdf"));

    // The same handler answers again. As confirms was true after the first save, it can only be
    // false if this dialog was shown without the overwrite question.
    EXPECT_TRUE(d.SaveFile(nullptr, false));
    EXPECT_FALSE(confirms);
}

TEST_F(FileDialog, FolderBrowserCancelledThenConfirmedWithTheSameObject)
{
    Dialog_Class d;
    bool accept = false;
    QString started, title;
    ModalAnswer answer([&](QWidget& w) {
        auto& dialog = dynamic_cast<QFileDialog&>(w);
        // Read before the folder is changed below, so it holds the start folder and not the chosen
        // one.
        started = dialog.directory().absolutePath();
        title = dialog.windowTitle();
        // The cast to int is needed because both returns of a lambda without a declared type must
        // have the same type.
        if (!accept) return int(QDialog::Rejected);
        dialog.setDirectory(tmp.file(QStringLiteral("other")));
        return acceptFileDialog(dialog);
    });
    // Cancelling is reported twice: by an empty path and by UserCancelled(), which the confirmed
    // call below must reset.
    EXPECT_EQ(d.BrowseForFolder(nullptr, QStringLiteral("Choose"), scans(), true), QString());
    EXPECT_TRUE(d.UserCancelled());
    EXPECT_EQ(started, scans());
    EXPECT_EQ(title, QStringLiteral("Choose"));
    accept = true;
    EXPECT_EQ(d.BrowseForFolder(nullptr, QStringLiteral("Choose"), scans() + nul(), false),
              tmp.file(QStringLiteral("other")));
    EXPECT_FALSE(d.UserCancelled());
    EXPECT_EQ(started, scans()) << "a start folder is read up to a NUL";
}
