// The text forms by which the TRIM Context connector refers to records and locations: numbers
// in base 36, the 10-character record barcode both ways (with the failure texts the upload
// shows), location references resolved against a real store, record titles from templates,
// index dates, the Upload Admin lists and the OCR text beside a profiled document.

#include "connectors/common/UploadGlobals.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "foundation/Debug_Code.h"
#include "support/CaptureSettingsTest.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/Text.h"

#include "connectors/TrimTestStore.h"

#include <gtest/gtest.h>

// Zero is written as no digits at all, which is why the barcode builder has to fill its digits up
// itself. 100 is 2*36 + 28, so "2S" with A standing for 10 and S for 28; 1234 is 34*36 + 10, so
// "YA". Bases 1 and 37 are refused, and so are a negative value and one past the 32-bit maximum.
TEST(TrimBaseNumbers, FormatAndParseWithTheDigitsZeroToZ)
{
    const struct
    {
        // Wider than the 32-bit range so that 2147483648, one past the largest value accepted, can
        // be passed without being cut down first.
        int64_t value;
        int32_t base;
        const char* digits; // nullptr: refused
    } formats[] = {
        {0, 36, ""},          {35, 36, "Z"},          {36, 36, "10"},    {100, 36, "2S"},
        {1234, 36, "YA"},     {2147483647, 36, "ZIK0ZJ"}, {5, 2, "101"}, {255, 16, "FF"},
        {1, 1, nullptr},      {1, 37, nullptr},       {-1, 36, nullptr}, {2147483648LL, 36, nullptr},
    };
    for (const auto& c : formats) {
        SCOPED_TRACE(c.value);
        SCOPED_TRACE(c.base);
        QString error;
        const std::optional<QString> digits = TRIM_Code::FormatBaseNumber(c.value, c.base, &error);
        // A refusal must come with an error text. An empty string is a valid answer, the one for
        // 0, so the test asks for the missing pointer and not for empty digits.
        if (!c.digits) {
            EXPECT_FALSE(digits);
            EXPECT_FALSE(error.isEmpty());
        } else {
            ASSERT_TRUE(digits) << error.toStdString();
            EXPECT_EQ(*digits, q(c.digits));
        }
    }

    // Reading takes either letter case and leading zeros, and no digits at all give 0. "ZIK0ZJ" is
    // 2147483647, so "ZIK0ZK" is one too many and is refused. A digit must also be below its base:
    // "12" fails in base 2 and "A" in base 10.
    const struct
    {
        const char* digits;
        int32_t base;
        std::optional<int32_t> value; // none: refused
    } parses[] = {
        {"2S", 36, 100},          {"2s", 36, 100},          {"", 36, 0},
        {"0ZIK0ZJ", 36, 2147483647}, {"ZIK0ZK", 36, std::nullopt}, {"101", 2, 5},
        {"12", 2, std::nullopt},  {"A", 10, std::nullopt},  {"1", 37, std::nullopt},
        {"2-S", 36, std::nullopt},
    };
    for (const auto& c : parses) {
        SCOPED_TRACE(c.digits);
        QString error;
        const std::optional<int32_t> value = TRIM_Code::ParseBaseNumber(q(c.digits), c.base, &error);
        // Comparing the optionals themselves keeps the 0 read from "" apart from a refusal, which
        // a plain number would not.
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(error.isEmpty(), c.value.has_value()) << error.toStdString();
    }
}

// One character of kind, two of database id and seven base 36 digits filled up with zeros make the
// 10 characters. URI 0 therefore ends in seven zeros, and 1234 in "00000YA". The URI arrives as
// decimal text; unlike the base 36 reader, the builder refuses an empty one.
TEST(TrimRecordBarcode, BuiltFromKindDatabaseAndUriInSevenDigits)
{
    const struct
    {
        const char* kind;
        const char* database;
        const char* uri;
        const char* barcode; // nullptr: refused
    } cases[] = {
        {"R", "45", "0", "R450000000"},    {"R", "45", "35", "R45000000Z"},
        {"R", "45", "36", "R450000010"},   {"R", "45", "100", "R45000002S"},
        {"R", "45", "1234", "R4500000YA"}, {"L", "TD", "2147483647", "LTD0ZIK0ZJ"},
        {"R", "45", "abc", nullptr},       {"R", "45", "-1", nullptr},
        {"R", "45", "", nullptr},          {"R", "45", "2147483648", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        const std::optional<QString> barcode = TRIM_Code::BuildTRIMUri(q(c.kind), q(c.database), q(c.uri));
        // A barcode refused by mistake is compared as "(none)", so the row fails with a readable
        // message instead of reading an empty optional.
        if (c.barcode)
            EXPECT_EQ(barcode.value_or(q("(none)")), q(c.barcode));
        else
            EXPECT_FALSE(barcode) << barcode->toStdString();
    }
}

// The upload state is shared by the whole process, so it is put back to its defaults before and
// after each test; a failure text or window flag left here would otherwise reach later tests.
class TrimBarcodeDecode : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        UploadState() = UploadGlobals{};
    }
    void TearDown() override
    {
        UploadState() = UploadGlobals{};
        LoggedTest::TearDown();
    }
};

