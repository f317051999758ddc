// The rule editor of the Routing Admin window (the Rules tab): one rule of the current
// route at a time, its keyword lists and thresholds, its four output destinations and its
// output format, and the rule commands (save, new, copy, delete, order, import).
#include "forms/Form_Code_KeyFilters.h"
#include "forms/ItemDelete.h"
#include "forms/ItemNamePrompt.h"
#include "forms/KeyFilter.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "routing/admin/Route_Form.h"
#include "routing/admin/Route_Form_Parts.h"
#include "routing/admin/RoutingRuleOrder_Form.h"
#include "routing/admin/RuleImportLines.h"
#include "routing/engine/RuleMatching.h"
#include "settings/ItemNameRules.h"
#include "settings/RootSettings.h"
#include "settings/RouteRule_Class.h"
#include "settings/RouteRules_Collection.h"
#include "settings/Route_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

using RouteFormParts::button;
using RouteFormParts::indexed;
using RouteFormParts::kModule;
using RouteFormParts::label;

namespace {

// The comparisons with this name in this file are exact in letter case, unlike the searches of the
// rule list, where Qt::MatchFixedString ignores case. A rule called "Unmatched" would therefore
// not be treated as the built-in UNMATCHED.
const QString& unmatchedRuleName()
{
    return RouteRule_Class::Unmatched;
}

// The parent widget owns the box and deletes it, so the members filled from here are plain
// pointers that must not outlive the window.
QLineEdit* ruleEditorBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

// The keyword boxes take typed letters in upper case.
int32_t ruleKeywordUpperCase(int32_t key, QLineEdit& box)
{
    // The filter answers with the key the box is still to handle, and 0 means the key is used up.
    // For a typed "a" it inserts "A" at the cursor itself and returns 0; returning the key as well
    // would leave "Aa" in the box. A key that is not a lower case letter passes unchanged.
    const QChar c(static_cast<char16_t>(key));
    if (c.isLower()) {
        box.insert(QString(c).toUpper());
        return 0;
    }
    return key;
}

// The FTP login boxes: no quotes and no blanks.
int32_t ruleFtpLoginKey(int32_t key)
{
    // The blank is caught before the shared quote filter sees it: it beeps and is swallowed by the
    // 0. Every other key is left to that filter to decide.
    if (key == ' ') {
        QApplication::beep();
        return 0;
    }
    return Form_Code::FilterKeyNoQuotes(key, true);
}

// The keywords of a list in list order.
QStringList ruleKeywordItems(const QListWidget& list)
{
    // List order is kept because the keyword binding joins these words with ";" for storage and
    // splits them in the same order on load, so a rule saved unchanged gives the same string
    // again.
    QStringList words;
    for (int i = 0; i < list.count(); ++i)
        words << list.item(i)->text();
    return words;
}

} // namespace

// ---- The tab -------------------------------------------------------------------------------

