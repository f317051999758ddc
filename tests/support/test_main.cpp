// Test main: every test gets its own private folders for XDG data, config, cache, state,
// runtime and TMPDIR, so nothing touches the user's files or another test's, and the
// program an offscreen QApplication for the windows.

#include "forms/Debug_Form.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Under the leak checker: QtPdf's PDF engine keeps allocations of a document that failed
// to load; they are the library's, not ours. (fuzz/lsan.supp says the same for fuzzing.)
// The PostgreSQL ODBC driver (13.02) keeps the result of a statement the server refused.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6Pdf.so\n"
           "leak:psqlodbcw.so\n"
           "leak:psqlodbca.so\n";
}

namespace {
std::filesystem::path g_root;
std::filesystem::path g_current;

// The tests make and drop many page-sized images (a 1700 x 700 sheet is 4.7 MB). By
// default glibc gives each such block its own mapping, or hands a freed heap top back to
// the system, so every new page image faults in fresh memory: under a virtual machine
// that cost the barcode tests over three quarters of their time. Keep freed memory in the
// heap for the next image instead. Only the test programs' own allocation changes; what the
// tests check does not.
void keepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
#endif
}

// The program's private folder, made once; every test gets a fresh set of folders of its
// own under it (see FreshFoldersForEachTest).
void makeProgramFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/velmora-test-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) std::abort();
    g_root = buf.data();
}

// Points XDG data, config, cache, state, runtime, TMPDIR and the working folder at new,
// empty folders under `dir`.
void usePrivateFolders(const std::filesystem::path& dir)
{
    g_current = dir;
    for (const char* sub : {"data", "config", "cache", "state", "tmp"})
        std::filesystem::create_directories(dir / sub);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    // The runtime folder holds the instance channel; it must be the user's alone.
    std::filesystem::create_directories(dir / "runtime");
    std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A relative path written by a test lands in the private folder, never in the checkout.
    std::filesystem::create_directories(dir / "cwd");
    std::filesystem::current_path(dir / "cwd");
}

// One process runs a whole suite of tests (starting a test program costs about a tenth of
// a second, mostly loading its libraries), but each test still starts on a fresh data
// folder, as the program does on a new machine: nothing one test writes is seen by the next.
// Earlier tests' folders stay until the program ends, for a server or helper that one of
// them started.
class FreshFoldersForEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        usePrivateFolders(g_root / ("test-" + std::to_string(++m_count)));
    }
    int m_count = 0;
};
} // namespace

namespace TestEnv {
QString root()
{
    return QString::fromStdString(g_current.string());
}

QString programRoot()
{
    return QString::fromStdString(g_root.string());
}
} // namespace TestEnv

int main(int argc, char** argv)
{
    keepFreedMemory();
    makeProgramFolder();
    usePrivateFolders(g_root / "start");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    Debug_Form::InstallAsLogWindow();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFoldersForEachTest);
    const int rc = RUN_ALL_TESTS();
    if (!std::getenv("VELMORA_KEEP_TEST_DIR")) {
        std::error_code ec;
        std::filesystem::remove_all(g_root, ec);
    }
    return rc;
}
