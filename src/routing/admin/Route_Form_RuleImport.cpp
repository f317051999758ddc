// Rule import of the Routing Admin window: the mapping dialog, then each line of the rule
// list file applied through the rule editor, then the route saved and one message that
// counts the lines imported and names every line refused, with its reason.
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "routing/admin/Route_Form.h"
#include "routing/admin/Route_Form_Parts.h"
#include "routing/admin/RoutingImportRules_Form.h"
#include "routing/admin/RuleImportLines.h"
#include "settings/RootSettings.h"
#include "settings/RouteRules_Collection.h"
#include "settings/Route_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScopedValueRollback>

using RouteFormParts::kModule;

namespace {
// The refused lines the import message shows; the rest are counted and left to the log.
constexpr int kRefusalsShown = 20;
} // namespace

void Route_Form::cmdImportRulesList_Click()
{
    using namespace Routing_Code;
    const QString proc = QStringLiteral("cmdImportRulesList_Click");
    cmdSaveRule_Click();
    // A rule whose edits are on screen only (a text the settings file cannot hold) stays there:
    // no imported rule is shown over it. One the disk did not take is in its rule already.
    if (m_ruleTextRefused) return;
    RuleImportState& state = RuleImport();
    state.file.clear();
    state.fieldCount = 0;
    // A mapping window that cannot be shown names no file: nothing is imported.
    TrapAndGoOn(kModule, proc, [&] {
        RoutingImportRules_Form mapping(this);
        ShowModal(mapping);
    });
    QString text;
    if (!state.file.isEmpty()) {
        // The file may have changed or been retyped since the mapping dialog read it.
        QString error;
        if (Common_Functions::ReadFromFileWithin(state.file, kMaxRuleImportFileBytes, &text, &error) !=
            Common_Functions::ReadWithinResult::Read) {
            Debug_Code::LoggedMsgBox(error + QStringLiteral("\n\nNothing was imported."),
                                     MsgBoxStyle::Critical);
            state.file.clear();
        }
    }
    if (!state.file.isEmpty()) {
        const ScreenPointer::Scope busy;
        const QStringList lines = RuleImportFileLines(text);
        int32_t imported = 0;
        QStringList refused;
        {
            // A rule that cannot be stored is named in the summary, not in a box of its own.
            const QScopedValueRollback quiet(m_quietRuleSave, true);
            for (int i = 0; i < lines.size(); ++i) {
                if (ImportRuleLine(lines[i]))
                    ++imported;
                else
                    refused << QStringLiteral("Line ") + QString::number(i + 1) + QStringLiteral(": ") +
                                   state.refusal;
            }
        }
        cmdSave_Click();

        QString text = QString::number(imported) +
                       (imported == 1 ? QStringLiteral(" row") : QStringLiteral(" rows")) +
                       QStringLiteral(" imported from the import list file");
        if (!refused.isEmpty()) {
            Debug_Code::LogMessage(QStringLiteral("Rule import of ") + state.file + QStringLiteral(": ") +
                                       QString::number(refused.size()) +
                                       QStringLiteral(" lines not imported"),
                                   8);
            for (const QString& line : std::as_const(refused))
                Debug_Code::LogMessage(line, 8);
            text += QStringLiteral("\n\n") + QString::number(refused.size()) +
                    (refused.size() == 1 ? QStringLiteral(" line was") : QStringLiteral(" lines were")) +
                    QStringLiteral(" not imported:\n") + refused.mid(0, kRefusalsShown).join(u'\n');
            if (refused.size() > kRefusalsShown)
                text += QStringLiteral("\n... and ") + QString::number(refused.size() - kRefusalsShown) +
                        QStringLiteral(" more (see the debug log)");
        }
        MsgBox(text, imported > 0 ? MsgBoxStyle::OKOnly : MsgBoxStyle::Critical);
    }
    EnableRuleButtons(true);
}

