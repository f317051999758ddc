#pragma once
// The placeholder-token language of index texts. One table holds every token the system
// knows, with its stored form ("<<F3>>", "<<S3(dd-MM-yyyy)>>", "<<JOB>>") and its display
// form ("<<Invoice>>", "<<(Date Processed)(dd-MM-yyyy)>>", "<<(Job Name)>>"); one reader
// finds tokens in a text. Every expansion and both form conversions go through these two,
// so a value put into a text is never read as a token again.
//
// Tokens match without regard to letter case. A number is a decimal number without leading
// zeros ("<<F01>>" is no token). A format runs from its opening mark to the first closing
// mark after it.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace ZDX_Tokens {

enum class Kind {
    Field,            // "<<F" n ">>"          value of field n
    ZoneImage,        // "<<Z" n ">>"          zone image file of field n
    GroupHits,        // "<<H" n ">>"          hit values of OMR group n
    Group,            // "<<G" n ">>"          output values of OMR group n
    System,           // "<<S" n ">>"          system value n, 1 to 8
    DateFormat,       // "<<S3(" fmt ")>>"     processing date and time in a format
    TimeFormat,       // "<<S4(" fmt ")>>"     the same, shown as the time
    Job,              // "<<JOB>>"
    Count,            // "<<COUNT>>"
    Md5,              // "<<MD5>>"
    PageNumberFormat, // "<<PAGENBR," fmt ">>"
    PageNumber,       // "<<PAGENBR>>"
    FileSize,         // "<<filesize>>"
};

enum class Argument { None, Number, Format };

// What a number of a token refers to, for the display form.
enum class Subject { None, Field, Group, SystemValue };

struct Definition
{
    Kind kind;
    QLatin1StringView open; // stored form before the argument
    Argument argument;
    QLatin1StringView close;       // stored form after the argument
    Subject subject;               // whose name the display form shows
    QLatin1StringView displayOpen; // display form before the name or format; empty: no display form
    QLatin1StringView displayClose;
    int32_t maxNumber; // largest number a Number argument takes (0: no limit)
};

// Every token, in the order the display form is turned back into tokens: fields, OMR groups,
// system values, the formatted dates, then the named tokens.
std::span<const Definition> Table();

// The display names of the system values 1 to 8 ("(Output File Name)" ...); "" outside.
QString SystemValueName(int32_t k);

struct Token
{
    const Definition* definition = nullptr;
    int32_t number = 0; // Number argument
    QString format;     // Format argument, as written
    qsizetype start = 0;
    qsizetype length = 0;
    Kind kind() const { return definition->kind; }
};

// The stored-form token that starts at pos, if one does.
std::optional<Token> TokenAt(QStringView text, qsizetype pos);

// Where a mark first occurs at or after a position, for positions asked in rising order:
// each search starts where the last one ended, so reading a whole text stays linear.
class MarkFinder
{
public:
    MarkFinder(QStringView text, QLatin1StringView mark) : m_text(text), m_mark(mark) {}
    // -1 when there is none.
    qsizetype from(qsizetype pos);

private:
    QStringView m_text;
    QLatin1StringView m_mark;
    qsizetype m_searchedFrom = -1;
    qsizetype m_found = -1;
};

// Reads the tokens of one text, at positions in rising order.
class Reader
{
public:
    explicit Reader(QStringView text);
    std::optional<Token> at(qsizetype pos);

private:
    QStringView m_text;
    MarkFinder m_formatClose; // ")>>"
    MarkFinder m_close;       // ">>"
};

// What an expansion knows: the value of a token, or nothing to leave the token as written.
// The format of a token that has a value is expanded first, so a format may hold tokens.
using Resolver = std::function<std::optional<QString>(const Token&)>;
// Whether the resolver has a value for tokens of this kind and number at all; a format is
// expanded only for those.
using Knows = std::function<bool(const Token&)>;

// The text with every token the resolver knows replaced by its value. Values are put in as
// they are: a value that looks like a token stays as it is.
QString Expand(QStringView text, const Knows& knows, const Resolver& value);

// The names the display form shows: field names by Index, OMR group names by Index.
struct Names
{
    QStringList fields;
    QStringList groups;
};

// Stored form to display form; tokens without a display form, and numbers that name no
// field or group, stay as they are.
QString ToDisplayForm(QStringView text, const Names& names);
// Display form to stored form. At each place the first reading in table order wins, so a
// field named like a system value becomes its field token, and of two fields with one name
// the first.
QString ToStoredForm(QStringView text, const Names& names);
// Display form back to stored form for a text that was shown from storedBefore and then
// perhaps edited. The tokens before and after the edited stretch come back as they were
// stored, so an unchanged text is storedBefore itself and two fields of one name keep
// their own numbers; only the edited stretch is read by name as ToStoredForm reads it.
QString ToStoredFormKeeping(QStringView shown, QStringView storedBefore, const Names& names);

// Nested formats deeper than this are used as written.
constexpr int kMaxFormatNesting = 8;

} // namespace ZDX_Tokens
