/*
 * Changes one PDF through qpdf: keywords, bookmarks, watermark, encryption, and pages added or
 * removed. A successful open() has to come first; the edits then gather in the qpdf object tree,
 * and write() alone puts them on disk, through a temporary file beside the target that is renamed
 * into place. Damage that qpdf merely warns about counts as failure, both on opening and after
 * writing. Exceptions from qpdf are caught in the public methods and turned into false or a zero
 * page count, with the reason for a failed edit kept in m_error. Copying one file over another
 * uses the same replacement step without an open document.
 */
#include "platform/pdf/PdfEditor.h"

#include "platform/text/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

// qpdf's smart-pointer transition: use its std::shared_ptr interface only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <vector>

namespace {
// Bookmark titles are cut to this many characters.
constexpr int kMaxTitleLength = 255;
constexpr double kPi = 3.14159265358979323846;
// Items walked along an outline's top level at most (a /Next chain may loop).
constexpr int kMaxOutlineWalk = 100000;
// The grey of watermark text (0 black, 1 white).
constexpr double kWatermarkGrey = 0.8;
// The name the watermark font is given in page resources (a digit is added when a page
// already uses it for another font).
const char* const kWatermarkFont = "/VmWm";

// Helvetica's advance widths (1/1000 em) of the characters 32 to 126; others count as 556.
constexpr int kHelveticaWidths[95] = {
    278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, // space to /
    556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, // 0 to ?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, // @ to O
    667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, // P to _
    333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, // ` to o
    556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};     // p to ~

// qpdf takes file names as bytes, so the path is put into the system's file name encoding first.
std::string encodeName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString describe(const std::exception& e)
{
    return QString::fromLocal8Bit(e.what());
}

// The first warning qpdf gave, or empty.
QString firstWarning(QPDF& pdf)
{
    if (!pdf.anyWarnings()) return QString();
    // Taking the list also empties it inside qpdf, so a warning is reported once and a later call
    // sees only those that came after.
    const std::vector<QPDFExc> warnings = pdf.getWarnings();
    return warnings.empty() ? QStringLiteral("damaged") : QString::fromLocal8Bit(warnings.front().what());
}

// A text string for the document: plain bytes when it is printable ASCII, else UTF-16BE
// with its byte-order mark, which every reader takes (PDFDocEncoding's upper half is
// read differently by some).
QPDFObjectHandle textString(const QString& text)
{
    // One character outside 32 to 126 switches the whole string to UTF-16, since the two forms
    // cannot be mixed.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
    if (ascii) return QPDFObjectHandle::newString(text.toStdString());
    std::string bytes = "\xFE\xFF";
    for (const QChar c : text) {
        // High byte first, as the mark FE FF announces: U+20AC adds the bytes 20 AC. Surrogate
        // pairs pass through as two units.
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xFF);
    }
    return QPDFObjectHandle::newString(bytes);
}

// PDF numbers may not have an exponent, hence the fixed format with four decimals. Trailing zeros
// go only while there is a decimal point, so 12.5000 becomes 12.5 and 100.0000 becomes 100, not 1.
// A tiny negative value such as -0.00001 ends up as -0 and is written as 0.
QByteArray number(double v)
{
    QByteArray text = QByteArray::number(v, 'f', 4);
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.')))
        text.chop(1);
    return text == "-0" ? QByteArray("0") : text;
}

// The text as a PDF string literal of Windows-1252 bytes, and its width in 1/1000 em.
QByteArray winAnsiLiteral(const QString& text, int* width)
{
    QByteArray literal = "(";
    *width = 0;
    for (const QChar c : text) {
        int b = TextCodec::windows1252Byte(c);
        // Also takes in a negative result, and keeps the index into the width table from falling
        // below zero. The width is counted after this replacement, so it matches what is drawn:
        // "Hi" is 722 + 222 = 944.
        if (b < 32) b = '?';
        *width += (b >= 32 && b <= 126) ? kHelveticaWidths[b - 32] : 556;
        // Unescaped, these would end the literal, nest inside it or start an escape.
        if (b == '(' || b == ')' || b == '\\') {
            literal += '\\';
            literal += char(b);
        } else if (b > 126) {
            // Three octal digits keep the content stream plain ASCII: byte 233 is written as \351.
            literal += '\\';
            literal += char('0' + ((b >> 6) & 7));
            literal += char('0' + ((b >> 3) & 7));
            literal += char('0' + (b & 7));
        } else {
            literal += char(b);
        }
    }
    return literal + ")";
}