void Route_Form::buildRulesTab(QGroupBox* frame)
{
    // Must run once per window: chkOutputOptions and optOutputFormat are appended to, not
    // replaced, so a second run would put its new controls behind the old ones and the fixed
    // indices 0 to 3 would still reach the first set.
    auto* outer = new QVBoxLayout(frame);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Rule Name:"), frame));
    cmbRoutingRule = new QComboBox(frame);
    cmbRoutingRule->setObjectName(QStringLiteral("cmbRoutingRule"));
    cmbRoutingRule->setMinimumContentsLength(20);
    top->addWidget(cmbRoutingRule, 1);
    NewRule_Button = button(frame, QStringLiteral("NewRule_Button"), QStringLiteral("New"));
    CopyRule_Button = button(frame, QStringLiteral("CopyRule_Button"), QStringLiteral("Copy"));
    cmdDeleteRule = button(frame, QStringLiteral("cmdDeleteRule"), QStringLiteral("Delete"));
    cmdSaveRule = button(frame, QStringLiteral("cmdSaveRule"), QStringLiteral("Save Rule"));
    cmdOrderRules = button(frame, QStringLiteral("cmdOrderRules"), QStringLiteral("Order"));
    cmdImportRulesList = button(frame, QStringLiteral("cmdImportRulesList"), QStringLiteral("Import List"));
    for (QPushButton* b :
         {NewRule_Button, CopyRule_Button, cmdDeleteRule, cmdSaveRule, cmdOrderRules, cmdImportRulesList})
        top->addWidget(b);
    outer->addLayout(top);

    chkDisableRule = new QCheckBox(QStringLiteral("Disable Rule"), frame);
    chkDisableRule->setObjectName(QStringLiteral("chkDisableRule"));
    outer->addWidget(chkDisableRule);

    // The two keyword lists side by side.
    auto* keywords = new QHBoxLayout;
    // The last four parameters are references to the window's member pointers, so each call
    // creates one column and also sets the four members that the bindings and the keyword methods
    // use. Column 4 takes the spare width, which keeps the threshold, the "of" and the count
    // together at the left.
    const auto keywordColumn = [&](const QString& caption, const QString& listName, const QString& entryName,
                                   const QString& thresholdName, const QString& countName, QListWidget*& list,
                                   QLineEdit*& entry, QLineEdit*& threshold, QLabel*& count) {
        auto* column = new QGridLayout;
        column->addWidget(new QLabel(caption, frame), 0, 0, 1, 5);
        entry = ruleEditorBox(frame, entryName);
        column->addWidget(entry, 1, 0, 1, 5);
        list = new QListWidget(frame);
        list->setObjectName(listName);
        column->addWidget(list, 2, 0, 1, 5);
        column->setColumnStretch(4, 1);
        column->addWidget(new QLabel(QStringLiteral("Match Threshold:"), frame), 3, 0);
        threshold = ruleEditorBox(frame, thresholdName);
        threshold->setToolTip(QStringLiteral("Enter the match threshold count (try 1 first)"));
        threshold->setMaximumWidth(60);
        column->addWidget(threshold, 3, 1);
        column->addWidget(new QLabel(QStringLiteral("of"), frame), 3, 2);
        count = label(frame, countName, QStringLiteral("0"));
        column->addWidget(count, 3, 3);
        keywords->addLayout(column);
    };
    keywordColumn(QStringLiteral("Key Word Match List"), QStringLiteral("lstIncludeKeyWords"),
                  QStringLiteral("txtIncludeKeyWord"), QStringLiteral("txtIncludeMinMatchCount"),
                  QStringLiteral("lblIncludeMaxMatchCount"), lstIncludeKeyWords, txtIncludeKeyWord,
                  txtIncludeMinMatchCount, lblIncludeMaxMatchCount);
    keywordColumn(QStringLiteral("Key Word Exclusion List"), QStringLiteral("lstExcludeKeyWords"),
                  QStringLiteral("txtExcludeKeyWord"), QStringLiteral("txtExcludeMinMatchCount"),
                  QStringLiteral("lblExcludeMaxMatchCount"), lstExcludeKeyWords, txtExcludeKeyWord,
                  txtExcludeMinMatchCount, lblExcludeMaxMatchCount);
    outer->addLayout(keywords);

    // The output destinations and the format.
    auto* outputs = new QGridLayout;
    outputs->addWidget(new QLabel(QStringLiteral("Output Destinations"), frame), 0, 0, 1, 6);
    const QStringList captions{QStringLiteral("Route to Directory"), QStringLiteral("Route to Email Address"),
                               QStringLiteral("Route to FTP Server"), QStringLiteral("Route to Fax Number")};
    // The position in this list is the identity of a destination: 0 directory, 1 email, 2 FTP, 3
    // fax. The grid rows below, the stored option index, the switch in chkOutputOptions_Click, the
    // warnings of SaveRuleFromEditor and the rule import all use these numbers, so a new caption
    // belongs at the end.
    for (int i = 0; i < captions.size(); ++i) {
        auto* box = new QCheckBox(captions[i], frame);
        box->setObjectName(indexed("chkOutputOptions", i));
        chkOutputOptions << box;
    }
    outputs->addWidget(chkOutputOptions[0], 1, 0);
    txtTargetPath = ruleEditorBox(frame, QStringLiteral("txtTargetPath"));
    outputs->addWidget(txtTargetPath, 1, 1, 1, 3);
    cmdSelectRoutePath = button(frame, QStringLiteral("cmdSelectRoutePath"), QStringLiteral("..."));
    outputs->addWidget(cmdSelectRoutePath, 1, 4);
    RecreateImportSubDirectories_Checkbox = new QCheckBox(QStringLiteral("With Imp SD"), frame);
    RecreateImportSubDirectories_Checkbox->setObjectName(
        QStringLiteral("RecreateImportSubDirectories_Checkbox"));
    RecreateImportSubDirectories_Checkbox->setToolTip(
        QStringLiteral("Recreate the import directory structure for unmatched documents"));
    outputs->addWidget(RecreateImportSubDirectories_Checkbox, 1, 5);

    outputs->addWidget(chkOutputOptions[1], 2, 0);
    txtTargetEmail = ruleEditorBox(frame, QStringLiteral("txtTargetEmail"));
    outputs->addWidget(txtTargetEmail, 2, 1, 1, 2);
    txtTargetEmailMessage = ruleEditorBox(frame, QStringLiteral("txtTargetEmailMessage"));
    outputs->addWidget(txtTargetEmailMessage, 2, 3, 1, 3);

    outputs->addWidget(chkOutputOptions[2], 3, 0);
    outputs->addWidget(new QLabel(QStringLiteral("FTP Server:"), frame), 3, 1);
    txtFTPServer = ruleEditorBox(frame, QStringLiteral("txtFTPServer"));
    outputs->addWidget(txtFTPServer, 3, 2);
    outputs->addWidget(new QLabel(QStringLiteral("Port:"), frame), 3, 3);
    RuleFTP_Port_TextBox = ruleEditorBox(frame, QStringLiteral("RuleFTP_Port_TextBox"));
    RuleFTP_Port_TextBox->setToolTip(QStringLiteral("Enter the Server's FTP Port (Usually 21)"));
    RuleFTP_Port_TextBox->setMaximumWidth(60);
    outputs->addWidget(RuleFTP_Port_TextBox, 3, 4);
    outputs->addWidget(new QLabel(QStringLiteral("Username:"), frame), 4, 1);
    txtFTPUsername = ruleEditorBox(frame, QStringLiteral("txtFTPUsername"));
    outputs->addWidget(txtFTPUsername, 4, 2);
    outputs->addWidget(new QLabel(QStringLiteral("Password:"), frame), 4, 3);
    txtFTPPassword = ruleEditorBox(frame, QStringLiteral("txtFTPPassword"));
    // Only the display is masked. text() still returns the real characters, so the binding and the
    // check for changed values work as with the other boxes.
    txtFTPPassword->setEchoMode(QLineEdit::Password);
    outputs->addWidget(txtFTPPassword, 4, 4, 1, 2);
    outputs->addWidget(new QLabel(QStringLiteral("Target Folder:"), frame), 5, 1);
    FTP_TargetFolder_TextBox = ruleEditorBox(frame, QStringLiteral("FTP_TargetFolder_TextBox"));
    outputs->addWidget(FTP_TargetFolder_TextBox, 5, 2);
    RuleFTPAllowPlain_CheckBox = new QCheckBox(QStringLiteral("Allow plain FTP"), frame);
    RuleFTPAllowPlain_CheckBox->setObjectName(QStringLiteral("RuleFTPAllowPlain_CheckBox"));
    outputs->addWidget(RuleFTPAllowPlain_CheckBox, 5, 3, 1, 3);
    outputs->addWidget(new QLabel(QStringLiteral("CA file"), frame), 6, 1);
    RuleFTPCAFile_TextBox = ruleEditorBox(frame, QStringLiteral("RuleFTPCAFile_TextBox"));
    outputs->addWidget(RuleFTPCAFile_TextBox, 6, 2, 1, 4);

    outputs->addWidget(chkOutputOptions[3], 7, 0);
    txtFaxNumber = ruleEditorBox(frame, QStringLiteral("txtFaxNumber"));
    txtFaxNumber->setToolTip(QStringLiteral("When rule is matched, route the document to this fax number "
                                            "(requires Winfax Pro 10.03  running on this PC)"));
    outputs->addWidget(txtFaxNumber, 7, 1, 1, 2);

    auto* format = new QGroupBox(QStringLiteral("Output Format"), frame);
    auto* formatLayout = new QHBoxLayout(format);
    const QStringList formats{QStringLiteral("TIF"), QStringLiteral("PDF"),
                              QStringLiteral("PDF - Text Searchable")};
    // The three options share the group box as parent, which makes them exclude each other. Their
    // order matters: rule import checks one by the index it works out from the file type column,
    // and the binding takes the list as it stands.
    for (int i = 0; i < formats.size(); ++i) {
        auto* option = new QRadioButton(formats[i], format);
        option->setObjectName(indexed("optOutputFormat", i));
        optOutputFormat << option;
        formatLayout->addWidget(option);
    }
    outputs->addWidget(format, 8, 0, 1, 6);
    outer->addLayout(outputs);
    outer->addStretch(1);

    // Comes last because the bindings copy the control pointers at this moment. Called any
    // earlier, they would hold pointers that are not set yet, and the loop over the destinations
    // would find an empty list.
    buildRuleBindings();
}

