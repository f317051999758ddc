#pragma once
// A fixture for tests of stored item kinds: a fresh settings file per test, a store over
// it, the log switched on, and helpers that write a file and read sections back. Plus a
// recorder of a named collection's five copy and load events.

#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"
#include "support/Text.h"

#include <QObject>
#include <QString>
#include <QStringList>

class SettingsFileTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        ProfileFile::DropCache();
    }

    QString path(const char* name = "Velmora.cfg") const { return tmp.file(q(name)); }
    QByteArray fileBytes(const char* name = "Velmora.cfg") const { return TempFolder::read(path(name)); }
    void writeFile(const QByteArray& bytes, const char* name = "Velmora.cfg") { tmp.write(q(name), bytes); }
    void open() { store.setFileName(path()); }
    // Replaces the settings file and opens the store on it again (the store reads a file
    // once, when it is opened).
    void rewriteFile(const QByteArray& bytes)
    {
        writeFile(bytes);
        ProfileFile::DropCache();
        open();
    }
    // The text of one section of a file, from its header to its last line (without the
    // blank line that parts it from the next); empty when the file has no such section.
    QByteArray section(const QByteArray& name, const char* file = "Velmora.cfg") const
    {
        const QByteArray bytes = fileBytes(file);
        const qsizetype at = bytes.indexOf("[" + name + "]\r\n");
        if (at < 0) return QByteArray();
        const qsizetype end = bytes.indexOf("\r\n[", at);
        return end < 0 ? bytes.mid(at) : bytes.mid(at, end - at);
    }
    // The lines of a section below its header; empty when the file has no such section.
    QByteArray sectionBody(const QByteArray& name, const char* file = "Velmora.cfg") const
    {
        const QByteArray text = section(name, file);
        return text.isEmpty() ? text : text.mid(name.size() + 4);
    }
    // The section names of a file in order.
    QStringList sectionNames(const char* file = "Velmora.cfg") const
    {
        QStringList out;
        for (const QByteArray& line : fileBytes(file).split('\n'))
            if (line.startsWith('[')) out << QString::fromUtf8(line.trimmed().mid(1).chopped(1));
        return out;
    }
    // The key stands in the store's cached section.
    bool cached(const char* sectionName, const char* key)
    {
        return store.INIFile().SettingExists(q(sectionName), q(key));
    }

    TempFolder tmp;
    SettingsStore_Class store;
};

// Records the events of a collection in order as "tag Event name", given its five
// signals: Transfering, Copying, Loading, Transfered, Copied.
struct CollectionEvents
{
    template <typename C, typename Signal>
    CollectionEvents(C& c, const char* tag, Signal transfering, Signal copying, Signal loading,
                     Signal transfered, Signal copied)
    {
        const QString t = QString::fromUtf8(tag);
        const std::pair<Signal, const char*> events[] = {{transfering, " Transfering "},
                                                         {copying, " Copying "},
                                                         {loading, " Loading "},
                                                         {transfered, " Transfered "},
                                                         {copied, " Copied "}};
        for (const auto& [signal, word] : events) {
            const QString w = QString::fromUtf8(word);
            QObject::connect(&c, signal, [this, t, w](QString& n) { seen << t + w + n; });
        }
    }
    QStringList seen;
};