// Unlike QFile::rename, the C function replaces an existing target. Both names have to be on the
// same file system, which holds here because the temporary names only add a suffix to the
// target's.
[[nodiscard]] bool rename(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Puts the complete file `fresh` in place of target: the original is renamed aside,
// the new one renamed in, and the original removed only when that worked.
[[nodiscard]] bool install(const QString& fresh, const QString& target, QString* error)
{
    // The fresh file is used up either way: it becomes the target or is removed on failure, so
    // callers have nothing to clean up.
    const QFileInfo old(target);
    if (!old.exists()) {
        if (rename(fresh, target)) return true;
        QFile::remove(fresh);
        *error = QStringLiteral("Cannot create %1").arg(target);
        return false;
    }
    // Done before the swap, so the replacement has the old file's permissions from the moment it
    // carries the name.
    QFile::setPermissions(fresh, old.permissions());
    const QString aside = target + QStringLiteral(".~old");
    // A copy left from an earlier replacement is dropped here, so that the suffixed name holds the
    // current original.
    QFile::remove(aside);
    if (!rename(target, aside)) {
        QFile::remove(fresh);
        *error = QStringLiteral("Cannot rename %1 aside").arg(target);
        return false;
    }
    if (!rename(fresh, target)) {
        // At this point nothing stands under the target's name, so the original is moved back. If
        // that fails too, the message has to tell the user where the original is.
        const bool putBack = rename(aside, target);
        QFile::remove(fresh);
        *error =
            putBack
                ? QStringLiteral("Cannot replace %1").arg(target)
                : QStringLiteral("Cannot replace %1; the file as it was is kept as %2").arg(target, aside);
        return false;
    }
    QFile::remove(aside);
    return true;
}

// The writer's output into a file, every failure raised: a short write or a disk that
// fills up while the buffered rest goes out stops the write instead of leaving a cut file
// that looks complete.
class CheckedFileOutput : public Pipeline
{
public:
    // The last stage of the writer's output, hence no next pipeline. A file that cannot be opened
    // raises at once, before anything is written.
    explicit CheckedFileOutput(const QString& path) : Pipeline("output file", nullptr), m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(m_file.errorString().toStdString());
    }
    void write(unsigned char const* data, size_t len) override
    {
        if (m_file.write(reinterpret_cast<const char*>(data), qint64(len)) != qint64(len))
            throw std::runtime_error(m_file.errorString().toStdString());
    }
    // The writer may finish its output more than once; the file stays open for close().
    void finish() override
    {
        if (!m_file.flush()) throw std::runtime_error(m_file.errorString().toStdString());
    }
    // Brings everything to the disk and closes the file.
    void close()
    {
        // flush hands Qt's buffer to the system and fsync then forces it to the disk; the other
        // way round, the buffered rest would miss the sync.
        if (!m_file.flush() || ::fsync(m_file.handle()) != 0)
            throw std::runtime_error(m_file.errorString().toStdString());
        m_file.close();
        // QFile::close() returns nothing, so a failure while closing shows only in the error
        // state.
        if (m_file.error() != QFileDevice::NoError)
            throw std::runtime_error(m_file.errorString().toStdString());
    }

private:
    QFile m_file;
};

QString randomPassword()
{
    // The generator fills whole 32-bit words, so the length must be a multiple of four: 24 bytes
    // are 6 words and give 48 hex digits.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}
} // namespace