// The checks run in the order length, database id, kind, digits; each failure is logged,
// kept as the row's reason and shown only while the Upload Admin window is hidden.
TEST_F(TrimBarcodeDecode, ChecksInOrderAndReportsEachFailure)
{
    const QString length = q("Fatal Error, the barcode value is not 10 characters long");
    const QString dbid = q("Fatal Error, the barcode DBID does not match with the upload DBID");
    const QString digits =
        q("Fatal Error Converting Barcode value into corresponding barcode type, DBID and URI values");
    // "r4600002S" is wrong in kind, database and length and must report the length, which shows
    // that check runs first. The kind is compared with its case, while the digits are not:
    // "r45000002S" fails and "R45000002s" decodes to 100. Seven Z digits are well formed but stand
    // for 36^7 - 1, far above the 32-bit maximum, so they fail as digits.
    const struct
    {
        const char* barcode;
        const char* kind;
        const char* uri; // "" with a failure
        QString failure;
    } cases[] = {
        {"R45000002S", "R", "100", QString()},
        {"R45000002s", "R", "100", QString()},
        {"R450000000", "R", "0", QString()},
        {"L4500000YA", "L", "1234", QString()},
        {"r45000002S", "R", "", q("Fatal Error, the barcode type r does not match with upload barcode type")},
        {"L45000002S", "R", "", q("Fatal Error, the barcode type L does not match with upload barcode type")},
        {"R4600002S0", "R", "", dbid},
        {"R4500002S", "R", "", length},
        {"r4600002S", "R", "", length},
        {"R45000002SX", "R", "", length},
        {"", "R", "", length},
        {"R4500-002S", "R", "", digits},
        {"R45ZZZZZZZ", "R", "", digits},
    };
    for (bool visible : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.barcode);
            SCOPED_TRACE(visible);
            // The reset comes before the flag is set, since it would overwrite it. It also clears
            // the reason left by the row before, which a successful row expects to be empty.
            UploadState() = UploadGlobals{};
            UploadState().DialogVisible = visible;
            clearLog();
            // A new recorder for each row, so that the prompts compared below are this row's
            // alone.
            MsgBoxRecorder boxes;

            EXPECT_EQ(TRIM_Code::DecodeTRIMRecordBarcode(q(c.kind), q("45"), q(c.barcode)), q(c.uri));

            EXPECT_EQ(UploadState().UploadErrorText, c.failure);
            // The || binds before the ?:, so no box is expected when the window is visible or the
            // row succeeds; the failure text is expected only when the window is hidden and the
            // row fails.
            EXPECT_EQ(boxes.prompts(), visible || c.failure.isEmpty() ? QStringList() : QStringList{c.failure});
            if (!c.failure.isEmpty()) {
                EXPECT_TRUE(loggedLine(Debug_Code::Error, c.failure)) << logged().join(u'\n').toStdString();
            }
        }
    }
}

// A token without a format gives the date as yyyyMMdd or the time as hhmmss; a format in brackets
// replaces that, with nn for minutes. The container is cut at its first colon followed by a blank,
// so "A: B: C" gives "A" while "ABC/123:NoBlank" stays whole.
TEST(TrimTitles, TemplateTokensAreReplacedIgnoringCase)
{
    const QDateTime when(QDate(2008, 3, 1), QTime(14, 5, 9));
    const struct
    {
        const char* templateText;
        const char* container;
        const char* expected;
    } cases[] = {
        {"<<S3>> <<CONTAINER>>", "C/99: Old title", "20080301 C/99"},
        {"<<s3>> <<container>>", "C/99: Old title", "20080301 C/99"},
        {"<<S4>>", "", "140509"},
        {"<<S3(dd-MM-yyyy)>> at <<s4(hh:nn)>>", "", "01-03-2008 at 14:05"},
        {"<<RECORD_TYPE>> in <<CONTAINER>>", "ABC/123", "Invoice in ABC/123"},
        {"<<CONTAINER>>", "ABC/123:NoBlank", "ABC/123:NoBlank"},
        {"<<CONTAINER>>", "A: B: C", "A"},
        {"plain title", "X", "plain title"},
        {"", "X", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateText);
        EXPECT_EQ(TRIM_Code::BuildTRIMTitle(q(c.templateText), when, q(c.container), q("Invoice")), q(c.expected));
    }
}

// The user token needs the signed-on user, which root supplies, so this test has a fixture where
// the other tokens do without.
class TrimTitleUser : public CaptureSettingsTest
{
};

TEST_F(TrimTitleUser, TheUserTokenIsTheSignedOnUser)
{
    const QString user = root->Username();
    EXPECT_EQ(TRIM_Code::BuildTRIMTitle(q("by <<S2>>/<<s2>>"), QDateTime::currentDateTime(), QString(), QString()),
              q("by ") + user + u'/' + user);
}

