#include "zdx/model/ZDX_Tokens.h"

#include <array>

namespace ZDX_Tokens {
namespace {
using L = QLatin1StringView;

const Definition kTable[] = {
    {Kind::Field, L("<<F"), Argument::Number, L(">>"), Subject::Field, L("<<"), L(">>"), 0},
    {Kind::ZoneImage, L("<<Z"), Argument::Number, L(">>"), Subject::Field, L("<<Zone Image - "), L(">>"), 0},
    {Kind::GroupHits, L("<<H"), Argument::Number, L(">>"), Subject::Group, L("<<Group Hits Combined - "),
     L(">>"), 0},
    {Kind::Group, L("<<G"), Argument::Number, L(">>"), Subject::Group, L("<<Group - "), L(">>"), 0},
    {Kind::System, L("<<S"), Argument::Number, L(">>"), Subject::SystemValue, L("<<"), L(">>"), 8},
    {Kind::DateFormat, L("<<S3("), Argument::Format, L(")>>"), Subject::None, L("<<(Date Processed)("),
     L(")>>"), 0},
    {Kind::TimeFormat, L("<<S4("), Argument::Format, L(")>>"), Subject::None, L("<<(Time Processed)("),
     L(")>>"), 0},
    {Kind::Job, L("<<JOB"), Argument::None, L(">>"), Subject::None, L("<<(Job Name)"), L(">>"), 0},
    {Kind::Count, L("<<COUNT"), Argument::None, L(">>"), Subject::None, L("<<(Record Count)"), L(">>"), 0},
    {Kind::Md5, L("<<MD5"), Argument::None, L(">>"), Subject::None, L("<<(File MD5 Hash)"), L(">>"), 0},
    {Kind::PageNumberFormat, L("<<PAGENBR,"), Argument::Format, L(">>"), Subject::None, L(""), L(""), 0},
    {Kind::PageNumber, L("<<PAGENBR"), Argument::None, L(">>"), Subject::None, L(""), L(""), 0},
    {Kind::FileSize, L("<<FILESIZE"), Argument::None, L(">>"), Subject::None, L(""), L(""), 0},
};

const std::array<L, 8> kSystemValueNames = {
    L("(Output File Name)"), L("(Operator Name)"),    L("(Date Processed)"),   L("(Time Processed)"),
    L("(Pages Processed)"),  L("(Import File Name)"), L("(Import Path Name)"), L("(Computer Name)"),
};

// Numbers above this are no token: they name nothing and would not fit.
constexpr int kMaxNumberDigits = 9;

bool startsAt(QStringView text, qsizetype pos, QStringView mark)
{
    return text.size() - pos >= mark.size() &&
           text.mid(pos, mark.size()).compare(mark, Qt::CaseInsensitive) == 0;
}

bool startsAt(QStringView text, qsizetype pos, L mark)
{
    return text.size() - pos >= mark.size() &&
           text.mid(pos, mark.size()).compare(mark, Qt::CaseInsensitive) == 0;
}

// The argument and length of a token of this definition at pos; closing marks of formats
// are looked up through the finder.
std::optional<Token> match(const Definition& def, QStringView text, qsizetype pos, MarkFinder& closeFinder)
{
    if (!startsAt(text, pos, def.open)) return std::nullopt;
    Token token;
    token.definition = &def;
    token.start = pos;
    qsizetype p = pos + def.open.size();
    switch (def.argument) {
    case Argument::None:
        break;
    case Argument::Number: {
        const qsizetype first = p;
        while (p < text.size() && text[p] >= u'0' && text[p] <= u'9')
            ++p;
        const qsizetype digits = p - first;
        if (digits == 0 || digits > kMaxNumberDigits || text[first] == u'0') return std::nullopt;
        token.number = text.mid(first, digits).toInt();
        if (def.maxNumber > 0 && token.number > def.maxNumber) return std::nullopt;
        break;
    }
    case Argument::Format: {
        const qsizetype close = closeFinder.from(p);
        if (close < 0) return std::nullopt;
        token.format = text.mid(p, close - p).toString();
        p = close;
        break;
    }
    }
    if (!startsAt(text, p, def.close)) return std::nullopt;
    token.length = p + def.close.size() - pos;
    return token;
}

QString expandAt(QStringView text, const Knows& knows, const Resolver& value, int depth)
{
    QString out;
    out.reserve(text.size());
    Reader reader(text);
    qsizetype pos = 0;
    for (;;) {
        const qsizetype at = text.indexOf(u"<<", pos);
        if (at < 0) {
            out += text.mid(pos);
            return out;
        }
        out += text.mid(pos, at - pos);
        std::optional<Token> token = reader.at(at);
        if (token && knows(*token)) {
            if (token->definition->argument == Argument::Format && depth < kMaxFormatNesting)
                token->format = expandAt(token->format, knows, value, depth + 1);
            if (std::optional<QString> v = value(*token)) {
                out += *v;
                pos = at + token->length;
                continue;
            }
        }
        // No token here, or one this expansion leaves: a token may still start inside it.
        out += u'<';
        pos = at + 1;
    }
}

int32_t subjectCount(const Definition& def, const Names& names)
{
    switch (def.subject) {
    case Subject::Field:
        return int32_t(names.fields.size());
    case Subject::Group:
        return int32_t(names.groups.size());
    case Subject::SystemValue:
        return int32_t(kSystemValueNames.size());
    case Subject::None:
        break;
    }
    return 0;
}

QString subjectName(const Definition& def, const Names& names, int32_t number)
{
    switch (def.subject) {
    case Subject::Field:
        return names.fields[number - 1];
    case Subject::Group:
        return names.groups[number - 1];
    case Subject::SystemValue:
        return SystemValueName(number);
    case Subject::None:
        break;
    }
    return QString();
}

// The stored token a display form at pos stands for, with the length it covers there.
std::optional<std::pair<QString, qsizetype>> storedAt(QStringView text, qsizetype pos, const Names& names,
                                                      int depth, MarkFinder& formatClose);

QString storedForm(QStringView text, const Names& names, int depth)
{
    QString out;
    out.reserve(text.size());
    MarkFinder formatClose(text, L(")>>"));
    qsizetype pos = 0;
    for (;;) {
        const qsizetype at = text.indexOf(u"<<", pos);
        if (at < 0) {
            out += text.mid(pos);
            return out;
        }
        out += text.mid(pos, at - pos);
        if (const auto found = storedAt(text, at, names, depth, formatClose)) {
            out += found->first;
            pos = at + found->second;
            continue;
        }
        out += u'<';
        pos = at + 1;
    }
}

std::optional<std::pair<QString, qsizetype>> storedAt(QStringView text, qsizetype pos, const Names& names,
                                                      int depth, MarkFinder& formatClose)
{
    for (const Definition& def : kTable) {
        if (def.displayOpen.isEmpty()) continue;
        if (def.subject != Subject::None) {
            const int32_t count = subjectCount(def, names);
            for (int32_t n = 1; n <= count; ++n) {
                const QString display = def.displayOpen + subjectName(def, names, n) + def.displayClose;
                if (startsAt(text, pos, QStringView(display)))
                    return std::pair(def.open + QString::number(n) + def.close, display.size());
            }
            continue;
        }
        if (!startsAt(text, pos, def.displayOpen)) continue;
        const qsizetype inner = pos + def.displayOpen.size();
        if (def.argument == Argument::Format) {
            const qsizetype close = formatClose.from(inner);
            if (close < 0) continue;
            const QStringView format = text.mid(inner, close - inner);
            const QString stored =
                depth < kMaxFormatNesting ? storedForm(format, names, depth + 1) : format.toString();
            return std::pair(def.open + stored + def.close, close + def.displayClose.size() - pos);
        }
        if (startsAt(text, inner, def.displayClose))
            return std::pair(def.open + def.close, inner + def.displayClose.size() - pos);
    }
    return std::nullopt;
}
} // namespace

std::span<const Definition> Table()
{
    return kTable;
}

QString SystemValueName(int32_t k)
{
    if (k < 1 || k > int32_t(kSystemValueNames.size())) return QString();
    return kSystemValueNames[k - 1];
}

qsizetype MarkFinder::from(qsizetype pos)
{
    // The last search started at or before pos; its answer holds while it is not before pos.
    if (m_searchedFrom < 0 || pos < m_searchedFrom || (m_found >= 0 && m_found < pos)) {
        m_searchedFrom = pos;
        m_found = m_text.indexOf(m_mark, pos);
    }
    return m_found;
}

Reader::Reader(QStringView text) : m_text(text), m_formatClose(text, L(")>>")), m_close(text, L(">>")) {}

std::optional<Token> Reader::at(qsizetype pos)
{
    if (!startsAt(m_text, pos, u"<<")) return std::nullopt;
    for (const Definition& def : kTable) {
        MarkFinder& finder = def.close == L(")>>") ? m_formatClose : m_close;
        if (std::optional<Token> token = match(def, m_text, pos, finder)) return token;
    }
    return std::nullopt;
}

std::optional<Token> TokenAt(QStringView text, qsizetype pos)
{
    return Reader(text).at(pos);
}

QString Expand(QStringView text, const Knows& knows, const Resolver& value)
{
    return expandAt(text, knows, value, 0);
}

QString ToDisplayForm(QStringView text, const Names& names)
{
    const auto knows = [&](const Token& token) {
        const Definition& def = *token.definition;
        if (def.displayOpen.isEmpty()) return false;
        return def.subject == Subject::None || token.number <= subjectCount(def, names);
    };
    const auto display = [&](const Token& token) -> std::optional<QString> {
        const Definition& def = *token.definition;
        if (def.subject != Subject::None)
            return def.displayOpen + subjectName(def, names, token.number) + def.displayClose;
        return def.displayOpen + token.format + def.displayClose;
    };
    return Expand(text, knows, display);
}

QString ToStoredForm(QStringView text, const Names& names)
{
    return storedForm(text, names, 0);
}

} // namespace ZDX_Tokens
