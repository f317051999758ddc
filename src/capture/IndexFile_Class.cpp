/*
 * Loads an index file into one of two forms, a table of delimited rows or an XML document, and
 * looks single values up in it. Load chooses the reader by the file type, so the type must be set
 * before the path; the zone count matters only to Item and can follow. Item answers from whichever
 * form is filled, the table first, and gives an empty string when neither is.
 */
#include "capture/IndexFile_Class.h"

#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/SimpleXMLNode_Class.h"
#include "foundation/XSTtoXML_Class.h"
#include "platform/system/FileSystem.h"
#include "platform/xml/XmlPath.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString kIndexFileClassModule = QStringLiteral("IndexFile_Class");

void logLoad(const QString& text)
{
    Debug_Code::LogError(kIndexFileClassModule, QStringLiteral("Load"), text);
}
} // namespace

int32_t IndexFile_Class::SourceToIndexFileType(int32_t inputSource, bool zdxOutputsXml)
{
    switch (inputSource) {
    case 1:
        return zdxOutputsXml ? XmlFile : DelimitedFile;
    case 2:
        return DelimitedFile;
    case 3:
        return XmlFile;
    case 4:
        return ScanTemplateFile;
    default:
        return 0;
    }
}

QString IndexFile_Class::IndexExtension(int32_t indexFileType)
{
    switch (indexFileType) {
    case DelimitedFile:
        return QStringLiteral("txt");
    case XmlFile:
        return QStringLiteral("xml");
    case ScanTemplateFile:
        return QStringLiteral("xst");
    default:
        return QString();
    }
}

IndexFile_Class::IndexFile_Class() = default;
IndexFile_Class::~IndexFile_Class() = default;

bool IndexFile_Class::setFilePath(const QString& path)
{
    m_filePath = path;
    return Load();
}

void IndexFile_Class::release()
{
    // Both forms go together, because Item asks the table first and would otherwise answer from an
    // earlier file.
    m_delimited.reset();
    m_xml.reset();
}

bool IndexFile_Class::Load()
{
    // This test stands before release(), so values loaded earlier survive a missing file, while
    // every failure further down leaves both forms empty.
    if (!FileSystem::FileExists(m_filePath)) return true;
    release();

    if (m_fileType == ScanTemplateFile) {
        // The converter reads the template within its own size limit and logs the lines
        // it cannot understand.
        XSTtoXML_Class converter;
        converter.setXST_FilePath(m_filePath);
        const std::shared_ptr<SimpleXMLNode_Class>& root = converter.XMLDocument();
        if (!root || !root->ParentDocument() || !root->ParentDocument()->documentElement()) {
            logLoad(QStringLiteral("%1: the scan template could not be converted").arg(m_filePath));
            return false;
        }
        // The shared pointer keeps the document alive after the converter goes out of scope.
        m_xml = root->ParentDocument();
        return true;
    }
    // Type 0 (no index file) and unknown types load nothing and still count as success.
    if (m_fileType != DelimitedFile && m_fileType != XmlFile) return true;

    const qsizetype limit =
        m_fileType == DelimitedFile ? IndexFile_Delimited::kMaxFileBytes : Xml::kMaxFileBytes;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        logLoad(QStringLiteral("%1: %2").arg(m_filePath, file.errorString()));
        return false;
    }
    // The size is tested before the read, so an oversized file is refused without taking up
    // memory.
    if (file.size() > limit) {
        logLoad(QStringLiteral("%1: the file is larger than %2 bytes and was not read")
                    .arg(m_filePath)
                    .arg(limit));
        return false;
    }
    // Read one byte past the limit, in case the file grew since its size was taken.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        logLoad(QStringLiteral("%1: the file is larger than %2 bytes and was not read")
                    .arg(m_filePath)
                    .arg(limit));
        return false;
    }

    if (m_fileType == DelimitedFile) {
        QStringList problems;
        // Broken rows do not fail the load: each problem is logged and the table is used with all
        // its rows.
        m_delimited = IndexFile_Delimited::ParseBytes(bytes, &problems);
        for (const QString& problem : problems)
            logLoad(QStringLiteral("%1, %2").arg(m_filePath, problem));
        return true;
    }

    // White space is kept. A document type declaration fails the load, so no entity is
    // expanded and nothing outside the file is read.
    Xml::LoadOptions options;
    options.preserveWhitespace = true;
    auto xml = std::make_shared<Xml::Document>(options);
    if (!xml->loadXml(bytes)) {
        logLoad(QStringLiteral("%1: %2").arg(m_filePath, xml->lastError()));
        return false;
    }
    m_xml = std::move(xml);
    return true;
}

QString IndexFile_Class::Item(const QString& index) const
{
    if (m_delimited) {
        const IndexFile_Delimited::Table& table = *m_delimited;
        int32_t number = 0;
        int column = -1;
        if (Common_Functions::IsWholeNumber(index)) {
            if (!Common_Functions::WholeNumberValue(index, &number)) return QString();
            // With 10 columns and a zone count of 3, index 0 gives 10 - 3 + 0 = 7, the eighth
            // column, index 2 gives the last one, and index 3 gives 10 and so an empty value.
            // Without a zone count, index 1 gives column 0. The sums are done in 64 bits so that a
            // large index cannot overflow.
            const qint64 c = table.columnCount;
            qint64 col =
                (m_zoneCount < 0 || m_zoneCount >= c) ? qint64(number) - 1 : c - m_zoneCount + number;
            if (col < 0) col = 0;
            if (col >= c) return QString();
            column = int(col);
        } else {
            // An unknown name gives -1, for which value() returns an empty string.
            column = table.columnOf(index);
        }
        return table.value(0, column);
    }
    if (m_xml) {
        Xml::PathNode node;
        bool found = false;
        QString error;
        // Only an expression that cannot be evaluated is logged; one that selects nothing gives an
        // empty value without a word.
        if (!Xml::SelectSingleNode(*m_xml, index, &node, &found, &error)) {
            Debug_Code::LogError(kIndexFileClassModule, QStringLiteral("Item"),
                                 QStringLiteral("%1: %2").arg(m_filePath, error));
            return QString();
        }
        return found ? node.firstChildText(*m_xml) : QString();
    }
    return QString();
}
