/*
 * Works out what the current user may do with the document in work and leaves the answer as flags
 * on the one shared object. The user's id comes from the user table and the profile from the
 * document's number, so both must be set before the rights are asked for. Each question goes
 * through DocsSql::Send, and a failed one simply adds no right. The user's own entry is applied
 * first, then the highest group entry, and the two add up because flags are only ever switched on
 * between the clearing and the end.
 */
#include "audit/library/Security_Class.h"

#include "audit/library/DocsGlobals.h"
#include "audit/library/DocsSql.h"
#include "audit/library/Docs_Code.h"
#include "audit/library/UserTable_Class.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "foundation/Trap.h"

namespace {
const QString kSecurityModule = QStringLiteral("Security_Class");

// ACCESSRIGHTS as a whole number; anything else reads as 0.
int32_t securityAccessRights(const QString& value)
{
    bool ok = false;
    const int32_t rights = value.trimmed().toInt(&ok);
    return ok ? rights : 0;
}

// Without a user table the id is empty, so the rights queries are then sent with an empty user.
QString securityCurrentUserId()
{
    UserTable_Class* users = Docs().UserTable.get();
    return users ? users->CurrentUserID() : QString();
}

// The profile's SYSTEM_ID of the edited document; "" when none comes back.
QString securityProfileId()
{
    // With no document in work the number is 0, and the profile is looked up under that number.
    const int32_t number = Docs().DocsLibrary ? Docs().DocsLibrary->DocumentNumber() : 0;
    TarvixResult result;
    DropResult(DocsSql::Send(DocsSql::ProfileSystemId(number), result, kSecurityModule, QStringLiteral("ProfileId")),
               "a failed read is logged by Send and leaves no row: no profile, so no rights");
    return result.hasRows() ? result.value(0, 0) : QString();
}
} // namespace

// Sets the flags of the bits in rights, from 128 down to 2; view profile when anything is
// left. A flag already set stays set.
static void securitySetFlags(Security_Class& s, int32_t rights)
{
    // Pairs a bit's value with the flag it switches on, so that the table below is the one place
    // that links the two.
    struct Bit
    {
        int32_t value;
        bool Security_Class::*flag;
    };
    static const Bit bits[] = {{128, &Security_Class::mbControlAccessRights},
                               {64, &Security_Class::mbDeleteRights},
                               {32, &Security_Class::mbCopyRights},
                               {16, &Security_Class::mbEditDocumentRights},
                               {8, &Security_Class::mbRetrieveDocumentRights},
                               {4, &Security_Class::mbViewDocumentRights},
                               {2, &Security_Class::mbEditProfileRights}};
    // Works down by subtraction, so the table must stay sorted from high to low. Rights of 45 set
    // copy (32, leaves 13), retrieve (8, leaves 5) and view document (4, leaves 1); the 1 left
    // over sets view profile below.
    for (const Bit& bit : bits) {
        if (rights >= bit.value) {
            s.*bit.flag = true;
            rights -= bit.value;
        }
    }
    if (rights > 0) s.mbViewProfileRights = true;
}

void Security_Class::gxGetSecurityPerson(const QString& /*path*/)
{
    // Cleared first because securitySetFlags never takes a flag away; otherwise rights on the
    // document before would remain.
    mbViewProfileRights = mbEditProfileRights = mbViewDocumentRights = mbRetrieveDocumentRights = false;
    mbEditDocumentRights = mbCopyRights = mbDeleteRights = mbControlAccessRights = false;
    const QString me = securityCurrentUserId();

    // The user's own entry.
    {
        const QString profile = securityProfileId();
        TarvixResult result;
        DropResult(DocsSql::Send(DocsSql::PersonRights(profile, me), result, kSecurityModule,
                                 QStringLiteral("LoadPersonRights")),
                   "a failed read is logged by Send and leaves no row: it grants no rights");
        // With no row the value reads as empty, which counts as 0 and sets nothing.
        securitySetFlags(*this, securityAccessRights(result.value(0, 0)));
    }

    // The best entry of a group the user belongs to.
    const QString profile = securityProfileId();
    TarvixResult entries;
    DropResult(DocsSql::Send(DocsSql::GroupRights(DocsSql::CurrentDialect(), profile), entries, kSecurityModule,
                             QStringLiteral("LoadGroupRights")),
               "a failed read is logged by Send and leaves no row: it grants no rights");
    int32_t best = 0;
    for (int32_t row = 0; row < entries.rowCount; ++row) {
        const QString groupId = entries.value(row, 1);
        if (groupId.isEmpty()) continue; // an entry of a person
        TarvixResult member;
        DropResult(DocsSql::Send(DocsSql::GroupMembership(me, groupId), member, kSecurityModule,
                                 QStringLiteral("IsUserInGroup")),
                   "a failed read is logged by Send and leaves no row: it grants no rights");
        if (!member.hasRows()) continue;
        // Compares the entries as numbers and does not merge them: groups with 13 and 32 give 32,
        // so only the copy flag comes from the groups.
        best = std::max(best, securityAccessRights(entries.value(row, 2)));
    }
    securitySetFlags(*this, best);
}