bool Route_Form::ImportRuleLine(const QString& line)
{
    using namespace Routing_Code;
    const QString proc = QStringLiteral("ImportRuleLine");
    RuleImportState& state = RuleImport();
    state.refusal.clear();
    if (!ParseRuleImportLine(line, &state.refusal)) return false;
    state.refusal = RuleImportLineProblem(line);
    if (!state.refusal.isEmpty()) return false;

    // The rule: an existing one (any letter case) is shown, a new one made before UNMATCHED.
    const QString name = state.value(RuleNameField);
    const auto notStored = [&](const QString& reason) {
        state.refusal = QStringLiteral("Skipping Line, the rule could not be stored (") + reason +
                        QStringLiteral("): ") + line;
        return false;
    };
    bool made = true;
    Err::clear(); // the reason below is this rule's, never an earlier error's
    made = Trap(kModule, proc, [&] {
        const int at = cmbRoutingRule->findText(name, Qt::MatchFixedString);
        if (at >= 0) {
            cmbRoutingRule->setCurrentIndex(at);
            ShowSelectedRule();
            return;
        }
        Route_Class* route = RequireSettings().CurrentRoute();
        if (!route) return;
        made = route->RoutingRules().AddNew(name, QString());
        if (!made) return;
        m_suppressRuleLoad = false;
        cmbRoutingRule->insertItem(std::max(cmbRoutingRule->count() - 1, 0), name);
        cmbRoutingRule->setCurrentIndex(cmbRoutingRule->findText(name, Qt::MatchFixedString));
        ShowSelectedRule();
        m_editedRuleName = name;
        cmdSaveRule_Click();
    }) && made;
    // The values go into the rule of this line only.
    if (!made)
        return notStored(Err::current().description.isEmpty()
                             ? QStringLiteral("the settings file was not written")
                             : Err::current().description);

    const auto addKeyword = [](QListWidget* list, QLabel* count, const QString& value) {
        const QString word = value.toUpper();
        if (!word.isEmpty() && list->findItems(word, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
            list->addItem(word);
        count->setText(QString::number(list->count()));
    };
    const auto switchOn = [this](int32_t option) {
        chkOutputOptions[option]->setChecked(true);
        chkOutputOptions_Click(option);
    };
    // Every value of the line goes into its box; one that cannot is the line's refusal, after
    // the rest of the line is stored.
    bool taken = true;
    taken = Trap(kModule, proc, [&] {
        if (!state.mapped(MatchKeywordField)) return;
        addKeyword(lstIncludeKeyWords, lblIncludeMaxMatchCount, state.value(MatchKeywordField));
        if (state.mapped(MinMatchCountField))
            txtIncludeMinMatchCount->setText(state.value(MinMatchCountField));
    }) && taken;
    taken = Trap(kModule, proc, [&] {
        if (!state.mapped(ExcludeKeywordField)) return;
        addKeyword(lstExcludeKeyWords, lblExcludeMaxMatchCount, state.value(ExcludeKeywordField));
        if (state.mapped(MinExcludeCountField))
            txtExcludeMinMatchCount->setText(state.value(MinExcludeCountField));
    }) && taken;
    taken = Trap(kModule, proc, [&] {
        if (!state.mapped(OutputDirectoryField)) return;
        txtTargetPath->setText(state.value(OutputDirectoryField));
        if (!txtTargetPath->text().isEmpty()) switchOn(0);
    }) && taken;
    taken = Trap(kModule, proc, [&] {
        if (!state.mapped(EmailAddressField)) return;
        txtTargetEmail->setText(state.value(EmailAddressField));
        if (!txtTargetEmail->text().isEmpty()) switchOn(1);
    }) && taken;
    taken = Trap(kModule, proc, [&] {
        if (state.mapped(EmailMessageField) && !state.value(EmailMessageField).isEmpty())
            txtTargetEmailMessage->setText(state.value(EmailMessageField));
    }) && taken;
    taken = Trap(kModule, proc, [&] {
        if (!state.mapped(FtpServerField)) return;
        txtFTPServer->setText(state.value(FtpServerField));
        if (!txtFTPServer->text().isEmpty()) switchOn(2);
        if (state.mapped(FtpLoginField)) txtFTPUsername->setText(state.value(FtpLoginField));
        if (state.mapped(FtpPasswordField)) txtFTPPassword->setText(state.value(FtpPasswordField));
    }) && taken;
    taken = Trap(kModule, proc, [&] {
        if (!state.mapped(FaxNumberField)) return;
        txtFaxNumber->setText(state.value(FaxNumberField));
        if (!txtFaxNumber->text().isEmpty()) switchOn(3);
    }) && taken;
    taken = Trap(kModule, proc, [&] {
        const int32_t format =
            state.mapped(FileTypeField) ? RuleImportOutputFormat(state.value(FileTypeField)) : 0;
        if (format >= 0) optOutputFormat[format]->setChecked(true);
    }) && taken;
    cmdSaveRule_Click();
    if (!m_ruleSaveError.isEmpty()) return notStored(m_ruleSaveError);
    if (!taken)
        return notStored(QStringLiteral("a value could not be put in its box: ") + Err::current().description);
    return true;
}