// Ties the controls to the keys of a rule. The one list m_ruleBindings serves three purposes:
// LoadRuleIntoEditor fills the controls from it, SaveRuleFromEditor writes them back through it,
// and ruleControlChanged uses it to find out whether a control still shows the stored value. A
// control left out here is neither loaded nor saved, nor does it lock the rule list.
void Route_Form::buildRuleBindings()
{
    using namespace SettingsBinding;
    using R = RouteRule_Class;
    // The list widget has no ready-made binding, so it gets a load and a save of its own. The
    // lambdas capture the control pointers and the key by value, because they run long after this
    // method has returned.
    const auto keywordList = [](QListWidget* list, QLineEdit* entry, QLabel* count, int key) {
        return Custom(
            list,
            [list, entry, count, key](SettingsObject& o) {
                list->clear();
                // Empty parts are skipped: "A;;B" gives the two keywords A and B, and an empty
                // stored value, which splits into one empty part, gives an empty list instead of a
                // blank line.
                for (const QString& word : o.value(key).toString().split(u';'))
                    if (!word.isEmpty()) list->addItem(word);
                count->setText(QString::number(list->count()));
                // A keyword half typed for the rule shown before must not stay in the box: the
                // next save would warn that it was not added, naming the wrong rule.
                entry->clear();
            },
            [list, key](SettingsObject& o) { o.setValue(key, ruleKeywordItems(*list).join(u';')); });
    };
    // An empty threshold box, or one of a list without keywords, is saved as 0.
    const auto threshold = [](QLineEdit* box, QListWidget* list, int key) {
        return Number(box, key, QStringLiteral("0"), [list](const QString& text) {
            return list->count() == 0 ? QStringLiteral("0") : text;
        });
    };

    m_ruleBindings << Check(chkDisableRule, R::Key_DisableRule);
    m_ruleBindings << keywordList(lstIncludeKeyWords, txtIncludeKeyWord, lblIncludeMaxMatchCount,
                                  R::Key_IncludeKeyWords);
    m_ruleBindings << threshold(txtIncludeMinMatchCount, lstIncludeKeyWords, R::Key_IncludeMinMatch);
    m_ruleBindings << keywordList(lstExcludeKeyWords, txtExcludeKeyWord, lblExcludeMaxMatchCount,
                                  R::Key_ExcludeKeyWords);
    m_ruleBindings << threshold(txtExcludeMinMatchCount, lstExcludeKeyWords, R::Key_ExcludeMinMatch);
    for (int i = 0; i < chkOutputOptions.size(); ++i) {
        // Each destination's click rule runs once it is loaded, also when it did not change.
        SettingsControlBinding option = Check(chkOutputOptions[i], R::Key_OutputOption, i);
        // The original load function is copied into the capture before option.load is overwritten.
        // Calling option.load from inside the lambda instead would make it call itself without
        // end. The click rule has to be run by hand because loading a check box does not emit
        // clicked.
        option.load = [this, i, load = option.load](SettingsObject& o) {
            load(o);
            chkOutputOptions_Click(i);
        };
        m_ruleBindings << option;
    }
    m_ruleBindings << Check(RecreateImportSubDirectories_Checkbox, R::Key_RecreateImportSubDirectories);
    m_ruleBindings << Text(txtTargetPath, R::Key_TargetPath, TextRule::Trimmed);
    m_ruleBindings << Text(txtTargetEmail, R::Key_TargetEmail, TextRule::Trimmed);
    m_ruleBindings << Text(txtTargetEmailMessage, R::Key_TargetEmailMessage, TextRule::Trimmed);
    m_ruleBindings << Text(txtFTPServer, R::Key_FTPServer, TextRule::Trimmed);
    m_ruleBindings << Text(RuleFTP_Port_TextBox, R::Key_FTPPort, TextRule::Trimmed);
    m_ruleBindings << Text(txtFTPUsername, R::Key_FTPUser, TextRule::Trimmed);
    m_ruleBindings << Text(txtFTPPassword, R::Key_FTPPassword, TextRule::Trimmed);
    m_ruleBindings << Text(FTP_TargetFolder_TextBox, R::Key_FTPFolder, TextRule::Trimmed);
    m_ruleBindings << Check(RuleFTPAllowPlain_CheckBox, R::Key_FTPAllowPlain);
    m_ruleBindings << Text(RuleFTPCAFile_TextBox, R::Key_FTPCAFile, TextRule::Trimmed);
    m_ruleBindings << Text(txtFaxNumber, R::Key_TargetFaxNumber, TextRule::AsTyped);
    // The format stays as it is when no option is set.
    SettingsControlBinding format = Options(optOutputFormat, R::Key_OutputFormat);
    // As above, the original save is captured before it is replaced. It is called once, at the
    // first checked option, since it handles the whole group; with no option checked it is not
    // called and the key keeps its stored value.
    format.save = [this, save = format.save](SettingsObject& o) {
        for (QRadioButton* option : std::as_const(optOutputFormat))
            if (option->isChecked()) return save(o);
    };
    m_ruleBindings << format;
}

