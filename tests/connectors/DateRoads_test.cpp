// A date crosses into every store in one form, read in the order of the field that wrote it,
// with its century, on any workstation. Each road takes the same table: a value as the date
// field of a ZDX wrote it into the index file (its mask noted for its column as the ZDX output
// notes it), or as an index file from elsewhere holds it (no writer known: day first), under
// five workstation locales. The connectors' rows go through the upload run over a real index
// file into the stand-in stores; zone reading and the upload mapping check take the value
// where they meet it.

#include "connectors/common/UploadGlobals.h"
#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "foundation/Common_Functions_Dates.h"
#include "output/ProfileGlobals.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/dms/worksite/WorkSiteClient.h"
#include "platform/dms/worksite/WorkSiteStore.h"
#include "platform/text/FormatText.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "settings/Upload_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "support/DefaultLocale.h"
#include "support/HummingbirdDmTestStore.h"
#include "support/MeridioTestServer.h"
#include "support/NoWindowRunHost.h"
#include "support/ObjectiveTestStore.h"
#include "support/Text.h"
#include "support/TiffTestFiles.h"
#include "support/UploadTypeKeys.h"
#include "support/WorkSiteTestStore.h"
#include "upload/UploadMappingCheck.h"
#include "upload/UploadRun.h"
#include "upload/UploadTypeTest.h"

#include "connectors/DocushareTestStore.h"
#include "connectors/TrimTestStore.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

struct DateCase
{
    const char* name;
    const char* mask;  // the writing field's date mask; "" when no writer is known
    const char* value; // as the index file or the zone holds it
    QDate expected;    // invalid: no date (refused)
};

// Dates without leading zeros, two-digit years, the 1941/2041 pair, every field order, points
// and month names, and a month-first date a day-first reading would take as another date or
// refuse.
const DateCase kCases[] = {
    {"MonthFirst", "MM/DD/YYYY", "02/05/1941", QDate(1941, 2, 5)},
    {"MonthFirstThisCentury", "MM/DD/YYYY", "02/05/2041", QDate(2041, 2, 5)},
    {"MonthFirstWithoutZeros", "MM/DD/YYYY", "2/5/1941", QDate(1941, 2, 5)},
    {"MonthFirstDayBeyondTwelve", "MM/DD/YYYY", "02/25/1941", QDate(1941, 2, 25)},
    {"MonthFirstTwoDigitYear", "MM/DD/YY", "02/05/41", QDate(1941, 2, 5)},
    {"MonthFirstTwoDigitYearThisCentury", "MM/DD/YY", "02/05/24", QDate(2024, 2, 5)},
    {"DayFirst", "DD/MM/YYYY", "05/02/2041", QDate(2041, 2, 5)},
    {"DayFirstWithoutZeros", "DD/MM/YYYY", "5/2/1941", QDate(1941, 2, 5)},
    {"DayFirstWithPoints", "DD.MM.YYYY", "05.02.1941", QDate(1941, 2, 5)},
    {"DayFirstWithPointsTwoDigitYear", "DD.MM.YY", "05.02.41", QDate(1941, 2, 5)},
    {"YearFirst", "YYYY-MM-DD", "2041-02-05", QDate(2041, 2, 5)},
    {"YearFirstWithoutZeros", "YYYY/MM/DD", "1941/2/5", QDate(1941, 2, 5)},
    {"MonthByName", "DD-MMM-YYYY", "05-Feb-1941", QDate(1941, 2, 5)},
    {"MonthByNameWithoutZero", "DD-MMM-YYYY", "5-Feb-2041", QDate(2041, 2, 5)},
    {"MonthByNameWithoutSeparators", "DDMMMYYYY", "05Feb1941", QDate(1941, 2, 5)},
    {"MonthByNameWithoutSeparatorsTwoDigitYear", "DDMMMYY", "05FEB41", QDate(1941, 2, 5)},
    {"MonthByNameWithoutSeparatorsThisCentury", "DDMMMYYYY", "5Feb2041", QDate(2041, 2, 5)},
    {"MonthByNameWithoutSeparatorsReadWithBlanks", "DDMMMYYYY", "5 FEB 2041", QDate(2041, 2, 5)},
    {"NoSuchDayInTheWritersOrder", "MM/DD/YYYY", "25/02/1941", QDate()},
    {"NoWriterKnownDayFirst", "", "05/02/1941", QDate(1941, 2, 5)},
    {"NoWriterKnownTwoDigitYear", "", "5/2/41", QDate(1941, 2, 5)},
    {"NoWriterKnownThisCentury", "", "05.02.2041", QDate(2041, 2, 5)},
    {"NoWriterKnownInTheStoresForm", "", "2041-02-05", QDate(2041, 2, 5)},
};

