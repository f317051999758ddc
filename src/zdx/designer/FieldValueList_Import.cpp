// The value list's two imports: a text file chosen by the operator, and the rows of the
// field's lookup-list ODBC query.

#include "zdx/designer/FieldValueList.h"

#include "forms/Dialog_Class.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "platform/db/DbConnection.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "zdx/designer/ZDX_ODBC_Form.h"
#include "zdx/model/ZDX_ValueListFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QScopeGuard>

#include <exception>

namespace {
const QString kFieldValueListModule = QStringLiteral("ZDX_Field_Form");
// Four characters, a backslash and three digits, which stand for a line break in the stored SQL
// text.
const QString kFieldValueListStoredBreak = QStringLiteral("\\013");
const QString kFieldValueListFailurePrompt = QStringLiteral("Unable to run query to build lookup list - ");
// The lookup-list modes whose query the editor runs to fill the list.
constexpr int32_t kFirstBuiltListMode = 1;
// Both ends are included: modes 1, 2 and 3 run the query.
constexpr int32_t kLastBuiltListMode = 3;
// The operator's own search during indexing, a browse that clashes with sub-folder naming.
constexpr int32_t kUserSearchListMode = 5;

QString importCountText(int count)
{
    return QString::number(count) + QStringLiteral(" list entries imported");
}

// A row of the query as one list entry.
QString odbcListEntry(const QVariantList& row)
{
    // The columns 12, null and Bolt "M6" give 12||||Bolt 'M6': a null column becomes an empty text
    // and keeps its place between the separators. Line breaks are removed without a space, as an
    // entry is a single line.
    QStringList columns;
    columns.reserve(row.size());
    for (const QVariant& value : row)
        columns << value.toString();
    QString entry = columns.join(QStringLiteral("||"));
    entry.replace(u'"', u'\'');
    entry.remove(u'\r');
    entry.remove(u'\n');
    return entry;
}

// A driver's message may quote the connection text; the password never leaves here.
QString withoutPassword(QString text, const QString& password)
{
    // The check for an empty password is needed because QString::replace with an empty search text
    // inserts the replacement throughout the message.
    if (!password.isEmpty()) text.replace(password, QStringLiteral("********"));
    return text;
}
} // namespace

// Asks first, then picks and reads the file, and changes the list last. The entries go through
// addNewEntries, so duplicates are skipped and the maximum length may grow.
void FieldValueList::ImportListEntry_Button_Click()
{
    QComboBox* list = ListInUse();
    // The list is emptied only once the file has been read: a cancelled or refused import
    // keeps it.
    bool clearFirst = false;
    if (list->count() > 0) {
        const int answer = MsgBox(QStringLiteral("Do you to clear the existing list?"),
                                  MsgBoxStyle::YesNoCancel | MsgBoxStyle::Question);
        // Cancel ends the import, while No goes on and adds to what the list holds.
        if (answer == MsgBoxResult::Cancel) return;
        clearFirst = answer == MsgBoxResult::Yes;
    }

    Dialog_Class dialog;
    dialog.AddFileType(QStringLiteral("Text Files"), QStringLiteral("*.TXT"), true);
    dialog.setDefaultFilter(0);
    dialog.setDefaultExtension(QStringLiteral(".txt"));
    dialog.setTitle(QStringLiteral("Browse and select the List input file"));
    if (UserSettings_Class* user = UserSettingsIfLoaded()) dialog.setInitialPath(user->ZDXTemplatePath());
    if (!dialog.OpenFile(window(), OpenFileFlags::FileMustExist | OpenFileFlags::PathMustExist) ||
        dialog.FilePath().isEmpty())
        return;
    const QString path = dialog.FilePath();

    QStringList entries;
    QString reason;
    ZDX_ValueListFile::ReadOutcome outcome;
    {
        // The inner block ends the hourglass before a message box can open.
        const ScreenPointer::Scope hourglass;
        outcome = ZDX_ValueListFile::ReadEntries(path, &entries, &reason);
    }
    // A file over the limit has its own message naming the limit in KB, and returns before the
    // list is touched.
    if (outcome == ZDX_ValueListFile::ReadOutcome::TooLarge) {
        Debug_Code::LogError(kFieldValueListModule, QStringLiteral("ImportListEntry_Button_Click"),
                             path + QStringLiteral(" is larger than the import limit"));
        MsgBox(QStringLiteral("The list input file is too large to import (more than %1 KB): ")
                       .arg(ZDX_ValueListFile::kMaxImportBytes / 1024) +
                   path,
               MsgBoxStyle::Critical);
        return;
    }
    int added = 0;
    bool failed = outcome == ZDX_ValueListFile::ReadOutcome::Failed;
    if (!failed) {
        try {
            if (clearFirst) list->clear();
            // The count covers new entries alone: a file of five different lines, two of them
            // already listed, reports 3.
            added = addNewEntries(*list, entries);
        } catch (const std::exception& e) {
            // The assignment did not complete, so added is still 0 in the message below.
            failed = true;
            reason = QString::fromUtf8(e.what());
        }
    }
    if (failed) {
        Debug_Code::LogError(kFieldValueListModule, QStringLiteral("ImportListEntry_Button_Click"),
                             path + QStringLiteral(": ") + reason);
        MsgBox(QStringLiteral("Error accessing import file, ") + importCountText(added),
               MsgBoxStyle::Critical);
        return;
    }
    MsgBox(importCountText(added), MsgBoxStyle::Information);
    list->setFocus();
}