// Needs the controls of buildRulesTab, as it dereferences them and loops over the two option
// lists. The choice of signal decides what counts as an edit: some of the signals used here come
// from the user only, others also fire when code changes a control.
void Route_Form::connectRuleControls()
{
    // activated is emitted for a choice by the user, not for setCurrentIndex. Code that selects a
    // rule itself therefore has to call ShowSelectedRule afterwards, as AddRouteRule,
    // DeleteRoutingRule and the rule import do.
    connect(cmbRoutingRule, &QComboBox::activated, this, [this] { ShowSelectedRule(); });
    connect(cmdSaveRule, &QPushButton::clicked, this, [this] { cmdSaveRule_Click(); });
    // New and Copy share one method. The empty name means a rule that starts without a model; Copy
    // passes the name of the rule selected in the list.
    connect(NewRule_Button, &QPushButton::clicked, this, [this] { AddRouteRule(QString()); });
    connect(CopyRule_Button, &QPushButton::clicked, this,
            [this] { AddRouteRule(cmbRoutingRule->currentText()); });
    connect(cmdDeleteRule, &QPushButton::clicked, this, [this] { cmdDeleteRule_Click(); });
    connect(cmdOrderRules, &QPushButton::clicked, this, [this] { cmdOrderRules_Click(); });
    connect(cmdImportRulesList, &QPushButton::clicked, this, [this] { cmdImportRulesList_Click(); });
    connect(cmdSelectRoutePath, &QPushButton::clicked, this,
            [this] { BrowseFolderInto(txtTargetPath, QStringLiteral("Select Route Target Path")); });

    // clicked is not emitted by setChecked, so code that ticks a destination must call
    // chkOutputOptions_Click itself, as the load wrapper and the rule import do. The index is
    // captured by value: a reference would dangle once the loop has ended.
    for (int i = 0; i < chkOutputOptions.size(); ++i)
        connect(chkOutputOptions[i], &QCheckBox::clicked, this, [this, i] { chkOutputOptions_Click(i); });
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(chkDisableRule),
                               static_cast<QAbstractButton*>(RuleFTPAllowPlain_CheckBox)})
        connect(b, &QAbstractButton::clicked, this, [this, b] { ruleControlChanged(b); });
    for (QRadioButton* option : std::as_const(optOutputFormat))
        connect(option, &QRadioButton::clicked, this, [this, option] { ruleControlChanged(option); });
    // textChanged also fires when code sets the text, so loading a rule runs ruleControlChanged
    // for the boxes that change. This does not lock the rule list, because the comparison is made
    // with the stored value and not with the text shown before.
    for (QLineEdit* box :
         {txtTargetPath, txtTargetEmail, txtTargetEmailMessage, txtFTPServer, RuleFTP_Port_TextBox,
          txtFTPUsername, txtFTPPassword, FTP_TargetFolder_TextBox, RuleFTPCAFile_TextBox, txtFaxNumber})
        connect(box, &QLineEdit::textChanged, this, [this, box] { ruleControlChanged(box); });

    // Keywords: typed in upper case, Enter adds, a double click takes one back for editing.
    InstallKeyFilter(txtIncludeKeyWord, ruleKeywordUpperCase);
    InstallKeyFilter(txtExcludeKeyWord, ruleKeywordUpperCase);
    connect(txtIncludeKeyWord, &QLineEdit::returnPressed, this, [this] {
        addTypedKeyword(lstIncludeKeyWords, txtIncludeKeyWord, lblIncludeMaxMatchCount,
                        txtIncludeMinMatchCount);
    });
    connect(txtExcludeKeyWord, &QLineEdit::returnPressed, this, [this] {
        addTypedKeyword(lstExcludeKeyWords, txtExcludeKeyWord, lblExcludeMaxMatchCount,
                        txtExcludeMinMatchCount);
    });
    connect(lstIncludeKeyWords, &QListWidget::itemDoubleClicked, this, [this] {
        takeKeywordBack(lstIncludeKeyWords, txtIncludeKeyWord, lblIncludeMaxMatchCount,
                        txtIncludeMinMatchCount);
    });
    connect(lstExcludeKeyWords, &QListWidget::itemDoubleClicked, this, [this] {
        takeKeywordBack(lstExcludeKeyWords, txtExcludeKeyWord, lblExcludeMaxMatchCount,
                        txtExcludeMinMatchCount);
    });

    // The keys the destination boxes take.
    InstallKeyFilter(txtFaxNumber,
                     [](int32_t key, QLineEdit&) { return Form_Code::FilterKeyDigits(key, true); });
    InstallKeyFilter(RuleFTP_Port_TextBox,
                     [](int32_t key, QLineEdit&) { return Form_Code::FilterKeyDigits(key, false); });
    InstallKeyFilter(FTP_TargetFolder_TextBox,
                     [](int32_t key, QLineEdit&) { return Form_Code::FilterKeyNoQuotes(key, true); });
    InstallKeyFilter(txtTargetEmailMessage,
                     [](int32_t key, QLineEdit&) { return Form_Code::FilterKeyNoDoubleQuote(key, true); });
    for (QLineEdit* box : {txtFTPServer, txtFTPUsername, txtFTPPassword})
        InstallKeyFilter(box, [](int32_t key, QLineEdit&) { return ruleFtpLoginKey(key); });
}

// ---- Showing a rule ----------------------------------------------------------------------

RouteRule_Class* Route_Form::editedRule() const
{
    // The pointer is borrowed from the route and is null when there is no current route. It is
    // meant for use within one call, not to be kept, since the current rule changes with the
    // selection. There is no trap in here; ruleControlChanged calls it inside its own.
    Route_Class* route = RequireSettings().CurrentRoute();
    return route ? route->CurrentRule().get() : nullptr;
}

