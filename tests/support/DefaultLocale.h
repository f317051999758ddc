#pragma once
// Runs a test under another default locale (QLocale()) and restores the one before when it
// ends. The tests that use it also run as "numbers_under_german_locale", a CTest entry that
// starts the program with the system locale German (LC_ALL), for code that asks
// QLocale::system().

#include <QList>
#include <QLocale>

class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_before); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

    // Locales whose number texts differ from the C locale's: "," before the decimals and
    // "." (German), a narrow no-break space (French) or an apostrophe (Swiss German)
    // between digit groups; and the C and English ones for comparison.
    static QList<QLocale> variety()
    {
        return {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France),
                QLocale(QLocale::German, QLocale::Switzerland),
                QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()};
    }

private:
    QLocale m_before;
};
