#pragma once
// PDF files for the import tests, written object by object (with a correct cross-reference
// table) so that a test can make exactly the shape it needs: a page tree nested thousands
// deep, a page without an area, a CCITT fax image drawn as a stencil over a coloured
// background. And an independent reader (poppler) to compare imported pixels with.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

namespace PdfTestFiles {
// A small PDF builder: objects are added in order (numbered from 1), finish() writes the
// file with its cross-reference table and trailer.
class Writer
{
public:
    // Reserves an object number to fill later with set().
    int reserve();
    void set(int object, const QByteArray& body);
    int add(const QByteArray& body);
    // A stream object: the dictionary's entries (without << >> and /Length) and the data.
    int addStream(const QByteArray& entries, const QByteArray& data);
    QByteArray finish(int catalog) const;

private:
    QList<QByteArray> m_objects;
};

// A bilevel image as one CCITT G4 strip (black is 0, as a fax decoder gives by default).
QByteArray g4Data(const QImage& image);
// A scan-like bilevel page: white with black text-like bars.
QImage faxPage(int width, int height);

struct Page
{
    double widthPoints = 612, heightPoints = 792;
    QColor background;       // a rectangle filling the page first (none when invalid)
    QImage fax;              // a bilevel image drawn over the page (none when null)
    bool faxAsMask = false;  // drawn as a stencil (only its black is painted), else opaque
    double faxMargin = 0;    // points of the page left around the image
    bool unreadable = false; // the page object is not a page at all (null): no reader loads it
};
// A PDF of the pages.
QByteArray document(const QList<Page>& pages);
// A PDF whose one page hangs below `depth` nested /Pages nodes. Damaged shapes of it:
// the nodes do not name their /Parent, or the deepest node has no page at all.
enum class TreeShape { Whole, NoParentLinks, NoPage };
QByteArray deepPageTree(int depth, TreeShape shape = TreeShape::Whole);

// A poster: one page of the given size in points covered by a 1-bit stencil image of
// pixels x pixels whose every sample paints, so the whole page is black.
QByteArray blackPoster(double points, int pixels);

// The page rendered by poppler at dpi onto white, as RGB32.
QImage popplerRender(const QString& pdf, int page, double dpi);
// The share (0..1) of 4 x 4 pixel blocks whose average differs in a colour channel by
// more than `tolerance` (0..255) between the two images (aligned at the top left).
double differingShare(const QImage& a, const QImage& b, int tolerance);
} // namespace PdfTestFiles
