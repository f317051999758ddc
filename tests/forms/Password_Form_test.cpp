// The password window's comparison and warning texts.
#include "forms/Password_Form.h"

#include <gtest/gtest.h>

namespace {

// An accented letter counts as a different letter, a shorter or longer text fails, and two empty
// texts match.
TEST(PasswordFormMatch, ComparesWholeTextsWithLetterCase)
{
    struct Case
    {
        const char* typed;
        const char* expected;
        bool match;
    };
    // The texts go through fromUtf8 below, so "é" arrives as one letter instead of two Latin-1
    // characters.
    const Case cases[] = {
        {"Secret", "Secret", true},
        {"secret", "Secret", false},
        {"Secre", "Secret", false},
        {"Secret ", "Secret", false},
        {"", "", true},
        {"", "x", false},
        {"x", "", false},
        {"Sécret", "Secret", false},
        {"Sécret", "Sécret", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Password_Form::PasswordsMatch(QString::fromUtf8(c.typed), QString::fromUtf8(c.expected)),
                  c.match)
            << c.typed << " / " << c.expected;
    // Two texts that differ only by a trailing NUL are not equal.
    EXPECT_FALSE(Password_Form::PasswordsMatch(QString(QChar(0)), QString()));
}

// The flag chooses the ending: false invites another try, true closes with "Access Denied!". Both
// endings follow two blanks, and the user's name stands in single quotes as given.
TEST(PasswordFormMatch, WarningNamesTheUserAndTheLastTry)
{
    EXPECT_EQ(Password_Form::WrongPasswordText(QStringLiteral("Job User"), false),
              QStringLiteral("The password for user 'Job User' is not correct.  Please try again."));
    EXPECT_EQ(Password_Form::WrongPasswordText(QStringLiteral("Admin"), true),
              QStringLiteral("The password for user 'Admin' is not correct.  Access Denied!"));
}

} // namespace
