#include "platform/print/ColumnReport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double kColumnReportBodyPoints = 9;
constexpr double kColumnReportHeadingPoints = 16;
constexpr double kColumnReportTitlePoints = 13;

QFont columnReportFont(double points, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// One drawing run: the painter, where the next line goes and the sheet's number.
class ColumnReportRun
{
public:
    ColumnReportRun(const ColumnReport& report, QPagedPaintDevice& device, QPainter& painter)
        : m_report(report), m_device(device), m_painter(painter)
    {
        m_width = painter.device()->width();
        m_height = painter.device()->height();
        m_body = columnReportFont(kColumnReportBodyPoints, false);
        m_bold = columnReportFont(kColumnReportBodyPoints, true);
        m_line = QFontMetricsF(m_body, painter.device()).height() * 1.25;
        m_gap = QFontMetricsF(m_body, painter.device()).horizontalAdvance(u'M');
        int weights = 0;
        for (const ColumnReport::Column& c : report.columns)
            weights += std::max(1, c.weight);
        double x = 0;
        for (const ColumnReport::Column& c : report.columns) {
            const double w = weights > 0 ? m_width * std::max(1, c.weight) / weights : m_width;
            m_columnX.append(x);
            m_columnWidth.append(w);
            x += w;
        }
    }

    [[nodiscard]] bool run(QString* error)
    {
        ++m_sheet;
        reportHeader();
        pageHeader();
        for (const QStringList& row : m_report.details) {
            if (!room(1, error)) return false;
            cells(row, m_body);
        }
        // The report footer's height in lines: its rows, the rule with its gap, the closing
        // text with the gap above it.
        const double footerLines = double(m_report.footerRows.size()) +
                                   (m_report.ruleAfterFooterRows ? 0.5 : 0) +
                                   (m_report.endText.isEmpty() ? 0 : 1.5);
        if (!room(footerLines, error)) return false;
        for (const QStringList& row : m_report.footerRows)
            cells(row, m_bold);
        if (m_report.ruleAfterFooterRows) {
            rule();
            m_y += m_line * 0.5;
        }
        if (!m_report.endText.isEmpty()) {
            m_y += m_line * 0.5;
            m_painter.setFont(m_bold);
            m_painter.drawText(QRectF(0, m_y, m_width, m_line), Qt::AlignHCenter | Qt::AlignVCenter,
                               m_report.endText);
            m_y += m_line;
        }
        pageFooter();
        return true;
    }

    int sheets() const { return m_sheet; }

private:
    void reportHeader()
    {
        const auto block = [&](const QString& text, double points) {
            if (text.isEmpty()) return;
            const QFont font = columnReportFont(points, true);
            const double h = QFontMetricsF(font, m_painter.device()).height() * 1.2;
            m_painter.setFont(font);
            m_painter.drawText(QRectF(0, m_y, m_width, h), Qt::AlignLeft | Qt::AlignVCenter, text);
            m_y += h;
        };
        block(m_report.heading, kColumnReportHeadingPoints);
        block(m_report.title, kColumnReportTitlePoints);
        for (const ColumnReport::HeaderLine& line : m_report.headerLines) {
            double x = 0;
            for (const ColumnReport::Piece& piece : line) {
                const QFont& font = piece.bold ? m_bold : m_body;
                m_painter.setFont(font);
                const double w = QFontMetricsF(font, m_painter.device()).horizontalAdvance(piece.text);
                m_painter.drawText(QRectF(x, m_y, std::max(0.0, m_width - x), m_line),
                                   Qt::AlignLeft | Qt::AlignVCenter, piece.text);
                // A label and its value are one blank apart; a value and the next label more.
                x += w + (piece.bold ? m_gap * 0.5 : m_gap * 2);
            }
            m_y += m_line;
        }
        m_y += m_line * 0.5;
    }

    void pageHeader()
    {
        QStringList captions;
        for (const ColumnReport::Column& c : m_report.columns)
            captions.append(c.caption);
        cells(captions, m_bold);
        rule();
        m_y += m_line * 0.25;
    }

    void pageFooter()
    {
        m_painter.setFont(m_body);
        m_painter.drawText(QRectF(0, m_height - m_line, m_width, m_line), Qt::AlignRight | Qt::AlignVCenter,
                           m_report.pageFooterPrefix + QString::number(m_sheet));
    }

    // Starts a new sheet unless the lines fit above the sheet's foot.
    [[nodiscard]] bool room(double lines, QString* error)
    {
        if (m_y + lines * m_line <= m_height - m_line * 1.5) return true;
        pageFooter();
        if (!m_device.newPage()) {
            if (error) *error = QStringLiteral("The printer refused a new sheet.");
            return false;
        }
        ++m_sheet;
        m_y = 0;
        pageHeader();
        return true;
    }

    void cells(const QStringList& texts, const QFont& font)
    {
        m_painter.setFont(font);
        const QFontMetricsF metrics(font, m_painter.device());
        for (qsizetype i = 0; i < m_columnX.size() && i < texts.size(); ++i) {
            const double pad = m_gap * 0.3;
            const double w = std::max(0.0, m_columnWidth[i] - 2 * pad);
            const QString text = metrics.elidedText(texts[i], Qt::ElideRight, w);
            const Qt::Alignment align = m_report.columns[i].alignRight ? Qt::AlignRight : Qt::AlignLeft;
            m_painter.drawText(QRectF(m_columnX[i] + pad, m_y, w, m_line), align | Qt::AlignVCenter, text);
        }
        m_y += m_line;
    }

    void rule()
    {
        QPen pen(Qt::black);
        pen.setWidthF(std::max(1.0, m_line / 20));
        m_painter.setPen(pen);
        m_painter.drawLine(QPointF(0, m_y), QPointF(m_width, m_y));
        m_y += pen.widthF();
    }

    const ColumnReport& m_report;
    QPagedPaintDevice& m_device;
    QPainter& m_painter;
    QFont m_body, m_bold;
    double m_width = 0, m_height = 0, m_line = 0, m_gap = 0, m_y = 0;
    QList<double> m_columnX, m_columnWidth;
    int m_sheet = 0;
};

} // namespace

void ColumnReport::prepareDevice(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

bool ColumnReport::paint(QPagedPaintDevice& device, QString* error, int* sheets) const
{
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error) *error = QStringLiteral("The report cannot be drawn on this device.");
        return false;
    }
    ColumnReportRun run(*this, device, painter);
    const bool drawn = run.run(error);
    painter.end();
    if (sheets) *sheets = run.sheets();
    return drawn;
}
