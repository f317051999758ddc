/*
 * Builds Collections that hold each item under its own text as key, and reads them back by
 * position, which counts from 1.
 */
#include "support/PageLists.h"

#include <gtest/gtest.h>

Collection pageListOf(std::initializer_list<QVariant> items)
{
    Collection c;
    for (const QVariant& item : items)
        c.Add(item, item.toString());
    return c;
}

Collection pageListOf(std::initializer_list<int32_t> pages)
{
    Collection c;
    for (const int32_t page : pages)
        c.Add(page, QString::number(page));
    return c;
}

QList<int32_t> pagesOf(const Collection& list)
{
    QList<int32_t> out;
    for (int32_t i = 1; i <= list.Count(); ++i)
        out << list.Item(i).toInt();
    return out;
}

void expectKeyedByNumber(const Collection& list)
{
    for (int32_t i = 1; i <= list.Count(); ++i) {
        const QVariant item = list.Item(i);
        // The type is checked first because toInt() would also accept the text "3".
        EXPECT_EQ(item.typeId(), QMetaType::Int) << "item " << i;
        const QString key = QString::number(item.toInt());
        // Stops the check here, so Item() is not asked for an absent key.
        ASSERT_TRUE(list.HasKey(key)) << key.toStdString();
        EXPECT_EQ(list.Item(key).toInt(), item.toInt());
    }
}
