// The placeholder-token language: system values, field and group values, and the display
// form the designer shows, each through one table of cases.

#include "support/CaptureSettingsTest.h"
#include "support/Text.h"
#include "zdx/ZdxTestFields.h"
#include "zdx/model/ZDX_Code_Tokens.h"
#include "zdx/model/ZDX_Tokens.h"

#include "foundation/Crypt_Code.h"

#include <gtest/gtest.h>

namespace {
const QDateTime kProcessed(QDate(2024, 3, 5), QTime(14, 7, 9));

// Root settings installed with the current job "Scan".
class ZdxSystemTokensTest : public CaptureSettingsTest
{
protected:
    QString expand(const QString& text, const QString& importFile, int32_t pageCount, const QString& md5File,
                   int32_t pageNumber, const QString& importPath)
    {
        return ZDX_Code::ReplaceSystemVariables(text, kProcessed, importFile, pageCount, md5File, pageNumber,
                                                importPath);
    }
};

TEST_F(ZdxSystemTokensTest, EveryTokenGivesItsValueOrStaysAsWritten)
{
    const QString md5File = tmp.write(q("page.tif"), "page bytes");
    const QString digest = Crypt_Code::GetFileMD5String(md5File);
    ASSERT_EQ(digest.size(), 32);
    const QString user = root->Username();
    const QString computer = root->ComputerName();
    ASSERT_FALSE(user.isEmpty());

    const struct
    {
        const char* text;
        QString expected;
    } cases[] = {
        {"<<S2>>", user},
        {"<<S3>>", q("20240305")},
        {"<<S4>>", q("140709")},
        {"<<s3>>-<<s4>>", q("20240305-140709")},
        {"<<S3(dd-MM-yyyy)>> <<S4(hh:mm)>>", q("05-03-2024 14:07")},
        {"<<S3(yyyy)>>/<<S3(yyyy)>>/<<s3(yyyy)>>", q("2024/2024/2024")},
        {"<<JOB>> <<job>>", q("Scan Scan")},
        {"<<S5>>", q("12")},
        {"<<S6>>", q("scan 01.tif")},
        {"<<S7>>", q("/in/batch/scan 01.tif")},
        {"<<S8>>", computer},
        {"<<MD5>>|<<md5>>", digest + u'|' + digest},
        {"<<PAGENBR>>", q("7")},
        {"<<PAGENBR,000>>", q("007")},
        {"p<<pagenbr,000>>-<<PAGENBR>>", q("p007-7")},
        // The index-record writer's and other subsystems' tokens, and what is no token.
        {"<<S1>>", q("<<S1>>")},
        {"<<COUNT>> <<filesize>> <<Z1>> <<F1>> <<G1>> <<H1>>",
         q("<<COUNT>> <<filesize>> <<Z1>> <<F1>> <<G1>> <<H1>>")},
        {"<<SF>> <<IF1>> <<CFN>> <<DOCID>> <<CONTAINER>>",
         q("<<SF>> <<IF1>> <<CFN>> <<DOCID>> <<CONTAINER>>")},
        {"<<S9>> <<S03>> <<S0>> <<S>>", q("<<S9>> <<S03>> <<S0>> <<S>>")},
        {"<<S3(yyyy <<S2> <S2>>", q("<<S3(yyyy <<S2> <S2>>")},
        {"<<<S5>>>", q("<12>")},
        {"", q("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(expand(q(c.text), q("scan 01.tif"), 12, md5File, 7, q("/in/batch/scan 01.tif")),
                  c.expected);
    }
}

TEST_F(ZdxSystemTokensTest, ValuesTheCallerDoesNotHaveLeaveTheirTokens)
{
    const char* tokens[] = {"<<S5>>", "<<S6>>", "<<S7>>", "<<MD5>>", "<<PAGENBR>>", "<<PAGENBR,000>>"};
    for (const char* token : tokens) {
        SCOPED_TRACE(token);
        EXPECT_EQ(expand(q(token), QString(), -1, QString(), -1, QString()), q(token));
    }
    // Zero is a value; a digest of a file that is not there is empty.
    EXPECT_EQ(expand(q("<<S5>>|<<PAGENBR,00>>|<<MD5>>"), QString(), 0, tmp.file(q("gone.tif")), 0, QString()),
              q("0|00|"));
}

TEST_F(ZdxSystemTokensTest, ValuesAreNeverReadAsTokensAgain)
{
    // An import file named like tokens keeps its name, whichever comes first in the text.
    EXPECT_EQ(expand(q("<<S6>>|<<S8>>"), q("<<S8>><<PAGENBR>>.tif"), 3, QString(), 4, q("<<S5>>")),
              q("<<S8>><<PAGENBR>>.tif|") + root->ComputerName());
    EXPECT_EQ(expand(q("<<PAGENBR>>:<<S7>>"), QString(), 3, QString(), 4, q("<<S5>>/<<S3>>")),
              q("4:<<S5>>/<<S3>>"));
}

TEST_F(ZdxSystemTokensTest, WithoutRootSettingsUserComputerAndJobStay)
{
    InstallSettings(nullptr);
    EXPECT_EQ(expand(q("<<S2>> <<S8>> <<JOB>> <<S3>>"), QString(), -1, QString(), -1, QString()),
              q("<<S2>> <<S8>> <<JOB>> 20240305"));
}

TEST_F(ZdxSystemTokensTest, FieldsThenSystemValuesFillOneText)
{
    ZdxTestFields zdx;
    zdx.fields = {{q("Invoice"), q("ABC")}};
    const QString fieldsFilled = ZDX_Code::ReplaceFieldVariables(zdx, q("<<s3>>_<<f1>>"));
    EXPECT_EQ(fieldsFilled, q("<<s3>>_ABC"));
    EXPECT_EQ(expand(fieldsFilled, QString(), -1, QString(), -1, QString()), q("20240305_ABC"));
}

// A ZDX of twelve fields and two OMR groups.
ZdxTestFields twelveFields()
{
    ZdxTestFields zdx;
    for (int i = 1; i <= 12; ++i)
        zdx.fields.append(ZdxTestField(q("Field %1").arg(i), q("v%1").arg(i)));
    zdx.fields[0].value = q("ABC");
    zdx.fields[2].value = QString();
    zdx.fields[3].value = q("<<F1>> and <<S3>>");
    zdx.groups = {{q("Colours"), q("RedBlue"), q("10")}, {q("Sizes"), QString(), q("000")}};
    return zdx;
}

TEST(ZdxFieldTokens, FieldAndGroupValuesFillTheirTokens)
{
    const ZdxTestFields zdx = twelveFields();
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<<F1>>", "ABC"},
        {"<<f1>>|<<F1>>", "ABC|ABC"},
        {"<<F12>>", "v12"}, // not field 1 followed by "2>>"
        {"<<F1>><<F12>>", "ABCv12"},
        {"[<<F3>>]", "[]"},     // an empty field
        {"<<F13>>", "<<F13>>"}, // more than the ZDX has
        {"<<F01>>", "<<F01>>"}, // numbers are read as written
        {"<<F0>>", "<<F0>>"},
        {"<<F4>>", "<<F1>> and <<S3>>"}, // a value is never read again
        {"<<G1>>/<<H1>>", "RedBlue/10"},
        {"<<g2>>/<<h2>>", "/000"},
        {"<<G3>> <<H3>>", "<<G3>> <<H3>>"},
        {"<<Z1>> <<S3>> <<JOB>> <<F>>", "<<Z1>> <<S3>> <<JOB>> <<F>>"},
        {"<<F2", "<<F2"},
        {"<<S3(yyyy<<F1>>)>>", "<<S3(yyyyABC)>>"}, // a format keeps its field values for later
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZDX_Code::ReplaceFieldVariables(zdx, q(c.text)), q(c.expected));
    }
}