// Runs the settings form, then acts on the lookup mode the field has afterwards. Modes 1 to 3 fill
// the list from the query, mode 5 clears the sub-folder box, and other modes do nothing more.
void FieldValueList::FromODBC_Button_Click()
{
    // The index is asked for once, so the form and the field lookup below mean the same field.
    // Without a source it is -1, the field defaults.
    const int32_t index = m_currentIndex ? m_currentIndex() : -1;
    {
        ZDX_ODBC_Form settings(window());
        settings.ConfigureODBC(false, index);
    }
    // The field is fetched after the form has returned, so that its mode and query are the ones
    // now set.
    ZDX_Field_Class* field = currentField(index);
    if (!field) return;
    const int32_t mode = field->ZDXRebuildODBCLookupList();
    if (mode >= kFirstBuiltListMode && mode <= kLastBuiltListMode) {
        // Failures the database reports are shown inside BuildListFromODBC; this catches what is
        // thrown, because an exception must not pass out through Qt's signal handling.
        try {
            BuildListFromODBC(*field);
        } catch (const std::exception& e) {
            const QString why = withoutPassword(QString::fromUtf8(e.what()), field->ZDXODBCPassword());
            Debug_Code::LogError(kFieldValueListModule, QStringLiteral("FromODBC_Button_Click"), why);
            MsgBox(kFieldValueListFailurePrompt + why, MsgBoxStyle::Critical);
        }
    }
    if (mode == kUserSearchListMode && m_useSubFolderBox && m_useSubFolderBox->isChecked()) {
        MsgBox(QStringLiteral("Disabling 'Use Sub Directory Name' option!"), MsgBoxStyle::Exclamation);
        m_useSubFolderBox->setChecked(false);
    }
}

// Works in the order connect, query, ask, fill. Each failure and an empty result return before the
// lists are changed.
void FieldValueList::BuildListFromODBC(ZDX_Field_Class& field)
{
    const QString procedure = QStringLiteral("FromODBC_Button_Click");
    QString sql = field.ZDXODBCSQLStatement();
    // A statement stored as SELECT A\013FROM B is sent as two lines.
    sql.replace(kFieldValueListStoredBreak, QStringLiteral("\r\n"));
    Db::ConnectionSettings source;
    source.odbc = true;
    source.connectionString = field.ZDXODBCDSN();
    source.user = field.ZDXODBCUserid();
    source.password = field.ZDXODBCPassword();

    Db::Connection db;
    // Closes the connection on every way out, an exception included. It is declared after db, so
    // it runs while db still exists.
    const auto closeAlways = qScopeGuard([&] { db.close(); });
    bool opened = false;
    Db::Recordset rows;
    {
        const ScreenPointer::Scope hourglass;
        opened = db.open(source);
        // When the connection fails no query is tried, and rows keeps its default state.
        if (opened) rows = db.query(sql);
    }
    // Reads the connection's last error, so it has to run before the guard closes the connection;
    // the returns that follow each call keep that order.
    const auto fail = [&] {
        const QString why = withoutPassword(db.lastError(), source.password);
        Debug_Code::LogError(kFieldValueListModule, procedure, why);
        MsgBox(kFieldValueListFailurePrompt + why, MsgBoxStyle::Critical);
    };
    if (!opened) {
        MsgBox(QStringLiteral("Failed to open database connection!"), MsgBoxStyle::Critical);
        fail();
        return;
    }
    // A null recordset means the query failed and there is an error to show. A valid one with no
    // rows is handled separately below, so the two must be tested in this order.
    if (rows.isNull()) {
        fail();
        return;
    }
    if (rows.rowCount() == 0) {
        MsgBox(QStringLiteral("List contents remain unchanged! SQL Query failed to return a result"),
               MsgBoxStyle::Critical);
        return;
    }
    // Asked once there are rows to add, so a failed or empty query cannot cost the operator the
    // present list. No keeps the entries and adds to them.
    if (MsgBox(QStringLiteral(
                   "Do you want to clear the current list before adding the results of the SQL Query?"),
               MsgBoxStyle::YesNo | MsgBoxStyle::Question) == MsgBoxResult::Yes) {
        cmbList[0]->clear();
        cmbList[1]->clear();
    }
    QStringList entries;
    entries.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString entry = odbcListEntry(rows.row(r));
        // A row whose joined text is empty, such as a single null column, gives no entry.
        if (!entry.isEmpty()) entries << entry;
    }
    // Rows are added without the duplicate check of addNewEntries, and the maximum length box is
    // left alone. Both lists are filled, whichever shows; toggling the sort box later replaces the
    // hidden list's content with that of the shown one.
    appendEntries(*cmbList[0], entries);
    appendEntries(*cmbList[1], entries);
    MsgBox(QStringLiteral("List has been updated. Please verify that the list contents are okay"),
           MsgBoxStyle::Information);
}
