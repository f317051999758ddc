#include "audit/admin/Batch_Form.h"

#include <QApplication>

QPointer<Batch_Form> Batch_Form::s_instance;

Batch_Form::Batch_Form(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Batch_Form"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Batch Details"));
    s_instance = this;
}

Batch_Form::~Batch_Form() = default;

Batch_Form* Batch_Form::instance()
{
    return s_instance.data();
}
