#include "platform/ini/ProfileFile.h"

#include "platform/text/ControlCharacters.h"

#include "platform/text/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace ProfileFile {
namespace {

struct Section
{
    QString name;
    QStringList lines; // body lines as they stand, blank lines dropped
};

struct Document
{
    QStringList preamble; // lines before the first section
    QList<Section> sections;
    QStringList damage;              // what in the file could not be read as settings (left out)
    QHash<QString, qsizetype> index; // lower-case name -> first section of that name

    void addSection(const QString& name)
    {
        index.insert(name.toLower(), sections.size()); // the caller checked it is new
        sections.push_back(Section{name, {}});
    }
    void reindex()
    {
        index.clear();
        for (qsizetype i = sections.size() - 1; i >= 0; --i)
            index.insert(sections[i].name.toLower(), i);
    }
};

// What the file system tells of a file without reading it. The change time moves on
// every write and cannot be set back, so a program that rewrites the file in place and
// puts the old modification time back (a copy that keeps times) still shows.
struct Stamp
{
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    long long ctimeNs = 0;
    bool operator==(const Stamp&) const = default;
};

// A second write within the file system's time step leaves the stamp as it was: a few
// milliseconds on a local disk, whole seconds on some file servers, two seconds on FAT.
// While the file's last change is this recent, seen from when it was last read, the
// stamp alone is not trusted and the contents are compared as well: before every write,
// and for reads at most once a recheck interval, so that loading many sections from a
// large file just written does not read the whole file once a section.
constexpr long long kUnsureStampNs = 3'000'000'000LL;
constexpr long long kRecheckNs = 200'000'000LL;

long long nowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

enum class OpKind { WriteKey, WriteSection, DeleteKey, DeleteSection, Seed };

struct Op
{
    OpKind kind;
    QString section;
    QString key;
    QString value;
    QStringList lines;
    QByteArray seed; // Seed: the first contents of a file that does not exist
};

struct FileState
{
    Document doc;
    Stamp stamp;
    QByteArray bytes;       // the file's contents as last read or written
    long long readAtNs = 0; // the clock just before those contents were read or written
    bool parsed = false;
    int batchDepth = 0;
    QStringList foundDamage; // what the last damaged contents read had left out
    QString damagedCopy;     // where those contents were kept, once they were
    size_t copiedHash = 0;   // of the contents kept there
    QList<Op> pending;       // applied to doc, not yet on disk
};

std::recursive_mutex g_mutex;
QHash<QString, FileState> g_files;
thread_local QString g_why; // why the call in progress on this thread failed

[[nodiscard]] bool fail(const QString& why)
{
    g_why = why;
    return false;
}

// The result of a public call, with the reason of a failure handed to the caller.
[[nodiscard]] bool reported(bool ok, QString* error)
{
    if (!ok && error) *error = g_why;
    return ok;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString absolute(const QString& file)
{
    return QFileInfo(file).absoluteFilePath();
}

Stamp stampOf(const QString& path)
{
    Stamp s;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return s;
}

[[nodiscard]] bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key of a "key=value" line (trimmed), or a null text for a line without "=".
QString lineKey(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

// A line that is not text: a NUL or another control character than the tab (a block of
// the disk overwritten, a binary file in the settings file's place).
[[nodiscard]] bool notText(QStringView line)
{
    return ControlCharacters::First(line) >= 0;
}

// One kind of damage and the lines that show it, the first few by number.
QString damageLines(const QString& what, const QList<qsizetype>& lines)
{
    constexpr qsizetype kNamed = 5;
    QStringList numbers;
    for (qsizetype i = 0; i < std::min(lines.size(), kNamed); ++i)
        numbers << QString::number(lines[i]);
    QString text = what + (lines.size() == 1 ? QStringLiteral(": line ") : QStringLiteral(": lines ")) +
                   numbers.join(QStringLiteral(", "));
    if (lines.size() > kNamed) text += QStringLiteral(" and %1 more").arg(lines.size() - kNamed);
    return text;
}

Document parse(const QByteArray& bytes)
{
    Document doc;
    const QString text = TextCodec::decode(bytes);
    Section* current = nullptr;
    QList<qsizetype> binaryLines, longLines;
    qsizetype number = 0;
    const QList<QStringView> rawLines = QStringView(text).split(u'\n');
    // A file that ends inside a line was cut short: its last line is not whole.
    const bool cutShort = !bytes.isEmpty() && !bytes.endsWith('\n') && !rawLines.isEmpty();
    for (QStringView raw : rawLines) {
        ++number;
        if (raw.endsWith(u'\r')) raw.chop(1);
        if (raw.size() > kMaxLineLength) {
            longLines << number;
            continue;
        }
        if (notText(raw)) {
            binaryLines << number;
            continue;
        }
        if (cutShort && number == rawLines.size()) continue;
        const QStringView trimmed = raw.trimmed();
        if (trimmed.isEmpty()) continue;
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            if (close > 0) {
                doc.sections.push_back(Section{trimmed.mid(1, close - 1).trimmed().toString(), {}});
                current = &doc.sections.back();
                continue;
            }
        }
        if (current)
            current->lines.push_back(raw.toString());
        else
            doc.preamble.push_back(raw.toString());
    }
    if (!binaryLines.isEmpty())
        doc.damage << damageLines(QStringLiteral("not text (control characters)"), binaryLines);
    if (!longLines.isEmpty())
        doc.damage << damageLines(QStringLiteral("longer than %1 characters").arg(kMaxLineLength), longLines);
    if (cutShort && binaryLines.value(binaryLines.size() - 1) != number &&
        longLines.value(longLines.size() - 1) != number)
        doc.damage << QStringLiteral("cut short: the file ends inside line %1").arg(number);
    doc.reindex();
    return doc;
}

QByteArray serialize(const Document& doc)
{
    QString out;
    for (const QString& l : doc.preamble)
        out += l + QStringLiteral("\r\n");
    bool first = doc.preamble.isEmpty();
    for (const Section& s : doc.sections) {
        if (!first) out += QStringLiteral("\r\n");
        first = false;
        out += u'[' + s.name + QStringLiteral("]\r\n");
        for (const QString& l : s.lines)
            out += l + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

Section* findSection(Document& doc, const QString& name)
{
    const auto it = doc.index.constFind(name.toLower());
    return it == doc.index.cend() ? nullptr : &doc.sections[it.value()];
}

Section& sectionFor(Document& doc, const QString& name)
{
    if (Section* s = findSection(doc, name)) return *s;
    doc.addSection(name);
    return doc.sections.back();
}

void apply(Document& doc, const Op& op)
{
    switch (op.kind) {
    case OpKind::WriteKey: {
        Section& s = sectionFor(doc, op.section);
        const QString line = op.key + u'=' + op.value;
        for (QString& l : s.lines)
            if (sameName(lineKey(l), op.key)) {
                l = line;
                return;
            }
        s.lines.push_back(line);
        break;
    }
    case OpKind::WriteSection:
        sectionFor(doc, op.section).lines = op.lines;
        break;
    case OpKind::DeleteKey:
        if (Section* s = findSection(doc, op.section))
            s->lines.removeIf([&](const QString& l) { return sameName(lineKey(l), op.key); });
        break;
    case OpKind::DeleteSection:
        doc.sections.removeIf([&](const Section& s) { return sameName(s.name, op.section); });
        doc.reindex();
        break;
    case OpKind::Seed:
        // Only a file that holds nothing yet (another process may have made it meanwhile).
        if (doc.sections.isEmpty() && doc.preamble.isEmpty()) doc = parse(op.seed);
        break;
    }
}

// True when a change made after the file was last read could have left its stamp as it
// was: the file's last change (of its contents or of its times) lies within a time step
// of that read.
[[nodiscard]] bool stampUnsure(const FileState& st)
{
    return st.stamp.exists && std::max(st.stamp.mtimeNs, st.stamp.ctimeNs) + kUnsureStampNs >= st.readAtNs;
}

// Reads the file again when it changed on disk, replaying the changes not yet written.
// Before a write (beforeWrite) an unsure stamp is always checked against the contents,
// so a write never puts back what another program has just changed.
void refresh(FileState& st, const QString& path, bool beforeWrite = false)
{
    const long long readAt = nowNs();
    const Stamp now = stampOf(path);
    const bool sameStamp = st.parsed && now == st.stamp;
    if (sameStamp &&
        (!stampUnsure(st) || (!beforeWrite && readAt >= st.readAtNs && readAt - st.readAtNs < kRecheckNs)))
        return;
    QByteArray bytes;
    if (now.exists) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    }
    st.readAtNs = readAt;
    if (sameStamp && bytes == st.bytes) return; // unchanged, and now known to be
    Document doc = parse(bytes);
    if (!doc.damage.isEmpty()) {
        // Damaged contents not kept yet (a new damage) need a copy of their own.
        if (qHashBits(bytes.constData(), size_t(bytes.size())) != st.copiedHash) st.damagedCopy.clear();
        st.foundDamage = doc.damage;
    }
    for (const Op& op : st.pending)
        apply(doc, op);
    st.doc = std::move(doc);
    st.bytes = std::move(bytes);
    st.stamp = now;
    st.parsed = true;
}

FileState& stateFor(const QString& path)
{
    FileState& st = g_files[path];
    refresh(st, path);
    return st;
}

class FileLock
{
public:
    explicit FileLock(const QString& path)
    {
        const QFileInfo fi(path);
        const QByteArray lockPath = QFile::encodeName(fi.absolutePath() + QStringLiteral("/.") +
                                                      fi.fileName() + QStringLiteral(".lock"));
        m_fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd < 0) m_error = errnoText();
    }
    ~FileLock()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    [[nodiscard]] bool ok() const { return m_fd >= 0; }
    QString error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

[[nodiscard]] bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    return true;
}

// Writes the document beside the file and renames it into place.
[[nodiscard]] bool replaceFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo fi(path);
    const QString folder = fi.absolutePath();
    if (!QFileInfo(folder).isDir()) return fail(QStringLiteral("The folder does not exist: ") + folder);
    QByteArray tmpl =
        QFile::encodeName(folder + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".~tmpXXXXXX"));
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("Cannot create a file in ") + folder + QStringLiteral(": ") + errnoText());
    struct stat old
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else
        ::fchmod(
            fd, 0644 & ~[] {
                mode_t m = ::umask(0);
                ::umask(m);
                return m;
            }());
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const QString writeError = errnoText();
    ::close(fd);
    if (!written) {
        ::unlink(tmpl.constData());
        return fail(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + writeError);
    }
    if (::rename(tmpl.constData(), QFile::encodeName(path).constData()) != 0) {
        const QString err = errnoText();
        ::unlink(tmpl.constData());
        return fail(QStringLiteral("Cannot replace ") + path + QStringLiteral(": ") + err);
    }
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Keeps the file's contents as last read beside it: "<name>.damaged", numbered when an
// earlier copy has that name.
[[nodiscard]] bool keepCopy(FileState& st, const QString& path)
{
    QString copy = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = path + QStringLiteral(".damaged-%1").arg(n);
    if (!replaceFile(copy, st.bytes))
        return fail(QStringLiteral("The damaged file ") + path + QStringLiteral(" could not be kept: ") +
                    g_why);
    st.damagedCopy = copy;
    st.copiedHash = qHashBits(st.bytes.constData(), size_t(st.bytes.size()));
    return true;
}

