// The batch list's rules apart from the window: which filters a user is offered and the
// criteria each hands the batch table, which batch commands a role may use on a row in
// each state, the minute count-down of the automatic refresh, and the e-mail link.

#include "audit/library/BatchListRules.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {
using namespace BatchListRules;

// The two full names stand for the current user and somebody else. Rows and roles are built from
// them, so whether a batch is the user's own comes down to which of the two a cell holds.
const QString kMe = QStringLiteral("Alice Archer");
const QString kOther = QStringLiteral("Bob Baker");

// Checks the two lists a user can be offered. Entry 0 to 5 make up the plain user's list, and an
// administrator's list runs on to entry 11; the full name is written into the texts of the user's
// own filters.
TEST(BatchListFilters, EveryoneGetsSixAndAdministratorsTwelveInOrder)
{
    const QList<FilterEntry> user = FilterEntries(kMe, false);
    ASSERT_EQ(user.size(), 6);
    const QList<FilterEntry> admin = FilterEntries(kMe, true);
    ASSERT_EQ(admin.size(), 12);
    // A filter's number must equal its place in the list, because InputOf and CriteriaOf are given
    // the number alone.
    for (int i = 0; i < admin.size(); ++i)
        EXPECT_EQ(admin[i].filter, i);
    EXPECT_EQ(admin[1].text, QStringLiteral("Batches actioned to Alice Archer"));
    EXPECT_EQ(admin[3].text, QStringLiteral("Batches actioned to Alice Archer for QA Checking"));
    EXPECT_EQ(admin[4].text, QStringLiteral("Batches actioned to Alice Archer for Profiling"));
    EXPECT_EQ(admin[11].text, QStringLiteral("All Batches awaiting Profiling ..."));
}

// One filter number with the input it asks for and the criteria it must give; the criteria are
// filled by position, so a field added in the middle of BatchCriteria would shift the table.
struct CriteriaCase
{
    int filter;
    FilterInput input;
    DocsSql::BatchCriteria criteria; // name, scan, QA, profile, in use, QA flag
};

// Passes three different values for the own login, the chosen user and the typed name, so a
// criterion taken from the wrong source shows up. Filter 3, for example, must put ALICE in the QA
// user with flag N, while filter 8 puts BOB there. Filters 10 and 11 use the pattern "%" to stand
// for whichever user is named.
TEST(BatchListFilters, EachFilterGivesItsCriteria)
{
    const QString me = QStringLiteral("ALICE");
    const QString chosen = QStringLiteral("BOB");
    const QString typed = QStringLiteral("INV");
    const CriteriaCase cases[] = {
        {0, FilterInput::None, {}},
        {1, FilterInput::None, {{}, {}, me, me, {}, {}}},
        {2, FilterInput::None, {{}, me, {}, {}, {}, {}}},
        {3, FilterInput::None, {{}, {}, me, {}, {}, QStringLiteral("N")}},
        {4, FilterInput::None, {{}, {}, {}, me, {}, QStringLiteral("Y")}},
        {5, FilterInput::NameBox, {typed, {}, {}, {}, {}, {}}},
        {6, FilterInput::UserBox, {{}, {}, chosen, chosen, {}, {}}},
        {7, FilterInput::UserBox, {{}, chosen, {}, {}, {}, {}}},
        {8, FilterInput::UserBox, {{}, {}, chosen, {}, {}, QStringLiteral("N")}},
        {9, FilterInput::UserBox, {{}, {}, {}, chosen, {}, QStringLiteral("Y")}},
        {10, FilterInput::None, {{}, {}, QStringLiteral("%"), {}, {}, QStringLiteral("N")}},
        {11, FilterInput::None, {{}, {}, {}, QStringLiteral("%"), {}, QStringLiteral("Y")}},
    };
    for (const CriteriaCase& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(InputOf(c.filter), c.input);
        const DocsSql::BatchCriteria got = CriteriaOf(c.filter, me, chosen, typed);
        EXPECT_EQ(got.name, c.criteria.name);
        EXPECT_EQ(got.scanUser, c.criteria.scanUser);
        EXPECT_EQ(got.qaUser, c.criteria.qaUser);
        EXPECT_EQ(got.profileUser, c.criteria.profileUser);
        EXPECT_EQ(got.inUse, c.criteria.inUse);
        EXPECT_EQ(got.qaComplete, c.criteria.qaComplete);
        // Of the filters with a user box, 9 alone fills it with profile users; 6, 7 and 8 must
        // answer false here.
        EXPECT_EQ(UserBoxListsProfileUsers(c.filter), c.filter == 9);
    }
}

// The row states of the table: who scanned, QA's and profiles it, who holds it, its flag.
enum class State { InUseByMe, InUseByOther, NotQAd, QAd, FlagNeither };

