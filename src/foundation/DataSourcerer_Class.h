#pragma once
// A table held in memory: named, typed fields and records, filled from a delimited text
// file or row by row, and written out as delimited text or as an HTML table element.
//
// Delimited output follows RFC 4180: a value (or heading) is put between quote
// characters when the caller asks for it, and always when it holds the delimiter, the
// quote character, CR or LF (with a double quote when the caller gave no quote
// character); a quote character inside a quoted value is doubled.

#include "foundation/CompareMode.h"
#include "platform/xml/XmlDocument.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>

class DataSourcerer_Class
{
public:
    // Field types are the ADO data-type numbers callers pass.
    enum FieldType : int32_t {
        adBSTR = 8,
        adVariant = 12,
        adChar = 129,
        adWChar = 130,
        adVarChar = 200,
        adLongVarChar = 201,
        adVarWChar = 202,
        adLongVarWChar = 203,
        adInteger = 3,
    };
    [[nodiscard]] static bool isTextType(int32_t type);

    struct Field
    {
        QString name;
        int32_t type = adVarChar;
        int32_t size = 0; // 0: no size
    };

    // The record set: fields, records (a missing or null value reads as null) and a
    // current position.
    class RecordSet
    {
    public:
        const QList<Field>& fields() const { return m_fields; }
        int fieldCount() const { return int(m_fields.size()); }
        int recordCount() const { return int(m_records.size()); }
        [[nodiscard]] bool isOpen() const { return m_open; }
        QVariant value(int record, int field) const;
        void moveFirst() { m_position = 0; }
        int position() const { return m_position; }
        [[nodiscard]] bool atEnd() const { return m_position >= m_records.size(); }

    private:
        friend class DataSourcerer_Class;
        QList<Field> m_fields;
        QList<QVariantList> m_records;
        bool m_open = false;
        int m_position = 0;
    };

    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    const std::shared_ptr<RecordSet>& DataSet() const { return m_set; }
    void setDataSet(const std::shared_ptr<RecordSet>& set) { m_set = set; }

    void AddField(const QString& name, int32_t type, int32_t size);
    void OpenDataSet();
    // A record of the values, as text, from the first field on. Raises AppError when the
    // set is not open or there are more values than fields.
    void AddRow(const QStringList& values);
    static QList<int32_t> GenerateDefaultTypeArray(int32_t count, int32_t type);

    // Loads a delimited file; true unless a step failed (each failure logged).
    [[nodiscard]] bool LoadFromCSV(const QString& path, QStringList* fieldNames,
                                   const QList<int32_t>* fieldTypes, const QString& delimiter,
                                   int32_t columnCount, CompareMode mode, int32_t headerRow,
                                   int32_t rowsAfterHeader, int32_t footerRows, bool removeQuotes,
                                   bool onlyStringsAreQuoted, int32_t defaultType);

    // One value of a delimited file: quoted (the quote character, " when none is given,
    // doubled inside) when quoteAsked with a quote character, or when it could not be read
    // back otherwise (it holds the delimiter, the quote or a line break). A value that a
    // spreadsheet would take as a formula (it begins with "=", "+", "-" or "@" and is not a
    // plain number) is written as text: quoted, with a single quote before it.
    static QString CsvCell(const QString& value, const QString& delimiter,
                           const QString& quoteCharacter = QString(), bool quoteAsked = false);

    // The table as delimited lines joined by CR LF; every value as CsvCell writes it.
    QString toCSV_Table(const QString& delimiter, bool includeHeadings, const QString& noRecordsText,
                        const QString& quoteCharacter, bool quoteAll, const QString& headerUnderline);
    // A "table" element made in html (not inserted: the caller places it).
    Xml::NodePtr toHTML_Table(Xml::Document& html, bool includeHeadings, const QString& noRecordsText);

private:
    std::shared_ptr<RecordSet> m_set;
};
