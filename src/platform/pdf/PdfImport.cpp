#include "platform/pdf/PdfImport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>

namespace PdfImport {
namespace {
// Rendered pages the helper may keep waiting in the work folder before it waits for the
// parent to take them (a colour page at 300 dpi is about 35 MB).
constexpr int kPagesAhead = 3;
const QByteArray kPageMagic = "velmora-page";

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// A rendered page as a file: a text line "velmora-page <width> <height> <QImage format>
// <colours> <colour>..." and the image's lines, raw.
bool writePage(const QImage& image, const QString& path)
{
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray header = kPageMagic + ' ' + QByteArray::number(image.width()) + ' ' +
                        QByteArray::number(image.height()) + ' ' + QByteArray::number(int(image.format())) +
                        ' ' + QByteArray::number(image.colorCount());
    for (QRgb c : image.colorTable())
        header += ' ' + QByteArray::number(c);
    header += '\n';
    if (file.write(header) != header.size()) return false;
    const qsizetype bytes = (qsizetype(image.width()) * image.depth() + 7) / 8;
    for (int y = 0; y < image.height(); ++y)
        if (file.write(reinterpret_cast<const char*>(image.constScanLine(y)), bytes) != bytes) return false;
    file.close();
    QFile::remove(path);
    return QFile::rename(path + QStringLiteral(".part"), path);
}

QImage readPage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QImage();
    const QList<QByteArray> header = file.readLine(64 * 1024).trimmed().split(' ');
    if (header.size() < 5 || header[0] != kPageMagic) return QImage();
    const int width = header[1].toInt(), height = header[2].toInt(), format = header[3].toInt(),
              colours = header[4].toInt();
    const auto f = QImage::Format(format);
    if (width < 1 || height < 1 || colours < 0 || header.size() != 5 + colours ||
        (f != QImage::Format_Mono && f != QImage::Format_Grayscale8 && f != QImage::Format_RGB32))
        return QImage();
    QImage image(width, height, f);
    if (image.isNull()) return QImage();
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table << QRgb(header[5 + i].toUInt());
    if (!table.isEmpty()) image.setColorTable(table);
    const qsizetype bytes = (qsizetype(width) * image.depth() + 7) / 8;
    for (int y = 0; y < height; ++y)
        if (file.read(reinterpret_cast<char*>(image.scanLine(y)), bytes) != bytes) return QImage();
    return image;
}

int inspectJob(const QStringList& arguments)
{
    if (arguments.size() != 1) return DecodeWorker::fail(QStringLiteral("pdf-inspect <file>"));
    PdfPages pdf;
    QString error;
    if (!pdf.open(arguments[0], &error)) return DecodeWorker::fail(error);
    DecodeWorker::reportLine(QStringLiteral("pages %1").arg(pdf.pageCount()));
    for (int page = 0; page < pdf.pageCount(); ++page) {
        const QSizeF points = pdf.pageSize(page);
        PdfPages::PageImage image;
        const bool scanned = pdf.largestImage(page, &image);
        DecodeWorker::reportLine(QStringLiteral("page %1 %2 %3 %4 %5 %6 %7")
                                     .arg(page)
                                     .arg(points.width())
                                     .arg(points.height())
                                     .arg(flag(scanned))
                                     .arg(image.width)
                                     .arg(image.height)
                                     .arg(flag(image.bilevel)));
    }
    return 0;
}

int renderJob(const QStringList& arguments)
{
    if (arguments.size() != 3)
        return DecodeWorker::fail(QStringLiteral("pdf-render <file> <folder> <requests>"));
    QFile requestFile(arguments[2]);
    if (!requestFile.open(QIODevice::ReadOnly))
        return DecodeWorker::fail(QStringLiteral("Cannot read %1").arg(arguments[2]));
    QList<RenderRequest> requests;
    while (!requestFile.atEnd()) {
        const QList<QByteArray> parts = requestFile.readLine().trimmed().split(' ');
        if (parts.size() != 3) continue;
        requests.append({parts[0].toInt(), parts[1].toDouble(), parts[2] == "1"});
    }
    PdfPages pdf;
    QString error;
    if (!pdf.open(arguments[0], &error)) return DecodeWorker::fail(error);
    const QDir folder(arguments[1]);
    QStringList waiting;
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const RenderRequest& r = requests[i];
        // A page too large for the limits at the resolution asked for (a poster) is
        // rendered at the largest resolution that fits, and the parent told so.
        double dpi = r.dpi;
        if (r.page >= 0 && r.page < pdf.pageCount()) {
            const QSizeF points = pdf.pageSize(r.page);
            const double fitting = PdfPages::fittingDpi(points, r.dpi);
            if (fitting > 0 && fitting < r.dpi) {
                dpi = fitting;
                DecodeWorker::reportLine(
                    QStringLiteral(
                        "note %1 Page %2 is too large to render at %3 dpi (%4 x %5 pixels); it was "
                        "rendered at %6 dpi")
                        .arg(i)
                        .arg(r.page + 1)
                        .arg(r.dpi)
                        .arg(std::round(points.width() / 72.0 * r.dpi))
                        .arg(std::round(points.height() / 72.0 * r.dpi))
                        .arg(dpi));
            }
        }
        const QImage image = pdf.renderImage(r.page, dpi, r.bilevelScan, &error);
        if (image.isNull()) {
            DecodeWorker::reportLine(QStringLiteral("blank %1 %2").arg(i).arg(error));
            continue;
        }
        // The parent takes the files in order and removes them; do not run far ahead.
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [](const QString& f) { return !QFile::exists(f); }),
                      waiting.end());
        while (waiting.size() >= kPagesAhead) {
            QThread::msleep(5);
            waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                         [](const QString& f) { return !QFile::exists(f); }),
                          waiting.end());
        }
        const QString path = folder.filePath(QStringLiteral("page%1.raw").arg(i));
        if (!writePage(image, path)) return DecodeWorker::fail(QStringLiteral("Cannot write %1").arg(path));
        waiting << path;
        DecodeWorker::reportLine(QStringLiteral("page %1 %2 %3").arg(i).arg(dpi, 0, 'g', 10).arg(path));
    }
    return 0;
}

