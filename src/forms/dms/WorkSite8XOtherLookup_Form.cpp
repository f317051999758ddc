/*
 * Lets the operator search WorkSite for a custom attribute value, a user or a class and returns
 * the chosen id for one ZDX field. ShowDialog keeps one window between calls; showFor connects,
 * shows it modally and returns m_lookupValue once it closes. In between, search fills the tree
 * with rows whose hidden keys hold the ids, and cmdSelect_Click takes the id back out of the key.
 * A connection serves a single showing, and m_database comes from its session, so closeConnection
 * drops both together. Failures travel as LookupError up to showFor or cmdSearch_Click, which show
 * them.
 */
#include "forms/dms/WorkSite8XOtherLookup_Form.h"

#include "connectors/worksite/WorkSite8X_Code.h"
#include "forms/FormControls_Code.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("WorkSite8XOtherLookup_Form");
// Used both for restoring the position in the constructor and for saving it on Select and Cancel,
// so the two must stay the same.
const QString kPositionKey = QStringLiteral("WorkSite8XOtherLookup");
// The rows a search may bring; a search that brings this many may have left some out.
constexpr int32_t kMaxSearchRows = 20000;

QPointer<WorkSite8XOtherLookup_Form>& keptWindow()
{
    // The QPointer turns null by itself when the window is deleted, for example along with its
    // owner, and ShowDialog then makes a new one.
    static QPointer<WorkSite8XOtherLookup_Form> window;
    return window;
}

// A client failure inside the window's steps, with the client's description.
struct LookupError
{
    QString description;
};

[[noreturn]] void lookupFails(const QString& description)
{
    // Never returns, so the code after a failed check can use the pointer it tested.
    throw LookupError{description};
}

ZDX_Field_Class& fieldOf(int32_t index)
{
    ZDX_Class* zdx = RequireSettings().CurrentZDX();
    if (!zdx) lookupFails(QStringLiteral("No ZDX is loaded"));
    auto field = zdx->Fields().item_index(index);
    // The index counts from 0 but the message from 1: index 4 is reported as field 5.
    if (!field) lookupFails(QStringLiteral("The ZDX has no field %1").arg(index + 1));
    return *field;
}

QPushButton* button(const QString& caption, const QString& name, QWidget* owner)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(name);
    // Enter in the search box only moves the focus: no button takes it as its default.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

WorkSite8XOtherLookup_Form::WorkSite8XOtherLookup_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WorkSite8XOtherLookup_Form"));
    setWindowTitle(QStringLiteral("WorkSite Lookup"));
    lblSearchCriteria = new QLabel(QStringLiteral("Search Criteria"), this);
    lblSearchCriteria->setObjectName(QStringLiteral("lblSearchCriteria"));
    txtSearchCriteria = new QLineEdit(this);
    txtSearchCriteria->setObjectName(QStringLiteral("txtSearchCriteria"));
    cmdSearch = button(QStringLiteral("&Search"), QStringLiteral("cmdSearch"), this);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdSelect = button(QStringLiteral("Select"), QStringLiteral("cmdSelect"), this);
    cmdCancel = button(QStringLiteral("Cancel"), QStringLiteral("cmdCancel"), this);
    // Stays off until a search has brought at least one row.
    cmdSelect->setEnabled(false);

    connect(txtSearchCriteria, &QLineEdit::returnPressed, this, [this] { cmdSearch->setFocus(); });
    connect(cmdSearch, &QPushButton::clicked, this, &WorkSite8XOtherLookup_Form::cmdSearch_Click);
    connect(cmdSelect, &QPushButton::clicked, this, &WorkSite8XOtherLookup_Form::cmdSelect_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &WorkSite8XOtherLookup_Form::cmdCancel_Click);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (TreeView1->topLevelItemCount() > 0) cmdSelect_Click();
    });

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(lblSearchCriteria);
    searchRow->addWidget(txtSearchCriteria, 1);
    searchRow->addWidget(cmdSearch);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(buttons);
    resize(460, 420);
    // Comes after the default resize, so that size cannot overwrite what is restored here.
    FormControls_Code::PositionFormFromSettings(*this, kPositionKey, true);
}

