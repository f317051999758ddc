// The Insert Action window over a real store: the action type and its responsible location
// from the SDK's lists, the start offset from the two pickers, and the record action text
// the window answers (the text the upload attaches to a record).

#include "Trim50FormTest.h"

#include "forms/dms/TRIMActions_Form.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Runs the Insert Action window against a store seeded with two locations and two action types,
// and checks the text the window answers. A test passes chooseAction a handler that plays the
// operator; the window is opened by the static ChooseAction, the handler works its widgets, and
// the answer comes back as a string. Picks for the SDK's lists are prepared before the click that
// opens the list. The parameterized fixtures below add only their case type, so the same seeded
// store serves them too.
class Trim50Actions : public Trim50FormTest
{
protected:
    void SetUp() override
    {
        Trim50FormTest::SetUp();
        // A fatal failure in the base SetUp ends only that function, so without this check the
        // seeding would go on with a store that may not be ready.
        if (HasFatalFailure()) return;
        smith = store.addLocation(kDb, QStringLiteral("Smith, John"));
        store.addLocation(kDb, QStringLiteral("Retired, Ann"), false);
        // The tests rely on these two seeds: Review brings 3 days and a location of its own, Sign
        // brings 1 day and no location.
        store.addActionType(kDb, QStringLiteral("Review"), 3, smith);
        store.addActionType(kDb, QStringLiteral("Sign"), 1);
    }
    // The window as the browse of a record-action field shows it; handler plays the operator.
    QString chooseAction(const std::function<void(TRIMActions_Form&)>& handler)
    {
        TRIMActions_Form* seen = nullptr;
        windowHandler = [&](QWidget& w) -> int {
            auto* f = qobject_cast<TRIMActions_Form*>(&w);
            // With another kind of window the handler is not run and seen stays null, which fails
            // the expectation at the end.
            if (!f) return -1;
            seen = f;
            handler(*f);
            return f->result();
        };
        const QString chosen = TRIMActions_Form::ChooseAction(nullptr);
        // The handler captures locals of this function by reference, so it must be gone before
        // they are.
        windowHandler = {};
        EXPECT_NE(seen, nullptr);
        return chosen;
    }
    // Keeps a test clear of a minute boundary between setting the pickers and saving.
    static void awayFromMinuteEnd()
    {
        // From second 58 on it sleeps in steps of 200 ms until the minute has turned, so the
        // caller goes on with more than two seconds left in the minute.
        while (QTime::currentTime().second() >= 58)
            QThread::msleep(200);
    }

    // The number after "-lu " in the location text; set in SetUp, so expectations build their text
    // from it.
    int32_t smith = 0;
};

} // namespace

// The start offset in days, hours and minutes from the two pickers.
struct StartCase
{
    const char* name;
    int days;            // start date: today + days
    int minutes;         // start time: now + minutes
    const char* numbers; // "" = refused as past
};

// GoogleTest finds this overload through the argument's type and prints the name in place of the
// raw bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class Trim50ActionsStart : public Trim50Actions, public testing::WithParamInterface<StartCase>
{
};

TEST_P(Trim50ActionsStart, SaveWritesTheStartOffsetFromNow)
{
    const StartCase& c = GetParam();
    // Must come before the clock is read: if the minute turned before the save, ten minutes ahead
    // would come out as 9.
    awayFromMinuteEnd();
    // The start as one moment, so that an offset across midnight moves the date as well.
    const QDateTime start = QDateTime::currentDateTime().addDays(c.days).addSecs(c.minutes * 60);
    const QString chosen = chooseAction([&](TRIMActions_Form& f) {
        f.Actions_ComboBox->setCurrentText(QStringLiteral("Sign"));
        f.Locations_Combobox->setCurrentText(QStringLiteral("Smith, John -lu ") + QString::number(smith));
        // Both pickers take their value from the same moment: at 23:55, ten minutes ahead is 00:05
        // of the next day.
        f.DTPicker1->setDate(start.date());
        f.DTPicker2->setTime(start.time());
        f.Save_Button->click();
        // A refused save leaves the window open, and ChooseAction would not return until it is
        // closed. After an accepted save Cancel is not touched, so the answer stands.
        if (f.isVisible()) f.Cancel_Button->click();
    });
    if (*c.numbers) {
        // The offset is split into days, hours and minutes: two days and 90 minutes become "2 || 1
        // || 30".
        EXPECT_EQ(chosen, QStringLiteral("Sign || Smith, John -lu ") + QString::number(smith) +
                              QStringLiteral(" || ") + QString::fromUtf8(c.numbers));
        EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    } else {
        EXPECT_TRUE(chosen.isEmpty());
        EXPECT_EQ(boxes.prompts(),
                  QStringList{QStringLiteral("You must select a future date/time, not one in the past!")});
    }
}

