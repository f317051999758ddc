// The Meridio upload as an administrator runs it: the real start on a fresh data folder from
// the shipped settings, Admin "&Upload", a new upload type made in the Upload Admin window
// (destination "Meridio44", server, user, password, upload share, the mapping rows, the index
// file picked with the input-file box), Apply, then Run. The web services run over HTTPS on
// 127.0.0.1; each row becomes a document of their store, filed in its folder, declared as a
// record or filed in the user's default folder. A failing row leaves nothing on the share.

#include "forms/InputBox_Dialog.h"
#include "support/MeridioTestServer.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"
#include "settings/Upload_Class.h"
#include "upload/admin/Upload_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class RoadMeridioUpload : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server.start());
    }

    static void pick(QComboBox* list, const QString& text)
    {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }
    // Mapping row i of the Meridio panel, fed by input column `column`.
    static void mapRow(Upload_Form& w, int i, const QString& name, const QString& type, int column)
    {
        if (w.MeridioFieldName_ComboBox[i]->findText(name) >= 0)
            pick(w.MeridioFieldName_ComboBox[i], name);
        else
            w.MeridioFieldName_ComboBox[i]->setEditText(name); // a custom property, typed in
        pick(w.MeridioFieldType_ComboBox[i], type);
        w.cmbInputFieldList[i]->setCurrentIndex(column);
    }
    struct Mapping
    {
        QString name;
        QString type;
        int column;
    };
    // Writes the documents and the index file (column 1 the document, 2 the title, then the
    // columns given), makes the upload type in the Upload Admin window and runs it. The
    // window's status afterwards.
    QString run(const QString& typeName, const QList<Mapping>& mapping, const QList<QStringList>& rows,
                const QString& failingCall = QString(), int succeedFirst = 0)
    {
        QByteArray index;
        for (int n = 0; n < rows.size(); ++n) {
            const QString name = QStringLiteral("docs/d%1.tif").arg(n + 1, 2, 10, QLatin1Char('0'));
            const QString document = picked.file(QStringLiteral("batch/") + name);
            QDir().mkpath(QFileInfo(document).absolutePath());
            EXPECT_TRUE(TiffTestFiles::writeBilevel(document, {40 + n, 80 + n}));
            images[name] = TempFolder::read(document);
            index += (QStringList{name, QStringLiteral("Letter %1").arg(n + 1)} + rows[n]).join(u',').toUtf8() + "\r\n";
        }
        const QString indexFile = picked.write(QStringLiteral("batch/batch.txt"), index);

        Main_Form* main = start();
        EXPECT_NE(main, nullptr);
        if (!main) return QString();
        QString status;
        onWindow<InputBox_Dialog>([&](InputBox_Dialog& box) {
            box.txtInput->setText(typeName);
            box.accept();
        });
        onWindow<Upload_Form>([&](Upload_Form& w) {
            w.show();
            w.New_Button->click();
            ASSERT_EQ(w.cmbUploadTypes->currentText(), typeName);
            pick(w.cmbEDRMSType, QStringLiteral("Meridio44"));
            w.MeridioServer_TextBox->setText(server.serverName());
            w.MeridioUser_TextBox->setText(MeridioTestServer::user());
            w.MeridioPassword_TextBox->setText(MeridioTestServer::password());
            w.MeridioUploadShare_TextBox->setText(share.path());
            w.chkHaltOnError->setChecked(false);
            w.cmbInputFieldList[0]->setCurrentIndex(1);
            w.cmbInputFieldList[1]->setCurrentIndex(2);
            for (int i = 0; i < mapping.size(); ++i)
                mapRow(w, i + 2, mapping[i].name, mapping[i].type, mapping[i].column);
            if (adjust) adjust(w);
            files = {indexFile};
            w.cmdInputBrowse->click();
            ASSERT_EQ(w.txtInputFile->text(), indexFile);
            w.cmdApply->click();
            ASSERT_TRUE(w.cmdRun->isEnabled());
            if (!failingCall.isEmpty()) server.services.failing().set(failingCall, succeedFirst, true);
            w.cmdRun->click();
            status = w.txtStatus->text();
        });
        EXPECT_TRUE(use(main->menus->Admin_MenuItem[3]));
        EXPECT_TRUE(modals.contains(QStringLiteral("Upload_Form")));
        return status;
    }
    // The document of index row n (1-based) as the store holds it; id 0 when it is not there.
    Meridio::StoredDocument stored(int n)
    {
        for (const Meridio::StoredDocument& d : server.services.store().documents())
            if (d.title == QStringLiteral("Letter %1").arg(n)) return d;
        return {};
    }
    QString docName(int n) const { return QStringLiteral("docs/d%1.tif").arg(n, 2, 10, QLatin1Char('0')); }
    bool documentLeft(int n) const { return QFileInfo::exists(picked.file(QStringLiteral("batch/") + docName(n))); }
    QStringList shareLeft() const { return QDir(share.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
    QString log(const QString& typeName) const
    {
        return QString::fromUtf8(TempFolder::read(picked.file(QStringLiteral("batch/") + typeName + QStringLiteral(".log"))));
    }

    MeridioTestServer server;
    TempFolder share;
    QHash<QString, QByteArray> images;
    // What a test sets in the window besides the connection and the mapping.
    std::function<void(Upload_Form&)> adjust;
};

} // namespace

