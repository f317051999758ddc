// An indexed document's index file never takes another document's place, from the
// operator's start: the real start on a fresh data folder from the shipped settings with a
// ZDX job of the operator's own ("Index Forms", one index file per document, backup copies
// on), each document imported with the job's button, F4 pressed, its client, invoice number and amount keyed
// in the index panel and Submit pressed. The client names the document's sub-folder and the invoice number
// its file name, so "INV 7" of Acme and "INV 7" of Beta share one index name when the index files go to the
// top-level output folder.
//
// Table: every index layout (the default record, XML, custom records with a second file)
// x where the index file goes (the top-level output folder, or beside the document) x what
// is already at the index file's name: another document's record, this same document's
// record from an earlier output of it (its image since taken away, as an archive sweep
// takes it), or a file that cannot be read as an index file. Another document's record,
// and what cannot be read, stay as they were, with their "_2" and "_bak" files; the
// document's index goes to the first free name, with its own "_2" and "_bak" files, named
// in the message the operator sees and in the log. The same document's own index file is
// written anew, under its own name.

#include "foundation/Debug_Code.h"
#include "indexing/IndexingGlobals.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/RoadTest.h"
#include "support/StateWait.h"
#include "support/TiffTestFiles.h"
#include "zdx/entry/IndexPanel.h"

#include <QDirIterator>
#include <QGroupBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace {

enum class IndexLayoutKind { Record, Xml, Custom };
enum class IndexPlacement { TopLevel, BesideDocument };
enum class AlreadyThere { AnotherDocument, SameDocument, Unreadable };

using IndexNameCase = std::tuple<IndexLayoutKind, IndexPlacement, AlreadyThere>;

std::string indexNameCaseName(const testing::TestParamInfo<IndexNameCase>& info)
{
    const char* layouts[] = {"Record", "Xml", "Custom"};
    const char* placements[] = {"TopLevel", "BesideDocument"};
    const char* there[] = {"AnotherDocument", "SameDocument", "Unreadable"};
    return std::string(layouts[int(std::get<0>(info.param))]) + placements[int(std::get<1>(info.param))] +
           there[int(std::get<2>(info.param))];
}

// A file's bytes by its path relative to a folder, for every file below it.
using FolderBytes = QMap<QString, QByteArray>;

