#pragma once
// A ZDX's fields and OMR groups as the token language and the lookups read them: each
// field's value is the one it holds for the document being indexed.

#include "zdx/model/ZDX_FieldSource.h"

class ZDX_Class;

class ZDX_ZdxFields : public ZDX_FieldSource
{
public:
    explicit ZDX_ZdxFields(ZDX_Class& zdx) : m_zdx(zdx) {}

    int32_t FieldCount() const override;
    QString FieldName(int32_t index) const override;
    QString FieldValue(int32_t index) const override;
    int32_t GroupCount() const override;
    QString GroupName(int32_t index) const override;
    QString GroupMemberOutputValues(int32_t index) const override;
    QString GroupMemberHitValues(int32_t index) const override;
    ZDX_FieldODBC FieldODBC(int32_t index, bool validation) const override;
    void setODBCLookupWasRebuilt(int32_t index, bool rebuilt) override;

private:
    ZDX_Class& m_zdx;
};

namespace ZDX_Code {
// Makes a field's OutputValue fill the field and group tokens of its prefix and suffix
// from the current ZDX (nothing is filled while no ZDX is current).
void InstallFieldTokenExpansion();
} // namespace ZDX_Code