// This is the lock for unsaved edits. An edit calls it with false, so that no other rule can be
// chosen, added, deleted, ordered or imported over the open one; a save that succeeds calls it
// with true. cmdSaveRule is left out on purpose of the list below: it is the way out of the lock
// and must stay usable.
void Route_Form::EnableRuleButtons(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(cmbRoutingRule), static_cast<QWidget*>(NewRule_Button),
                       static_cast<QWidget*>(CopyRule_Button), static_cast<QWidget*>(cmdDeleteRule),
                       static_cast<QWidget*>(cmdOrderRules), static_cast<QWidget*>(cmdImportRulesList)})
        w->setEnabled(enabled);
}

// Makes the rule selected in the list the route's current one, loads it into the editor and then
// sets which fields can be used. With m_suppressRuleLoad set the load is skipped and the second
// half goes by the rule name remembered from before.
void Route_Form::ShowSelectedRule()
{
    const QString proc = QStringLiteral("ShowSelectedRule");
    if (!m_suppressRuleLoad) {
        TrapAndGoOn(kModule, proc, [&] {
            Route_Class* route = RequireSettings().CurrentRoute();
            if (!route) return;
            // The choice is stored in the route so that it survives the window, which is why the
            // route is saved below. A failure there is only logged: the rule itself is shown
            // correctly and nothing the user typed is lost.
            route->setLastRoutingRule(cmbRoutingRule->currentText());
            m_editedRuleName =
                LoadRuleIntoEditor(cmbRoutingName->currentText(), cmbRoutingRule->currentText());
            // Only the rule chosen last: one the settings file did not take is logged.
            if (!route->Save())
                Debug_Code::LogError(kModule, proc,
                                     QStringLiteral("The rule chosen last (") + cmbRoutingRule->currentText() +
                                         QStringLiteral(") was not stored in the settings file"));
        });
    }
    // The rule UNMATCHED takes what no other rule matches: it has no keywords.
    const bool unmatched = m_editedRuleName == unmatchedRuleName();
    // Runs for every rule, not just for UNMATCHED, because moving from UNMATCHED to another rule
    // has to enable the fields again.
    for (QWidget* w : {static_cast<QWidget*>(lstIncludeKeyWords), static_cast<QWidget*>(lstExcludeKeyWords),
                       static_cast<QWidget*>(txtIncludeKeyWord), static_cast<QWidget*>(txtExcludeKeyWord),
                       static_cast<QWidget*>(txtIncludeMinMatchCount),
                       static_cast<QWidget*>(txtExcludeMinMatchCount), static_cast<QWidget*>(chkDisableRule)})
        w->setEnabled(!unmatched);
    // Has to follow the load, which would otherwise fill the fields again. Since a save reads the
    // controls, keywords or thresholds stored for UNMATCHED are written back as empty and 0 the
    // next time it is saved.
    if (unmatched) {
        lstIncludeKeyWords->clear();
        lstExcludeKeyWords->clear();
        txtIncludeKeyWord->clear();
        txtExcludeKeyWord->clear();
        txtIncludeMinMatchCount->setText(QStringLiteral("0"));
        txtExcludeMinMatchCount->setText(QStringLiteral("0"));
        lblIncludeMaxMatchCount->setText(QStringLiteral("0"));
        lblExcludeMaxMatchCount->setText(QStringLiteral("0"));
    }
}

// Works on the current route; the route name passed first is not used. The rule name is returned
// even when no rule was found, so the caller's m_editedRuleName follows the list, while the
// controls then keep what they showed before.
QString Route_Form::LoadRuleIntoEditor(const QString&, const QString& ruleName)
{
    const QString proc = QStringLiteral("LoadRuleIntoEditor");
    RouteRule_Class* rule = nullptr;
    TrapAndGoOn(kModule, proc, [&] {
        Route_Class* route = RequireSettings().CurrentRoute();
        if (!route) return;
        // The rule must be current before its values are loaded. Filling the boxes triggers
        // ruleControlChanged, which compares them with the current rule: if that were still the
        // previous one, the new values would look like edits and lock the rule list.
        route->setLastRoutingRule(ruleName);
        rule = route->CurrentRule().get();
    });
    // Each step handed to the callback runs in a trap of its own, so an error in one control is
    // dealt with there and does not end the load of the rest.
    if (rule)
        SettingsBinding::LoadAll(m_ruleBindings, *rule,
                                 [&](const std::function<void()>& step) { TrapAndGoOn(kModule, proc, step); });
    return ruleName;
}

// ---- Saving a rule -------------------------------------------------------------------------

