#pragma once
// What the operator does in a window's boxes: a line box emptied and typed into key by key,
// an entry of a list box chosen by the text it shows.

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

inline void typeAsOperator(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

inline void chooseEntry(QComboBox* list, const QString& shown)
{
    const int at = list->findText(shown);
    ASSERT_GE(at, 0) << shown.toStdString();
    list->setCurrentIndex(at);
}
