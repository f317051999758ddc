#pragma once
// The pages of a document as the operator sees them, for every road a page leaves by in a
// form that does not keep annotations as the page's annotation tag: a PDF of either kind,
// a print, a page file of another image type, a page shown in another window. A black-out
// always hides what it covers there (its pixels burnt in, so no text layer read from them
// holds its words); the other marks go only where they are asked for (branding, printing
// with annotations, a page shown with its marks). A TIFF in the program's own form keeps
// its marks in its annotation tag instead.

#include "platform/annotate/AnnotationBurn.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"

#include <QString>

#include <memory>

class ImageControl;

namespace Image_Code {
using AnnotationBurn::OutgoingMarks;

// The page with the marks of its tags that go out burnt in, at the page's own depth (or in
// colour); its resolution is kept. False with the reason when the page's annotation tag
// cannot be read or the burn failed; the page is then as it was.
[[nodiscard]] bool PageAsSeen(PixImage& page, const ImageFiles::PageTags& tags, OutgoingMarks marks,
                              QString* error = nullptr,
                              AnnotationPainter::BurnDepth depth = AnnotationPainter::BurnDepth::PageDepth);

// Page n of a file, as it is seen. False with the reason.
[[nodiscard]] bool ReadPageAsSeen(const QString& file, int page, OutgoingMarks marks, PixImage* image,
                                  QString* error = nullptr);

// Page n of a file loaded into the control as it is seen, the marks burnt in taking the
// place of its annotation tag: for work that reads the page's pixels for words (OCR).
// False with the reason; the control then holds what it could load, or nothing.
[[nodiscard]] bool LoadPageAsSeen(ImageControl& control, const QString& file, int page, OutgoingMarks marks,
                                  QString* error = nullptr);

// A TIFF as it leaves the program (a mail's attachment, a profiled or routed document, a file
// sent to a server or filed in a library): when a page of source carries marks that go out,
// make() writes a copy in the temporary folder whose every page is as seen and path() names
// it; otherwise path() is source itself and nothing is written. The copy goes with the object.
// With the black-outs burnt in, each page keeps its annotation tag as it was: the program
// still shows each black-out (over the pixels it has already darkened) and the other marks
// stay marks, not pixels. With every mark burnt in (branded), the tag goes, so that nothing
// is shown twice.
class TiffAsSeen
{
public:
    explicit TiffAsSeen(QString source, OutgoingMarks marks = OutgoingMarks::BlackOuts);
    ~TiffAsSeen();
    TiffAsSeen(const TiffAsSeen&) = delete;
    TiffAsSeen& operator=(const TiffAsSeen&) = delete;

    // False with the reason when a page could not be read, burnt or written.
    [[nodiscard]] bool make(QString* error = nullptr);
    const QString& path() const { return m_path; }

private:
    QString m_source;
    OutgoingMarks m_marks;
    QString m_path;
    QString m_copy;
};
} // namespace Image_Code