void Route_Form::SaveRuleFromEditor(const QString&, const QString& ruleName)
{
    // The outcome is left in two members. m_ruleSaveError is empty if nothing went wrong and
    // otherwise holds the reason; cmdSaveRule_Click decides on the lock by it. m_ruleTextRefused
    // says that the edits are on screen only, which makes New, Copy, Order and Import stop. Both
    // are reset before the first return, so that no result of an earlier save is read as this
    // one's.
    const QString proc = QStringLiteral("SaveRuleFromEditor");
    m_ruleSaveError.clear();
    m_ruleTextRefused = false;
    if (ruleName.isEmpty()) return;
    // Warnings: each names the box to mend, none stops the save.
    const struct
    {
        // The conditions are worked out while the array is built, before the first message
        // appears. The texts end in a blank because the rule name and an exclamation mark are put
        // behind them.
        bool fault;
        const char* text;
        QLineEdit* focus;
    } warnings[] = {
        {chkOutputOptions[0]->isChecked() && txtTargetPath->text().isEmpty(),
         "Invalid Route To Directory Specified For Rule ", txtTargetPath},
        {chkOutputOptions[1]->isChecked() && txtTargetEmail->text().isEmpty(),
         "Invalid Route To Email Address Specified For Rule ", txtTargetEmail},
        {chkOutputOptions[2]->isChecked() && txtFTPServer->text().isEmpty(),
         "Invalid Route To FTP Server Address Specified For Rule ", txtFTPServer},
        {chkOutputOptions[3]->isChecked() && txtFaxNumber->text().isEmpty(),
         "Invalid Route To Fax Number Specified For Rule ", txtFaxNumber},
        {!txtIncludeKeyWord->text().isEmpty(),
         "A Match Keyword Was Not Added To The Match List For The Rule ", txtIncludeKeyWord},
        {!txtExcludeKeyWord->text().isEmpty(),
         "An Exclude Keyword Was Not Added To The Exclude List For The Rule ", txtExcludeKeyWord},
    };
    // Every fault gets its own message and the focus ends on the last one. With directory and fax
    // ticked and both boxes empty, two messages appear and the cursor stands in txtFaxNumber
    // afterwards.
    for (const auto& w : warnings) {
        if (!w.fault) continue;
        MsgBox(QLatin1String(w.text) + ruleName + QLatin1Char('!'), MsgBoxStyle::Critical);
        w.focus->setFocus();
    }

    // Nothing of the rule is stored while a box holds a text the settings file cannot hold.
    if (m_quietRuleSave) {
        // Quiet (a rule import): the reason is only kept; the import tells it with its own.
        m_ruleTextRefused = SettingsBinding::FirstUnstorableBox(fraRouteOptions[3], &m_ruleSaveError) != nullptr;
    } else if (RefusedUnstorableText(true)) {
        // The check gives back only yes or no, so a fixed text is set here. It must not be empty,
        // as an empty m_ruleSaveError would make cmdSaveRule_Click unlock the rule list and the
        // edits could be replaced by another rule.
        m_ruleSaveError = QStringLiteral("a box holds a text the settings file cannot hold");
        m_ruleTextRefused = true;
    }
    // Leaves before the first binding is saved, so the rule in memory keeps its old values as a
    // whole instead of a mix of old and new ones.
    if (m_ruleTextRefused) return;
    RouteRule_Class* rule = nullptr;
    TrapAndGoOn(kModule, proc, [&] {
        Route_Class* route = RequireSettings().CurrentRoute();
        if (!route) return;
        // A rule is reached by name in two steps: the name is made the route's last rule, then
        // CurrentRule() is asked for it. Without the first step the values on screen could go into
        // a different rule.
        route->setLastRoutingRule(ruleName);
        rule = route->CurrentRule().get();
    });
    if (!rule) return;
    // A control whose value could not be taken leaves the rule not as shown: not saved.
    bool allTaken = true;
    // A failed step is noted and the others still run, so the rule takes as much as it can. The
    // warning about a rule that sends documents nowhere reads the rule object and not the
    // controls, so it has to come after this.
    SettingsBinding::SaveAll(m_ruleBindings, *rule, [&](const std::function<void()>& step) {
        if (!Trap(kModule, proc, step)) allTaken = false;
    });
    // A rule that sends documents nowhere is saved, and said: its documents are set aside.
    if (const QString nowhere = Routing_Code::NowhereRuleWarning(*rule, chkHaltOnError->isChecked());
        !nowhere.isEmpty() && !m_quietRuleSave)
        MsgBox(nowhere, MsgBoxStyle::Exclamation);
    // A rule the settings file did not take (a full disk, a folder that cannot be written)
    // is reported, unless rule import names it in its summary.
    Err::clear(); // the reason shown is this save's, never an earlier error's
    // An exception and a plain false from Save() both end as false here. They differ only in the
    // reason: the first leaves a description behind, the second may leave none.
    const bool saved = TrapOr(kModule, proc, false, [&] { return rule->Save(); });
    if (saved && allTaken) return;
    // Three cases meet here. Saved but with a control not taken gives the first text; not saved
    // with an error gives its description; not saved without an error leaves the reason empty, and
    // the next line fills it so that the failure is not mistaken for success.
    m_ruleSaveError = saved ? QStringLiteral("a setting could not be taken from its control")
                            : Err::current().description;
    if (m_ruleSaveError.isEmpty()) m_ruleSaveError = QStringLiteral("the settings file was not written");
    if (!m_quietRuleSave)
        MsgBox(QStringLiteral("The rule ") + ruleName + QStringLiteral(" could not be saved:\n") +
                   m_ruleSaveError,
               MsgBoxStyle::Critical);
}

// Used by the Save Rule button and also run first by New, Copy, Delete, Order and Import, so that
// edits reach the rule before the list or the selection changes. It returns nothing; callers that
// need the outcome read m_ruleTextRefused or m_ruleSaveError.
void Route_Form::cmdSaveRule_Click()
{
    {
        const ScreenPointer::Scope busy;
        SaveRuleFromEditor(cmbRoutingName->currentText(), cmbRoutingRule->currentText());
    }
    // A rule not stored keeps the rule list locked: its edits stay on screen.
    EnableRuleButtons(m_ruleSaveError.isEmpty());
}

// ---- New, copy, delete ----------------------------------------------------------------------

void Route_Form::refillRuleList(const QString& select)
{
    // The names are copied before the list is cleared. If they cannot be read or there is no
    // current route, the list ends up empty.
    QStringList names;
    TrapAndGoOn(kModule, QStringLiteral("refillRuleList"), [&] {
        if (Route_Class* route = RequireSettings().CurrentRoute()) names = route->RoutingRules().names();
    });
    // While the flag is set, ShowSelectedRule loads nothing, so the passing selections of a
    // half-filled list cannot become the route's last rule. At the end it is set to false whatever
    // it was before, so this method cannot be nested in a longer suppression.
    m_suppressRuleLoad = true;
    cmbRoutingRule->clear();
    for (const QString& name : std::as_const(names))
        if (!name.isEmpty()) cmbRoutingRule->addItem(name);
    // The search ignores letter case. If the name is gone, the selection stays where filling the
    // list left it. The editor is not touched in either case: a caller that selects a different
    // rule has to show it.
    const int at = cmbRoutingRule->findText(select, Qt::MatchFixedString);
    if (at >= 0) cmbRoutingRule->setCurrentIndex(at);
    m_suppressRuleLoad = false;
}