TEST_F(RoadMeridioUpload, RowsAreFiledInTheirFoldersAndAFailingRowLeavesNothingBehind)
{
    // Column 3 the folder id, 4 the author, 5 the keywords, 6 a custom property Project.
    QList<QStringList> rows;
    for (int n = 1; n <= 6; ++n)
        rows << QStringList{n == 2 ? QStringLiteral("Box 2") : QStringLiteral("101"), QStringLiteral("Ann"),
                            QStringLiteral("Alpha:$:12|Beta:$:7"), QString::number(n)};
    // Row 2's folder id is no number; row 5 is refused by the server when it is added.
    const QString status = run(QStringLiteral("Filed"),
                               {{QStringLiteral("Folder ID"), QStringLiteral("Integer"), 3},
                                {QStringLiteral("Author"), QStringLiteral("String"), 4},
                                {QStringLiteral("Keyword IDs"), QStringLiteral("String"), 5},
                                {QStringLiteral("Project"), QStringLiteral("Integer"), 6}},
                               rows, QStringLiteral("AddDocument"), 3);
    EXPECT_EQ(status, QStringLiteral("Upload completed with errors."));
    EXPECT_EQ(complaints(), QStringList());
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        const Meridio::StoredDocument d = stored(n);
        if (n == 2 || n == 5) {
            EXPECT_EQ(d.id, 0);
            EXPECT_TRUE(documentLeft(n)) << "a failed row keeps its file";
            continue;
        }
        ASSERT_NE(d.id, 0);
        EXPECT_EQ(d.folderIds, QList<int32_t>{MeridioTestServer::kInvoicesFolder});
        EXPECT_TRUE(d.containerIds.isEmpty());
        EXPECT_EQ(d.author, QStringLiteral("Ann"));
        EXPECT_EQ(d.keywordIds, (QList<int32_t>{12, 7}));
        ASSERT_EQ(d.properties.size(), 1);
        EXPECT_EQ(d.properties[0].name, QStringLiteral("Project"));
        EXPECT_EQ(d.properties[0].kind, QStringLiteral("numValue"));
        EXPECT_EQ(d.properties[0].value, QString::number(n));
        EXPECT_EQ(d.addedBy, MeridioTestServer::user());
        EXPECT_EQ(TempFolder::read(d.storedFile), images.value(docName(n))) << "the document byte for byte";
        EXPECT_FALSE(documentLeft(n)) << "an uploaded row's document is deleted";
    }
    EXPECT_EQ(shareLeft(), QStringList()) << "no copy is left on the upload share";
    EXPECT_EQ(server.services.store().liveSessions(), 0);
    const QString text = log(QStringLiteral("Filed"));
    EXPECT_EQ(text.count(QStringLiteral(" - upload completed")), 4) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("docs/d02.tif - Could not upload. FOLDER ID value 'Box 2' is not an integer")), 1)
        << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("docs/d05.tif - Could not upload. Failed to Upload Document to Meridio: ")), 1)
        << "the refused row says why: " << text.toStdString();
    const QString errors = QString::fromUtf8(TempFolder::read(picked.file(QStringLiteral("batch/batch_error.txt"))));
    EXPECT_EQ(errors.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 2) << errors.toStdString();
}