// Starts from a batch that names the user in all three user cells, is held by nobody and has flag
// N; a state then changes one cell at most, so a differing result can be put down to that cell.
RowCells rowOf(State state)
{
    RowCells row{kMe, kMe, kMe, QString(), QStringLiteral("N")};
    switch (state) {
    case State::InUseByMe:
        row.inUseBy = kMe;
        break;
    case State::InUseByOther:
        row.inUseBy = kOther;
        break;
    case State::NotQAd:
        break;
    case State::QAd:
        row.qaComplete = QStringLiteral("Y");
        break;
    case State::FlagNeither:
        // A flag that is neither Y nor N, to show on which side each rule puts an unexpected
        // value.
        row.qaComplete = QStringLiteral("?");
        break;
    }
    return row;
}

struct RoleCase
{
    const char* name;
    Role role;
    bool mine; // the row's scan, QA and profile user is the user
};

// Ties a role, by its index in the roles table, to a row state and the six command flags expected;
// reordering the roles would silently change what a case means.
struct CommandCase
{
    int roleCase;
    State state;
    Commands expected; // open, view, profile, delete, unlock, email
};

// Builds the row for each case, hands it to CommandsFor and compares the flags one by one, so a
// failure names the command. A row in use blocks open, view, profile and delete in each case
// listed, leaving unlock to an administrator or the holder.
TEST(BatchListCommands, FollowTheRoleAndTheRowState)
{
    const RoleCase roles[] = {
        {"administrator", {true, false, false, kMe}, false},
        {"scan user", {false, true, false, kMe}, true},
        {"scan user, another's batch", {false, true, false, kMe}, false},
        {"profile user", {false, false, true, kMe}, true},
        {"profile user, another's batch", {false, false, true, kMe}, false},
        {"no batch role", {false, false, false, kMe}, true},
    };
    using C = Commands;
    // Read a line as role index, state, then open, view, profile, delete, unlock, email. For
    // example {3, State::QAd} is the profile user on a checked batch of their own: profile and
    // email are on, the rest off, while {4, State::QAd} on another's batch leaves email alone.
    const CommandCase cases[] = {
        // Administrator: everything a state allows, Unlock on anybody's batch.
        {0, State::InUseByOther, C{false, false, false, false, true, true}},
        {0, State::NotQAd, C{true, true, false, true, false, true}},
        {0, State::QAd, C{true, true, false, true, false, true}},
        {0, State::FlagNeither, C{true, true, false, true, false, true}},
        // Scan user on a batch that names the user everywhere.
        {1, State::InUseByMe, C{false, false, false, false, true, true}},
        {1, State::InUseByOther, C{false, false, false, false, false, true}},
        {1, State::NotQAd, C{true, true, false, true, false, true}},
        {1, State::QAd, C{false, false, false, false, false, true}},
        {1, State::FlagNeither, C{true, true, false, true, false, true}}, // counts as not QA'd
        // Scan user on another's batch.
        {2, State::NotQAd, C{false, false, false, false, false, true}},
        {2, State::InUseByOther, C{false, false, false, false, false, true}},
        // Profile user.
        {3, State::InUseByMe, C{false, false, false, false, true, true}},
        {3, State::NotQAd, C{false, false, false, false, false, true}},
        {3, State::QAd, C{false, false, true, false, false, true}},
        {3, State::FlagNeither, C{false, false, false, false, false, true}},
        {4, State::QAd, C{false, false, false, false, false, true}},
        // No batch role: the in-use user may still release it.
        {5, State::InUseByMe, C{false, false, false, false, true, true}},
        {5, State::QAd, C{false, false, false, false, false, true}},
    };
    for (const CommandCase& c : cases) {
        const RoleCase& r = roles[c.roleCase];
        RowCells row = rowOf(c.state);
        // Only the three work cells change hands; the in-use cell stays as rowOf set it, because
        // holding a batch is separate from being assigned to it.
        if (!r.mine) row.scannedBy = row.qaUser = row.profileUser = kOther;
        SCOPED_TRACE(std::string(r.name) + ", state " + std::to_string(int(c.state)));
        const Commands got = CommandsFor(r.role, &row);
        EXPECT_EQ(got.open, c.expected.open);
        EXPECT_EQ(got.view, c.expected.view);
        EXPECT_EQ(got.profile, c.expected.profile);
        EXPECT_EQ(got.del, c.expected.del);
        EXPECT_EQ(got.unlock, c.expected.unlock);
        EXPECT_EQ(got.email, c.expected.email);
    }
    EXPECT_EQ(CommandsFor(roles[0].role, nullptr), Commands{}) << "no highlighted row: no batch command";
}

