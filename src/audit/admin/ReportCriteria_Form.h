#pragma once
// PLACEHOLDER: the "Report Criteria" window.
#include <QWidget>

class ReportCriteria_Form : public QWidget
{
    Q_OBJECT
public:
    explicit ReportCriteria_Form(QWidget* parent = nullptr) : QWidget(parent) {}
};
