#pragma once
// The index file beside an imported image (ImageIndexFile): the values of the job's index
// fields as delimited text (file type 1), XML (2) or a scan template (4). The index panel
// makes one object per document, sets FileType (and, for the system's own ZDX output,
// ZoneCount), then FilePath, which loads the file, and asks Item for each field whose
// position in the file is set.
//
// The file comes from outside: it is read only up to a size limit, an XML file is read
// without any document type declaration or entity of its own (nothing is fetched), and a
// delimited row that is broken is logged and kept. A scan template is converted into an
// XML document (XSTtoXML_Class) whose values are then addressed like those of an XML file.

#include "capture/IndexFile_Delimited.h"
#include "platform/xml/XmlDocument.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class IndexFile_Class
{
public:
    enum FileTypes : int32_t { DelimitedFile = 1, XmlFile = 2, ScanTemplateFile = 4 };

    // The index file type of a job's InputSource: 1 (verify against the ZDX) gives XML when
    // the ZDX writes XML, else delimited; 2 delimited, 3 XML, 4 scan template; any other
    // source 0 (no index file).
    static int32_t SourceToIndexFileType(int32_t inputSource, bool zdxOutputsXml);
    // The extension of the file type: "txt" (1), "xml" (2) or "xst" (4); "" for any other
    // type. The index file of an input is CompanionFiles::OfBase or OfInput with it.
    static QString IndexExtension(int32_t indexFileType);

    IndexFile_Class();
    ~IndexFile_Class();
    IndexFile_Class(const IndexFile_Class&) = delete;
    IndexFile_Class& operator=(const IndexFile_Class&) = delete;

    int32_t FileType() const { return m_fileType; }
    void setFileType(int32_t type) { m_fileType = type; }
    // The number of index values at the end of each delimited record; -1 (the initial
    // value) when positions are plain column numbers.
    int32_t ZoneCount() const { return m_zoneCount; }
    void setZoneCount(int32_t count) { m_zoneCount = count; }
    QString FilePath() const { return m_filePath; }
    // Sets the path and loads the file; Load's result (false: the file is damaged).
    [[nodiscard]] bool setFilePath(const QString& path);

    // Reads FilePath by FileType. A missing file leaves the object as it was: true. A
    // file that cannot be read (too large, not well-formed, a scan template that gives no
    // document) is logged ("IndexFile_Class.Load") and gives false with nothing loaded.
    [[nodiscard]] bool Load();

    // One value, empty when nothing is loaded or nothing matches:
    // - delimited: a whole number is a column counted from 1, or, with ZoneCount n >= 0
    //   below the column count c, a position counted from 0 within the last n columns
    //   (column c - n + index); a column below the first is the first. Any other index
    //   is a column name ("field" and its number). The value is from the first row.
    // - XML and scan template: the index is an XPath expression; the text of the first child of the first
    //   node it selects. An expression that cannot be read is logged.
    QString Item(const QString& index) const;

private:
    void release();

    int32_t m_fileType = 0;
    int32_t m_zoneCount = -1;
    QString m_filePath;
    std::optional<IndexFile_Delimited::Table> m_delimited;
    std::shared_ptr<Xml::Document> m_xml;
};
