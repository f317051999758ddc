#pragma once
// PLACEHOLDER: the second viewer.
#include <QWidget>

class Viewer_2 : public QWidget
{
    Q_OBJECT
public:
    explicit Viewer_2(QWidget* parent = nullptr) : QWidget(parent) {}
};
