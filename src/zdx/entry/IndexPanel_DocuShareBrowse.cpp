// The browse button of a field with DocuShare options: the connector asks the operator
// where the document goes and writes the field through this panel.

#include "zdx/entry/IndexPanel.h"

#include "connectors/docushare/Docushare_Code.h"
#include "forms/InputBox_Dialog.h"
#include "foundation/Trap.h"

#include <functional>

namespace {

class PanelBrowseHost : public Docushare_Code::BrowseHost
{
public:
    PanelBrowseHost(IndexPanel& panel, std::function<void(int32_t)> focus) : m_panel(panel), m_focus(std::move(focus)) {}

    QWidget* owner() override { return m_panel.window(); }
    void setFieldValue(int32_t fieldIndex, const QString& value) override { m_panel.setFieldValue(fieldIndex, value); }
    void focusAndProcessField(int32_t fieldIndex) override
    {
        m_focus(fieldIndex);
        m_panel.ProcessField(fieldIndex);
    }
    void markBrowseStarted(int32_t fieldIndex) override
    {
        m_panel.mbLastZDXWasDSBrowseButton = true;
        m_panel.LastZDXDocushareBrowseIndex = fieldIndex;
    }
    QString inputBox(const QString& prompt, const QString& title) override
    {
        return InputBox(m_panel.window(), prompt, title, QString());
    }

private:
    IndexPanel& m_panel;
    std::function<void(int32_t)> m_focus;
};

} // namespace

void IndexPanel::browseDocuShare(int32_t i)
{
    PanelBrowseHost host(*this, [this](int32_t field) { TrapQuietlyAndGoOn([&] { focusBox(field); }); });
    Docushare_Code::DSBrowseButton(i, host);
    // Back from the browse: the field has the focus and is processed once more.
    TrapQuietlyAndGoOn([&] {
        focusBox(i);
        ProcessField(i);
    });
    mbLastZDXWasDSBrowseButton = false;
}
