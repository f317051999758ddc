#pragma once
// Turns a scan template text file ("xst") into an XML document with the root
// "xerox_template", so the index values of an image imported with its template can be
// read like those of an XML index file.
//
// Template files come from outside: a file larger than kMaxTemplateBytes is not read, a
// line that cannot be understood is logged and skipped without losing the others, and a
// name that cannot be an XML element name is written with "_" in place of the characters
// XML does not allow (logged).

#include "foundation/SimpleXMLNode_Class.h"

#include <QString>
#include <QStringList>
#include <memory>

class XSTtoXML_Class
{
public:
    static constexpr qint64 kMaxTemplateBytes = 4 * 1024 * 1024;

    const QString& XST_FilePath() const { return m_path; }
    // Stores the path and converts the file at once; a missing file leaves no document.
    void setXST_FilePath(const QString& path);
    // The root node object of the converted document; null before a successful conversion.
    const std::shared_ptr<SimpleXMLNode_Class>& XMLDocument() const { return m_document; }

    // The element name a template name is written under: blanks become "_" and so does
    // every character an element name cannot hold.
    static QString ElementName(const QString& name);

private:
    void convert();
    void parseProperty(SimpleXMLNode_Class& parent, const QString& line, int lineNumber);
    void parseMultiLineProperty(SimpleXMLNode_Class& parent, const QStringList& lines, int firstLineNumber);
    // ElementName, logging when the name had to change.
    QString elementName(const QString& name, int lineNumber) const;
    void skipped(int lineNumber, const QString& line, const QString& why) const;

    QString m_path;
    std::shared_ptr<SimpleXMLNode_Class> m_document;
};