// Handles New (empty copyFromName) and Copy. The open rule is saved first, then the name is asked
// for, the rule is added and stored, and only after that do the list and the editor change. A
// failure or a cancelled prompt on the way leaves the shown rule in place.
void Route_Form::AddRouteRule(const QString& copyFromName)
{
    const QString proc = QStringLiteral("AddRouteRule");
    cmdSaveRule_Click();
    // A rule whose edits are on screen only (a text the settings file cannot hold) stays there:
    // no other rule is shown over it.
    if (m_ruleTextRefused) return;
    Route_Class* route = nullptr;
    TrapAndGoOn(kModule, proc, [&] { route = RequireSettings().CurrentRoute(); });
    if (!route) return;
    const QStringList existing = route->RoutingRules().names();
    // Only a copy gets a proposed name. The existing names go to the proposal as well as to the
    // prompt, so both can take the names already in use into account.
    const QString proposal =
        copyFromName.isEmpty() ? QString() : ItemNameRules::ProposeCopyName(copyFromName, existing);
    const QString name = ItemNamePrompt::AskNewItemName(this, QStringLiteral("Enter a name for this Rule"),
                                                        QStringLiteral("Save Rule As"), proposal,
                                                        QStringLiteral("Rule"), existing);
    if (name.isEmpty()) return;

    // Held in an optional so that the busy pointer can be ended early: the failure path resets it
    // before its message box. On success it lasts until the method returns, covering the refill
    // and the load.
    std::optional<ScreenPointer::Scope> busy(std::in_place);
    Err::clear(); // the reason told is this save's, never an earlier error's
    if (!TrapOr(kModule, proc, false, [&] { return route->RoutingRules().AddNew(name, copyFromName); })) {
        // Not in the settings file: not in the list either; the rule shown stays.
        const QString reason = Err::current().description;
        // The rule can already be in the collection although its write failed, and a later save of
        // the settings would then store it after all. Removing it with false changes memory only.
        // The reason was copied beforehand, because an error in this step could replace the
        // current one.
        TrapAndGoOn(kModule, proc, [&] {
            if (route->RoutingRules().Contains(name))
                DropResult(route->RoutingRules().Remove(name, false),
                           "taking it out of memory writes nothing");
        });
        busy.reset();
        SettingsBinding::TellNotSaved(QStringLiteral("Rule ") + name,
                                      reason.isEmpty() ? QStringLiteral("the settings file was not written") : reason);
        return;
    }
    refillRuleList(name);
    m_editedRuleName = name;
    TrapAndGoOn(kModule, proc, [&] {
        QStringList order;
        for (int i = 0; i < cmbRoutingRule->count(); ++i)
            order << cmbRoutingRule->itemText(i);
        // The list was filled from the collection just now: it names each rule once.
        DropResult(route->RoutingRules().Reorder(order), "the list names each rule of the collection once");
    });
    // refillRuleList selected the rule without loading it, and setCurrentIndex does not emit
    // activated, so ShowSelectedRule is called directly. The selection has to be right by then, as
    // the name to load is read from the list.
    const int at = cmbRoutingRule->findText(name, Qt::MatchFixedString);
    if (at >= 0) cmbRoutingRule->setCurrentIndex(at);
    ShowSelectedRule();
}

void Route_Form::cmdDeleteRule_Click()
{
    cmdSaveRule_Click();
    // The built-in rule is refused before the question is asked. The name tested is the one of the
    // rule in the editor, which ShowSelectedRule keeps in step with the selection.
    if (ItemDelete::RefusedAsBuiltIn(m_editedRuleName, unmatchedRuleName(), Qt::CaseSensitive)) return;
    {
        const ScreenPointer::Scope busy;
        DeleteRoutingRule(cmbRoutingName->currentText(), cmbRoutingRule->currentText(), true);
    }
    EnableRuleButtons(true);
}

// ruleName must be the rule selected in the list: the collection removes by name, but the list
// drops its current item. The route name is not used, and the question is skipped when confirm is
// false.
void Route_Form::DeleteRoutingRule(const QString&, const QString& ruleName, bool confirm)
{
    const QString proc = QStringLiteral("DeleteRoutingRule");
    if (confirm &&
        !ItemDelete::ConfirmedWithOk(QStringLiteral("Are you sure you want to delete routing rule \"") +
                                         ruleName + QStringLiteral("\" ? "),
                                     false))
        return;
    // A delete that was not written leaves the rule in the collection and in the list.
    bool removed = false;
    Err::clear(); // the reason told is this delete's, never an earlier error's
    // Two results are needed: ran is false after an exception, removed is false when there is no
    // current route or the collection did not remove the rule. Either one leaves the list as it
    // is.
    const bool ran = Trap(kModule, proc, [&] {
        Route_Class* route = RequireSettings().CurrentRoute();
        if (!route) return;
        removed = route->RoutingRules().Remove(ruleName, true);
    });
    if (!ran || !removed) {
        const QString reason = Err::current().description;
        SettingsBinding::TellNotSaved(QStringLiteral("Rule ") + ruleName,
                                      reason.isEmpty() ? QStringLiteral("the settings file was not written") : reason,
                                      true);
        return;
    }
    // The rule above the deleted one is selected next. In A, B, UNMATCHED, deleting B (1) selects
    // A (0); deleting A (0) selects index 0 again, which is now B.
    const int at = cmbRoutingRule->currentIndex();
    if (at < 0) return;
    {
        // Keeps the list from sending signals while it is between two states. The one load happens
        // afterwards, through the direct call of ShowSelectedRule.
        const QSignalBlocker quiet(cmbRoutingRule);
        cmbRoutingRule->removeItem(at);
        cmbRoutingRule->setCurrentIndex(at > 0 ? at - 1 : 0);
    }
    ShowSelectedRule();
}

// ---- Keywords ----------------------------------------------------------------------------

