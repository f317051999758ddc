/*
 * Reads a template text line by line and builds an XML document from its sections, groups and
 * properties. Setting the path starts the work: the file is checked, then convert() runs inside
 * Trap and hands property lines to the two parse methods, which write into the node that is open
 * at that moment. Names pass through elementName on their way to an element. The finished root is
 * stored as the last step, so a conversion that raises an error leaves no half-built document.
 */
#include "foundation/XSTtoXML_Class.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"

#include <QFileInfo>

namespace {
const QString kXSTtoXMLClassModule = QStringLiteral("XSTtoXML_Class");
const QString kType = QStringLiteral("type");

// Blanks and tabs at both ends.
QString strip(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

// Type and name of a property's left side, split at the first blank; false without a name.
[[nodiscard]] bool typeAndName(const QString& left, QString* type, QString* name)
{
    // The type ends at the first blank and the rest is the name, so "string Invoice No" gives the
    // type "string" and the name "Invoice No". A tab does not separate the two.
    const QString l = strip(left);
    const qsizetype blank = l.indexOf(u' ');
    if (blank < 0) return false;
    *type = l.left(blank);
    *name = strip(l.mid(blank + 1));
    return !name->isEmpty();
}
} // namespace

QString XSTtoXML_Class::ElementName(const QString& name)
{
    // The program's documents are ISO-8859-1, so names keep to the Latin-1 characters an
    // XML name may hold.
    auto nameChar = [](char16_t c) {
        // 0xD7 and 0xF7 are the multiplication and division signs, which stand among the Latin-1
        // letters but are not allowed in an XML name.
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_' || c == u'-' || c == u'.' || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
    };
    QString out = SimpleXMLNode_Class::CleanNodeName(name);
    for (QChar& c : out)
        if (!nameChar(c.unicode())) c = u'_';
    // An XML name may not begin with a digit, a hyphen or a point, so "1st" becomes "_1st"; an
    // empty name becomes "_".
    if (out.isEmpty() || out[0].isDigit() || out[0] == u'-' || out[0] == u'.') out.prepend(u'_');
    return out;
}

QString XSTtoXML_Class::elementName(const QString& name, int lineNumber) const
{
    const QString out = ElementName(name);
    // The comparison is with the cleaned name, not the raw one, so what CleanNodeName changes by
    // itself is not logged. The path and both names go in with a single arg() call, which keeps a
    // "%1" inside one of them from being taken for a placeholder.
    if (out != SimpleXMLNode_Class::CleanNodeName(name))
        Debug_Code::LogMessage(QStringLiteral("%1: line %2 of %3: the name \"%4\" is written as \"%5\"")
                                   .arg(kXSTtoXMLClassModule)
                                   .arg(lineNumber)
                                   .arg(m_path, name, out),
                               Debug_Code::Warning);
    return out;
}

void XSTtoXML_Class::skipped(int lineNumber, const QString& line, const QString& why) const
{
    Debug_Code::LogMessage(QStringLiteral("%1: line %2 of %3 skipped (%4): %5")
                               .arg(kXSTtoXMLClassModule)
                               .arg(lineNumber)
                               .arg(m_path, why, line),
                           Debug_Code::Warning);
}

void XSTtoXML_Class::setXST_FilePath(const QString& path)
{
    m_path = path;
    // The old document goes first, so each early return below leaves null and not the result of
    // the previous path.
    m_document.reset();
    if (!FileSystem::FileExists(path)) return;
    const qint64 size = QFileInfo(FileSystem::toNative(path)).size();
    // The size is checked before the text is loaded into memory; a file of exactly 4194304 bytes
    // is still read.
    if (size > kMaxTemplateBytes) {
        Debug_Code::LogError(
            kXSTtoXMLClassModule, QStringLiteral("XST_FilePath"),
            QStringLiteral("%1 is larger than %2 bytes and is not read").arg(path).arg(kMaxTemplateBytes));
        return;
    }
    DropResult(Trap(kXSTtoXMLClassModule, QStringLiteral("XST_FilePath"), [&] { convert(); }),
               "a failed conversion leaves no document, which XMLDocument() shows");
}

void XSTtoXML_Class::convert()
{
    const QString text = Common_Functions::ReadFromFile(m_path, true);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Text without a single CR LF comes back as one piece and is then split at LF.
    if (lines.size() == 1) lines = text.split(u'\n');

    auto root = std::make_shared<SimpleXMLNode_Class>();
    root->CreateDocumentNode(QStringLiteral("xerox_template"), SimpleXMLNode_Class::kDeclaration, true, false,
                             true);
    // The error raised here ends convert() and is caught and logged by the Trap in
    // setXST_FilePath.
    if (!root->CreateTextNode(QStringLiteral("Source_File"), m_path))
        Err::raise(Err::InvalidProcedureCall, kXSTtoXMLClassModule,
                   QStringLiteral("The document was not begun"));

    // These two pointers are the state of the loop. Without a section it looks for a "[" line,
    // with a section but no group it looks for a body, a group or "end", and with a group it reads
    // properties until a line starts with "}".
    std::shared_ptr<SimpleXMLNode_Class> section;
    std::shared_ptr<SimpleXMLNode_Class> group; // the section itself for its body
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        const QString line = strip(lines[i]);
        if (!section) {
            if (!line.startsWith(u'[')) continue; // text before and between sections
            QString inner = line.mid(1);
            if (inner.endsWith(u']')) inner.chop(1);
            // "[service Index]" gives an element Index with the type "service". Words after the
            // second are not used, and a missing "]" is tolerated.
            const QStringList words = inner.split(u' ', Qt::SkipEmptyParts);
            if (words.size() < 2) {
                skipped(lineNumber, line, QStringLiteral("a section needs a type and a name"));
                continue;
            }
            section = root->CreateContainerNode(elementName(words[1], lineNumber));
            if (!section->AddAttribute(kType, words[0]))
                skipped(lineNumber, line, QStringLiteral("its type not written"));
        } else if (!group) {
            // A line of just "{" would also pass the next test, so it must be caught first or the
            // section's own body would become a group without a name.
            if (line.startsWith(u'{')) {
                group = section;
            } else if (line.endsWith(u'{')) {
                group = section->CreateContainerNode(elementName(line.chopped(1), lineNumber));
            } else if (line.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0) {
                // "end" closes a section just while no group is open; inside a group the same line
                // is logged as not a property.
                section.reset();
            } else if (!line.isEmpty()) {
                skipped(lineNumber, line, QStringLiteral("not a group, a body or \"end\""));
            }
        } else if (line == QLatin1String("}")) {
            group.reset();
        } else if (line.startsWith(u'}')) {
            // "} (done)" closes the group and leaves a status element with the text "done". The
            // bare "}" was handled before this, so it adds no empty status.
            QString status = strip(line.mid(1));
            if (status.startsWith(u'(')) status.remove(0, 1);
            if (status.endsWith(u')')) status.chop(1);
            if (!group->CreateTextNode(QStringLiteral("status"), status))
                skipped(lineNumber, line, QStringLiteral("the status not written"));
            group.reset();
        } else if (line.endsWith(u';')) {
            parseProperty(*group, line, lineNumber);
        } else if (line.endsWith(u',')) {
            // A trailing comma means that the value goes on. The inner loop moves i forward up to
            // the line that ends with ";" or to the end of the file, so the outer loop does not
            // see these lines again.
            QStringList entries{line};
            while (!entries.last().endsWith(u';') && i + 1 < lines.size())
                entries.append(strip(lines[++i]));
            parseMultiLineProperty(*group, entries, lineNumber);
        } else if (!line.isEmpty()) {
            skipped(lineNumber, line, QStringLiteral("not a property"));
        }
    }
    // Closing tags of what the file left open go on lines of their own.
    group.reset();
    // The inner node is let go before the outer one. For a section's own body both pointers hold
    // the same node, which is let go of only here.
    section.reset();
    m_document = root;
}

