/*
 * Turns like-patterns into regular expressions and tries them on window titles, first among the
 * program's own visible windows and then, for a search without a parent, on the titles the display
 * lists. TextIsLike does the matching, and titleMatches is the one place where a found title is
 * written. A search stops at its first hit, so the caller's title stays as it was when nothing
 * matches. Nothing is kept between calls: WaitForWindowToClose repeats the whole search until it
 * comes back empty.
 */
#include "forms/Form_Code_Windows.h"

#include "foundation/Debug_Code.h"
#include "platform/system/WindowList.h"

#include <QApplication>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>

namespace Form_Code {
namespace {
// The like-pattern as an anchored regular expression; an empty text for a pattern
// with an unclosed "[".
QString likeToRegex(const QString& pattern, bool* valid)
{
    *valid = true;
    QString rx;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'*') {
            rx += QStringLiteral(".*");
        } else if (c == u'?') {
            rx += u'.';
        } else if (c == u'#') {
            rx += QStringLiteral("[0-9]");
        } else if (c == u'[') {
            // The search for "]" starts right after the "[", so a "]" cannot be a member of a
            // list: in "[]a]" the list is empty and "a]" is literal text.
            const qsizetype close = pattern.indexOf(u']', i + 1);
            if (close < 0) {
                *valid = false;
                return QString();
            }
            QString list = pattern.mid(i + 1, close - i - 1);
            i = close;
            if (list.isEmpty()) continue; // "[]" stands for nothing
            QString cls = QStringLiteral("[");
            if (list.startsWith(u'!')) {
                cls += u'^';
                list.remove(0, 1);
            }
            // Escaping the list characters keeps a "^" literal, so only a leading "!" negates:
            // "[!0-9]" becomes "[^0-9]", while "[^a]" matches a caret or an "a".
            for (qsizetype k = 0; k < list.size(); ++k) {
                const QChar l = list[k];
                // A "-" between two characters is a range; anywhere else it is itself.
                if (l == u'-' && k > 0 && k + 1 < list.size())
                    cls += u'-';
                else
                    cls += QRegularExpression::escape(QString(l));
            }
            rx += cls + u']';
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    return QStringLiteral("\\A(?:") + rx + QStringLiteral(")\\z");
}

// The windows directly below parent (null: those without an owner), visible ones only.
QList<QWidget*> childWindows(const QWidget* parent)
{
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        // The owner is compared as a window, so parent must itself be a window; for a widget
        // inside one the list is empty. A hidden window is left out together with the windows it
        // owns.
        const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (owner == parent) out << w;
    }
    return out;
}

// One window's title against the pattern; a title seen is logged.
[[nodiscard]] bool titleMatches(const QString& windowTitle, const QString& pattern, QString& title)
{
    const QString text = windowTitle.left(255);
    // Untitled windows are passed over even for the pattern "*", so an empty result of
    // FindWindowTitleLike can only mean that nothing was found.
    if (text.isEmpty()) return false;
    Debug_Code::LogMessage(QStringLiteral("Window Title: ") + text, Debug_Code::Detail);
    if (!TextIsLike(text, pattern)) return false;
    title = text;
    return true;
}

[[nodiscard]] bool searchBelow(const QString& pattern, QString& title, const QWidget* parent)
{
    for (QWidget* w : childWindows(parent)) {
        if (searchBelow(pattern, title, w)) return true;
        if (titleMatches(w->windowTitle(), pattern, title)) return true;
    }
    return false;
}

// Other programs' windows, as the display lists them; nothing without an X display.
[[nodiscard]] bool searchDisplay(const QString& pattern, QString& title)
{
    QStringList titles;
    if (!WindowList::topLevelTitles(&titles, nullptr)) return false;
    for (const QString& t : titles)
        if (titleMatches(t, pattern, title)) return true;
    return false;
}
} // namespace

bool TextIsLike(const QString& text, const QString& pattern)
{
    bool valid = false;
    const QString rx = likeToRegex(pattern, &valid);
    if (!valid) return false;
    const QRegularExpression re(rx, QRegularExpression::CaseInsensitiveOption |
                                        QRegularExpression::DotMatchesEverythingOption);
    // A list with a reversed range, such as "[z-a]", gives an invalid expression and so matches
    // nothing.
    return re.isValid() && re.match(text).hasMatch();
}

bool FindWindowTextLike(const QString& pattern, QString& title, const QWidget* parent)
{
    if (searchBelow(pattern, title, parent)) return true;
    return !parent && searchDisplay(pattern, title);
}

QString FindWindowTitleLike(const QString& pattern)
{
    QString like = pattern;
    like.replace(u'%', u'*');
    Debug_Code::LogMessage(QStringLiteral("Searching for window title like ") + like, Debug_Code::Info);
    QString title;
    if (FindWindowTextLike(like, title, nullptr)) {
        Debug_Code::LogMessage(QStringLiteral("Found: ") + title, Debug_Code::Info);
        return title;
    }
    Debug_Code::LogMessage(QStringLiteral("Not found: ") + like, Debug_Code::Warning);
    return QString();
}

void WaitForWindowToClose(const QString& pattern)
{
    QThread::sleep(2);
    while (!FindWindowTitleLike(pattern).isEmpty()) {
        // This program's own windows can close only while its events run; without this call,
        // waiting for one of them would never end.
        QCoreApplication::processEvents();
        QThread::sleep(1);
    }
}

} // namespace Form_Code