// The workstation locales: month first, day first with "/", with "." and with "/" in French,
// and year first.
QList<QLocale> workstations()
{
    return {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::English, QLocale::UnitedKingdom),
            QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France),
            QLocale(QLocale::Japanese, QLocale::Japan)};
}

QByteArray objectiveRows(const char* prefix, const char* length)
{
    const QByteArray p(prefix);
    return p + "FieldName2=\"Received\"\r\n" + p + "FieldType2=\"Date\"\r\n" + p + "FieldLength2=\"" + length +
           "\"\r\n" + p + "FieldMandatory2=False\r\nInputFieldNumber2=3\r\n";
}

class DateRoadTable;

// One road: sets up its store and upload type, then gives for each case the date the store
// holds (nullopt: nothing was stored, or the value was refused).
struct Road
{
    const char* name;
    bool needsWriter; // the road always knows the field (a zone is read for its field)
    std::function<void(DateRoadTable&)> setUp;
    std::function<std::optional<QDate>(DateRoadTable&, const DateCase&)> dateOf;
};

const QList<Road>& roads();

class DateRoadTable : public UploadTypeTest, public testing::WithParamInterface<Road>
{
public:
    void TearDown() override
    {
        Objective70_Code::DisconnectObjective70();
        Objective63_Code::DisconnectObjective63();
        HummingbirdDm::HummingbirdDmStore::setFailingCall(QString());
        UploadTypeTest::TearDown();
    }

    // The upload run over an index file of one row: the first two columns, then the value in
    // column 3, whose mask is noted as the ZDX output notes it. True when the row was stored.
    bool runRow(const DateCase& c, const QString& destination, const QByteArray& firstColumns = "a.tif,Invoice 42,")
    {
        const QString index = in.write(q("index.txt"), firstColumns + QByteArray(c.value) + "\r\n");
        document(q("a.tif"), TiffTestFiles::bilevelBytes(1));
        UploadState().UploadInputFile = index;
        Common_Functions::NoteIndexFileDateMasks(index, {QString(), QString(), q(c.mask)});
        NoWindowRunHost host;
        host.destination = destination;
        const bool ran = Upload_Code::lxStoreData(host);
        Common_Functions::NoteIndexFileDateMasks(index, {});
        return ran;
    }

    void useKeys(const QByteArray& keys) { useUploadType("HaltOnError=False\r\n" + keys); }

    void useObjective(const char* prefix)
    {
        objective = std::make_unique<ObjectiveTestStore>();
        ASSERT_TRUE(objective->ok()) << objective->error().toStdString();
        ASSERT_FALSE(objective->store.addCatalogue(q("Document Type Catalogue"), {q("Received")}).isEmpty());
        const QByteArray p(prefix);
        useKeys("EDRMSTab=\"" + p + "\"\r\n" + UploadTypeKeys::objective(p) + objectiveRows(prefix, "8"));
        UploadTypeKeys::setObjectivePassword(*RequireSettings().CurrentUpload(), p);
    }
    std::optional<QDate> objectiveDate(const DateCase& c, const QString& destination, const QString& format)
    {
        const qsizetype before = objective->store.documents().size();
        if (!runRow(c, destination)) return std::nullopt;
        const QList<Objective::StoredObject> documents = objective->store.documents();
        if (documents.size() != before + 1) return std::nullopt;
        const QString sent = documents.back().catalogueValue(q("Received"));
        const QDate date = QDate::fromString(sent, format);
        EXPECT_TRUE(date.isValid()) << "the store got " << sent.toStdString();
        return date;
    }

