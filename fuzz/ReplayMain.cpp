// The main of a fuzz target in the normal build (fuzz/CMakeLists.txt): instead of fuzzing,
// it runs the target once on each input it is given, as libFuzzer does when it is handed
// files, so that the test run replays the seed corpus and the past crashers.
//   fuzz_<name> [path...]
// A folder stands for every file under it, sorted by path; files and folders run in the
// order given. Each input's path is printed before it runs, so that a crash names it.
// A path that does not exist fails the run (exit status 1) before any input runs, and a file
// that cannot be read stops it there. Without paths the target runs once on an empty input.
// LLVMFuzzerInitialize runs first when the target has one, with the program's arguments.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {
namespace fs = std::filesystem;

// The files a path stands for, appended to *files; false when the path does not exist or a
// folder under it cannot be read.
bool collect(const fs::path& path, std::vector<fs::path>* files)
{
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        files->push_back(path);
        return true;
    }
    if (!fs::is_directory(path, error)) {
        std::fprintf(stderr, "replay: %s: no such file or folder\n", path.c_str());
        return false;
    }
    std::vector<fs::path> found;
    fs::recursive_directory_iterator it(path, fs::directory_options::follow_directory_symlink, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error)) found.push_back(it->path());
    if (error) {
        std::fprintf(stderr, "replay: %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    std::sort(found.begin(), found.end());
    files->insert(files->end(), found.begin(), found.end());
    return true;
}

bool readFile(const fs::path& path, std::vector<char>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Runs the target on a copy of the bytes in a block of exactly their size, so that the
// sanitizers see a read past the end of the input.
void run(const std::vector<char>& bytes)
{
    const std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    LLVMFuzzerTestOneInput(copy.get(), bytes.size());
}
} // namespace

int main(int argc, char** argv)
{
    const bool noPaths = argc <= 1;
    std::vector<fs::path> files;
    bool missing = false;
    for (int i = 1; i < argc; ++i)
        missing = !collect(argv[i], &files) || missing;
    if (missing) return 1;

    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);

    if (noPaths) {
        std::fprintf(stderr, "replay: (empty input)\n");
        run({});
    }
    std::vector<char> bytes;
    for (const fs::path& file : files) {
        if (!readFile(file, &bytes)) {
            std::fprintf(stderr, "replay: %s: cannot be read\n", file.c_str());
            return 1;
        }
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
        run(bytes);
    }
    std::fprintf(stderr, "replay: %zu input(s) ran\n", noPaths ? size_t(1) : files.size());
    return 0;
}