// The lines of a section with the lines of each key together, each key's in their order:
// two sections that read the same give the same list.
QStringList byKey(const Section& section)
{
    QStringList lines = section.lines;
    std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return lineKey(a).compare(lineKey(b), Qt::CaseInsensitive) < 0;
    });
    return lines;
}

// True when the document reads as the file's contents do: the same sections in the same
// order, each with the same lines, in whatever order keys of different names come (a
// section saved again from a cache that keeps its keys in another order).
[[nodiscard]] bool sameSettings(const Document& doc, const Document& onDisk)
{
    if (!onDisk.damage.isEmpty() || onDisk.preamble != doc.preamble ||
        onDisk.sections.size() != doc.sections.size())
        return false;
    for (qsizetype i = 0; i < doc.sections.size(); ++i) {
        const Section& a = doc.sections[i];
        const Section& b = onDisk.sections[i];
        if (a.name != b.name || a.lines.size() != b.lines.size()) return false;
        if (a.lines != b.lines && byKey(a) != byKey(b)) return false;
    }
    return true;
}

// Puts the pending changes on disk under the lock, on top of the file as it is now.
[[nodiscard]] bool flush(FileState& st, const QString& path)
{
    if (st.pending.isEmpty()) return true;
    FileLock lock(path);
    bool ok = lock.ok() || fail(QStringLiteral("Cannot lock ") + path + QStringLiteral(": ") + lock.error());
    QByteArray written;
    long long writtenAt = 0;
    if (ok) refresh(st, path, true);
    // What was left out of a damaged file stays in a copy of it, made before the file is
    // written over.
    if (ok && !st.doc.damage.isEmpty() && st.damagedCopy.isEmpty()) ok = keepCopy(st, path);
    if (ok) {
        written = serialize(st.doc);
        // Changes that leave the file saying what it says on disk write nothing; the file
        // keeps its order, and later changes are made on it as it stands.
        if (st.stamp.exists && st.doc.damage.isEmpty()) {
            if (written == st.bytes) {
                st.pending.clear();
                return true;
            }
            if (Document onDisk = parse(st.bytes); sameSettings(st.doc, onDisk)) {
                st.doc = std::move(onDisk);
                st.pending.clear();
                return true;
            }
        }
        writtenAt = nowNs();
        ok = replaceFile(path, written);
    }
    st.pending.clear();
    if (ok) {
        st.stamp = stampOf(path);
        st.bytes = std::move(written);
        st.readAtNs = writtenAt;
        st.doc.damage.clear(); // the file now holds what was read; the copy the rest
    } else {
        st.parsed = false; // the file is the truth: read it again
    }
    return ok;
}