// A row whose document the server would not file in its folder or declare as a record is not
// uploaded: its own file stays for a rerun, the document added for it is taken out again, the
// run's log says why, and the run shows no box.
struct PlacingFailure
{
    const char* name;
    const char* field;
    const char* id;
    const char* failing;
    const char* logged;
};

void PrintTo(const PlacingFailure& c, std::ostream* os)
{
    *os << c.name;
}

class RoadMeridioPlacing : public RoadMeridioUpload, public testing::WithParamInterface<PlacingFailure>
{
};

TEST_P(RoadMeridioPlacing, ARowWhoseFilingOrDeclaringFailsIsNotUploadedAndShowsNoBox)
{
    const PlacingFailure& c = GetParam();
    const QString id = QString::fromLatin1(c.id);
    // Row 2 is the one the server refuses to file or declare.
    const QString status = run(QString::fromLatin1(c.name), {{QString::fromLatin1(c.field), QStringLiteral("Integer"), 3}},
                               {{id}, {id}, {id}}, QString::fromLatin1(c.failing), 1);
    EXPECT_EQ(status, QStringLiteral("Upload completed with errors."));
    EXPECT_EQ(complaints(), QStringList()) << "no box in the run";
    EXPECT_EQ(stored(2).id, 0) << "the refused row's document is not left in Meridio";
    EXPECT_TRUE(documentLeft(2)) << "the refused row keeps its file";
    for (const int n : {1, 3}) {
        EXPECT_NE(stored(n).id, 0) << n;
        EXPECT_FALSE(documentLeft(n)) << n;
    }
    EXPECT_EQ(shareLeft(), QStringList());
    EXPECT_EQ(server.services.store().liveSessions(), 0);
    const QString text = log(QString::fromLatin1(c.name));
    EXPECT_EQ(text.count(QStringLiteral(" - upload completed")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QString::fromLatin1(c.logged)), 1) << text.toStdString();
    const QString errors = QString::fromUtf8(TempFolder::read(picked.file(QStringLiteral("batch/batch_error.txt"))));
    EXPECT_TRUE(errors.startsWith(QStringLiteral("docs/d02.tif,"))) << errors.toStdString();
    EXPECT_EQ(errors.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 1) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RoadMeridioPlacing,
    testing::Values(PlacingFailure{"Folder", "Folder ID", "101", "FileInFolder",
                                   "docs/d02.tif - Could not upload. Failed to save document in Folder id: 101. "},
                    PlacingFailure{"Record", "Record Container ID", "501", "DeclareRecord",
                                   "docs/d02.tif - Could not upload. Failed to mark document as record in Folder id: "
                                   "501. "}),
    [](const testing::TestParamInfo<PlacingFailure>& info) { return std::string(info.param.name); });

TEST_F(RoadMeridioUpload, RowsAreDeclaredAsRecordsInTheirContainers)
{
    const QString status = run(QStringLiteral("Records"),
                               {{QStringLiteral("Record Container ID"), QStringLiteral("Integer"), 3},
                                {QStringLiteral("Comment"), QStringLiteral("String"), 4}},
                               {{QStringLiteral("501"), QStringLiteral("signed")},
                                {QStringLiteral("502"), QStringLiteral("minuted")}});
    EXPECT_EQ(status, QStringLiteral("Upload completed."));
    EXPECT_EQ(stored(1).containerIds, QList<int32_t>{MeridioTestServer::kContractsContainer});
    EXPECT_EQ(stored(2).containerIds, QList<int32_t>{MeridioTestServer::kMinutesContainer});
    EXPECT_TRUE(stored(1).folderIds.isEmpty());
    EXPECT_EQ(stored(2).comment, QStringLiteral("minuted"));
    EXPECT_EQ(shareLeft(), QStringList());
}

