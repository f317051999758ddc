#pragma once
// What a document left for, and whether it may now leave its place. Routing and the upload
// run both hand a document over to outputs (a copy, an e-mail, an FTP upload, a fax, a
// database row, a store) and then delete it from where it waited. The rule is one: a
// document leaves its place only when it was meant for at least one output and every such
// output has been made; an output that makes a file counts as made only while that file is
// there. A document with nowhere to go, or with an output that failed or is missing, stays
// (or is set aside by its caller) with the reason this record gives.

#include <QList>
#include <QString>

class DocumentHandover
{
public:
    // Declares an output the document leaves for ("copy to /x", "e-mail to a@b"), and
    // returns its number for made() and failed().
    int want(const QString& what);
    // The output was made. file: the file it made, when it makes one; the output then
    // counts as made only while that file exists and, when sameAs is given, holds the same
    // bytes as sameAs.
    void made(int output, const QString& file = QString(), const QString& sameAs = QString());
    // The output failed, for the reason given.
    void failed(int output, const QString& reason);

    // True when no output was declared: the document has nowhere to go.
    [[nodiscard]] bool nowhere() const { return m_outputs.isEmpty(); }
    // True when the document may leave its place; otherwise false with the reason in *why
    // (the first failure, "it has nowhere to go", or the output not made or not there).
    [[nodiscard]] bool mayRelease(QString* why = nullptr) const;
    // Deletes document when mayRelease(); false with *why otherwise, or when the delete
    // itself failed (the document is then still there).
    [[nodiscard]] bool release(const QString& document, QString* why = nullptr) const;

private:
    struct Output
    {
        QString what;
        bool made = false;
        QString file;
        QString sameAs;
        QString failure;
    };
    QList<Output> m_outputs;
};

namespace Handover_Code {
// True when the files at a and b both exist and hold the same bytes.
[[nodiscard]] bool SameBytes(const QString& a, const QString& b);
} // namespace Handover_Code