    std::unique_ptr<TrimTestStore> trim;
    std::unique_ptr<ObjectiveTestStore> objective;
    std::unique_ptr<DocushareTestStore> docushare;
    std::unique_ptr<TempFolder> wsFolder;
    std::unique_ptr<WorkSite::WorkSiteStore> worksite;
    std::unique_ptr<TempFolder> dmFolder;
    std::unique_ptr<HummingbirdDm::HummingbirdDmStore> dm;
    std::unique_ptr<MeridioTestServer> meridio;
    std::unique_ptr<TempFolder> meridioShare;
};

// The Hummingbird DM road with a "Date" row of the given length.
Road hummingbirdRoad(const char* name, const char* length)
{
    return {name, false,
            [length](DateRoadTable& t) {
                t.dmFolder = std::make_unique<TempFolder>();
                t.dm = std::make_unique<HummingbirdDm::HummingbirdDmStore>(t.dmFolder->file(q("store")));
                QString error;
                ASSERT_TRUE(MakeDmTestLibrary(*t.dm, &error)) << error.toStdString();
                t.useKeys("EDRMSTab=\"HummingbirdDM\"\r\nPowerDOCSAPP_ID=\"IMAGING\"\r\nInputFieldNumber0=1\r\n"
                          "InputFieldNumber1=2\r\nPowerDOCSFieldName2=\"Invoice_Date\"\r\nPowerDOCSFieldType2=\"Date\"\r\n"
                          "PowerDOCSFieldLength2=\"" +
                          QByteArray(length) + "\"\r\nPowerDOCSFieldMandatory2=False\r\nInputFieldNumber2=3\r\n");
            },
            [](DateRoadTable& t, const DateCase& c) -> std::optional<QDate> {
                const qsizetype before = t.dm->documents().size();
                if (!t.runRow(c, q("HummingbirdDM"))) return std::nullopt;
                const QList<HummingbirdDm::StoredDocument> documents = t.dm->documents();
                if (documents.size() != before + 1) return std::nullopt;
                const QString sent = documents.back().attribute(q("Invoice_Date"));
                const QDate date = QDate::fromString(sent, Qt::ISODate);
                EXPECT_TRUE(date.isValid()) << "the store got " << sent.toStdString();
                return date;
            }};
}

// The DocuShare road with a "Date" row of the given length.
Road docushareRoad(const char* name, const char* length)
{
    return {name, false,
            [length](DateRoadTable& t) {
                t.docushare = std::make_unique<DocushareTestStore>();
                ASSERT_TRUE(t.docushare->seed());
                t.useKeys("EDRMSTab=\"DocuShare\"\r\nDocuShareServerURL=\"http://ds.example/\"\r\n"
                          "DocuShareUserid=\"alice\"\r\nDocuShareObjectType=\"Document\"\r\nInputFieldNumber0=1\r\n"
                          "InputFieldNumber1=2\r\nDSFieldName2=\"Received\"\r\nDSFieldType2=\"Date\"\r\n"
                          "DSFieldLength2=\"" +
                          QByteArray(length) + "\"\r\nDSFieldMandatory2=False\r\nInputFieldNumber2=3\r\n");
                RequireSettings().CurrentUpload()->setDocuSharePassword(q("secret"));
            },
            [](DateRoadTable& t, const DateCase& c) -> std::optional<QDate> {
                // Column 2 names the collection the document goes to.
                const qsizetype before = t.docushare->documentsIn(t.docushare->alpha).size();
                if (!t.runRow(c, q("DocuShare"), "a.tif,Alpha -cf " + QByteArray::number(t.docushare->alpha) + ','))
                    return std::nullopt;
                const QList<DocuShare::StoredItem> documents = t.docushare->documentsIn(t.docushare->alpha);
                if (documents.size() != before + 1) return std::nullopt;
                const QVariant sent = documents.back().property(q("Received"));
                EXPECT_TRUE(sent.toDate().isValid()) << "the store got " << sent.toString().toStdString();
                return sent.toDate();
            }};
}