// Everything that belongs to the open document except its path, so close() can reset it all by
// putting a new Data in place.
struct PdfEditor::Data
{
    // Shared, because an editor that took pages from this document holds on to it in its sources.
    std::shared_ptr<QPDF> pdf;
    // Documents whose pages were added: their data is read when this one is written.
    std::vector<std::shared_ptr<QPDF>> sources;
    // The encryption settings are only stored here and reach the file in write().
    bool encrypt = false;
    std::string userPassword;
    std::string ownerPassword;
    Permissions permissions;
    // Not initialised until the first watermark; after that one font object serves all pages and
    // later watermarks.
    QPDFObjectHandle watermarkFont;
};

PdfEditor::PdfEditor() : d(std::make_unique<Data>()) {}

// Defined here, where Data is complete, because unique_ptr needs the full type to delete it.
PdfEditor::~PdfEditor() = default;

bool PdfEditor::fail(const QString& text)
{
    m_error = text;
    return false;
}

// Sets the error text itself, so the editing methods can simply return false.
bool PdfEditor::requireOpen()
{
    return isOpen() || fail(QStringLiteral("No PDF is open"));
}

bool PdfEditor::isOpen() const
{
    return d->pdf != nullptr;
}

bool PdfEditor::open(const QString& path, const QString& password)
{
    // The previous document goes first, with its unsaved changes and encryption settings, so a
    // failed open leaves nothing open.
    close();
    m_error.clear();
    if (!QFileInfo(path).isFile()) return fail(QStringLiteral("%1 does not exist").arg(path));
    auto pdf = std::make_shared<QPDF>();
    // Warnings are kept off the error stream but still collected for firstWarning.
    pdf->setSuppressWarnings(true);
    // Without recovery, a broken cross-reference table raises an error instead of being rebuilt by
    // guesswork.
    pdf->setAttemptRecovery(false);
    try {
        const std::string pw = password.toStdString();
        const std::string name = encodeName(path);
        pdf->processFile(name.c_str(), pw.empty() ? nullptr : pw.c_str());
        // Reads the page tree now, so that a damaged one is found before any change.
        if (QPDFPageDocumentHelper(*pdf).getAllPages().empty())
            return fail(QStringLiteral("%1 has no pages").arg(path));
    } catch (const std::exception& e) {
        return fail(QStringLiteral("%1 cannot be read: %2").arg(path, describe(e)));
    }
    if (const QString warning = firstWarning(*pdf); !warning.isEmpty())
        return fail(QStringLiteral("%1 is damaged: %2").arg(path, warning));
    // Set only after all checks have passed, so isOpen() means that the page tree was read without
    // a warning.
    d->pdf = pdf;
    m_path = path;
    return true;
}

// Zero stands both for no open document and for a page tree that cannot be read.
int PdfEditor::pageCount() const
{
    if (!d->pdf) return 0;
    try {
        return int(QPDFPageDocumentHelper(*d->pdf).getAllPages().size());
    } catch (const std::exception&) {
        return 0;
    }
}