WorkSite8XOtherLookup_Form::~WorkSite8XOtherLookup_Form()
{
    // For a window deleted while a connection is still open.
    closeConnection();
}

WorkSite8XOtherLookup_Form* WorkSite8XOtherLookup_Form::kept()
{
    return keptWindow().data();
}

QString WorkSite8XOtherLookup_Form::ShowDialog(int32_t fieldIndex, const FieldValueOf& fieldValue, QWidget* owner)
{
    QPointer<WorkSite8XOtherLookup_Form>& window = keptWindow();
    // The owner matters only when the window is made; later calls reuse it with the parent it
    // already has.
    if (!window) window = new WorkSite8XOtherLookup_Form(owner);
    return window->showFor(fieldIndex, fieldValue);
}

QString WorkSite8XOtherLookup_Form::showFor(int32_t fieldIndex, const FieldValueOf& fieldValue)
{
    m_fieldIndex = fieldIndex;
    m_fieldValue = fieldValue;
    try {
        ZDX_Class* zdx = RequireSettings().CurrentZDX();
        if (!zdx) lookupFails(QStringLiteral("No ZDX is loaded"));
        // Read before connecting, so a missing field is reported without a connection being
        // opened.
        const int32_t kind = fieldOf(fieldIndex).WorkSite8XBrowseButtonType();
        const QString server = zdx->WorkSite8XServer();
        m_connection = std::make_unique<WorkSite8X_Code::Connection>();
        QString error, loginError;
        if (!WorkSite8X_Code::Connect(*m_connection, server, zdx->WorkSite8XUserid(), zdx->WorkSite8XPassword(),
                                      &error, &loginError)) {
            Debug_Code::LogMessage(error, Debug_Code::Warning);
            // A refused connection has its own message naming the server, so this path logs the
            // error and returns here instead of throwing LookupError.
            closeConnection();
            WorkSite8X_Code::ShowConnectFailure(server);
            return QString();
        }
        // Connect can return true and still have filled loginError; that counts as a failure too.
        if (!loginError.isEmpty()) lookupFails(loginError);
        WorkSite::Session& session = *m_connection->session;
        if (!zdx->WorkSite8XDatabase().isEmpty()) {
            m_database = session.DatabaseNamed(zdx->WorkSite8XDatabase());
        } else {
            const QList<WorkSite::Database*> all = session.Databases();
            // With no database named in the ZDX, the first one of the session is used; an empty
            // list gives null, which the check below reports.
            m_database = all.isEmpty() ? nullptr : all.first();
        }
        if (!m_database) lookupFails(session.lastError());
        const QString product = QCoreApplication::applicationName();
        // 2, 3 and 4 are the kinds that search can fill the tree for.
        if (kind == 2) setWindowTitle(product + QStringLiteral(" - WorkSite Custom Attribute Lookup"));
        else if (kind == 3) setWindowTitle(product + QStringLiteral(" - WorkSite User Lookup"));
        else if (kind == 4) setWindowTitle(product + QStringLiteral(" - WorkSite Class Lookup"));
    } catch (const LookupError& e) {
        // The connection is let go before the box opens, so it is not held while the operator
        // reads the message.
        closeConnection();
        WorkSite8X_Code::ShowWorksiteError(e.description);
        return QString();
    } catch (const std::exception& e) {
        closeConnection();
        WorkSite8X_Code::ShowWorksiteError(QString::fromLocal8Bit(e.what()));
        return QString();
    }
    ShowModal(*this);
    // A window closed without Select or Cancel still lets its connection go.
    closeConnection();
    // The answer comes from the member, not from the dialog's result code: Select stores an id
    // there and Cancel empties it. Closing the connection does not touch it.
    return m_lookupValue;
}

