/*
 * Runs the clean-up over whole files on disk through Cleanup_Image and checks what is left of the
 * document and its folder. A test writes a TIFF into a temporary folder, switches on some
 * settings, makes the call and then reads the pages back to compare pixels, page count or saved
 * annotations. Besides the pages, the tests cover the lock file that marks a document as cleaned,
 * and the way the file is replaced, observed by watching the folder through inotify. Rows that
 * share a folder clear it first, since a lock left by one row would decide the next.
 */
#include "capture/CleanUp_Code.h"
#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "support/LoggedTest.h"
#include "support/MarksKept.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

using namespace CleanUp_Code;

namespace {
class CleanUpChainFile : public LoggedTest
{
protected:
    // A TIFF of the pages in a folder of its own ("in/doc.tif").
    QString writeDocument(const QList<PixImage>& pages)
    {
        QDir().mkpath(tmp.file(QStringLiteral("in")));
        const QString path = tmp.file(QStringLiteral("in/doc.tif"));
        for (qsizetype i = 0; i < pages.size(); ++i) {
            ImageFiles::SaveOptions options;
            // The first page starts the file, the later ones are added to it.
            options.append = i > 0;
            // EXPECT is used because ASSERT returns without a value and so cannot stand in a
            // function that returns something.
            EXPECT_TRUE(ImageFiles::writePage(path, pages[i], {}, options));
        }
        return path;
    }
    QString lockFile() const { return tmp.file(QStringLiteral("in/lock/enhanced.lck")); }
    static QList<QImage> pagesOf(const QString& path)
    {
        QList<QImage> pages;
        // Pages are numbered from 1. They are returned as RGB pixels, so they can be compared with
        // pages of any depth.
        for (int n = 1; n <= ImageFiles::pageCount(path); ++n) {
            PixImage page;
            EXPECT_TRUE(ImageFiles::readPage(path, n, &page, nullptr));
            pages.append(TestPages::pixels(page));
        }
        return pages;
    }
    static PixImage darkPage()
    {
        QImage canvas = TestPages::canvas(300, 400);
        canvas.fill(Qt::black);
        return TestPages::page(canvas, 1);
    }
    static PixImage textPage(int seedWidth) { return TestPages::textPage(seedWidth, 400); }

