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
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box || event->type() != QEvent::KeyPress) return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.isEmpty()) return false;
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