// Changes one row's flag step by step and watches the QA opening and the e-mail recipient
// together, since both hang on the same cell.
TEST(BatchListCommands, OnlyAnNFlagOpensForQAAndChoosesTheRecipient)
{
    const Role scan{false, true, false, kMe};
    RowCells row = rowOf(State::NotQAd);
    // QA user and profile user must differ here, otherwise the recipient would not show which of
    // the two was picked.
    row.profileUser = kOther;
    EXPECT_TRUE(OpensForQA(scan, row));
    EXPECT_EQ(EmailRecipient(row), kMe);
    row.qaComplete = QStringLiteral("Y");
    EXPECT_FALSE(OpensForQA(scan, row));
    EXPECT_EQ(EmailRecipient(row), kOther);
    // The flag is compared with case: a small y is not N, so it does not open for QA, and not Y,
    // so it does not count as checked; with neither stage known there is no recipient.
    row.qaComplete = QStringLiteral("y");
    EXPECT_FALSE(OpensForQA(scan, row));
    EXPECT_FALSE(IsQAd(row));
    EXPECT_EQ(EmailRecipient(row), QString());
    row.qaComplete = QStringLiteral("N");
    EXPECT_FALSE(OpensForQA(Role{false, false, true, kMe}, row)) << "a profile user only views";
    EXPECT_TRUE(OpensForQA(Role{true, false, false, kMe}, row));
}

// Tick is given the refresh rate and the minutes left, and returns whether to refresh now and the
// minutes to carry into the next tick.
TEST(BatchListRefresh, CountsDownAndRefreshesAtOneOrLess)
{
    struct Case
    {
        int rate;
        int16_t left;
        bool refresh;
        int16_t after;
    };
    // With rate 15, 2 minutes left becomes 1 without a refresh, and 1 left refreshes and starts
    // again at 15. A rate of zero or less turns the refresh off and leaves the count untouched, as
    // in {0, 5}, which stays at 5.
    const Case cases[] = {
        {15, 0, true, 15}, // the first tick after opening refreshes whatever the rate
        {15, 1, true, 15}, {15, 2, false, 1}, {15, 15, false, 14}, {1, 0, true, 1},
        {1, 1, true, 1},   {0, 0, false, 0},  {-3, 0, false, 0},   {0, 5, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.left));
        const RefreshTick t = Tick(c.rate, c.left);
        EXPECT_EQ(t.refresh, c.refresh);
        EXPECT_EQ(t.minutesLeft, c.after);
    }
}

// Checks plain links as exact text, then parses links made from awkward names and addresses to see
// that the parts of the URL still mean the same.
TEST(BatchListEmailLink, NamesCannotChangeWhatTheLinkMeans)
{
    EXPECT_EQ(EmailLink(QStringLiteral("bob@example.com"), QStringLiteral("B1")),
              QStringLiteral(
                  "mailto:bob@example.com?Subject=Please%20action%20Velmora%20batch%20B1%20immediately"));
    EXPECT_EQ(EmailLink(QString(), QStringLiteral("B1")),
              QStringLiteral("mailto:?Subject=Please%20action%20Velmora%20batch%20B1%20immediately"));

    // A batch name with "&", "#" and "=" stays in the subject: no second header, no fragment.
    const QUrl link(EmailLink(QStringLiteral("bob@example.com"), QStringLiteral("A&cc=eve@x.org#B 1")),
                    QUrl::StrictMode);
    ASSERT_TRUE(link.isValid());
    EXPECT_EQ(link.path(), QStringLiteral("bob@example.com"));
    EXPECT_FALSE(link.hasFragment());
    const QUrlQuery query(link);
    // A raw "&" would have split the query in two; one item means the whole batch name is inside
    // the subject.
    EXPECT_EQ(query.queryItems().size(), 1);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded),
              QStringLiteral("Please action Velmora batch A&cc=eve@x.org#B 1 immediately"));

    // An address with "?" and "," cannot add a header or a recipient.
    const QUrl odd(EmailLink(QStringLiteral("bob@x.org?bcc=eve@x.org,mal@x.org"), QStringLiteral("B1")),
                   QUrl::StrictMode);
    ASSERT_TRUE(odd.isValid());
    // The entire odd text must come back as the path once decoded, which shows that its "?" was
    // encoded and did not start the query.
    EXPECT_EQ(odd.path(QUrl::FullyDecoded), QStringLiteral("bob@x.org?bcc=eve@x.org,mal@x.org"));
    EXPECT_EQ(QUrlQuery(odd).queryItems().size(), 1);
}

// The other value is passed along in some cases to show that the input kind decides: with None
// neither is quoted, and with NameBox the typed name is used although a user is given.
TEST(BatchListCaption, QuotesTheChosenUserOrTheTypedName)
{
    EXPECT_EQ(
        ListCaption(QStringLiteral("All available batches"), FilterInput::None, kOther, QStringLiteral("X")),
        QStringLiteral("All available batches"));
    EXPECT_EQ(ListCaption(QStringLiteral("Batches scanned by..."), FilterInput::UserBox, kOther, QString()),
              QStringLiteral("Batches scanned by...'Bob Baker'"));
    EXPECT_EQ(ListCaption(QStringLiteral("All Batches that start with..."), FilterInput::NameBox, kOther,
                          QStringLiteral("INV")),
              QStringLiteral("All Batches that start with...'INV'"));
}
} // namespace