bool PdfEditor::setKeywords(const QString& keywords)
{
    if (!requireOpen()) return false;
    try {
        QPDFObjectHandle trailer = d->pdf->getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        // The trailer must refer to the information dictionary indirectly, so a new one is made as
        // an indirect object. In an existing one only the keywords change.
        if (!info.isDictionary()) {
            info = d->pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        info.replaceKey("/Keywords", textString(keywords));
        return true;
    } catch (const std::exception& e) {
        return fail(QStringLiteral("Cannot set the keywords: %1").arg(describe(e)));
    }
}

// Puts the bookmark in front of the existing top-level items: with A and B present, adding C gives
// C, A, B. To get several bookmarks in reading order, add them last to first.
bool PdfEditor::addOutlineItem(const QString& title, int pageIndex)
{
    if (!requireOpen()) return false;
    try {
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*d->pdf).getAllPages();
        // The index counts from 0, while the message shows the page number from 1.
        if (pageIndex < 0 || pageIndex >= int(pages.size()))
            return fail(QStringLiteral("There is no page %1 for the bookmark (the file has %2)")
                            .arg(pageIndex + 1)
                            .arg(pages.size()));
        QPDFObjectHandle root = d->pdf->getRoot();
        QPDFObjectHandle outlines = root.getKey("/Outlines");
        // Each top-level item points back to the outline through /Parent, which takes a reference,
        // so an outline stored as a direct object is refused along with one that is no dictionary.
        if (outlines.isNull()) {
            outlines = d->pdf->makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines /Count 0 >>"));
            root.replaceKey("/Outlines", outlines);
        } else if (!outlines.isDictionary() || !outlines.isIndirect()) {
            return fail(QStringLiteral("The outline of the file is damaged"));
        }

        // The destination is the page object itself, not its number, so it still fits when pages
        // before it are removed; /Fit shows the whole page.
        QPDFObjectHandle dest = QPDFObjectHandle::newArray();
        dest.appendItem(pages[size_t(pageIndex)].getObjectHandle());
        dest.appendItem(QPDFObjectHandle::newName("/Fit"));
        QPDFObjectHandle item = d->pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
        item.replaceKey("/Title", textString(title.left(kMaxTitleLength)));
        item.replaceKey("/Parent", outlines);
        item.replaceKey("/Dest", dest);

        QPDFObjectHandle first = outlines.getKey("/First");
        int topLevel = 0;
        if (first.isDictionary()) {
            item.replaceKey("/Next", first);
            first.replaceKey("/Prev", item);
            // Starts at the old first item, so the new one is not counted. It also runs when
            // /Count is present, though the result is then not used.
            for (QPDFObjectHandle i = first; i.isDictionary() && topLevel < kMaxOutlineWalk;
                 i = i.getKey("/Next"))
                ++topLevel;
        } else {
            // In an empty outline the new item is both first and last; otherwise /Last stays as it
            // was.
            outlines.replaceKey("/Last", item);
        }
        outlines.replaceKey("/First", item);
        // /Count of the outline: its visible items; one more now (the top level when the
        // file did not say).
        QPDFObjectHandle count = outlines.getKey("/Count");
        // A stored 5 becomes 6; without a stored count, three old items give 4. A negative count
        // is taken by its size.
        const long long visible = count.isInteger() ? std::llabs(count.getIntValue()) : topLevel;
        outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(visible + 1));
        return true;
    } catch (const std::exception& e) {
        return fail(QStringLiteral("Cannot add the bookmark: %1").arg(describe(e)));
    }
}