void Route_Form::addTypedKeyword(QListWidget* list, QLineEdit* entry, QLabel* count, QLineEdit* threshold)
{
    const QString word = entry->text();
    if (word.isEmpty()) return;
    // A keyword is stored in the rule's ";"-separated list: one holding ";" would come back
    // as two keywords.
    if (const QString problem = Routing_Code::RuleKeywordProblem(word); !problem.isEmpty()) {
        MsgBox(problem, MsgBoxStyle::Exclamation);
        // The refused word stays in the box so that it can be corrected; the box is cleared only
        // after a word has been added.
        entry->setFocus();
        return;
    }
    list->addItem(word);
    const QList<QListWidgetItem*> same = list->findItems(word, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!same.isEmpty()) list->setCurrentItem(same.first());
    // Emptying the box matters beyond looks: SaveRuleFromEditor takes text left in it for a
    // keyword that was not added and warns about it.
    entry->clear();
    count->setText(QString::number(list->count()));
    // A list with keywords needs at least one of them.
    bool whole = false;
    // toInt reports through whole whether the text is an integer, which tells a real 0 from text
    // that merely converts to 0. An empty box or "0" becomes "1", "3" stays, and so does a text
    // that is no number.
    const int32_t value = threshold->text().trimmed().toInt(&whole);
    if (list->count() > 0 && (threshold->text().trimmed().isEmpty() || (whole && value == 0)))
        threshold->setText(QStringLiteral("1"));
    EnableRuleButtons(false);
}

// The reverse of addTypedKeyword: the word leaves the list and replaces whatever stands in the
// entry box, where it can be changed and added again with Enter. Until then it is in neither the
// list nor the rule that a save would write.
void Route_Form::takeKeywordBack(QListWidget* list, QLineEdit* entry, QLabel* count, QLineEdit* threshold)
{
    QListWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected()) return;
    entry->setText(item->text());
    // takeItem hands the item over to the caller, so it has to be deleted here. The text is read
    // one line earlier, as the item is gone afterwards.
    delete list->takeItem(list->row(item));
    count->setText(QString::number(list->count()));
    bool whole = false;
    const int32_t value = threshold->text().trimmed().toInt(&whole);
    // A threshold above the number of keywords could not be reached. With three keywords and
    // threshold 3, taking one back gives 2; taking back the last one gives 0. A lower value or a
    // text that is no number is left alone.
    if (whole && value > list->count()) threshold->setText(QString::number(list->count()));
    EnableRuleButtons(false);
}

// ---- Destinations and the edit state ----------------------------------------------------------

void Route_Form::chkOutputOptions_Click(int32_t i)
{
    // Reads the state of the box instead of toggling anything, so it can be run at any time and
    // repeated: after a click, after loading a rule and after the import has ticked the box.
    const bool on = chkOutputOptions[i]->isChecked();
    switch (i) {
    case 0:
        txtTargetPath->setEnabled(on);
        cmdSelectRoutePath->setEnabled(on);
        // Only UNMATCHED may recreate the import sub-folders.
        if (cmbRoutingRule->currentText() == unmatchedRuleName()) {
            // The test goes by the text selected in the rule list, not by m_editedRuleName, which
            // during a load still names the previous rule. The selection must therefore be set
            // before a rule is loaded.
            RecreateImportSubDirectories_Checkbox->setEnabled(true);
        } else {
            RecreateImportSubDirectories_Checkbox->setEnabled(false);
            RecreateImportSubDirectories_Checkbox->setChecked(false);
        }
        break;
    case 1:
        txtTargetEmail->setEnabled(on);
        break;
    case 2:
        for (QWidget* w : {static_cast<QWidget*>(txtFTPServer), static_cast<QWidget*>(RuleFTP_Port_TextBox),
                           static_cast<QWidget*>(txtFTPUsername), static_cast<QWidget*>(txtFTPPassword),
                           static_cast<QWidget*>(FTP_TargetFolder_TextBox),
                           static_cast<QWidget*>(RuleFTPAllowPlain_CheckBox),
                           static_cast<QWidget*>(RuleFTPCAFile_TextBox)})
            w->setEnabled(on);
        break;
    default:
        break;
    }
    ruleControlChanged(chkOutputOptions[i]);
}

// Locks the rule list when the control differs from the current rule. It never unlocks: typing the
// stored value back leaves the lock on until a method that calls EnableRuleButtons(true) runs,
// such as a save. Without a current rule there is nothing to compare and it does nothing.
void Route_Form::ruleControlChanged(QWidget* control)
{
    TrapAndGoOn(kModule, QStringLiteral("ruleControlChanged"), [&] {
        RouteRule_Class* rule = editedRule();
        if (!rule) return;
        for (const SettingsControlBinding& b : std::as_const(m_ruleBindings)) {
            // A radio button is found through the options of its group's binding, other controls
            // through the control itself. For a text box the cast gives null, which matches no
            // button in the options.
            const bool ofControl =
                b.control == control || b.options.contains(qobject_cast<QAbstractButton*>(control));
            if (ofControl && !SettingsBinding::ShowsStored(b, *rule)) {
                EnableRuleButtons(false);
                return;
            }
        }
    });
}

// ---- The rule order -------------------------------------------------------------------------

void Route_Form::cmdOrderRules_Click()
{
    const QString proc = QStringLiteral("cmdOrderRules_Click");
    cmdSaveRule_Click();
    // A rule whose edits are on screen only stays there.
    if (m_ruleTextRefused) return;
    // Kept as text because refillRuleList rebuilds the list and the rule may have moved to another
    // index in the meantime.
    const QString remembered = cmbRoutingRule->currentText();
    TrapAndGoOn(kModule, proc, [&] {
        Route_Class* route = RequireSettings().CurrentRoute();
        if (!route) return;
        // The window gets the collection itself and, as its starting order, the names shown in the
        // rule list. It lives only inside this trap, so it is gone again before the list is
        // refilled.
        RoutingRuleOrder_Form order(route->RoutingRules(), this);
        for (int i = 0; i < cmbRoutingRule->count(); ++i)
            order.RoutingRule_ListBox->addItem(cmbRoutingRule->itemText(i));
        ShowModal(order);
    });
    // Done after an error as well, so that the list shows the order the collection really has. The
    // same rule is selected again and its values have not changed, so the editor does not need a
    // new load.
    refillRuleList(remembered);
    EnableRuleButtons(true);
}