    TempFolder tmp;
};

// The entries of a folder that came and went while it was watched (inotify), in order:
// "+name" made, "-name" removed, "<name" renamed away, ">name" renamed in.
class CleanUpFolderChanges
{
public:
    // Without IN_NONBLOCK the read in taken() would wait for further events once the queue is
    // empty, and the test would hang.
    explicit CleanUpFolderChanges(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // If the folder cannot be watched, the descriptor is closed and set to -1. A test must
        // therefore check watching() first, or an empty list would look like a folder in which
        // nothing happened.
        if (m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                           IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~CleanUpFolderChanges()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    // The object owns its descriptor. A copy would close the same number a second time.
    CleanUpFolderChanges(const CleanUpFolderChanges&) = delete;
    CleanUpFolderChanges& operator=(const CleanUpFolderChanges&) = delete;
    bool watching() const { return m_fd >= 0; }
    // The changes so far (the kernel queued each as it happened).
    QStringList taken()
    {
        QStringList changes;
        alignas(inotify_event) char buffer[64 * 1024];
        // Reading takes the events out of the queue, so a later call returns only what came after.
        // The loop ends when read gives -1 because nothing is waiting.
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (const char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                const char kind = (event->mask & IN_CREATE)       ? '+'
                                  : (event->mask & IN_DELETE)     ? '-'
                                  : (event->mask & IN_MOVED_FROM) ? '<'
                                                                  : '>';
                changes << QLatin1Char(kind) + QFile::decodeName(event->name);
                // Events vary in length: len counts the name with the zero bytes that pad it, and
                // the next event starts right behind. The name itself ends at its first zero byte.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return changes;
    }

private:
    int m_fd = -1;
};
} // namespace

TEST_F(CleanUpChainFile, WithoutAnyStepTheFileIsUntouchedAndNoLockIsWritten)
{
    const QString path = writeDocument({textPage(300), textPage(320)});
    const QByteArray before = TempFolder::read(path);
    CleanUpSettings settings;
    settings.IEResize = true; // resizing alone is for scans only
    CleanUpState state;
    // The page count is reported even if no step runs. Starting at -1 shows that the value was
    // really written.
    int left = -1;
    ASSERT_TRUE(Cleanup_Image(path, false, settings, state, "Main_Form", 0, &left));
    EXPECT_EQ(TempFolder::read(path), before);
    EXPECT_FALSE(QFile::exists(lockFile()));
    EXPECT_EQ(left, 2);
}

TEST_F(CleanUpChainFile, LockFileKeepsTheFileAsItIsUnlessIgnored)
{
    // A lock stops the clean-up unless it is to be ignored. A run that respects locks leaves one
    // behind after cleaning, while a run that ignores them neither writes one nor removes one that
    // is there.
    const struct
    {
        bool lockThere, ignore;
        bool cleaned, lockAfter;
    } cases[] = {{false, false, true, true},
                 {true, false, false, true},
                 {true, true, true, true},
                 {false, true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lock " << c.lockThere << " ignore " << c.ignore);
        // The lock of the row before would otherwise still be there and change the outcome.
        QDir(tmp.file(QStringLiteral("in"))).removeRecursively();
        const PixImage page = textPage(300);
        const QString path = writeDocument({page});
        // An empty file is enough, its presence alone counts.
        if (c.lockThere) tmp.write(QStringLiteral("in/lock/enhanced.lck"), QByteArray());
        CleanUpSettings settings;
        // Negating changes the page plainly, so a cleaned page cannot be confused with one left
        // alone, and a page cleaned twice would show up as the original.
        settings.IENegate = true;
        CleanUpState state;
        ASSERT_TRUE(Cleanup_Image(path, c.ignore, settings, state, "Main_Form"));
        PixImage negated = page;
        ASSERT_TRUE(ImageOps::negate(negated));
        EXPECT_EQ(pagesOf(path), QList<QImage>{TestPages::pixels(c.cleaned ? negated : page)});
        EXPECT_EQ(QFile::exists(lockFile()), c.lockAfter);
    }
}

TEST_F(CleanUpChainFile, DuplicateDarkPagesAreLeftOutOfAnImport)
{
    const PixImage a = textPage(300), b = textPage(340);
    // Only a dark page directly after another one is a duplicate. The last one follows page b and
    // therefore stays, which leaves four of five pages.
    const QString path = writeDocument({a, darkPage(), darkPage(), b, darkPage()});
    CleanUpSettings settings;
    settings.UseBatchScanning = settings.UseBlackSeparator = settings.RemoveExtraSeparators = true;
    CleanUpState state;
    int left = 0;
    ASSERT_TRUE(Cleanup_Image(path, true, settings, state, "Main_Form", 0, &left));
    // The outer parentheses keep the commas between the braces from being read as further macro
    // arguments.
    EXPECT_EQ(pagesOf(path), (QList<QImage>{TestPages::pixels(a), TestPages::pixels(darkPage()),
                                            TestPages::pixels(b), TestPages::pixels(darkPage())}));
    EXPECT_EQ(left, 4);
}

TEST_F(CleanUpChainFile, SplitGivesTopThenBottomOfEveryPage)
{
    QList<PixImage> pages;
    QList<QImage> expected;
    for (int i = 0; i < 3; ++i) {
        // The widths of 300, 310 and 320 make the pages distinct, so halves that end up in the
        // wrong order or under the wrong page are noticed.
        QImage canvas = TestPages::canvas(300 + 10 * i, 400);
        TestPages::paintText(canvas, QRect(10, 10, 280, 380));
        pages.append(TestPages::page(canvas, 1));
        expected.append(TestPages::pixels(TestPages::page(canvas.copy(0, 0, canvas.width(), 200), 1)));
        expected.append(TestPages::pixels(TestPages::page(canvas.copy(0, 200, canvas.width(), 200), 1)));
    }
    const QString path = writeDocument(pages);
    CleanUpSettings settings;
    settings.SplitPercentage = 50;
    settings.SplitHorizontal = true;
    CleanUpState state;
    int left = 0;
    ASSERT_TRUE(Cleanup_Image(path, false, settings, state, "Main_Form", 0, &left));
    EXPECT_EQ(pagesOf(path), expected);
    // Three pages in two halves each make six.
    EXPECT_EQ(left, 6);
    EXPECT_TRUE(QFile::exists(lockFile())) << "the split pass marks the file";
}

TEST_F(CleanUpChainFile, UnreadableFileIsLoggedAndLeftAsItIs)
{
    QDir().mkpath(tmp.file(QStringLiteral("in")));
    const QString path = tmp.write(QStringLiteral("in/doc.tif"), "not a picture");
    CleanUpSettings settings;
    settings.IEDeskew = true;
    CleanUpState state;
    EXPECT_FALSE(Cleanup_Image(path, false, settings, state, "Main_Form"));
    EXPECT_EQ(TempFolder::read(path), QByteArray("not a picture"));
    EXPECT_FALSE(QFile::exists(lockFile()));
    // Nothing is left beside it: no temporary file, hidden or not.
    EXPECT_EQ(QDir(tmp.file(QStringLiteral("in"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("doc.tif")});
}

// The input queue cleans its work file where it waits, and the program may be killed at any
// moment of that: the file is there at every moment, the old one whole until the cleaned one
// goes over it in one rename, and all that is written beside it on the way is a hidden
// temporary file, which the queue's pickup removes after a kill (a file of another name would
// be taken for work and sent to the Errors folder, and the document with it).
TEST_F(CleanUpChainFile, TheFileIsReplacedInOneRenameAndOnlyHiddenTemporaryFilesAreWrittenBesideIt)
{
    // Both documents start with two pages. A split doubles them to four, with or without the page
    // step after it, and a document of dark pages only ends with none. A split percentage of 0
    // means no split, although SplitHorizontal is set in each row.
    const struct
    {
        const char* what;
        int32_t split;
        bool deskew;
        bool darkPagesOnly;
        int pagesLeft;
    } cases[] = {
        {"a page step", 0, true, false, 2},
        {"a split", 50, false, false, 4},
        {"a split and a page step", 50, true, false, 4},
        {"every page left out", 0, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(tmp.file(QStringLiteral("in"))).removeRecursively();
        const QString path = c.darkPagesOnly ? writeDocument({darkPage(), darkPage()})
                                             : writeDocument({textPage(300), textPage(340)});
        CleanUpSettings settings;
        settings.SplitPercentage = c.split;
        settings.SplitHorizontal = true;
        settings.IEDeskew = c.deskew;
        settings.UseBatchScanning = settings.UseBlackSeparator = settings.RemoveExtraSeparators =
            c.darkPagesOnly;
        CleanUpState state;
        // The watch starts after the document is written, so the events from writing it are not
        // among the changes.
        CleanUpFolderChanges changes(tmp.file(QStringLiteral("in")));
        ASSERT_TRUE(changes.watching());
        int left = -1;
        // Locks are ignored here, so no lock is written. A lock folder made in the watched folder
        // would count as something written beside the document and fail the name check below.
        ASSERT_TRUE(Cleanup_Image(path, true, settings, state, "Main_Form", 0, &left));
        EXPECT_EQ(left, c.pagesLeft);
        if (c.pagesLeft > 0)
            EXPECT_EQ(ImageFiles::pageCount(path), c.pagesLeft);
        else
            EXPECT_EQ(QFileInfo(path).size(), 0) << "the file is left without pages";

        const QStringList seen = changes.taken();
        // Without this check the loop below would also pass if nothing had been recorded.
        EXPECT_TRUE(seen.contains(QStringLiteral(">doc.tif"))) << seen.join(u' ').toStdString();
        for (const QString& change : seen) {
            const QString name = change.mid(1);
            if (name == QLatin1String("doc.tif"))
                EXPECT_EQ(change.toStdString(), ">doc.tif")
                    << "the file only ever changes by a rename over it: " << seen.join(u' ').toStdString();
            else
                EXPECT_TRUE(name.startsWith(u'.') && name.endsWith(QLatin1String(".tmp")))
                    << "written beside it: " << name.toStdString();
        }
        EXPECT_EQ(QDir(tmp.file(QStringLiteral("in"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("doc.tif")});
    }
}

// A page imported with annotations saved on it (a file Velmora wrote earlier) keeps them over
// what they marked when the import's clean-up turns, mirrors, crops or splits the page.
TEST_F(CleanUpChainFile, AnnotationsSavedOnAnImportedPageMoveWithItsPixels)
{
    const QRect blackOut(20, 30, 40, 20); // on a page of 300 x 400
    const struct
    {
        const char* name;
        std::function<void(CleanUpSettings&)> set;
        // The expected places follow from the page size. Mirrored, the left edge is 300 - 20 - 40
        // = 240. Turned half round, the top is also 400 - 30 - 20 = 350. Turned left, the old top
        // 30 becomes the left edge, the new top is 240, and width and height change places. A
        // split puts the mark on both pages: the lower half starts at y = 200, so there the mark
        // lies at 30 - 200 = -170, above the page.
        QList<QRect> expected; // the black-out on each page written
    } cases[] = {
        {"mirror", [](CleanUpSettings& s) { s.IEMirror = true; }, {QRect(240, 30, 40, 20)}},
        {"turned half round", [](CleanUpSettings& s) { s.IERotate180 = true; }, {QRect(240, 350, 40, 20)}},
        {"turned left", [](CleanUpSettings& s) { s.IERotateLeft90 = true; }, {QRect(30, 240, 20, 40)}},
        {"border of 10 removed",
         [](CleanUpSettings& s) {
             s.IECropBorder = true;
             s.IECropBorderPixels = 10;
         },
         {QRect(10, 20, 40, 20)}},
        {"split across the middle",
         [](CleanUpSettings& s) {
             s.SplitPercentage = 50;
             s.SplitHorizontal = true;
         },
         {QRect(20, 30, 40, 20), QRect(20, -170, 40, 20)}},
    };
    AnnotationModel saved;
    saved.createLayer(QStringLiteral("kept"));
    saved.append(Annotation::withBounds(AnnotationKind::Rectangle, blackOut));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(tmp.file(QStringLiteral("in"))).removeRecursively();
        QDir().mkpath(tmp.file(QStringLiteral("in")));
        const QString path = tmp.file(QStringLiteral("in/doc.tif"));
        // The annotations travel as text in a TIFF tag of the page, the same tag that is read back
        // after the clean-up.
        ASSERT_TRUE(ImageFiles::writePage(path, textPage(300),
                                          {{AnnotationTag::kTiffTag, AnnotationTag::toTagText(saved)}}, {}));
        CleanUpSettings settings;
        c.set(settings);
        CleanUpState state;
        ASSERT_TRUE(Cleanup_Image(path, true, settings, state, "Main_Form"));
        ASSERT_EQ(ImageFiles::pageCount(path), c.expected.size());
        for (int n = 1; n <= c.expected.size(); ++n) {
            PixImage page;
            ImageFiles::PageTags tags;
            ASSERT_TRUE(ImageFiles::readPage(path, n, &page, &tags));
            AnnotationModel model;
            ASSERT_TRUE(AnnotationTag::fromTagText(tags.value(AnnotationTag::kTiffTag), model));
            // The count is asserted before the first item is used, so a lost mark ends the test
            // instead of reading from an empty list.
            ASSERT_EQ(model.annotationCount(), 1);
            EXPECT_EQ(model.layer(model.firstLayerId())->items().first().bounds(), c.expected[n - 1]) << "page " << n;
        }
    }
}

// The import's automatic border removal (0, and -3: a tenth of an inch, then automatic) finds
// the page's content by its pixels; a mark saved on the page is content the operator sees,
// so it stays on the page where it lay beside the text. The row without a mark is the control.
TEST_F(CleanUpChainFile, AnImportsAutomaticBorderRemovalKeepsASavedMarkOnThePage)
{
    const QRect margin = MarksKept::kLetterMargin;
    for (const int mode : {0, -3})
        for (const bool marked : {false, true}) {
            SCOPED_TRACE(
                QStringLiteral("mode %1, %2").arg(mode).arg(marked ? "marked" : "control").toStdString());
            const QString path = tmp.file(QStringLiteral("doc.tif"));
            QFile::remove(path);
            // For the control row the tags stay empty, so the file carries no annotation tag.
            ImageFiles::PageTags tags;
            if (marked) {
                AnnotationModel saved;
                saved.createLayer(QStringLiteral("kept"));
                saved.append(Annotation::withBounds(AnnotationKind::Rectangle, margin));
                tags.insert(AnnotationTag::kTiffTag, AnnotationTag::toTagText(saved));
            }
            ASSERT_TRUE(ImageFiles::writePage(path, MarksKept::letterPage(), tags, {}));
            CleanUpSettings settings;
            settings.IECropBorder = true;
            settings.IECropBorderPixels = mode;
            CleanUpState state;
            ASSERT_TRUE(Cleanup_Image(path, true, settings, state, "Main_Form"));
            // A fatal failure inside the helper only leaves the helper. The macro ends this test
            // as well, so the remaining rows do not run on. The control row passes a null
            // rectangle, since it has no mark to keep.
            ASSERT_NO_FATAL_FAILURE(MarksKept::expectLetterCroppedKeeping(path, marked ? margin : QRect()));
        }
}