TEST_F(RoadMeridioUpload, WithoutFolderOrContainerTheDocumentGoesToTheDefaultFolder)
{
    const QString status = run(QStringLiteral("Default"), {{QStringLiteral("Category ID"), QStringLiteral("Integer"), 3}},
                               {{QStringLiteral("7")}});
    EXPECT_EQ(status, QStringLiteral("Upload completed."));
    EXPECT_EQ(stored(1).folderIds, QList<int32_t>{MeridioTestServer::kDefaultFolder});
    EXPECT_EQ(stored(1).categoryId, MeridioTestServer::kFinanceCategory);
    EXPECT_EQ(shareLeft(), QStringList());
}

TEST_F(RoadMeridioUpload, APlainHttpServerTakesTheTickedAllowBox)
{
    MeridioTestServer plain;
    ASSERT_TRUE(plain.start(/*plain*/ true));
    adjust = [&](Upload_Form& w) {
        w.MeridioServer_TextBox->setText(QStringLiteral("http://") + plain.serverName());
        EXPECT_FALSE(w.MeridioAllowPlainHttp_CheckBox->isChecked()) << "off unless ticked";
        w.MeridioAllowPlainHttp_CheckBox->setChecked(true);
    };
    const QString status = run(QStringLiteral("Plain"), {}, QList<QStringList>{QStringList()});
    EXPECT_EQ(status, QStringLiteral("Upload completed."));
    ASSERT_EQ(plain.services.store().documents().size(), 1);
    EXPECT_EQ(plain.services.store().documents()[0].title, QStringLiteral("Letter 1"));
    EXPECT_TRUE(RequireSettings().CurrentUpload()->MeridioAllowPlainHttp()) << "kept in the upload type";
}

TEST_F(RoadMeridioUpload, APlainHttpServerIsRefusedWhileTheAllowBoxIsClear)
{
    MeridioTestServer plain;
    ASSERT_TRUE(plain.start(/*plain*/ true));
    adjust = [&](Upload_Form& w) { w.MeridioServer_TextBox->setText(QStringLiteral("http://") + plain.serverName()); };
    const QString status = run(QStringLiteral("Plain"), {}, QList<QStringList>{QStringList()});
    EXPECT_EQ(status, QStringLiteral("Upload completed with errors."));
    EXPECT_TRUE(plain.services.requests().isEmpty()) << "the log-on never left the workstation";
    const QString text = log(QStringLiteral("Plain"));
    EXPECT_TRUE(text.contains(QStringLiteral("docs/d01.tif - Could not upload. Failed to connect to Meridio: ")) &&
                text.contains(QStringLiteral("plain HTTP")))
        << "the log says why: " << text.toStdString();
    EXPECT_TRUE(documentLeft(1));
    EXPECT_EQ(shareLeft(), QStringList());
}

// A date property reaches the store in the one form it reads, with its century, read day
// first where no field of this workstation wrote it; a value that is no date fails its row,
// which says why.
TEST_F(RoadMeridioUpload, ADatePropertyReachesTheStoreInOneFormWithItsCentury)
{
    const QString status = run(QStringLiteral("Dated"),
                               {{QStringLiteral("Received"), QStringLiteral("Date"), 3},
                                {QStringLiteral("Folder ID"), QStringLiteral("Integer"), 4}},
                               {{QStringLiteral("5/3/41"), QStringLiteral("101")},
                                {QStringLiteral("31/02/2024"), QStringLiteral("101")}});
    Q_UNUSED(status);
    ASSERT_EQ(stored(1).properties.size(), 1);
    EXPECT_EQ(stored(1).properties[0].kind, QStringLiteral("dateValue"));
    EXPECT_EQ(stored(1).properties[0].value, QStringLiteral("1941-03-05"));
    EXPECT_TRUE(stored(2).title.isEmpty()) << "no date: the row is not stored";
    EXPECT_TRUE(log(QStringLiteral("Dated")).contains(QStringLiteral("'31/02/2024' is not a date")))
        << log(QStringLiteral("Dated")).toStdString();
    EXPECT_TRUE(documentLeft(2));
    EXPECT_EQ(shareLeft(), QStringList());
}
