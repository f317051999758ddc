/*
 * Opens and checks SQLite stores that live in a folder, makes and compares salted password hashes,
 * and makes chosen calls fail on demand. A call reports its name to fails(), which counts it in
 * one list for the whole process and then asks both the object's own rules and the shared ones of
 * AnyStandIn(). Rules are used up as calls come in, so the answer depends on how many calls of
 * that name came before.
 */
#include "platform/dms/StandInStore.h"

#include "platform/db/DbConnection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace StandInStore {

bool Open(Db::Connection& db, const QString& folder, const QString& fileName, bool create,
          std::span<const char* const> schema, const QString& what, QString* error)
{
    const QString database = QDir(folder).filePath(fileName);
    // Opening a SQLite file that does not exist would create it, so a missing store has to be
    // caught first.
    if (!create && !QFileInfo(database).isFile()) {
        if (error)
            *error = what + u' ' + folder + QStringLiteral(" cannot be opened: ") + database +
                     QStringLiteral(" does not exist");
        return false;
    }
    if (create && !QDir().mkpath(folder)) {
        if (error) *error = what + QStringLiteral(" folder ") + folder + QStringLiteral(" cannot be made");
        return false;
    }
    Db::ConnectionSettings settings;
    settings.database = database;
    if (!db.open(settings)) {
        if (error) *error = what + u' ' + folder + QStringLiteral(" cannot be opened: ") + db.lastError();
        return false;
    }
    // With create set this runs on an existing store too, so the statements must also succeed when
    // their tables are already there.
    if (create)
        for (const char* sql : schema)
            if (!db.execute(QString::fromLatin1(sql))) {
                if (error) *error = db.lastError();
                return false;
            }
    // A file cut short or junk behind a database header opens without complaint; the server
    // would find it out at its first read, so it is looked at here, before anything is read as
    // if the store were whole (and empty).
    const Db::Recordset check = db.query(QStringLiteral("PRAGMA quick_check"));
    // A sound database answers with the single row "ok"; otherwise the first row describes a
    // problem and becomes the reason.
    if (check.isNull() || check.rowCount() == 0 || check.row(0).value(0).toString() != QLatin1String("ok")) {
        const QString reason = check.isNull() ? db.lastError()
                               : check.rowCount() == 0 ? QStringLiteral("the database cannot be checked")
                                                       : check.row(0).value(0).toString();
        db.close();
        // Another program holding the store is no damage: the store is busy.
        const bool busy = check.isNull() && (reason.contains(QLatin1String("locked"), Qt::CaseInsensitive) ||
                                             reason.contains(QLatin1String("busy"), Qt::CaseInsensitive));
        if (error)
            *error = what + u' ' + folder + (busy ? QStringLiteral(" is busy: ") : QStringLiteral(" is damaged: ")) +
                     reason;
        return false;
    }
    return true;
}

bool IsPlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return plain.match(name).hasMatch();
}

namespace {
QString hashWithSalt(const QString& salt, const QString& password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + u':' + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}
} // namespace

QString HashPassword(const QString& password)
{
    // The salt is fresh each time, so equal passwords are stored differently. It is hexadecimal
    // and cannot hold a "$", so the first "$" ends it.
    const QString salt = QString::number(QRandomGenerator::system()->generate64(), 16);
    return salt + u'$' + hashWithSalt(salt, password);
}

bool PasswordMatches(const QString& password, const QString& stored)
{
    const qsizetype dollar = stored.indexOf(u'$');
    // Text with no "$", or with nothing before it, is not a stored password and matches none.
    if (dollar <= 0) return false;
    return hashWithSalt(stored.left(dollar), password) == stored.mid(dollar + 1);
}

void FailingCall::set(const QString& name, int succeedFirst, bool onlyOnce)
{
    // The old rules go even when the name is empty, so an empty name switches the failures off.
    m_rules.clear();
    add(name, succeedFirst, onlyOnce);
}

void FailingCall::add(const QString& name, int succeedFirst, bool onlyOnce)
{
    if (name.isEmpty()) return;
    m_rules.append({name, succeedFirst > 0 ? succeedFirst : 0, onlyOnce});
}

void FailingCall::setFromText(const QString& text)
{
    m_rules.clear();
    for (const QString& call : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype colon = call.indexOf(u':');
        bool ok = false;
        // "Save:3" lets two calls succeed and fails the third only. "Save" fails each time, and so
        // does "Save:0" or "Save:x", where no positive number is read.
        const int n = colon < 0 ? 0 : call.mid(colon + 1).trimmed().toInt(&ok);
        const bool nth = ok && n > 0;
        add((colon < 0 ? call : call.left(colon)).trimmed(), nth ? n - 1 : 0, nth);
    }
}

namespace {
QList<std::pair<QString, int>>& callsMade()
{
    static QList<std::pair<QString, int>> calls;
    return calls;
}
} // namespace

QList<std::pair<QString, int>> CallsMade()
{
    // The caller gets a copy, which later calls do not change.
    return callsMade();
}

void ResetCallsMade()
{
    callsMade().clear();
}

FailingCall& AnyStandIn()
{
    static FailingCall any;
    return any;
}

bool FailingCall::fails(const char* call)
{
    const QString name = QString::fromLatin1(call);
    auto& calls = callsMade();
    auto counted = std::find_if(calls.begin(), calls.end(), [&](const auto& c) { return c.first == name; });
    if (counted == calls.end())
        calls.append({name, 1});
    else
        ++counted->second;
    // Both are worked out before they are combined, so that a failure by one set of rules does not
    // keep the other from counting the call. The shared object skips the second step, or it would
    // count the call twice.
    const bool byThis = matches(call);
    const bool byAny = this != &AnyStandIn() && AnyStandIn().matches(call);
    return byThis || byAny;
}

bool FailingCall::matches(const char* call)
{
    // Every rule of this name counts the call, so that "Save:2,Save:3" fails the second and
    // the third.
    bool fail = false;
    for (qsizetype i = 0; i < m_rules.size();) {
        Rule& rule = m_rules[i];
        if (rule.name != QLatin1String(call)) {
            ++i;
            continue;
        }
        // For "Save:2,Save:3" the counts start at 1 and 2. The first call makes them 0 and 1, the
        // second fails by the first rule and lowers the other to 0, and the third fails by that
        // one.
        if (rule.succeedFirst > 0) {
            --rule.succeedFirst;
            ++i;
            continue;
        }
        fail = true;
        // After a removal the next rule moves into this place, so the index stays.
        if (rule.onlyOnce)
            m_rules.removeAt(i);
        else
            ++i;
    }
    return fail;
}

} // namespace StandInStore