DecodeWorker::Options& currentOptions()
{
    static DecodeWorker::Options options = [] {
        DecodeWorker::Options o;
        o.timeoutMs = 120000;
        o.memoryLimitBytes = int64_t(4) << 30;
        return o;
    }();
    return options;
}
} // namespace

DecodeWorker::Options importOptions()
{
    return currentOptions();
}

DecodeWorker::Options Testing::setImportOptions(const DecodeWorker::Options& options)
{
    const DecodeWorker::Options previous = currentOptions();
    currentOptions() = options;
    return previous;
}

Document::Document(const DecodeWorker::Options& options) : m_options(options) {}

bool Document::open(const QString& path, QString* error)
{
    m_path = path;
    m_pages.clear();
    m_limitPassed = false;
    int count = -1;
    const DecodeWorker::Result result =
        DecodeWorker::run(QStringLiteral("pdf-inspect"), {path}, m_options, [&](const QString& line) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() == 2 && parts[0] == QLatin1String("pages")) {
                count = parts[1].toInt();
            } else if (parts.size() == 8 && parts[0] == QLatin1String("page") &&
                       parts[1].toInt() == m_pages.size()) {
                PageInfo info;
                info.points = QSizeF(parts[2].toDouble(), parts[3].toDouble());
                info.scanned = parts[4] == QLatin1String("1");
                info.image.width = parts[5].toInt();
                info.image.height = parts[6].toInt();
                info.image.bilevel = parts[7] == QLatin1String("1");
                m_pages.append(info);
            }
            return true;
        });
    if (result.outcome != DecodeWorker::Outcome::Done) {
        m_limitPassed = result.outcome == DecodeWorker::Outcome::TimedOut ||
                        result.outcome == DecodeWorker::Outcome::OutOfMemory ||
                        result.outcome == DecodeWorker::Outcome::Crashed;
        m_pages.clear();
        if (error)
            *error = result.outcome == DecodeWorker::Outcome::Failed
                         ? result.message
                         : DecodeWorker::describe(result, path, m_options);
        return false;
    }
    if (count < 1 || m_pages.size() != count) {
        m_pages.clear();
        if (error) *error = QStringLiteral("%1: the page list could not be read").arg(path);
        return false;
    }
    return true;
}

