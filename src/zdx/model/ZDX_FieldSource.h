#pragma once
// What the token language and the lookups read of the current ZDX: its fields by 0-based
// Index, with the values the index panel holds for them, and its OMR groups. The ZDX's
// fields collection answers for the current ZDX; the token and lookup code reaches the
// fields through nothing else.

#include <QString>

#include <cstdint>

// The connection and statement of one field's ODBC lookup or validation.
struct ZDX_FieldODBC
{
    QString dsn;
    QString userid;
    QString password; // in clear, as the scrambled setting gives it
    QString sqlStatement;
    // When the list is built: 0 disabled, 1 once when set up, 2 at each start of the ZDX,
    // 3 for each new document, 4 from a statement with field tokens, 5 by the operator's
    // search.
    int32_t rebuildList = 0;
};

class ZDX_FieldSource
{
public:
    virtual ~ZDX_FieldSource() = default;

    virtual int32_t FieldCount() const = 0;
    virtual QString FieldName(int32_t index) const = 0;
    // The value the index panel holds for the field.
    virtual QString FieldValue(int32_t index) const = 0;

    virtual int32_t GroupCount() const = 0;
    virtual QString GroupName(int32_t index) const = 0;
    // The members' output values and hit values, each joined with no separator.
    virtual QString GroupMemberOutputValues(int32_t index) const = 0;
    virtual QString GroupMemberHitValues(int32_t index) const = 0;

    // The field's lookup settings (validation false) or validation settings (true).
    virtual ZDX_FieldODBC FieldODBC(int32_t index, bool validation) const = 0;
    // Set after a lookup or validation query: true when it ran to its end.
    virtual void setODBCLookupWasRebuilt(int32_t index, bool rebuilt) = 0;
};
