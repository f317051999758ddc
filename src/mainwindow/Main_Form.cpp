#include "mainwindow/Main_Form.h"

#include "platform/imaging/PageView.h"

#include <QGroupBox>
#include <QPointer>

namespace {
QPointer<Main_Form> g_mainForm;
}

Main_Form::Main_Form(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Main_Form"));
    g_mainForm = this;
    picImage = new PageView(this);
    picImage->setObjectName(QStringLiteral("picImage"));
    fraZDX = new QGroupBox(this);
    fraZDX->setObjectName(QStringLiteral("fraZDX"));
    fraZDX->hide();
}

Main_Form::~Main_Form() = default;

Main_Form* Main_Form::instance()
{
    return g_mainForm.data();
}

bool Main_Form::isDocumentLoaded() const
{
    return false;
}