bool Document::render(const QList<RenderRequest>& requests, const PageHandler& onPage, QString* error)
{
    m_limitPassed = false;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        if (error) *error = QStringLiteral("No work folder for the pages of %1").arg(m_path);
        return false;
    }
    QFile requestFile(folder.filePath(QStringLiteral("requests")));
    if (!requestFile.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("No work folder for the pages of %1").arg(m_path);
        return false;
    }
    for (const RenderRequest& r : requests)
        requestFile.write(QStringLiteral("%1 %2 %3\n")
                              .arg(r.page)
                              .arg(r.dpi, 0, 'g', 10)
                              .arg(flag(r.bilevelScan))
                              .toUtf8());
    requestFile.close();
    int next = 0;
    bool stopped = false;
    QString note; // what the helper said of the next page before handing it over
    const DecodeWorker::Result result =
        DecodeWorker::run(QStringLiteral("pdf-render"), {m_path, folder.path(), requestFile.fileName()},
                          m_options, [&](const QString& line) {
                              const QStringList parts = line.split(QLatin1Char(' '));
                              if (parts.size() < 2 || parts[1].toInt() != next) return true;
                              PixImage image;
                              QString problem;
                              double dpi = requests[next].dpi;
                              if (parts[0] == QLatin1String("note")) {
                                  note = line.section(QLatin1Char(' '), 2);
                                  return true;
                              }
                              if (parts[0] == QLatin1String("page") && parts.size() >= 4) {
                                  const double used = parts[2].toDouble();
                                  if (used > 0 && used <= dpi) dpi = used;
                                  const QString file = line.section(QLatin1Char(' '), 3);
                                  const QImage rendered = readPage(file);
                                  QFile::remove(file);
                                  image = PixImage::fromQImage(rendered);
                                  if (image.isNull())
                                      problem = QStringLiteral("the rendered page could not be read back");
                                  else
                                      problem = note;
                                  note.clear();
                              } else if (parts[0] == QLatin1String("blank")) {
                                  problem = line.section(QLatin1Char(' '), 2);
                              } else {
                                  return true;
                              }
                              if (!image.isNull()) {
                                  image.setResolution(dpi, dpi);
                                  image.setResolutionUnit(2);
                              }
                              if (!onPage(next, image, problem)) {
                                  stopped = true;
                                  return false;
                              }
                              ++next;
                              return true;
                          });
    if (stopped) return false;
    if (result.outcome != DecodeWorker::Outcome::Done || next != requests.size()) {
        m_limitPassed = result.outcome == DecodeWorker::Outcome::TimedOut ||
                        result.outcome == DecodeWorker::Outcome::OutOfMemory ||
                        result.outcome == DecodeWorker::Outcome::Crashed;
        if (error)
            *error = result.outcome == DecodeWorker::Outcome::Done
                         ? QStringLiteral("%1: not every page was rendered").arg(m_path)
                     : result.outcome == DecodeWorker::Outcome::Failed
                         ? result.message
                         : DecodeWorker::describe(result, m_path, m_options);
        return false;
    }
    return true;
}

std::map<QString, DecodeWorker::Job> jobs()
{
    return {{QStringLiteral("pdf-inspect"), inspectJob}, {QStringLiteral("pdf-render"), renderJob}};
}
} // namespace PdfImport
