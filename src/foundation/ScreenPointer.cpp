/*
 * Keeps the pointer value last set in one variable and mirrors it onto Qt's override cursor stack.
 * set() empties the stack before showing its own value, while a PushedPointer adds an entry and
 * pops it on destruction, leaving current() unchanged.
 */
#include "foundation/ScreenPointer.h"

#include <QApplication>
#include <QCursor>

namespace ScreenPointer {
namespace {
int32_t g_current = Default;

Qt::CursorShape shapeOf(int32_t value)
{
    switch (value) {
    case Hourglass:
        return Qt::WaitCursor;
    case Cross:
        return Qt::CrossCursor;
    default:
        return Qt::ArrowCursor;
    }
}
} // namespace

int32_t current()
{
    return g_current;
}

void set(int32_t value)
{
    g_current = value;
    // Without a QApplication the value is still stored, so current() and Scope keep working.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // The override stack holds at most one entry: the pointer the program set last.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (value != Default) QApplication::setOverrideCursor(QCursor(shapeOf(value)));
}

PushedPointer::PushedPointer(int32_t value)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QApplication::setOverrideCursor(QCursor(shapeOf(value)));
    m_pushed = true;
}

PushedPointer::~PushedPointer()
{
    if (m_pushed) QApplication::restoreOverrideCursor();
}

void PushedPointer::change(int32_t value)
{
    // Does nothing when the constructor pushed no entry.
    if (m_pushed) QApplication::changeOverrideCursor(QCursor(shapeOf(value)));
}
} // namespace ScreenPointer