bool PdfEditor::addWatermark(const Watermark& watermark)
{
    if (!requireOpen()) return false;
    // Infinite or undefined values would end up as text in the content stream, where they are not
    // PDF numbers.
    if (watermark.fontSize <= 0 || !std::isfinite(watermark.fontSize) || !std::isfinite(watermark.yPercent) ||
        !std::isfinite(watermark.rotationDegrees))
        return fail(QStringLiteral("The watermark's size, position or angle is not usable"));
    int width = 0;
    const QByteArray literal = winAnsiLiteral(watermark.text, &width);
    // The width table is in thousandths of the font size: a text of width 944 at size 48 is about
    // 45.3 points wide.
    const double textWidth = width * watermark.fontSize / 1000.0;
    const double angle = watermark.rotationDegrees * kPi / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    try {
        if (!d->watermarkFont.isInitialized())
            d->watermarkFont = d->pdf->makeIndirectObject(QPDFObjectHandle::parse(
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
        for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(*d->pdf).getAllPages()) {
            // Asks for a copy when the resources are inherited or shared, so that adding the font
            // does not alter other pages' resources.
            QPDFObjectHandle resources = page.getAttribute("/Resources", true);
            if (!resources.isDictionary()) {
                resources = QPDFObjectHandle::newDictionary();
                page.getObjectHandle().replaceKey("/Resources", resources);
            }
            QPDFObjectHandle fonts = resources.getKey("/Font");
            if (!fonts.isDictionary()) {
                fonts = QPDFObjectHandle::newDictionary();
                resources.replaceKey("/Font", fonts);
            }
            // A name already bound to this very font is used again, as with a second watermark. If
            // other fonts hold /VmWm and /VmWm1, the loop settles on /VmWm2, so no font of the
            // page is replaced.
            std::string name = kWatermarkFont;
            for (int n = 1; fonts.hasKey(name) && !(fonts.getKey(name).isSameObjectAs(d->watermarkFont)); ++n)
                name = kWatermarkFont + std::to_string(n);
            fonts.replaceKey(name, d->watermarkFont);

            const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
            // The box may name any two opposite corners, so the edges are sorted first. For 0 to
            // 595 by 0 to 842 and 50 percent, the centre is 297.5, 421; the percentage counts from
            // the bottom.
            const double left = std::min(box.llx, box.urx), right = std::max(box.llx, box.urx);
            const double bottom = std::min(box.lly, box.ury), top = std::max(box.lly, box.ury);
            const double cx = (left + right) / 2;
            const double cy = bottom + (top - bottom) * watermark.yPercent / 100.0;
            // Text space turned about the text's centre, the baseline a third of the size
            // below it.
            const double ox = -textWidth / 2, oy = -watermark.fontSize / 3;
            // The six numbers before Tm are the rotation and the start of the baseline, with the
            // offset from the centre turned by the same angle. At 0 degrees the start is half the
            // text width left of the centre and a third of the size below. At 90 degrees it is a
            // third of the size to the right and half the width below, and the text runs upwards.
            const QByteArray drawing = "q " + number(kWatermarkGrey) + " g BT " + QByteArray(name.c_str()) +
                                       " " + number(watermark.fontSize) + " Tf " + number(c) + " " +
                                       number(s) + " " + number(-s) + " " + number(c) + " " +
                                       number(cx + c * ox - s * oy) + " " + number(cy + s * ox + c * oy) +
                                       " Tm " + literal + " Tj ET Q\n";
            // The page's own drawing is closed off first, so its state does not reach the text.
            page.addPageContents(d->pdf->newStream("q\n"), true);
            // Goes after the page's content, so the text lies on top. The newline in front keeps Q
            // apart from the last token of that content.
            page.addPageContents(d->pdf->newStream("\nQ\n" + drawing.toStdString()), false);
        }
        return true;
    } catch (const std::exception& e) {
        return fail(QStringLiteral("Cannot add the watermark: %1").arg(describe(e)));
    }
}

bool PdfEditor::setEncryption(const QString& userPassword, const QString& ownerPassword,
                              const Permissions& permissions)
{
    if (!requireOpen()) return false;
    d->encrypt = true;
    d->userPassword = userPassword.toStdString();
    // An empty owner password is replaced by a random one that is not reported, so the file does
    // not go out with a blank one.
    d->ownerPassword = (ownerPassword.isEmpty() ? randomPassword() : ownerPassword).toStdString();
    d->permissions = permissions;
    return true;
}

bool PdfEditor::appendPages(PdfEditor& other)
{
    if (!requireOpen()) return false;
    // Catches the same editor as well as two editors sharing one document.
    if (!other.isOpen() || &other == this || other.d->pdf == d->pdf)
        return fail(QStringLiteral("The pages to add are not those of another open PDF"));
    try {
        QPDFPageDocumentHelper target(*d->pdf);
        for (const QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*other.d->pdf).getAllPages())
            target.addPage(page, false);
    } catch (const std::exception& e) {
        return fail(QStringLiteral("Cannot add the pages of %1: %2").arg(other.path(), describe(e)));
    }
    if (const QString warning = firstWarning(*other.d->pdf); !warning.isEmpty())
        return fail(QStringLiteral("%1 is damaged: %2").arg(other.path(), warning));
    // Keeps the source document alive, so the other editor may be closed or destroyed before this
    // one is written.
    d->sources.push_back(other.d->pdf);
    return true;
}

