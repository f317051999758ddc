#include "forms/KeyFilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
class InstalledKeyFilter : public QObject
{
public:
    InstalledKeyFilter(QLineEdit* box, KeyFilterFunction filter)
        : QObject(box), m_box(box), m_filter(std::move(filter))
    {
    }

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty()) return false;
        // Enter and Escape type nothing into a one-line box: they go on to the window, whose
        // default and cancel buttons take them.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape)
            return false;
        return m_filter(static_cast<int32_t>(text.at(0).unicode()), *m_box) == 0;
    }

private:
    QLineEdit* m_box;
    KeyFilterFunction m_filter;
};
} // namespace

void InstallKeyFilter(QLineEdit* box, KeyFilterFunction filter)
{
    if (!box || !filter) return;
    box->installEventFilter(new InstalledKeyFilter(box, std::move(filter)));
}
