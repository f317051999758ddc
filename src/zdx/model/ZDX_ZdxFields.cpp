/*
 * Answers questions about a ZDX's fields and OMR groups by position, holding only a reference to
 * the ZDX and looking the object up again on each call, so answers follow changes in it. Where the
 * lookup gives null, text comes back empty, an ODBC description as constructed, and a set does
 * nothing. The last function gives the field class a callback that wraps the current ZDX in this
 * reader and hands it to the token replacement.
 */
#include "zdx/model/ZDX_ZdxFields.h"

#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "zdx/model/ZDX_Code_Tokens.h"

namespace {
// The pointer is borrowed: nothing here keeps the field alive, so use it within the call and don't
// store it.
ZDX_Field_Class* fieldAt(ZDX_Class& zdx, int32_t index)
{
    return zdx.Fields().item_index(index).get();
}
ZDX_OMRGroup_Class* groupAt(ZDX_Class& zdx, int32_t index)
{
    return zdx.OMRGroups().item_index(index).get();
}
} // namespace

int32_t ZDX_ZdxFields::FieldCount() const
{
    return m_zdx.Fields().Count();
}

QString ZDX_ZdxFields::FieldName(int32_t index) const
{
    ZDX_Field_Class* field = fieldAt(m_zdx, index);
    return field ? field->name() : QString();
}

QString ZDX_ZdxFields::FieldValue(int32_t index) const
{
    ZDX_Field_Class* field = fieldAt(m_zdx, index);
    return field ? field->FieldValue() : QString();
}

int32_t ZDX_ZdxFields::GroupCount() const
{
    return m_zdx.OMRGroups().Count();
}

QString ZDX_ZdxFields::GroupName(int32_t index) const
{
    ZDX_OMRGroup_Class* group = groupAt(m_zdx, index);
    return group ? group->GroupName() : QString();
}

QString ZDX_ZdxFields::GroupMemberOutputValues(int32_t index) const
{
    ZDX_OMRGroup_Class* group = groupAt(m_zdx, index);
    // Joined with no separator, so positions are lost: "A", "" and "C" give "AC".
    return group ? group->MemberOutputValues().join(QString()) : QString();
}

QString ZDX_ZdxFields::GroupMemberHitValues(int32_t index) const
{
    ZDX_OMRGroup_Class* group = groupAt(m_zdx, index);
    return group ? group->MemberHitValues().join(QString()) : QString();
}

ZDX_FieldODBC ZDX_ZdxFields::FieldODBC(int32_t index, bool validation) const
{
    ZDX_FieldODBC odbc;
    ZDX_Field_Class* field = fieldAt(m_zdx, index);
    if (!field) return odbc;
    // Both branches fill the same five members, so a caller handles either lookup alike.
    if (validation) {
        odbc.dsn = field->ZDXValidateODBCDSN();
        odbc.userid = field->ZDXValidateODBCUserid();
        odbc.password = field->ZDXValidateODBCPassword();
        odbc.sqlStatement = field->ZDXValidateODBCSQLStatement();
        odbc.rebuildList = field->ZDXRebuildValidateODBCLookupList();
    } else {
        odbc.dsn = field->ZDXODBCDSN();
        odbc.userid = field->ZDXODBCUserid();
        odbc.password = field->ZDXODBCPassword();
        odbc.sqlStatement = field->ZDXODBCSQLStatement();
        odbc.rebuildList = field->ZDXRebuildODBCLookupList();
    }
    return odbc;
}

void ZDX_ZdxFields::setODBCLookupWasRebuilt(int32_t index, bool rebuilt)
{
    if (ZDX_Field_Class* field = fieldAt(m_zdx, index)) field->setZDXODBCLookupWasRebuilt(rebuilt);
}

namespace ZDX_Code {
void InstallFieldTokenExpansion()
{
    ZDX_Field_Class::setFieldTokenExpansion([](const QString& text) {
        // Looked up at each expansion, not captured, so a change of current ZDX takes effect
        // without installing again.
        VelmoraSettings_Class* root = SettingsIfLoaded();
        ZDX_Class* zdx = root ? root->CurrentZDX() : nullptr;
        if (!zdx) return text;
        return ReplaceFieldVariables(ZDX_ZdxFields(*zdx), text);
    });
}
} // namespace ZDX_Code
