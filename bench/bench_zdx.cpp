// A ZDX of N fields (and four OMR groups, two template pages with registration points and
// omit zones), every stored value different from its default, in a real settings file:
// loaded by a fresh store as a start of the program reads it, and saved after one change to
// every field. Both must grow linearly with N: the "per_field" counter (time per field)
// should stay flat from 100 to 200 to 400 fields.

#include "BenchMain.h"
#include "BenchMustWork.h"
#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// A value different from the key's built-in default (salt tells the items apart).
QVariant sample(const KeyEntry& entry, int key, int salt)
{
    const QString property = QString::fromUtf8(entry.property);
    if (property == QStringLiteral("StoredDB_ColumnNames"))
        return QStringLiteral("Col %1,Col %2").arg(key).arg(salt);
    // The first number lies in 1 to 7 and the second in 9 to 13, so the pair is in rising order:
    // key 10 with salt 12 gives "4,11".
    if (property.startsWith(QStringLiteral("Stored")) && property != QStringLiteral("StoredMembers"))
        return QString::number(key % 7 + 1) + u',' + QString::number(salt % 5 + 9);
    if (property == QStringLiteral("ValidHits") || property == QStringLiteral("OMRGroupValidHits"))
        return QStringLiteral("1,4-6");
    switch (entry.type) {
    case KeyType::Boolean:
        // A Boolean has just one value that differs from its default, so the salt plays no part
        // here.
        return !entry.builtInDefault.toBool();
    case KeyType::Long:
    case KeyType::Double:
        // For one key, two different salts give different numbers: key 3 gives 1087 with salt 12
        // and 1094 with salt 13.
        return 1000 + key + 7 * salt;
    case KeyType::String:
    case KeyType::Encrypted:
        // Quotes, an apostrophe, a semicolon and a hash go through the file's writer and reader
        // with each text. The percent sign before the space is no place marker to arg() and stays
        // as it is.
        return QStringLiteral("v%1 \"q\" it's; 5% #%2").arg(key).arg(salt);
    }
    return QVariant();
}

// Walks the object's slots rather than its keys, since one key can have several indexed values;
// adding the index to the salt varies the numbers and texts among them.
void fill(SettingsObject& object, int salt)
{
    const auto keys = object.kind().keys();
    for (const SettingsKind::Slot& slot : object.kind().slots())
        object.setValue(slot.key, sample(keys[size_t(slot.key)], slot.key, salt + slot.index), slot.index);
}

// Writes the settings file of a ZDX "Bench" of the given number of fields.
void writeZdx(const QString& file, int fields)
{
    ProfileFile::DropCache();
    QFile::remove(file);
    SettingsStore_Class store;
    store.setFileName(file);
    ZDX_Class zdx(QStringLiteral("Bench"));
    zdx.setSettingsStore(&store);
    // The file has just been removed, so this load has to succeed without one.
    MustWork(zdx.Load(), "zdx.Load()");
    fill(zdx, 1);
    fill(zdx.FieldDefaults(), 2);
    for (int i = 0; i < fields; ++i) {
        MustWork(zdx.Fields().AddNew(i, -1), "zdx.Fields().AddNew(i, -1)");
        ZDX_Field_Class& field = *zdx.Fields().item_index(i);
        fill(field, 10 + i);
        // These setters come after fill(), which would otherwise overwrite their values with
        // samples.
        field.setName(QStringLiteral("Field %1").arg(i));
        // Fields pair up at the start of each ten: 0 and 1 point at each other, as do 10 and 11;
        // the others get 0.
        field.setPartnerOffset(i % 10 == 0 ? 1 : i % 10 == 1 ? -1 : 0);
        // Both references are 0 for the first fields and then stay below i: field 6 gets 4 here
        // and 2 in the next line.
        field.setIgnoreBasedOnField(i > 3 ? i - 2 : 0);
        field.setPreviousValueField(i > 5 ? i - 4 : 0);
    }
    for (int g = 0; g < 4; ++g) {
        MustWork(zdx.OMRGroups().AddNew(g, -1), "zdx.OMRGroups().AddNew(g, -1)");
        fill(*zdx.OMRGroups().item_index(g), 20 + g);
        // The groups get members 1 and 2, 4 and 5, 7 and 8, 10 and 11, so no number is in two
        // groups.
        zdx.OMRGroups().item_index(g)->setMembers({3 * g + 1, 3 * g + 2});
    }
    for (int p = 0; p < 2; ++p) {
        MustWork(zdx.TemplatePages().AddNew(-1, -1), "zdx.TemplatePages().AddNew(-1, -1)");
        ZDX_TemplatePage_Class& page = *zdx.TemplatePages().item_index(p);
        fill(page, 30 + p);
        for (int k = 0; k < 3; ++k) {
            MustWork(page.points().AddNew(-1, -1), "page.points().AddNew(-1, -1)");
            fill(*page.points().item_index(k), 40 + k);
            MustWork(page.OmitZones().AddNew(-1, -1), "page.OmitZones().AddNew(-1, -1)");
            fill(*page.OmitZones().item_index(k), 50 + k);
        }
    }
    MustWork(zdx.Save(), "zdx.Save()");
}

struct BenchFile
{
    // Must stay declared before file, whose initializer calls dir.filePath(). The folder and the
    // settings file go when the object does.
    QTemporaryDir dir;
    QString file;
    explicit BenchFile(int fields) : file(dir.filePath(QStringLiteral("Velmora.cfg")))
    {
        writeZdx(file, fields);
    }
};

void perField(benchmark::State& state, int fields)
{
    state.counters["fields"] = fields;
    // The rate is fields times iterations over time, and kInvert turns it into time per field: 10
    // iterations of 400 fields in 2 s give 0.0005 s.
    state.counters["per_field"] = benchmark::Counter(fields, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

void BM_ZdxLoad(benchmark::State& state)
{
    const int fields = int(state.range(0));
    BenchFile bench(fields);
    for (auto _ : state) {
        // Without this, a later iteration could be served from memory instead of reading the file
        // again.
        ProfileFile::DropCache();
        SettingsStore_Class store;
        store.setFileName(bench.file);
        ZDX_Class zdx(QStringLiteral("Bench"));
        zdx.setSettingsStore(&store);
        // The count check keeps a partial load from passing as a fast one.
        if (!zdx.Load() || zdx.Fields().Count() != fields) state.SkipWithError("the ZDX did not load whole");
        benchmark::DoNotOptimize(zdx.Fields().item_index(fields - 1)->Name());
    }
    perField(state, fields);
}

void BM_ZdxSave(benchmark::State& state)
{
    const int fields = int(state.range(0));
    BenchFile bench(fields);
    ProfileFile::DropCache();
    SettingsStore_Class store;
    store.setFileName(bench.file);
    ZDX_Class zdx(QStringLiteral("Bench"));
    zdx.setSettingsStore(&store);
    if (!zdx.Load()) state.SkipWithError("the ZDX did not load");
    // The round number goes into the names, so every save has a real change in each field; the
    // first turns "Field 0" into "Field 0 round 1". The renaming is part of the timed loop.
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < fields; ++i)
            zdx.Fields().item_index(i)->setName(QStringLiteral("Field %1 round %2").arg(i).arg(round));
        if (!zdx.Save()) state.SkipWithError("the ZDX did not save");
    }
    perField(state, fields);
}
} // namespace

// Without UseRealTime the per_field rate is based on CPU time, so waiting for the disk hardly
// shows in it.
BENCHMARK(BM_ZdxLoad)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZdxSave)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
