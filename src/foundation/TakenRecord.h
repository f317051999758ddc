#pragma once
// What was taken from a server and is still there: a mail whose attachments are saved but
// whose delete has not taken effect (a POP3 delete happens only when the session ends), an
// FTP file fetched but not yet deleted. One folder per mailbox or server folder, one small
// file per entry (named after a hash of its key, holding the key and a short state), so an
// entry is written whole and synced before the step it guards, and two program copies on
// one data folder add and drop entries without ever rewriting each other's.

#include <QByteArray>
#include <QList>
#include <QString>

class TakenRecord
{
public:
    // place: what the entries belong to (server, user, folder); the record's folder is a
    // hash of it inside parent.
    TakenRecord(const QString& parent, const QByteArray& place);

    // The state stored with key; empty when key has no entry.
    QByteArray state(const QByteArray& key) const;
    [[nodiscard]] bool contains(const QByteArray& key) const { return !state(key).isEmpty(); }
    // Stores key with a non-empty state, on the disk before it returns.
    [[nodiscard]] bool put(const QByteArray& key, const QByteArray& state, QString* error);
    void remove(const QByteArray& key);
    // Every key recorded.
    QList<QByteArray> keys() const;
    // Drops the entries whose key is not in present (the thing has left the server).
    void keepOnly(const QList<QByteArray>& present);

private:
    QString fileOf(const QByteArray& key) const;
    [[nodiscard]] bool read(const QString& file, QByteArray* key, QByteArray* state) const;

    QString m_folder;
};