class RoadZdxIndexName : public RoadTest, public testing::WithParamInterface<IndexNameCase>
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure()) return;
        out = picked.file(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
    }
    void TearDown() override
    {
        Indexing() = IndexingGlobals{};
        Debug_Code::Reset();
        RoadTest::TearDown();
    }

    IndexLayoutKind layout() const { return std::get<0>(GetParam()); }
    bool topLevel() const { return std::get<1>(GetParam()) == IndexPlacement::TopLevel; }
    AlreadyThere already() const { return std::get<2>(GetParam()); }

    // The program started on the shipped settings with the operator's ZDX job "Index Forms"
    // as the current job.
    Main_Form* startWithZdxJob()
    {
        shipWithJobs("Index Forms", "Index Forms",
                     "\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n"
                     "\r\n[Settings_Index Forms]\r\nScanner=\"NONE\"\r\nEnableScannerProcessing=False\r\n"
                     "FilesToImport=\"*.tif\"\r\nEnableImportFileProcessing=True\r\n"
                     "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" +
                         out.toUtf8() +
                         "\"\r\nImageBaseFileName=\"\"\r\nImageBaseNumber=0\r\nUseAutoNaming=True\r\n"
                         "AutoCreateSubVersions=True\r\n",
                     true);
        Main_Form* main = start();
        if (!main) return nullptr;
        EXPECT_EQ(RequireSettings().CurrentJob()->name(), QStringLiteral("Index Forms"));
        Indexing() = IndexingGlobals{};
        // The operator turns debug logging on, every level.
        Debug_Code::Reset();
        Debug_Code::setIsDebugMode(true);
        Debug_Code::SetLogLevel(4);
        return main;
    }

    // The ZDX "Forms" as the administrator designed it: Client names the sub-folder,
    // Invoice the file name; every record names its document.
    void designZdx()
    {
        ZDX_Class& z = *RequireSettings().CurrentZDX();
        z.setSuppressZDXMessages(false);
        z.setForceZDXOutputFileToTopLevel(topLevel());
        z.setMakeBackupCopyOfIndexFiles(true);
        const char* fieldNames[] = {"Client", "Invoice", "Amount"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
            z.Fields().item_index(i)->setName(QString::fromLatin1(fieldNames[i]));
        }
        z.Fields().item_index(0)->setUseFieldAsSubdirectoryName(true);
        z.Fields().item_index(1)->setUseFieldAsFilename(true);
        if (layout() == IndexLayoutKind::Xml) z.setOutputZDXAsXML(true);
        if (layout() == IndexLayoutKind::Custom) {
            z.setOutputZDXAsCustomFormat(true);
            z.setZDXOutputFileExtension(QStringLiteral(".csv"), 0);
            z.setZDXOutputFileExtension(QStringLiteral(".dat"), 1);
            z.setUseZDXOutputIndexHeaderRecordFormat(true, 0);
            z.setZDXOutputIndexHeaderRecordFormat(QStringLiteral("HDR"), 0);
            z.setUseZDXOutputIndexDataRecordFormat(true, 0);
            z.setZDXOutputIndexDataRecordFormat(QStringLiteral("<<s1>>,<<f2>>,<<f3>>"), 0);
            z.setUseZDXOutputIndexTrailerRecordFormat(true, 0);
            z.setZDXOutputIndexTrailerRecordFormat(QStringLiteral("END <<count>>"), 0);
            z.setUseZDXOutputIndexDataRecordFormat(true, 1);
            z.setZDXOutputIndexDataRecordFormat(QStringLiteral("<<s1>>,<<f3>>"), 1);
            z.setUseQuotedFields(false, 0);
            z.setUseQuotedFields(false, 1);
        }
    }

    // The extensions of index files 1 and 2.
    QString ext1() const
    {
        return layout() == IndexLayoutKind::Xml      ? QStringLiteral(".xml")
               : layout() == IndexLayoutKind::Custom ? QStringLiteral(".csv")
                                                     : QStringLiteral(".txt");
    }
    QString ext2() const { return QStringLiteral(".dat"); }
    // The folder the index files of the client's documents go to.
    QString indexFolder(const QString& client) const { return topLevel() ? out : QDir(out).filePath(client); }
    // The index files of one index name: the file, its "_2" file (custom records) and the
    // "_bak" copies.
    QStringList indexNameFiles(const QString& client, const QString& base) const
    {
        const QDir folder(indexFolder(client));
        QStringList names{base + ext1(), base + QStringLiteral("_bak") + ext1()};
        if (layout() == IndexLayoutKind::Custom)
            names << base + QStringLiteral("_2") + ext2() << base + QStringLiteral("_2_bak") + ext2();
        QStringList paths;
        for (const QString& n : names)
            paths << folder.filePath(n);
        return paths;
    }
    // The document's path as its record names it.
    QString documentPath(const QString& client, const QString& invoice) const
    {
        return (topLevel() ? client + u'/' : QString()) + invoice + QStringLiteral(".tif");
    }
    // The file holds the document's record (once).
    int recordsOf(const QString& file, const QString& document) const
    {
        const QString text = QString::fromUtf8(TempFolder::read(file));
        if (layout() == IndexLayoutKind::Record)
            return int(text.count(u'"' + document + QStringLiteral("\",")));
        if (layout() == IndexLayoutKind::Xml)
            return int(text.count(QStringLiteral("<file name=\"") + document + u'"'));
        int n = 0;
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            n += line.startsWith(document + u',') ? 1 : 0;
        return n;
    }

    static FolderBytes snapshot(const QString& folder)
    {
        FolderBytes bytes;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            bytes.insert(QDir(folder).relativeFilePath(path), TempFolder::read(path));
        }
        return bytes;
    }

    // The operator imports the document with the job's button, presses F4, keys its values and presses
    // Submit.
    void profile(Main_Form& main, const QString& file, const QStringList& values)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.JobButtons_Frame->isVisibleTo(&main); }, kStateWaitMs));
        QPushButton* button = main.Job_Button[4];
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->text(), QStringLiteral(" 5.  Index Forms"));
        files = {file};
        button->click();
        ASSERT_TRUE(files.isEmpty()) << "no file dialog was shown";
        ASSERT_TRUE(main.isDocumentLoaded()) << complaints().join(u'|').toStdString();
        ASSERT_TRUE(use(main.menus->mnuProfile));
        ASSERT_TRUE(main.fraZDX->isVisibleTo(&main)) << complaints().join(u'|').toStdString();
        for (int i = 0; i < values.size(); ++i)
            main.setFieldValue(i, values[i]);
        main.indexPanel->Submit_Button->click();
        EXPECT_FALSE(main.isDocumentLoaded()) << complaints().join(u'|').toStdString();
    }
    // The warnings shown since the count of them was taken.
    QStringList complaintsSince(qsizetype since) const { return complaints().mid(since); }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QStringList logTexts()
    {
        QStringList texts;
        for (const auto& line : Debug_Code::lines())
            texts << line.text;
        return texts;
    }

    QString out;
};