void XSTtoXML_Class::parseProperty(SimpleXMLNode_Class& parent, const QString& line, int lineNumber)
{
    // The split is at the first "=", so a value may itself hold that sign.
    const qsizetype eq = line.indexOf(u'=');
    QString type, name;
    if (eq < 0 || !typeAndName(line.left(eq), &type, &name)) {
        Debug_Code::LogError(kXSTtoXMLClassModule, QStringLiteral("ParseProperty"),
                             QStringLiteral("line %1 of %2 is not \"type name = value;\": %3")
                                 .arg(lineNumber)
                                 .arg(m_path, line));
        return;
    }
    // The closing quote can be reached only after the ";" is gone. From "A=B"; the steps leave
    // A=B";, then A=B" and last A=B. One quote at most is taken from either end.
    QString value = strip(line.mid(eq + 1));
    if (value.startsWith(u'"')) value.remove(0, 1);
    if (value.endsWith(u';')) value.chop(1);
    if (value.endsWith(u'"')) value.chop(1);
    // The type goes onto the text node written last, so it may be added only when this property's
    // node was created; otherwise it would land on the one before.
    if (!parent.CreateTextNode(elementName(name, lineNumber), value) ||
        !parent.AddAttributeToLastTextNode(kType, type))
        Debug_Code::LogError(
            kXSTtoXMLClassModule, QStringLiteral("ParseProperty"),
            QStringLiteral("line %1 of %2 not written: %3").arg(lineNumber).arg(m_path, line));
}

