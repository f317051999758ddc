#pragma once
// Lays out the controls of one job editor tab: cells of a label and its control, filled
// left to right in a fixed number of columns and row by row, each control named as the
// window refers to it.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>

class JobTabGrid
{
public:
    JobTabGrid(QGroupBox* frame, int columns) : m_frame(frame), m_columns(columns)
    {
        m_grid = new QGridLayout(frame);
        m_grid->setHorizontalSpacing(8);
    }

    QGroupBox* frame() const { return m_frame; }

    QCheckBox* check(const QString& name, const QString& caption)
    {
        auto* box = new QCheckBox(caption, m_frame);
        box->setObjectName(name);
        place(nullptr, box);
        return box;
    }
    QLineEdit* box(const QString& name, const QString& label)
    {
        auto* edit = new QLineEdit(m_frame);
        edit->setObjectName(name);
        place(labelFor(name, label), edit);
        return edit;
    }
    QComboBox* list(const QString& name, const QString& label, const QStringList& items, bool editable = false)
    {
        auto* combo = new QComboBox(m_frame);
        combo->setObjectName(name);
        combo->setEditable(editable);
        combo->addItems(items);
        place(labelFor(name, label), combo);
        return combo;
    }
    QPushButton* button(const QString& name, const QString& caption)
    {
        auto* push = new QPushButton(caption, m_frame);
        push->setObjectName(name);
        place(nullptr, push);
        return push;
    }
    QLabel* text(const QString& name, const QString& caption)
    {
        auto* label = new QLabel(caption, m_frame);
        label->setObjectName(name);
        label->setWordWrap(true);
        place(nullptr, label);
        return label;
    }
    // A folder box with its small browse button at its right end, on a row of its own.
    QLineEdit* folderBox(const QString& name, const QString& label, const QString& buttonName, QPushButton** buttonOut)
    {
        auto* row = new QWidget(m_frame);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* edit = new QLineEdit(row);
        edit->setObjectName(name);
        auto* browse = new QPushButton(QStringLiteral("..."), row);
        browse->setObjectName(buttonName);
        browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
        layout->addWidget(edit, 1);
        layout->addWidget(browse);
        wide();
        place(labelFor(name, label), row);
        *buttonOut = browse;
        return edit;
    }
    // A percentage box (hundredths of a percent shown as a percentage) and its up-down.
    QSpinBox* percent(const QString& boxName, const QString& upDownName, const QString& label, QLineEdit** boxOut)
    {
        auto* row = new QWidget(m_frame);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* edit = new QLineEdit(row);
        edit->setObjectName(boxName);
        auto* upDown = new QSpinBox(row);
        upDown->setObjectName(upDownName);
        upDown->setRange(0, 10000);
        layout->addWidget(edit);
        layout->addWidget(upDown);
        place(labelFor(boxName, label), row);
        *boxOut = edit;
        return upDown;
    }
    // An option-button array in a frame of its own, named name_0, name_1, ...
    QList<QRadioButton*> options(const QString& name, const QString& frameCaption, const QStringList& captions)
    {
        auto* group = new QGroupBox(frameCaption, m_frame);
        group->setObjectName(QStringLiteral("fra") + name);
        auto* layout = new QHBoxLayout(group);
        auto* exclusive = new QButtonGroup(group);
        QList<QRadioButton*> buttons;
        for (int i = 0; i < captions.size(); ++i) {
            auto* option = new QRadioButton(captions[i], group);
            option->setObjectName(name + u'_' + QString::number(i));
            exclusive->addButton(option, i);
            layout->addWidget(option);
            buttons << option;
        }
        layout->addStretch();
        place(nullptr, group);
        return buttons;
    }
    // Any other control, without a label.
    template <class Widget> Widget* put(Widget* control)
    {
        place(nullptr, control);
        return control;
    }
    // The next control starts a new row.
    void newRow()
    {
        if (m_col == 0) return;
        m_col = 0;
        ++m_row;
    }
    // The next control takes a whole row.
    void wide() { m_wide = true; }
    // Space below the last row.
    void finish() { m_grid->setRowStretch(m_row + 1, 1); }

private:
    QLabel* labelFor(const QString& name, const QString& caption)
    {
        if (caption.isEmpty()) return nullptr;
        auto* label = new QLabel(caption, m_frame);
        label->setObjectName(QStringLiteral("lbl") + name);
        return label;
    }
    void place(QLabel* label, QWidget* control)
    {
        if (m_wide) newRow();
        const int column = m_col * 2;
        const int span = m_wide ? m_columns * 2 : 1;
        if (label) {
            label->setBuddy(control);
            m_grid->addWidget(label, m_row, column);
            m_grid->addWidget(control, m_row, column + 1, 1, m_wide ? span - 1 : 1);
        } else {
            m_grid->addWidget(control, m_row, column, 1, m_wide ? span : 2);
        }
        if (m_wide || ++m_col >= m_columns) {
            m_col = 0;
            ++m_row;
        }
        m_wide = false;
    }

    QGroupBox* m_frame;
    QGridLayout* m_grid;
    int m_columns;
    int m_row = 0;
    int m_col = 0;
    bool m_wide = false;
};
