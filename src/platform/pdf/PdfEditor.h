#pragma once
// Editing an existing PDF file: open it, change it (information keywords, a top-level
// bookmark, a text watermark on every page, password protection, pages of another PDF
// added at the end, pages cut from the front) and write it, to the same path or another.
//
// Files may come from outside: a file whose cross-reference table is damaged, or that
// gives any warning while it is read or written, is refused rather than repaired, so
// an edit never rewrites a file it could not read whole. A file is only ever replaced
// by a complete new one: written as "name.~tmp", the original renamed to "name.~old",
// the new one renamed in, and the old one removed once all went well.
//
// Failures return false (0 for pageCount) with the reason in lastError(). Passwords never
// appear in lastError().

#include <QString>

#include <memory>

class PdfEditor
{
public:
    PdfEditor();
    ~PdfEditor();
    PdfEditor(const PdfEditor&) = delete;
    PdfEditor& operator=(const PdfEditor&) = delete;

    // Opens and reads the file. A file protected by a user password opens only with it.
    [[nodiscard]] bool open(const QString& path, const QString& password = QString());
    [[nodiscard]] bool isOpen() const;
    const QString& path() const { return m_path; }
    int pageCount() const;

    // Sets the document information /Keywords.
    [[nodiscard]] bool setKeywords(const QString& keywords);

    // Adds a bookmark as the first top-level item of the outline, pointing at a page
    // (counted from 0) shown whole.
    [[nodiscard]] bool addOutlineItem(const QString& title, int pageIndex);

    // A line of text drawn over every page in light grey Helvetica, centred across the
    // page. yPercent is the height of the text's centre above the page's bottom edge in
    // percent of the page height; rotation turns the text anticlockwise about its centre.
    // Characters outside Windows-1252 are drawn as "?".
    struct Watermark
    {
        QString text;
        double yPercent = 50;
        double fontSize = 24;
        double rotationDegrees = 0;
    };
    [[nodiscard]] bool addWatermark(const Watermark& watermark);

    // What a user who opened the file with the user password may do; the owner password
    // allows everything.
    struct Permissions
    {
        bool print = false;
        bool printHighQuality = false;
        bool modify = false;
        bool copy = false;          // extracting text and images
        bool annotate = false;      // adding comments, filling forms
        bool fillForms = false;     // filling forms alone
        bool accessibility = false; // extracting for accessibility
        bool assemble = false;      // inserting, rotating, deleting pages
    };
    // Protects the file with AES-256 (PDF 2.0 standard security, revision 6) when it is
    // written. An empty owner password would let anyone open the file with every
    // permission; it is replaced by a random one that nobody knows.
    [[nodiscard]] bool setEncryption(const QString& userPassword, const QString& ownerPassword,
                                     const Permissions& permissions);

    // Adds the pages of another open document at the end of this one. The other
    // document must stay open until this one is written.
    [[nodiscard]] bool appendPages(PdfEditor& other);

    // Removes the first count pages; refused when that would leave no page.
    [[nodiscard]] bool removeFirstPages(int count);

    // Writes the document to a path (its own path or another), replacing a file there
    // only with the complete new one.
    [[nodiscard]] bool write(const QString& path);

    // Closes the document and lets go of the file.
    void close();

    const QString& lastError() const { return m_error; }

    // Replaces target with a copy of source in the same way write() replaces a file.
    [[nodiscard]] static bool replaceWithCopy(const QString& source, const QString& target, QString* error);

private:
    [[nodiscard]] bool fail(const QString& text);
    [[nodiscard]] bool requireOpen();
    struct Data;
    std::unique_ptr<Data> d;
    QString m_path;
    QString m_error;
};