// Now and AMinuteAgo mark the limit: an offset of zero is still accepted, one minute back is
// refused.
INSTANTIATE_TEST_SUITE_P(Cases, Trim50ActionsStart,
                         testing::Values(StartCase{"TenMinutesAhead", 0, 10, "0 || 0 || 10"},
                                         StartCase{"TomorrowNow", 1, 0, "1 || 0 || 0"},
                                         StartCase{"TwoDaysNinetyMinutes", 2, 90, "2 || 1 || 30"},
                                         StartCase{"Now", 0, 0, "0 || 0 || 0"},
                                         StartCase{"Yesterday", -1, 0, ""},
                                         StartCase{"AMinuteAgo", 0, -1, ""}),
                         [](const testing::TestParamInfo<StartCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Trim50Actions, AnActionTypeWithItsOwnLocationFillsBothBoxes)
{
    sdkWindows().pick(QStringLiteral("Review"));
    QString location;
    QDate start;
    int pickLists = 0;
    const QString chosen = chooseAction([&](TRIMActions_Form& f) {
        f.BrowseActions_Button->click();
        // Counted between the two browse clicks, so that the later count shows whether the
        // location browse opened a list of its own.
        pickLists = int(sdkWindows().captions().size());
        // The location box has its entry: the location browse does nothing.
        f.BrowseLocations_Button->click();
        location = f.Locations_Combobox->currentText();
        start = f.DTPicker1->date();
        f.Save_Button->click();
    });
    EXPECT_EQ(pickLists, 1);
    EXPECT_EQ(int(sdkWindows().captions().size()), 1) << "no location list";
    EXPECT_EQ(location, QStringLiteral("Smith, John -lu ") + QString::number(smith));
    EXPECT_EQ(start, QDate::currentDate().addDays(3)) << "the action type's day count";
    // Compared only up to the hours; the minutes that follow are left open.
    EXPECT_TRUE(chosen.startsWith(QStringLiteral("Review || Smith, John -lu ") + QString::number(smith) +
                                  QStringLiteral(" || 3 || 0 || ")))
        << chosen.toStdString();
}

TEST_F(Trim50Actions, TheLocationListOffersActiveLocationsForAnActionWithoutOne)
{
    // Sign is seeded without a location, so the location box stays empty and the location browse
    // has to open its list.
    sdkWindows().pick(QStringLiteral("Sign"));
    QStringList offered;
    const QString chosen = chooseAction([&](TRIMActions_Form& f) {
        f.BrowseActions_Button->click();
        sdkWindows().pick(QStringLiteral("Smith, John"));
        f.BrowseLocations_Button->click();
        // Read after the second browse, because the list shown before it was the one of action
        // types.
        offered = sdkWindows().lastListed();
        f.Save_Button->click();
    });
    EXPECT_TRUE(offered.contains(QStringLiteral("Smith, John"))) << offered.join(u'|').toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("Retired, Ann"))) << "inactive";
    EXPECT_TRUE(chosen.startsWith(QStringLiteral("Sign || Smith, John -lu ") + QString::number(smith) +
                                  QStringLiteral(" || 1 || 0 || ")))
        << chosen.toStdString();
}

struct RefusalCase
{
    const char* name;
    const char* action;
    const char* location;
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class Trim50ActionsRefused : public Trim50Actions, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(Trim50ActionsRefused, SaveNeedsAnActionAndALocation)
{
    const RefusalCase& c = GetParam();
    bool stillOpen = false;
    const QString chosen = chooseAction([&](TRIMActions_Form& f) {
        f.Actions_ComboBox->setCurrentText(QString::fromUtf8(c.action));
        f.Locations_Combobox->setCurrentText(QString::fromUtf8(c.location));
        // A date in the future keeps the refusal of past dates out of the way, so the message can
        // only concern the action or the location.
        f.DTPicker1->setDate(QDate::currentDate().addDays(1));
        f.Save_Button->click();
        // Taken before Cancel is clicked: a result of 0 here means that Save did not accept the
        // window.
        stillOpen = f.result() == 0;
        f.Cancel_Button->click();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(boxes.prompts(), QStringList{QString::fromUtf8(c.message)});
}

// Each case leaves out just one of the two entries. The action is a single space, so blank text
// counts as no action.
INSTANTIATE_TEST_SUITE_P(
    Cases, Trim50ActionsRefused,
    testing::Values(RefusalCase{"NoAction", " ", "Smith -lu 1", "You must select one Action!"},
                    RefusalCase{"NoLocation", "Sign", "", "You must select one Responsible Location!"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The location is left empty on purpose: cancelling must not run the checks of Save, so no message
// may appear.
TEST_F(Trim50Actions, CancelAnswersNothing)
{
    EXPECT_TRUE(chooseAction([](TRIMActions_Form& f) {
                    f.Actions_ComboBox->setCurrentText(QStringLiteral("Sign"));
                    f.Cancel_Button->click();
                }).isEmpty());
    EXPECT_TRUE(boxes.prompts().isEmpty());
}