const QList<Road>& roads()
{
    static const QList<Road> all = {
        {"ZoneReading", true, [](DateRoadTable&) {},
         [](DateRoadTable&, const DateCase& c) -> std::optional<QDate> {
             ZDX_Field_Class field;
             field.setFormat(q(c.mask));
             field.setIsDate(true);
             field.setMaxLength(50);
             const QString read = OCR_Code::ValidateZone(field, q(c.value));
             // The field's own check passes only what its mask writes.
             if (!Common_Functions::IsDateInFormat(read, field.Format())) return std::nullopt;
             QDateTime date;
             if (!Common_Functions::ParseDateByFormat(read, field.Format(), date)) return std::nullopt;
             return date.date();
         }},
        {"MappingCheck", false, [](DateRoadTable&) {},
         [](DateRoadTable&, const DateCase& c) -> std::optional<QDate> {
             // A value the check cannot read as a date is reported; one it reads passes.
             Upload_Code::MappingCheckRow path{1, q("File_Path"), q("String"), q("240"), QString()};
             Upload_Code::MappingCheckRow date{3, q("Received"), q("Date"), q("20"), q(c.mask)};
             QStringList messages;
             const bool passes = Upload_Code::CheckPreviewRow({q("a.tif"), q("Invoice 42"), q(c.value)},
                                                              {path, Upload_Code::MappingCheckRow{}, date},
                                                              q("DocuShare"), false, &messages);
             // A value the check reports (in a message or by failing the row) is no date.
             if (!passes || !messages.isEmpty()) return std::nullopt;
             return c.expected;
         }},
        {"TrimContext", false,
         [](DateRoadTable& t) {
             t.trim = std::make_unique<TrimTestStore>();
             ASSERT_TRUE(t.trim->seed());
             t.useKeys("EDRMSTab=\"TRIM Context\"\r\nTRIMDatabase=\"45\"\r\nTRIMObjectType=\"Document\"\r\n"
                       "InputFieldNumber0=1\r\nInputFieldNumber1=2\r\nTRIMFieldName2=\"Received\"\r\n"
                       "TRIMFieldType2=\"Date\"\r\nTRIMFieldMandatory2=False\r\nInputFieldNumber2=3\r\n");
         },
         [](DateRoadTable& t, const DateCase& c) -> std::optional<QDate> {
             Profiling().SavedRecordUri.clear();
             if (!t.runRow(c, q("TRIM Context")) || Profiling().SavedRecordUri.isEmpty()) return std::nullopt;
             return t.trim->record(Profiling().SavedRecordUri.toInt()).field(q("Received")).toDate();
         }},
        {"WorkSite", false,
         [](DateRoadTable& t) {
             t.wsFolder = std::make_unique<TempFolder>();
             t.worksite = std::make_unique<WorkSite::WorkSiteStore>(t.wsFolder->file(q("store")));
             FillWorkSiteTestStore(*t.worksite);
             t.useKeys("EDRMSTab=\"WorkSite8X\"\r\nWorkSite8XServer=\"WSPROD\"\r\nWorkSite8XUserid=\"jsmith\"\r\n"
                       "WorkSite8XDatabase=\"ACTIVE\"\r\nWorkSite8XDocType=\"\"\r\nInputFieldNumber0=1\r\n"
                       "InputFieldNumber1=2\r\nWorkSite8XFieldName2=\"Custom21\"\r\nWorkSite8XFieldMandatory2=False\r\n"
                       "InputFieldNumber2=3\r\n");
             RequireSettings().CurrentUpload()->setWorkSite8XPassword(q("s3cret"));
         },
         [](DateRoadTable& t, const DateCase& c) -> std::optional<QDate> {
             const qsizetype before = t.worksite->documents().size();
             if (!t.runRow(c, q("WorkSite8X"))) return std::nullopt;
             const QList<WorkSite::StoredDocument> documents = t.worksite->documents();
             if (documents.size() != before + 1) return std::nullopt;
             return QDate::fromString(documents.back().attribute(WorkSite::kCustomBase + 21), Qt::ISODate);
         }},
        {"Objective70Catalogue", false, [](DateRoadTable& t) { t.useObjective("Objective70"); },
         [](DateRoadTable& t, const DateCase& c) {
             // Sent as yyyy-MM-dd whatever the workstation writes.
             return t.objectiveDate(c, q("Objective70"), q("yyyy-MM-dd"));
         }},
        {"Objective63Catalogue", false, [](DateRoadTable& t) { t.useObjective("Objective63"); },
         [](DateRoadTable& t, const DateCase& c) {
             // The 6.3 library takes dd/mm/yyyy.
             return t.objectiveDate(c, q("Objective63"), q("dd/MM/yyyy"));
         }},
        hummingbirdRoad("HummingbirdDm", "8"),
        hummingbirdRoad("HummingbirdDmWithoutLength", ""),
        hummingbirdRoad("HummingbirdDmOfLength12", "12"),
        docushareRoad("DocuShare", "8"),
        docushareRoad("DocuShareOfLength12", "12"),
        {"Meridio", false,
         [](DateRoadTable& t) {
             t.meridio = std::make_unique<MeridioTestServer>();
             ASSERT_TRUE(t.meridio->start());
             t.meridioShare = std::make_unique<TempFolder>();
             QDir().mkpath(t.meridioShare->path());
             t.useKeys("EDRMSTab=\"Meridio44\"\r\nMeridioServer=\"" + t.meridio->serverName().toUtf8() +
                       "\"\r\nMeridioUser=\"" + MeridioTestServer::user().toUtf8() + "\"\r\nMeridioUploadShare=\"" +
                       t.meridioShare->path().toUtf8() +
                       "\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\nMeridioFieldName2=\"Received\"\r\n"
                       "MeridioFieldType2=\"Date\"\r\nInputFieldNumber2=3\r\n");
             RequireSettings().CurrentUpload()->setMeridioPassword(MeridioTestServer::password());
         },
         [](DateRoadTable& t, const DateCase& c) -> std::optional<QDate> {
             const qsizetype before = t.meridio->services.store().documents().size();
             if (!t.runRow(c, q("Meridio44"))) return std::nullopt;
             const QList<Meridio::StoredDocument> documents = t.meridio->services.store().documents();
             if (documents.size() != before + 1 || documents.back().properties.size() != 1) return std::nullopt;
             const auto& sent = documents.back().properties[0];
             EXPECT_EQ(sent.kind, q("dateValue"));
             // One form, with its century, whatever the workstation writes.
             const QDate date = QDate::fromString(sent.value, q("yyyy-MM-dd"));
             EXPECT_TRUE(date.isValid()) << "the store got " << sent.value.toStdString();
             return date;
         }},
    };
    return all;
}