TEST_P(RoadZdxIndexName, AnIndexFileTakesNoOtherDocumentsPlace)
{
    Main_Form* main = startWithZdxJob();
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(designZdx());
    const QString acme = QStringLiteral("Acme");
    const QString beta = QStringLiteral("Beta");
    const QString invoice = QStringLiteral("INV 7");
    // The second document: Beta's INV 7 beside Acme's at the top level, else Acme's own.
    const QString client = topLevel() && already() == AlreadyThere::AnotherDocument ? beta : acme;
    const QString first = tiffOfWidths(QStringLiteral("first.tif"), {300, 320});
    const QString second = tiffOfWidths(QStringLiteral("second.tif"), {340});
    const QString proposed = QDir(indexFolder(client)).filePath(invoice + ext1());

    // ---- What is at the index name before the document is profiled.
    switch (already()) {
    case AlreadyThere::AnotherDocument:
        if (topLevel()) {
            // Acme's INV 7, profiled the same way.
            ASSERT_NO_FATAL_FAILURE(profile(*main, first, {acme, invoice, QStringLiteral("10")}));
            ASSERT_EQ(recordsOf(proposed, documentPath(acme, invoice)), 1);
        } else {
            // Another job's combined index, named "INV 7" by its operator, in Acme's folder:
            // the records of two other documents.
            ASSERT_TRUE(QDir().mkpath(indexFolder(client)));
            QByteArray other;
            if (layout() == IndexLayoutKind::Xml)
                other =
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<velmora_zdx_indexes>\r\n"
                    "\t<file name=\"Batch 1.tif\">\r\n\t\t<filename>Batch 1.tif</filename>\r\n\t</file>\r\n"
                    "\t<file name=\"Batch 2.tif\">\r\n\t\t<filename>Batch 2.tif</filename>\r\n\t</file>\r\n"
                    "</velmora_zdx_indexes>\r\n";
            else if (layout() == IndexLayoutKind::Custom)
                other = "HDR\r\nBatch 1.tif,A1,1\r\nBatch 2.tif,A2,2\r\nEND 2\r\n";
            else
                other = "\"Batch 1.tif\",\"anna\",\"20240131\",\"093005\",\"1\"\r\n"
                        "\"Batch 2.tif\",\"anna\",\"20240131\",\"093010\",\"1\"\r\n";
            writeFile(proposed, other);
        }
        break;
    case AlreadyThere::SameDocument:
        // This document profiled before; its image has since been taken away.
        ASSERT_NO_FATAL_FAILURE(profile(*main, second, {acme, invoice, QStringLiteral("99")}));
        ASSERT_EQ(recordsOf(proposed, documentPath(acme, invoice)), 1);
        ASSERT_TRUE(QFile::remove(QDir(out).filePath(acme + u'/' + invoice + QStringLiteral(".tif"))));
        break;
    case AlreadyThere::Unreadable:
        // A damaged file that does not read as an index file at all.
        ASSERT_TRUE(QDir().mkpath(indexFolder(client)));
        writeFile(proposed, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe<file name=", 27));
        break;
    }
    const FolderBytes before = snapshot(out);
    const qsizetype complaintsBefore = complaints().size();

    // ---- The document profiled.
    ASSERT_NO_FATAL_FAILURE(profile(*main, second, {client, invoice, QStringLiteral("20")}));

    const FolderBytes after = snapshot(out);
    const QString document = documentPath(client, invoice);
    const QStringList told = complaintsSince(complaintsBefore);
    // The document itself is out, once.
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(client + u'/' + invoice + QStringLiteral(".tif"))));

    if (already() == AlreadyThere::SameDocument) {
        // Its own earlier index is written anew under its own name: one record, this one's.
        for (const QString& file : indexNameFiles(client, invoice))
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_EQ(recordsOf(proposed, document), 1);
        EXPECT_TRUE(QString::fromUtf8(TempFolder::read(proposed)).contains(QStringLiteral("20")));
        EXPECT_FALSE(QString::fromUtf8(TempFolder::read(proposed)).contains(QStringLiteral("99")));
        for (const QString& file : indexNameFiles(client, invoice + QStringLiteral("(1)")))
            EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        EXPECT_FALSE(logTexts().join(u'\n').contains(QStringLiteral("another document")))
            << logTexts().join(u'\n').toStdString();
        return;
    }

    // Everything that was there is there as it was: the record of the other document (or
    // the unreadable file), and its "_2" and "_bak" files.
    for (auto it = before.begin(); it != before.end(); ++it) {
        ASSERT_TRUE(after.contains(it.key())) << it.key().toStdString() << " was removed";
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString() << " was changed";
    }
    // The document's index went to the first free name, with its "_2" and "_bak" files.
    const QString free = QDir(indexFolder(client)).filePath(invoice + QStringLiteral("(1)") + ext1());
    for (const QString& file : indexNameFiles(client, invoice + QStringLiteral("(1)")))
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(recordsOf(free, document), 1) << TempFolder::read(free).toStdString();
    if (layout() == IndexLayoutKind::Custom)
        EXPECT_EQ(recordsOf(QDir(indexFolder(client)).filePath(invoice + QStringLiteral("(1)_2") + ext2()),
                            document),
                  1);
    // Every document's record is in one index file, once.
    int records = 0;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!it.key().contains(QStringLiteral("_bak")) && !it.key().endsWith(ext2()))
            records += recordsOf(QDir(out).filePath(it.key()), document);
    EXPECT_EQ(records, 1);
    if (topLevel() && already() == AlreadyThere::AnotherDocument)
        EXPECT_EQ(recordsOf(proposed, documentPath(acme, invoice)), 1);
    // The operator is told where the index went, and that the other file was kept (the
    // shipped settings show no message when a document is stored).
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(told[0], QStringLiteral("The index of ") + document + QStringLiteral(" is stored in ") +
                           QDir::toNativeSeparators(free) + QStringLiteral(": ") +
                           QDir::toNativeSeparators(proposed) +
                           QStringLiteral(" holds the index record of another document and was kept."));
    bool logged = false;
    for (const QString& line : logTexts())
        logged = logged || (line.contains(QDir::toNativeSeparators(proposed)) &&
                            line.contains(QStringLiteral("is stored in ") + QDir::toNativeSeparators(free)));
    EXPECT_TRUE(logged) << logTexts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    LayoutsPlacesAndNames, RoadZdxIndexName,
    testing::Combine(testing::Values(IndexLayoutKind::Record, IndexLayoutKind::Xml, IndexLayoutKind::Custom),
                     testing::Values(IndexPlacement::TopLevel, IndexPlacement::BesideDocument),
                     testing::Values(AlreadyThere::AnotherDocument, AlreadyThere::SameDocument,
                                     AlreadyThere::Unreadable)),
    indexNameCaseName);

} // namespace
