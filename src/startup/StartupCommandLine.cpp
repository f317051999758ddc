/*
 * Sorts the command line into start, help or refuse without needing an application object, and
 * supplies the texts for the last two. Check makes two passes: the first looks for a help word
 * anywhere, the second walks the words in order and stops at the first unknown option. The helpers
 * above it each answer one question about a single word and keep no state between calls. Nothing
 * is printed here; the caller gets a Verdict and fetches the text that belongs to it.
 */
#include "startup/StartupCommandLine.h"

#include <QFileInfo>

namespace StartupCommandLine {
namespace {
// The start modes and options the root settings know, with and without the leading "-"
// (compared upper-cased). "BUTTON" has no form with "-".
[[nodiscard]] bool isStartWord(const QString& upper)
{
    // Only forms with "-" need listing: Check lets a word without the dash pass before it asks
    // here, so SCAN or BUTTON is never looked up. A new start mode with a dash has to be added
    // here, or Check refuses it.
    static const QStringList words{
        QStringLiteral("-NODOCS"), QStringLiteral("-DEBUG"),  QStringLiteral("-DEBUGFILE"),
        QStringLiteral("-IMPORT"), QStringLiteral("-SCAN"),   QStringLiteral("-ROUTE"),
        QStringLiteral("-UPLOAD"), QStringLiteral("-VIEW"),   QStringLiteral("-EDIT"),
        QStringLiteral("-BATCH"),  QStringLiteral("-NOBATCH")};
    return words.contains(upper);
}

[[nodiscard]] bool isHelp(const QString& argument)
{
    // Lower-casing makes "-H" and "--HELP" count as help too.
    const QString lower = argument.toLower();
    return lower == QLatin1String("--help") || lower == QLatin1String("-h");
}

// The options the Qt toolkit takes from the command line itself (with one or two
// leading dashes), and whether the next word is their value.
enum class QtOption { None, Flag, WithValue };
QtOption qtOption(const QString& argument)
{
    QString word = argument;
    // Two dashes are cut to one, so "--platform" and "-platform" meet the same list entry. The
    // comparison keeps letter case, unlike that of the start words.
    if (word.startsWith(QLatin1String("--"))) word.remove(0, 1);
    static const QStringList withValue{QStringLiteral("-platform"),
                                       QStringLiteral("-platformpluginpath"),
                                       QStringLiteral("-platformtheme"),
                                       QStringLiteral("-plugin"),
                                       QStringLiteral("-qwindowgeometry"),
                                       QStringLiteral("-qwindowicon"),
                                       QStringLiteral("-qwindowtitle"),
                                       QStringLiteral("-session"),
                                       QStringLiteral("-style"),
                                       QStringLiteral("-stylesheet"),
                                       QStringLiteral("-display"),
                                       QStringLiteral("-geometry"),
                                       QStringLiteral("-title"),
                                       QStringLiteral("-name"),
                                       QStringLiteral("-icon"),
                                       QStringLiteral("-visual")};
    static const QStringList flags{QStringLiteral("-reverse"),     QStringLiteral("-widgetcount"),
                                   QStringLiteral("-testability"), QStringLiteral("-qdevel"),
                                   QStringLiteral("-nograb"),      QStringLiteral("-dograb"),
                                   QStringLiteral("-sync")};
    if (withValue.contains(word)) return QtOption::WithValue;
    // The forms with "=" carry their value in the same word, so they count as flags: treating them
    // as WithValue would make Check skip the following word unexamined.
    if (flags.contains(word) || word.startsWith(QLatin1String("-style=")) ||
        word.startsWith(QLatin1String("-stylesheet=")) || word.startsWith(QLatin1String("-qmljsdebugger=")))
        return QtOption::Flag;
    return QtOption::None;
}

// A word that can only be meant as an option: "-" and then a letter, "-" or "?"
// ("-1" is a number, "-" alone names nothing).
[[nodiscard]] bool looksLikeOption(const QString& argument)
{
    // The length test comes first because at(1) needs a second character.
    if (argument.size() < 2 || argument.front() != u'-') return false;
    const QChar next = argument.at(1);
    return next.isLetter() || next == u'-' || next == u'?';
}
} // namespace

Verdict Check(const QStringList& arguments)
{
    // Help is searched for in all words before any is judged, so "-bogus --help" prints the usage
    // instead of refusing "-bogus".
    for (const QString& argument : arguments)
        if (isHelp(argument)) return {Action::Help, QString()};
    // With -style -fusion -scan -bogus, "-style" takes "-fusion" along as its value, "-scan" is a
    // start word once upper-cased, and "-bogus" is refused unless a file of that name exists.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const QtOption qt = qtOption(argument);
        if (qt == QtOption::WithValue) {
            // Steps over the value, even one that looks like an option. If the value is missing at
            // the end of the line, the index passes the size and the loop ends.
            ++i;
            continue;
        }
        if (qt == QtOption::Flag) continue;
        if (!looksLikeOption(argument) || isStartWord(argument.toUpper())) continue;
        // The word is looked up as written, dash included; a relative name is sought in the
        // current folder, and a folder of that name counts as well.
        if (QFileInfo::exists(argument)) continue;
        return {Action::Refuse, argument};
    }
    // The default Verdict means Start with no option named; an empty command line ends here too.
    return {};
}

QString Usage(const QString& program)
{
    // One arg() call fills every %1 in the text. A literal percent sign followed by a digit must
    // not be added to it, as arg() would take that for a place marker.
    return QStringLiteral(
               "Usage: %1 [FILE]\n"
               "       %1 [MODE [ARGUMENT]] [OPTION]...\n"
               "\n"
               "Start modes:\n"
               "  FILE, -VIEW FILE        open FILE in the main window (TIFF, PDF, JPEG, BMP, GIF, PNG)\n"
               "  -SCAN \"JOB\"             scan with the job named JOB\n"
               "  -IMPORT \"JOB\"           import with the job named JOB (its input folder for a\n"
               "                          polling job)\n"
               "  -ROUTE \"ROUTING TYPE\"   run the routing type of that name\n"
               "  -UPLOAD \"UPLOAD TYPE\"   run the upload type of that name\n"
               "  BUTTON N                press job button N\n"
               "  -EDIT FILE              edit FILE, a document of the document-management\n"
               "                          library, and save it back into the library\n"
               "  -BATCH, -NOBATCH        work on the library's batches (NOBATCH: restricted)\n"
               "  -NODOCS                 stand-alone mode (the default)\n"
               "\n"
               "Options:\n"
               "  -DEBUG                  open the debug window\n"
               "  -DEBUGFILE              open the debug window and write the log to\n"
               "                          Debug/Debug.log in the data folder\n"
               "  -h, --help              print this text and end\n"
               "\n"
               "Modes and options may be written in any letter case, and most without the\n"
               "leading \"-\" (SCAN, IMPORT, VIEW, DEBUG, ...). A name that holds blanks goes in\n"
               "double quotes.\n")
        .arg(program);
}

QString RefusalText(const QString& program, const QString& option)
{
    // Both values go in with a single arg() call, so a program name that itself contains "%2" is
    // not filled in a second time.
    return QStringLiteral("%1: unknown option \"%2\"\nTry \"%1 --help\" for the start modes and options.\n")
        .arg(program, option);
}

} // namespace StartupCommandLine