void PrintTo(const Road& road, std::ostream* os)
{
    *os << road.name;
}

} // namespace

// Every road stores the date the writing field meant (or refuses a value that is no date in
// its order), on every workstation.
TEST_P(DateRoadTable, StoresTheDateTheWritingFieldMeantOnEveryWorkstation)
{
    const Road& road = GetParam();
    road.setUp(*this);
    ASSERT_FALSE(HasFatalFailure());
    for (const QLocale& locale : workstations()) {
        const DefaultLocale workstation(locale);
        for (const DateCase& c : kCases) {
            if (road.needsWriter && !*c.mask) continue;
            const std::optional<QDate> stored = road.dateOf(*this, c);
            const std::string where = std::string(c.name) + " (" + c.value + ") on " + locale.name().toStdString();
            if (!c.expected.isValid()) {
                EXPECT_FALSE(stored.has_value() && stored->isValid())
                    << where << ": stored " << (stored ? stored->toString(Qt::ISODate).toStdString() : "");
                continue;
            }
            if (!stored) {
                ADD_FAILURE() << where << ": not stored: " << UploadState().UploadErrorText.toStdString();
                continue;
            }
            EXPECT_EQ(*stored, c.expected) << where;
        }
    }
}

namespace {
QList<Road> roadsWhere(bool worksite)
{
    QList<Road> some;
    for (const Road& road : roads())
        if ((std::string(road.name) == "WorkSite") == worksite) some << road;
    return some;
}
std::string roadName(const testing::TestParamInfo<Road>& info)
{
    return info.param.name;
}
} // namespace

// The WorkSite writer lets its progress window show for over half a second a row: its road
// runs as a suite of its own.
INSTANTIATE_TEST_SUITE_P(Roads, DateRoadTable, testing::ValuesIn(roadsWhere(false)), roadName);
INSTANTIATE_TEST_SUITE_P(WorkSiteRoad, DateRoadTable, testing::ValuesIn(roadsWhere(true)), roadName);