[[nodiscard]] bool submit(const QString& file, Op op)
{
    std::lock_guard guard(g_mutex);
    const QString path = absolute(file);
    FileState& st = stateFor(path);
    apply(st.doc, op);
    st.pending.push_back(std::move(op));
    return st.batchDepth > 0 ? true : flush(st, path);
}

[[nodiscard]] bool hasLineBreak(const QString& s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

[[nodiscard]] bool validSection(const QString& section)
{
    if (section.trimmed().isEmpty() || hasLineBreak(section) || section.contains(u']'))
        return fail(QStringLiteral("Invalid section name: ") + section);
    return true;
}

[[nodiscard]] bool validKey(const QString& key)
{
    if (key.trimmed().isEmpty() || hasLineBreak(key) || key.contains(u'=') || key.trimmed().startsWith(u'['))
        return fail(QStringLiteral("Invalid key name: ") + key);
    return true;
}
} // namespace

QStringList SectionNames(const QString& file)
{
    std::lock_guard guard(g_mutex);
    QStringList names;
    for (const Section& s : stateFor(absolute(file)).doc.sections)
        names.push_back(s.name);
    return names;
}

QStringList ReadSection(const QString& file, const QString& section)
{
    std::lock_guard guard(g_mutex);
    FileState& st = stateFor(absolute(file));
    const Section* s = findSection(st.doc, section);
    if (!s) return {};
    QStringList out;
    for (const QString& l : s->lines)
        if (l.contains(u'=')) out.push_back(l.trimmed());
    return out;
}

