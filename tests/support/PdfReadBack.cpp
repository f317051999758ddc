/*
 * Reads finished PDF files back through two independent libraries, so tests can compare what each
 * one sees. Most functions open the file anew through load(), which uses poppler, and copy what
 * they need into plain results; the text, search and bookmark checks go through Qt PDF instead. No
 * document stays open between calls. A file that cannot be opened gives a default or empty result,
 * except for the search count, which reports -1.
 */
#include "support/PdfReadBack.h"

#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPdfSearchModel>
#include <QPdfSelection>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <poppler/cpp/poppler-toc.h>

#include <memory>

namespace PdfReadBack {
namespace {
QString text(const poppler::ustring& u)
{
    // The UTF-8 bytes carry no terminating null, so their length is passed along.
    const poppler::byte_array bytes = u.to_utf8();
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

std::unique_ptr<poppler::document> load(const QString& path, const QString& password)
{
    // The one password is offered as both owner and user password, so either kind opens the file.
    const std::string pw = password.toStdString();
    return std::unique_ptr<poppler::document>(poppler::document::load_from_file(path.toStdString(), pw, pw));
}
} // namespace

Document read(const QString& path, const QString& password)
{
    Document result;
    std::unique_ptr<poppler::document> doc = load(path, password);
    if (!doc) return result;
    result.loaded = true;
    result.locked = doc->is_locked();
    result.encrypted = doc->is_encrypted();
    // A document that is still locked has its flags reported, but its pages and properties are
    // left unread.
    if (result.locked) return result;
    for (int i = 0; i < doc->pages(); ++i) {
        // create_page hands over ownership; each page is freed at the end of its round, before the
        // document it came from.
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        const poppler::rectf box = page->page_rect(poppler::media_box);
        result.pageSizes << QSizeF(box.width(), box.height());
        result.pageTexts << text(page->text());
    }
    result.keywords = text(doc->get_keywords());
    result.title = text(doc->get_title());
    std::unique_ptr<poppler::toc> toc(doc->create_toc());
    // A file without an outline gives no toc. Only the children of the root are read, so nested
    // entries do not appear.
    if (toc)
        for (poppler::toc_item* item : toc->root()->children())
            result.outlineTitles << text(item->title());
    return result;
}

Permissions permissions(const QString& path, const QString& password)
{
    Permissions p;
    std::unique_ptr<poppler::document> doc = load(path, password);
    // Without an unlocked document the permissions keep their initial values, which then say
    // nothing about the file.
    if (!doc || doc->is_locked()) return p;
    p.print = doc->has_permission(poppler::perm_print);
    p.printHighQuality = doc->has_permission(poppler::perm_print_high_resolution);
    p.change = doc->has_permission(poppler::perm_change);
    p.copy = doc->has_permission(poppler::perm_copy);
    p.annotate = doc->has_permission(poppler::perm_add_notes);
    p.fillForms = doc->has_permission(poppler::perm_fill_forms);
    p.accessibility = doc->has_permission(poppler::perm_accessibility);
    p.assemble = doc->has_permission(poppler::perm_assemble);
    return p;
}

QList<Word> words(const QString& path, int page)
{
    QList<Word> result;
    std::unique_ptr<poppler::document> doc = load(path, QString());
    // Pages count from zero here, so an index equal to the page count is already past the end.
    if (!doc || doc->is_locked() || page >= doc->pages()) return result;
    std::unique_ptr<poppler::page> p(doc->create_page(page));
    const poppler::rectf box = p->page_rect(poppler::media_box);
    for (const poppler::text_box& word : p->text_list()) {
        const poppler::rectf b = word.bbox();
        // Gives the centre of the word as percentages of the media box, which makes it independent
        // of page size: a word at x 60, 30 wide, on a page 600 wide gives 100 * (60 + 15) / 600 =
        // 12.5.
        result << Word{text(word.text()), 100.0 * (b.x() + b.width() / 2) / box.width(),
                       100.0 * (b.y() + b.height() / 2) / box.height()};
    }
    return result;
}

QList<WordBox> wordBoxes(const QString& path, int page)
{
    QList<WordBox> result;
    std::unique_ptr<poppler::document> doc = load(path, QString());
    if (!doc || doc->is_locked() || page >= doc->pages()) return result;
    std::unique_ptr<poppler::page> p(doc->create_page(page));
    for (const poppler::text_box& word : p->text_list()) {
        const poppler::rectf b = word.bbox();
        // Unlike words(), this keeps the box as poppler reports it, unscaled.
        result << WordBox{text(word.text()), QRectF(b.x(), b.y(), b.width(), b.height())};
    }
    return result;
}

Identity identity(const QString& path)
{
    Identity result;
    std::unique_ptr<poppler::document> doc = load(path, QString());
    if (!doc) return result;
    result.xmp = text(doc->metadata());
    result.producer = text(doc->get_producer());
    result.creator = text(doc->get_creator());
    std::string permanent, update;
    // An identifier counts only when its permanent half is not empty; the update half is fetched
    // but not looked at.
    result.hasId = doc->get_pdf_id(&permanent, &update) && !permanent.empty();
    return result;
}

QString qtPdfText(const QString& path, int page)
{
    QPdfDocument doc;
    if (doc.load(path) != QPdfDocument::Error::None) return QString();
    return doc.getAllText(page).text();
}

int qtPdfSearchHits(const QString& path, int page, const QString& text)
{
    QPdfDocument doc;
    // -1 keeps a file that failed to load apart from a page with no hits, which gives 0.
    if (doc.load(path) != QPdfDocument::Error::None) return -1;
    QPdfSearchModel search;
    search.setDocument(&doc);
    search.setSearchString(text);
    return int(search.resultsOnPage(page).size());
}

QList<Bookmark> bookmarks(const QString& path)
{
    QList<Bookmark> result;
    QPdfDocument doc;
    if (doc.load(path) != QPdfDocument::Error::None) return result;
    QPdfBookmarkModel model;
    model.setDocument(&doc);
    // rowCount() without a parent counts the top level only, so nested bookmarks are not listed.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        result << Bookmark{model.data(index, int(QPdfBookmarkModel::Role::Title)).toString(),
                           model.data(index, int(QPdfBookmarkModel::Role::Page)).toInt()};
    }
    return result;
}
QImage renderPage(const QString& path, int page, double dpi)
{
    std::unique_ptr<poppler::document> doc = load(path, QString());
    if (!doc || doc->is_locked() || page < 0 || page >= doc->pages()) return QImage();
    std::unique_ptr<poppler::page> p(doc->create_page(page));
    if (!p) return QImage();
    poppler::page_renderer renderer;
    // Three bytes per pixel in red, green, blue order, to match the Format_RGB888 used for the
    // wrapper below; the two must change together.
    renderer.set_image_format(poppler::image::format_rgb24);
    const poppler::image image = renderer.render_page(p.get(), dpi, dpi);
    if (!image.is_valid()) return QImage();
    // This QImage only borrows poppler's buffer, and takes its row length because rows may be
    // padded.
    const QImage rgb(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                     image.bytes_per_row(), QImage::Format_RGB888);
    // The conversion allocates pixels of its own, so the result stays valid once poppler's image
    // is destroyed on return.
    return rgb.convertToFormat(QImage::Format_Grayscale8);
}
} // namespace PdfReadBack
