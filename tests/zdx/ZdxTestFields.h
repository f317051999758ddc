/*
 * Tests fill the two public lists, and the ZDX_FieldSource overrides answer from them by
 * zero-based position, with no real ZDX behind them. A group's output and hit values are ready
 * strings that the test supplies, not worked out from member fields. The setter leaves the lists
 * alone and notes its argument in a map for the test to read back.
 */
#pragma once
// A ZDX's fields and OMR groups as plain lists, standing in for the fields collection.

#include "zdx/model/ZDX_FieldSource.h"

#include <QList>
#include <QMap>
#include <QString>

#include <utility>

struct ZdxTestField
{
    ZdxTestField(QString fieldName, QString fieldValue = QString())
        : name(std::move(fieldName)), value(std::move(fieldValue))
    {
    }
    QString name;
    QString value;
    ZDX_FieldODBC lookup;
    ZDX_FieldODBC validation;
};

struct ZdxTestGroup
{
    QString name;
    QString outputValues;
    QString hitValues;
};

class ZdxTestFields : public ZDX_FieldSource
{
public:
    QList<ZdxTestField> fields;
    QList<ZdxTestGroup> groups;
    // ODBCLookupWasRebuilt as last set, by field Index.
    QMap<int32_t, bool> rebuilt;

    int32_t FieldCount() const override { return int32_t(fields.size()); }
    // QList::at needs an index from 0 to FieldCount() - 1, and nothing here checks it.
    QString FieldName(int32_t index) const override { return fields.at(index).name; }
    QString FieldValue(int32_t index) const override { return fields.at(index).value; }
    int32_t GroupCount() const override { return int32_t(groups.size()); }
    QString GroupName(int32_t index) const override { return groups.at(index).name; }
    QString GroupMemberOutputValues(int32_t index) const override { return groups.at(index).outputValues; }
    QString GroupMemberHitValues(int32_t index) const override { return groups.at(index).hitValues; }
    ZDX_FieldODBC FieldODBC(int32_t index, bool validation) const override
    {
        return validation ? fields.at(index).validation : fields.at(index).lookup;
    }
    // A second call for an index replaces the first; an index never set has no key.
    void setODBCLookupWasRebuilt(int32_t index, bool value) override { rebuilt[index] = value; }
};