bool HasSection(const QString& file, const QString& section)
{
    std::lock_guard guard(g_mutex);
    return findSection(stateFor(absolute(file)).doc, section) != nullptr;
}

QString ReadString(const QString& file, const QString& section, const QString& key, const QString& def)
{
    std::lock_guard guard(g_mutex);
    const Section* s = findSection(stateFor(absolute(file)).doc, section);
    if (!s) return def;
    const QString wanted = key.trimmed();
    for (const QString& l : s->lines) {
        if (!sameName(lineKey(l), wanted)) continue;
        QString v = l.mid(l.indexOf(u'=') + 1).trimmed();
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return def;
}

QStringList Damage(const QString& file)
{
    std::lock_guard guard(g_mutex);
    return stateFor(absolute(file)).foundDamage;
}

bool KeepDamagedCopy(const QString& file, QString* copy, QString* error)
{
    std::lock_guard guard(g_mutex);
    const QString path = absolute(file);
    FileState& st = stateFor(path);
    if (st.damagedCopy.isEmpty() && !st.doc.damage.isEmpty() && !keepCopy(st, path))
        return reported(false, error);
    if (copy) *copy = st.damagedCopy;
    return true;
}

QString SettingProblem(const QString& key, const QString& value)
{
    if (hasLineBreak(value)) return QStringLiteral("A setting cannot hold a line break");
    if (notText(value)) return QStringLiteral("A setting cannot hold a control character");
    if (key.trimmed().size() + 1 + value.size() > kMaxLineLength)
        return QStringLiteral("A setting longer than %1 characters is refused").arg(kMaxLineLength);
    return QString();
}

bool WriteString(const QString& file, const QString& section, const QString& key, const QString& value,
                 QString* error)
{
    if (!validSection(section) || !validKey(key)) return reported(false, error);
    if (const QString problem = SettingProblem(key, value); !problem.isEmpty())
        return reported(fail(problem + QStringLiteral(": ") + key), error);
    return reported(submit(file, Op{OpKind::WriteKey, section.trimmed(), key.trimmed(), value, {}, {}}),
                    error);
}

bool WriteSection(const QString& file, const QString& section, const QStringList& lines, QString* error)
{
    if (!validSection(section)) return reported(false, error);
    for (const QString& l : lines) {
        if (hasLineBreak(l) || l.trimmed().startsWith(u'['))
            return reported(
                fail(QStringLiteral("A setting cannot hold a line break or start a section: ") + l), error);
        if (notText(l))
            return reported(
                fail(QStringLiteral("A setting cannot hold a control character: ") + l.left(l.indexOf(u'='))),
                error);
        if (l.size() > kMaxLineLength)
            return reported(
                fail(QStringLiteral("A setting longer than %1 characters is refused: ").arg(kMaxLineLength) +
                     l.left(l.indexOf(u'='))),
                error);
    }
    return reported(submit(file, Op{OpKind::WriteSection, section.trimmed(), {}, {}, lines, {}}), error);
}

bool DeleteKey(const QString& file, const QString& section, const QString& key, QString* error)
{
    return reported(submit(file, Op{OpKind::DeleteKey, section.trimmed(), key.trimmed(), {}, {}, {}}), error);
}

bool DeleteSection(const QString& file, const QString& section, QString* error)
{
    return reported(submit(file, Op{OpKind::DeleteSection, section.trimmed(), {}, {}, {}, {}}), error);
}

bool Seed(const QString& file, const QString& from, QString* error)
{
    std::lock_guard guard(g_mutex);
    const QString path = absolute(file);
    FileState& st = stateFor(path);
    if (st.stamp.exists) return true;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return reported(
            fail(QStringLiteral("Cannot read ") + from + QStringLiteral(": ") + source.errorString()), error);
    QByteArray bytes = source.readAll();
    // A damaged seed is copied as it is, at once, so that it is found and told of as any
    // damaged settings file is.
    if (st.batchDepth == 0 || !parse(bytes).damage.isEmpty()) {
        FileLock lock(path);
        if (!lock.ok())
            return reported(fail(QStringLiteral("Cannot lock ") + path + QStringLiteral(": ") + lock.error()),
                            error);
        if (stampOf(path).exists) return true;
        st.parsed = false; // read again from what is on disk
        return reported(replaceFile(path, bytes), error);
    }
    return reported(submit(file, Op{OpKind::Seed, {}, {}, {}, {}, std::move(bytes)}), error);
}

Batch::Batch(const QString& file) : m_file(absolute(file))
{
    std::lock_guard guard(g_mutex);
    ++stateFor(m_file).batchDepth;
}

Batch::~Batch()
{
    // An owner that wants the result calls commit(); a batch left open (an error on its way
    // out) still writes, and a failed write stays the file's last error.
    static_cast<void>(commit());
}

bool Batch::commit(QString* error)
{
    if (!m_open) return true;
    m_open = false;
    std::lock_guard guard(g_mutex);
    FileState& st = g_files[m_file];
    if (--st.batchDepth > 0) return true;
    return reported(flush(st, m_file), error);
}

void DropCache()
{
    std::lock_guard guard(g_mutex);
    g_files.clear();
}
} // namespace ProfileFile