// Fields 1 to 5: "Amount", "Date", "Invoice", "(Job Name)", "Amount"; group 1 "Colours".
ZdxTestFields namedFields()
{
    ZdxTestFields zdx;
    for (const char* name : {"Amount", "Date", "Invoice", "(Job Name)", "Amount"})
        zdx.fields.append(ZdxTestField(q(name)));
    zdx.groups = {{q("Colours"), QString(), QString()}};
    return zdx;
}

TEST(ZdxDisplayForm, EncodeAndDecodeAreEachOthersInverse)
{
    const ZdxTestFields zdx = namedFields();
    const struct
    {
        const char* display;
        const char* stored;
    } cases[] = {
        {"<<Invoice>> on <<(Date Processed)(yyyy)>>", "<<F3>> on <<S3(yyyy)>>"},
        {"<<Amount>>-<<Date>>", "<<F1>>-<<F2>>"},
        {"<<Zone Image - Date>>", "<<Z2>>"},
        {"<<Group - Colours>>|<<Group Hits Combined - Colours>>", "<<G1>>|<<H1>>"},
        {"<<(Output File Name)>><<(Operator Name)>><<(Date Processed)>><<(Time Processed)>>",
         "<<S1>><<S2>><<S3>><<S4>>"},
        {"<<(Pages Processed)>><<(Import File Name)>><<(Import Path Name)>><<(Computer Name)>>",
         "<<S5>><<S6>><<S7>><<S8>>"},
        {"<<(Time Processed)(hh:mm)>>", "<<S4(hh:mm)>>"},
        {"<<(Record Count)>> <<(File MD5 Hash)>>", "<<COUNT>> <<MD5>>"},
        {"<<PAGENBR>> <<PAGENBR,000>> <<filesize>>", "<<PAGENBR>> <<PAGENBR,000>> <<filesize>>"},
        {"<<Nobody>> <<Group - Nobody>> <<SF>>", "<<Nobody>> <<Group - Nobody>> <<SF>>"},
        {"<<(Date Processed)(yyyy<<Invoice>>)>>", "<<S3(yyyy<<F3>>)>>"},
        {"plain text, < and >>", "plain text, < and >>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(ZDX_Code::EncodeCustomFormat(zdx, q(c.display)), q(c.stored));
        EXPECT_EQ(ZDX_Code::DecodeCustomFormat(zdx, q(c.stored)), q(c.display));
    }
}

TEST(ZdxDisplayForm, OneWayConversions)
{
    ZdxTestFields zdx = namedFields();
    const struct
    {
        bool encode;
        const char* from;
        const char* to;
    } cases[] = {
        // Letter case does not matter.
        {true, "<<invoice>> <<(JOB NAME)>> <<group - colours>>", "<<F3>> <<F4>> <<G1>>"},
        {false, "<<f3>> <<s3>> <<job>> <<s3(yyyy)>>",
         "<<Invoice>> <<(Date Processed)>> <<(Job Name)>> <<(Date Processed)(yyyy)>>"},
        // Two fields of one name: the first takes the display form, both show it.
        {true, "<<Amount>>", "<<F1>>"},
        {false, "<<F1>> <<F5>>", "<<Amount>> <<Amount>>"},
        // A field named like a named token is a field.
        {true, "<<(Job Name)>>", "<<F4>>"},
        {false, "<<JOB>> <<F4>>", "<<(Job Name)>> <<(Job Name)>>"},
        // Numbers the ZDX has no field or group for keep their tokens.
        {false, "<<F6>> <<Z9>> <<G2>> <<H02>>", "<<F6>> <<Z9>> <<G2>> <<H02>>"},
        // An unfinished format is no token.
        {true, "<<(Date Processed)(yyyy", "<<(Date Processed)(yyyy"},
        {false, "<<S3(yyyy", "<<S3(yyyy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(c.encode ? ZDX_Code::EncodeCustomFormat(zdx, q(c.from))
                           : ZDX_Code::DecodeCustomFormat(zdx, q(c.from)),
                  q(c.to));
    }
}

TEST(ZdxDisplayForm, NamesThatLookLikeTokensConvertOnce)
{
    // Field 1 is named "F2" and field 2 "S3": each text converts in one step, so no name
    // put in is converted again.
    ZdxTestFields zdx;
    zdx.fields = {{q("F2"), QString()}, {q("S3"), QString()}, {q("Total"), QString()}};
    EXPECT_EQ(ZDX_Code::DecodeCustomFormat(zdx, q("<<F1>>|<<F2>>|<<S3>>")),
              q("<<F2>>|<<S3>>|<<(Date Processed)>>"));
    EXPECT_EQ(ZDX_Code::EncodeCustomFormat(zdx, q("<<F2>>|<<S3>>|<<(Date Processed)>>")),
              q("<<F1>>|<<F2>>|<<S3>>"));

    // Renaming a field changes the display form only.
    zdx.fields[2].name = q("Sum");
    EXPECT_EQ(ZDX_Code::DecodeCustomFormat(zdx, q("<<F3>>")), q("<<Sum>>"));
}

// A text shown by name and then stored again keeps the tokens the operator did not edit,
// also of two fields of one name ("Amount" is field 1 and field 5).
TEST(ZdxDisplayForm, WhatWasNotEditedKeepsItsStoredTokens)
{
    const ZDX_Tokens::Names names{{q("Amount"), q("Date"), q("Invoice"), q("(Job Name)"), q("Amount")},
                                  {q("Colours")}};
    const struct
    {
        const char* stored;
        const char* shown; // after the operator's edit
        const char* result;
    } cases[] = {
        // Unchanged: as stored, whatever the names.
        {"<<F5>>,<<F1>>;<<F5>>", "<<Amount>>,<<Amount>>;<<Amount>>", "<<F5>>,<<F1>>;<<F5>>"},
        {"<<F6>> <<SF>> <<PAGENBR,0>> <<s3(yy)>>", "<<F6>> <<SF>> <<PAGENBR,0>> <<(Date Processed)(yy)>>",
         "<<F6>> <<SF>> <<PAGENBR,0>> <<s3(yy)>>"},
        // Text added at the end, at the start, in the middle.
        {"<<F3>>,<<F5>>", "<<Invoice>>,<<Amount>>,<<Date>>", "<<F3>>,<<F5>>,<<F2>>"},
        {"<<F5>>", "x<<Amount>>", "x<<F5>>"},
        {"<<F5>>;<<F1>>", "<<Amount>>,<<(Job Name)>>;<<Amount>>", "<<F5>>,<<F4>>;<<F1>>"},
        // A token typed anew is read by name: the first of two fields.
        {"<<F5>>", "<<Amount>> <<Amount>>", "<<F5>> <<F1>>"},
        // The edited token itself is read by name.
        {"<<F3>>-<<F5>>", "<<Date>>-<<Amount>>", "<<F2>>-<<F5>>"},
        {"<<F5>>", "", ""},
        {"", "<<Amount>>", "<<F1>>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(ZDX_Tokens::ToStoredFormKeeping(q(c.shown), q(c.stored), names), q(c.result));
    }
}

TEST(ZdxTokenTable, EveryTokenIsReadWhole)
{
    const ZDX_Tokens::Names names{{q("Name")}, {q("Group")}};
    for (const ZDX_Tokens::Definition& def : ZDX_Tokens::Table()) {
        QString stored = def.open;
        if (def.argument == ZDX_Tokens::Argument::Number) stored += q("1");
        if (def.argument == ZDX_Tokens::Argument::Format) stored += q("0#");
        stored += def.close;
        SCOPED_TRACE(stored.toStdString());
        const QString text = q("a") + stored + q("b");
        const std::optional<ZDX_Tokens::Token> token = ZDX_Tokens::TokenAt(text, 1);
        ASSERT_TRUE(token.has_value());
        EXPECT_EQ(token->kind(), def.kind);
        EXPECT_EQ(token->length, stored.size());
        // Whatever the designer shows for it turns back into the same token.
        const QString shown = ZDX_Tokens::ToDisplayForm(text, names);
        EXPECT_EQ(ZDX_Tokens::ToStoredForm(shown, names), text);
        EXPECT_EQ(shown == text, def.displayOpen.isEmpty());
    }
    EXPECT_EQ(ZDX_Tokens::SystemValueName(1), q("(Output File Name)"));
    EXPECT_EQ(ZDX_Tokens::SystemValueName(8), q("(Computer Name)"));
    EXPECT_TRUE(ZDX_Tokens::SystemValueName(9).isEmpty());
}

TEST(ZdxTokenTable, ManyOpenFormatsAreReadInOnePass)
{
    // Twenty thousand format openings share one closing mark: each reading finds it without
    // searching the text again, and only the outermost opening is a token.
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += q("<<S3(");
    text += q("<<F1>>)>>");
    ZdxTestFields zdx;
    zdx.fields = {ZdxTestField(q("A"), q("x"))};
    const QString filled = ZDX_Code::ReplaceFieldVariables(zdx, text);
    EXPECT_TRUE(filled.endsWith(q("<<S3(x)>>")));
    EXPECT_EQ(filled.size(), text.size() - 5);
    const QString shown = ZDX_Code::DecodeCustomFormat(zdx, text);
    EXPECT_TRUE(shown.startsWith(q("<<(Date Processed)(<<S3(<<S3(")));
    EXPECT_TRUE(shown.endsWith(q("<<S3(<<A>>)>>")));
    EXPECT_TRUE(ZDX_Code::EncodeCustomFormat(zdx, shown) == text);
}
} // namespace