bool PdfEditor::removeFirstPages(int count)
{
    if (!requireOpen()) return false;
    try {
        QPDFPageDocumentHelper helper(*d->pdf);
        // The list is taken once, before the first removal, so the indexes do not shift while
        // pages go.
        const std::vector<QPDFPageObjectHelper> pages = helper.getAllPages();
        // At least one page has to remain, so removing all of them is refused; a count of 0 is
        // accepted and changes nothing.
        if (count < 0 || count >= int(pages.size()))
            return fail(
                QStringLiteral("Cannot remove %1 of the %2 pages of the file").arg(count).arg(pages.size()));
        for (int i = 0; i < count; ++i)
            helper.removePage(pages[size_t(i)]);
        return true;
    } catch (const std::exception& e) {
        return fail(QStringLiteral("Cannot remove pages: %1").arg(describe(e)));
    }
}

// The document stays open afterwards. The path may be that of the file opened: qpdf still reads
// from it while writing, which works because the output goes under another name and replaces it
// only at the end.
bool PdfEditor::write(const QString& path)
{
    if (!requireOpen()) return false;
    const QString fresh = path + QStringLiteral(".~tmp");
    QFile::remove(fresh);
    try {
        // Declared before the writer, which holds a pointer to it, so that it is destroyed after
        // the writer.
        CheckedFileOutput output(fresh);
        QPDFWriter writer(*d->pdf);
        writer.setOutputPipeline(&output);
        if (d->encrypt) {
            // High-quality printing takes precedence: it grants full printing even when print is
            // off, and print alone gives low resolution. The last argument encrypts the metadata
            // too.
            const Permissions& p = d->permissions;
            writer.setR6EncryptionParameters(
                d->userPassword.c_str(), d->ownerPassword.c_str(), p.accessibility, p.copy, p.assemble,
                p.annotate, p.fillForms, p.modify,
                p.printHighQuality ? qpdf_r3p_full : (p.print ? qpdf_r3p_low : qpdf_r3p_none), true);
        }
        writer.write();
        // Has to succeed before the rename below, so that only a file fully on disk takes the
        // target's place.
        output.close();
    } catch (const std::exception& e) {
        QFile::remove(fresh);
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, describe(e)));
    }
    // Stream data is read only during the write, so damage in it may show up just now, in this
    // document or in one that pages were taken from. The output is then dropped and the target is
    // left as it was.
    QString warning = firstWarning(*d->pdf);
    for (const auto& source : d->sources)
        if (warning.isEmpty()) warning = firstWarning(*source);
    if (!warning.isEmpty()) {
        QFile::remove(fresh);
        return fail(QStringLiteral("Cannot write %1, the PDF read is damaged: %2").arg(path, warning));
    }
    QString error;
    if (!install(fresh, path, &error)) return fail(error);
    return true;
}

// m_error is left alone, so the reason for an earlier failure can still be read.
void PdfEditor::close()
{
    d = std::make_unique<Data>();
    m_path.clear();
}

bool PdfEditor::replaceWithCopy(const QString& source, const QString& target, QString* error)
{
    const QString fresh = target + QStringLiteral(".~tmp");
    QFile::remove(fresh);
    QFile in(source);
    QFile out(fresh);
    bool copied = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
    // Copies blocks of 1 MiB. An empty block before the end means a read error and ends the loop,
    // which would otherwise run forever. An empty source gives an empty copy.
    while (copied && !in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        copied = !block.isEmpty() && out.write(block) == block.size();
    }
    // Buffered data may fail only when flushed, so the error state is asked after that.
    copied =
        copied && out.flush() && out.error() == QFileDevice::NoError && in.error() == QFileDevice::NoError;
    in.close();
    out.close();
    if (!copied) {
        QFile::remove(fresh);
        if (error) *error = QStringLiteral("Cannot copy %1 to %2").arg(source, fresh);
        return false;
    }
    // install() writes its message without checking the pointer, while error may be null here, so
    // a local string stands between them.
    QString why;
    if (!install(fresh, target, &why)) {
        if (error) *error = why;
        return false;
    }
    return true;
}