void WorkSite8XOtherLookup_Form::cmdSearch_Click()
{
    // Lasts to the end of the method, whether the search succeeds or throws.
    ScreenPointer::Scope hourglass(ScreenPointer::Hourglass);
    try {
        search();
    } catch (const LookupError& e) {
        WorkSite8X_Code::ShowWorksiteError(e.description);
    } catch (const std::exception& e) {
        WorkSite8X_Code::ShowWorksiteError(QString::fromLocal8Bit(e.what()));
    }
}

void WorkSite8XOtherLookup_Form::search()
{
    // closeConnection clears these members, so a search needs the connection made by the current
    // showFor.
    if (!m_connection || !m_connection->session || !m_database) lookupFails(QStringLiteral("Not connected"));
    // The same constant is compared with the number of hits below; the two have to change
    // together.
    m_connection->session->SetMaxSearchRows(kMaxSearchRows);
    bool overflow = false;
    ZDX_Field_Class& field = fieldOf(m_fieldIndex);
    const int32_t kind = field.WorkSite8XBrowseButtonType();

    // The parent value: the value of the first custom-attribute field of the parent's number.
    const QString parentAttribute = field.WorkSite8XParentCustomAttribute().trimmed();
    // Only the text "0" switches the parent filter off here.
    const bool noParent = parentAttribute == QLatin1String("0");
    bool filterOn = false;
    QString parentValue;
    if (!noParent) {
        ZDX_Class* zdx = RequireSettings().CurrentZDX();
        for (int32_t i = 0; zdx && i < zdx->Fields().Count(); ++i) {
            auto other = zdx->Fields().item_index(i);
            if (other && other->WorkSite8XCustomAttribute().trimmed() == parentAttribute &&
                other->WorkSite8XBrowseButtonType() == 2) {
                // Set by finding the parent field, even if that field has no value yet. With
                // filterOn true and an empty parentValue the filters below reject every row;
                // without such a field filterOn stays false and nothing is filtered.
                filterOn = true;
                parentValue = m_fieldValue ? m_fieldValue(i) : QString();
                break;
            }
        }
    }

    // Cleared only after the field and its parent have been read, so a failure up to here leaves
    // the earlier rows in place.
    TreeView1->clear();
    const QString criteria = txtSearchCriteria->text().trimmed();
    qsizetype count = 0;
    const auto add = [this](const QString& key, const QString& text) {
        auto* item = new QTreeWidgetItem(TreeView1, {text});
        // The text is what the operator sees; the key, a two-character prefix and the id, stays
        // hidden in the item for cmdSelect_Click.
        item->setData(0, Qt::UserRole, key);
    };
    if (kind == 2) {
        const QString number = field.WorkSite8XCustomAttribute().trimmed();
        // An attribute number that is not a plain whole number skips the query, and the tree stays
        // empty without a message.
        if (Common_Functions::IsUnsignedWholeNumber(number)) {
            // The attribute's number is an offset from kCustomBase: "12" searches kCustomBase +
            // 12.
            const QList<WorkSite::CustomValue> values = m_database->SearchCustomValues(
                criteria, WorkSite::kCustomBase + number.toInt(), 3, true, &overflow);
            // An empty list alone just means no hits; it is a failure only when the database also
            // gives an error text.
            if (values.isEmpty() && !m_database->lastError().isEmpty()) lookupFails(m_database->lastError());
            // Counted before blank ids and the parent filter remove rows, because the limit
            // applies to what the search brought: 20000 hits of which 5 are listed still give the
            // overflow message.
            count = values.size();
            for (const WorkSite::CustomValue& v : values) {
                if (v.id.trimmed().isEmpty()) continue;
                // Keeps a value only when it has a parent whose id equals the parent field's
                // value, ignoring case.
                if (!noParent && filterOn &&
                    !(v.hasParent && !parentValue.isEmpty() &&
                      v.parentId.compare(parentValue, Qt::CaseInsensitive) == 0))
                    continue;
                add(QStringLiteral("k_") + v.id, v.description);
            }
        }
    } else if (kind == 3) {
        // Users are not filtered by the parent value.
        const QList<WorkSite::User> users = m_database->SearchUsers(criteria, 3, true, &overflow);
        if (users.isEmpty() && !m_database->lastError().isEmpty()) lookupFails(m_database->lastError());
        count = users.size();
        for (const WorkSite::User& u : users)
            if (!u.id.trimmed().isEmpty()) add(QStringLiteral("u_") + u.id, u.fullName);
    } else if (kind == 4) {
        const QList<WorkSite::DocumentClass> classes = m_database->SearchClasses(criteria, 3, true, &overflow);
        if (classes.isEmpty() && !m_database->lastError().isEmpty()) lookupFails(m_database->lastError());
        count = classes.size();
        for (const WorkSite::DocumentClass& c : classes) {
            if (c.id.trimmed().isEmpty()) continue;
            // Classes are matched by prefix, not by a parent id: with the parent value "ab" the
            // class "ABC" stays and "XAB" is left out.
            if (!noParent && filterOn &&
                !(!parentValue.isEmpty() && c.id.toUpper().startsWith(parentValue.toUpper())))
                continue;
            add(QStringLiteral("c_") + c.id, c.description);
        }
    }
    // The client was told to bring no more than this many, so reaching the limit is the sign that
    // hits may be missing.
    if (count == kMaxSearchRows)
        MsgBox(QStringLiteral("A Results overflow has occurred!\r\nPlease refine your search text.\r\nYou may not be "
                              "seeing all the search Results"),
               MsgBoxStyle::Information);
    // Waiting events run here, and a Cancel among them would close the connection. Code added
    // after this line must not use m_database without checking it again.
    QCoreApplication::processEvents();
    cmdSelect->setEnabled(TreeView1->topLevelItemCount() > 0);
}