void XSTtoXML_Class::parseMultiLineProperty(SimpleXMLNode_Class& parent, const QStringList& lines,
                                            int firstLineNumber)
{
    const QString procedure = QStringLiteral("ParseMultiLineProperty");
    const qsizetype eq = lines.first().indexOf(u'=');
    QString type, name;
    if (eq < 0 || !typeAndName(lines.first().left(eq), &type, &name)) {
        Debug_Code::LogError(kXSTtoXMLClassModule, procedure,
                             QStringLiteral("line %1 of %2 is not \"type name = key:value,\": %3")
                                 .arg(firstLineNumber)
                                 .arg(m_path, lines.first()));
        return;
    }
    std::shared_ptr<SimpleXMLNode_Class> container =
        parent.CreateContainerNode(elementName(name, firstLineNumber));
    if (!container->AddAttribute(kType, type))
        Debug_Code::LogError(
            kXSTtoXMLClassModule, procedure,
            QStringLiteral("line %1 of %2: its type not written").arg(firstLineNumber).arg(m_path));
    // The first entry starts after the "=", the later ones are whole lines. "enum Meta = a:1,"
    // followed by "b:2;" gives Meta the children a with 1 and b with 2. The entries are
    // consecutive lines, so adding k gives the true line number for the log.
    for (int k = 0; k < lines.size(); ++k) {
        const int lineNumber = firstLineNumber + k;
        QString entry = strip(k == 0 ? lines[0].mid(eq + 1) : lines[k]);
        if (entry.endsWith(u';') || entry.endsWith(u',')) entry.chop(1);
        // Only the first colon separates, so "time:10:30" gives the name "time" and the text
        // "10:30". A blank line within the list has no colon and is logged as broken.
        const qsizetype colon = entry.indexOf(u':');
        if (colon < 0) {
            // One broken entry costs only itself: the other entries are still written.
            Debug_Code::LogError(
                kXSTtoXMLClassModule, procedure,
                QStringLiteral("line %1 of %2 is not \"key:value\": %3").arg(lineNumber).arg(m_path, entry));
            continue;
        }
        if (!container->CreateTextNode(elementName(strip(entry.left(colon)), lineNumber),
                                       strip(entry.mid(colon + 1))))
            Debug_Code::LogError(
                kXSTtoXMLClassModule, procedure,
                QStringLiteral("line %1 of %2 not written: %3").arg(lineNumber).arg(m_path, entry));
    }
}