// The day comes first, so "01/02/2024" is 1 February. Blanks around the text and single-digit days
// and months are accepted. A day the month does not have, or a missing part, gives the invalid
// date and not a nearby one.
TEST(TrimDates, DayMonthYearWithOrWithoutSeparators)
{
    const struct
    {
        const char* text;
        QDate date; // invalid: the zero date
    } cases[] = {
        {"31-12-2007", QDate(2007, 12, 31)}, {"31/12/2007", QDate(2007, 12, 31)},
        {"31122007", QDate(2007, 12, 31)},   {"01/02/2024", QDate(2024, 2, 1)},
        {" 5-3-2024 ", QDate(2024, 3, 5)},   {"abc", QDate()},
        {"31/02/2007", QDate()},             {"", QDate()},
        {"12/2007", QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TRIM_Code::Format_TRIM_Date(q(c.text)), c.date);
    }
}

TEST(TrimUploadLists, TypesAndNamesWithTheBlankFirst)
{
    const QStringList types = TRIM_Code::GetTRIMFieldTypes();
    EXPECT_EQ(types, (QStringList{QString(), q("Boolean"), q("Currency"), q("Date"), q("Date/Time"), q("Decimal"),
                                  q("Integer"), q("Location"), q("Location Barcode"), q("String"), q("Text")}));
    const QStringList names = TRIM_Code::GetTRIMFieldNames();
    ASSERT_EQ(names.size(), 24);
    EXPECT_EQ(names.front(), QString());
    for (const char* name : {"AddresseeLoc", "Container New", "Finalise Record", "Record Barcode", "Security Level"})
        EXPECT_TRUE(names.contains(q(name))) << name;
    // Catches a list that grows or changes order when it is asked for again.
    EXPECT_EQ(TRIM_Code::GetTRIMFieldNames(), names) << "the same list on every call";
}

// Only the last extension is replaced, so "a.b.pdf" keeps its "a.b".
TEST(TrimOcrText, TheTextFileBesideTheDocumentJoinedAndQuotesMadeApostrophes)
{
    TempFolder folder;
    const QString documentPath = folder.file(q("doc1.tif"));
    EXPECT_EQ(TRIM_Code::OcrTextFileOf(documentPath), folder.file(q("doc1_OCR.TXT")));
    EXPECT_EQ(TRIM_Code::OcrTextFileOf(q("/out/a.b.pdf")), q("/out/a.b_OCR.TXT"));

    // Has to run before the text file is written: a missing file reads as empty text.
    EXPECT_EQ(TRIM_Code::ReadOcrText(documentPath, true), QString()) << "no OCR text file";
    folder.write(q("doc1_OCR.TXT"), "Invoice \"42\"\r\nPaid in full\r\n");
    // Joining turns each line break into one blank, the last one too, hence the blank at the end.
    // Quotes become apostrophes whether or not the lines are joined.
    EXPECT_EQ(TRIM_Code::ReadOcrText(documentPath, true), q("Invoice '42' Paid in full "));
    EXPECT_EQ(TRIM_Code::ReadOcrText(documentPath, false), q("Invoice '42'\r\nPaid in full\r\n"));
}

// A location reference names the location by its URI when it has one, otherwise by name.
TEST(TrimLocations, AReferenceResolvesByUriOrByName)
{
    TrimTestStore trim;
    ASSERT_TRUE(trim.seed());
    MsgBoxRecorder boxes;
    // Must come before the connect below; constructing the test store has dropped any connection
    // an earlier test left.
    EXPECT_FALSE(TRIM_Code::ExtractTRIMLocation(q("Smith, John"))) << "no connection: no location";
    ASSERT_TRUE(TRIM_Code::ConnectToTRIMDatabase(q("45"), false));
    const QString smithUri = QString::number(trim.smith);
    // A usable URI after -lu wins over the name, so "Anything" still finds Smith, while "-lu x"
    // falls back to the name. Names match in any case. "-5" looks like a number but is the name of
    // a seeded location, and is found as such.
    const struct
    {
        QString reference;
        int32_t uri; // 0: none
    } cases[] = {
        {q("Smith, John -lu ") + smithUri, trim.smith},
        {q("Anything -lu ") + smithUri, trim.smith},
        {q("Smith, John -lu x"), trim.smith},
        {smithUri, trim.smith},
        {q("Jones, Ann"), trim.jones},
        {q("jones, ann"), trim.jones},
        {q("-5"), trim.minusFive},
        {q("Nobody"), 0},
        {q("Nobody -lu 99999"), 0},
        {q("99999"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference.toStdString());
        const std::optional<TrimContext::Location> location = TRIM_Code::ExtractTRIMLocation(c.reference);
        // 0 can stand for no location because seeding fails if any location gets that URI.
        EXPECT_EQ(location ? location->uri : 0, c.uri);
    }
    const std::optional<TrimContext::Location> smith = TRIM_Code::ExtractTRIMLocation(smithUri);
    ASSERT_TRUE(smith);
    // The reference written here has the same form as the first row above, so a written reference
    // resolves to its location again.
    EXPECT_EQ(TRIM_Code::LocationReference(*smith), q("Smith, John -lu ") + smithUri);
    // Looking up a location that is not there, or with no connection, stays silent; the recorder
    // was in place before the first look-up.
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}