void WorkSite8XOtherLookup_Form::cmdSelect_Click()
{
    // A failure while reading the row is swallowed, so the window still closes its connection,
    // saves its position and ends.
    TrapQuietlyAndGoOn([&] {
        const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
        if (!selected.isEmpty()) {
            const QString key = selected.front()->data(0, Qt::UserRole).toString();
            // The prefix must be one of those search writes. Only the first two characters are
            // cut, so an id may contain an underscore itself: "k_A_1" gives "A_1".
            if (key.startsWith(QLatin1String("k_")) || key.startsWith(QLatin1String("u_")) ||
                key.startsWith(QLatin1String("c_")))
                m_lookupValue = key.mid(2);
        }
    });
    // Closed here already, before the window ends; the later call in showFor then finds nothing
    // left to close.
    closeConnection();
    FormControls_Code::SaveFormPosition(*this, kPositionKey);
    QDialog::done(QDialog::Accepted);
}

void WorkSite8XOtherLookup_Form::cmdCancel_Click()
{
    // Emptied so that showFor returns "" and not an id picked in an earlier showing of the kept
    // window.
    m_lookupValue.clear();
    closeConnection();
    FormControls_Code::SaveFormPosition(*this, kPositionKey);
    QDialog::done(QDialog::Rejected);
}

void WorkSite8XOtherLookup_Form::reject()
{
    // Qt calls reject for Esc and for the window's close button, so both leave the same way as
    // Cancel. cmdCancel_Click must end with done, because calling reject there would come back
    // here without end.
    cmdCancel_Click();
}

void WorkSite8XOtherLookup_Form::closeConnection()
{
    // Cleared first, because the database comes from the session that is about to close.
    m_database = nullptr;
    // An error while closing is trapped, so the reset below still runs; this matters in the
    // destructor, which also comes through here.
    if (m_connection) TrapQuietlyAndGoOn([&] { m_connection->close(); });
    // Leaves the pointer null, which lets the method be called repeatedly: Select, showFor and the
    // destructor can each call it for the same showing.
    m_connection.reset();
}
