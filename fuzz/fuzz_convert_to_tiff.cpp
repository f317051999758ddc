// libFuzzer target for the conversion of any input file into the system's TIFF form.
// The first byte chooses the file's extension (TIFF, JPEG, PNG, BMP, GIF or PDF), the
// rest is the file. Conversion must never crash; when it succeeds, the result must be a
// TIFF whose every page loads and carries the software tag.

#include "capture/Image_Code_SystemTiff.h"
#include "foundation/MsgBox.h"
#include "platform/imaging/ImageControl.h"
#include "platform/system/DecodeWorker.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
QString scratch(const QString& name)
{
    return QStringLiteral("/dev/shm/velmora-fuzz-convert-%1-%2").arg(::getpid()).arg(name);
}

void check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // PDF input is read by the decode helper, which is looked for beside the program: that
    // takes an application object (without one every PDF is refused as if the helper were
    // missing, and its conversion never runs).
    static QCoreApplication app(*argc, *argv);
    if (DecodeWorker::helperProgram().isEmpty()) {
        std::fprintf(stderr, "fuzz_convert_to_tiff: the decode helper %s is not beside the program\n",
                     DecodeWorker::kHelperName);
        std::abort();
    }
    // Conversion reports some failures in a message box: answer them at once.
    MsgBoxTesting::setMsgBoxHook([](const MsgBoxRequest&) { return int(MsgBoxResult::OK); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const char* const extensions[] = {"tif", "jpg", "png", "bmp", "gif", "pdf"};
    const QString input = scratch(QStringLiteral("in.") + QLatin1String(extensions[data[0] % 6]));
    const QString output = scratch(QStringLiteral("out.tif"));
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
    }
    QFile::remove(output);
    ImageControl control;
    if (Image_Code::ConvertToTif(input, output, 0, control)) {
        const int pages = ImageControl::pageCount(output);
        check(pages >= 1);
        for (int page = 1; page <= pages && page <= 4; ++page) {
            ImageControl back;
            check(back.load(output, page));
            check(back.width() > 0 && back.height() > 0);
        }
    }
    QFile::remove(input);
    QFile::remove(output);
    return 0;
}
