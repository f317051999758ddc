/*
 * Keeps a list of outputs, each marked made or failed by the number want() gave it, and lets a
 * document be deleted only when the whole list checks out. release() asks mayRelease(), which
 * looks at the files on disk at that moment instead of relying on the earlier made() call, and
 * SameBytes() compares a copy with its source. The list only grows, so a number stays valid.
 */
#include "output/DocumentHandover.h"

#include <QFile>
#include <QFileInfo>

int DocumentHandover::want(const QString& what)
{
    Output output;
    output.what = what;
    m_outputs.append(output);
    return int(m_outputs.size()) - 1;
}

void DocumentHandover::made(int output, const QString& file, const QString& sameAs)
{
    if (output < 0 || output >= m_outputs.size()) return;
    Output& o = m_outputs[output];
    o.made = true;
    o.file = file;
    o.sameAs = sameAs;
    o.failure.clear();
}

void DocumentHandover::failed(int output, const QString& reason)
{
    if (output < 0 || output >= m_outputs.size()) return;
    Output& o = m_outputs[output];
    o.made = false;
    // mayRelease() reads an empty failure as none, so a missing reason gets a default text such as
    // "the e-mail failed".
    o.failure = reason.isEmpty() ? QStringLiteral("the %1 failed").arg(o.what) : reason;
}

bool DocumentHandover::mayRelease(QString* why) const
{
    auto refuse = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (m_outputs.isEmpty()) return refuse(QStringLiteral("it has nowhere to go"));
    // A failed second output is reported ahead of a first one that was merely not made.
    for (const Output& o : m_outputs)
        if (!o.failure.isEmpty()) return refuse(o.failure);
    for (const Output& o : m_outputs) {
        if (!o.made) return refuse(QStringLiteral("the %1 was not made").arg(o.what));
        if (o.file.isEmpty()) continue;
        if (!QFileInfo(o.file).isFile())
            return refuse(QStringLiteral("the %1 is not there (%2)").arg(o.what, o.file));
        if (!o.sameAs.isEmpty() && !Handover_Code::SameBytes(o.file, o.sameAs))
            return refuse(QStringLiteral("the %1 (%2) does not hold the document").arg(o.what, o.file));
    }
    return true;
}

bool DocumentHandover::release(const QString& document, QString* why) const
{
    if (!mayRelease(why)) return false;
    QFile file(document);
    // A document that is already gone counts as released.
    if (!file.exists() || file.remove()) return true;
    if (why) *why = QStringLiteral("%1 could not be deleted: %2").arg(document, file.errorString());
    return false;
}

namespace Handover_Code {
bool SameBytes(const QString& a, const QString& b)
{
    const QFileInfo ia(a), ib(b);
    if (!ia.isFile() || !ib.isFile() || ia.size() != ib.size()) return false;
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    while (!fa.atEnd()) {
        const QByteArray block = fa.read(1 << 16);
        // An empty block before the end means a failed read and counts as a difference.
        if (block.isEmpty() || block != fb.read(block.size())) return false;
    }
    return fb.atEnd();
}
} // namespace Handover_Code
