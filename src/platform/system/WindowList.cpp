/*
 * Collects window titles over a connection to the X server that lasts for one call. topLevelTitles
 * opens the display, looks up the atoms it needs and reads the client list from the root window.
 * If that yields no usable list, walk descends the window tree instead. Both ways get each title
 * through titleOf, which reads its properties with property(). Windows may vanish between two
 * requests, so a missing reply counts as no data and not as an error.
 */
#include "platform/system/WindowList.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace WindowList {
namespace {
// Owns the connection for the length of a scope. xcb_connect returns an object even when it fails,
// so the caller has to ask xcb_connection_has_error, and the disconnect is due in either case.
struct Connection
{
    explicit Connection(const QByteArray& display)
        : c(xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen))
    {
    }
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    xcb_connection_t* c;
    int screen = 0;
};

// xcb hands out replies allocated with malloc, which the caller must release with free, not
// delete.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The 1 asks for an existing atom only: a name the server does not know gives XCB_ATOM_NONE and is
// not created. property() then returns nothing for it.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(qstrlen(name)), name), nullptr),
        &std::free);
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

struct Atoms
{
    xcb_atom_t clientList = XCB_ATOM_NONE, netWmName = XCB_ATOM_NONE, utf8 = XCB_ATOM_NONE;
};

// A property's bytes, when it has the type asked for (any type: XCB_ATOM_ANY).
QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, uint8_t* format)
{
    if (prop == XCB_ATOM_NONE) return QByteArray();
    // The length counts 32-bit units, so at most 4 MiB are read and a longer value is cut there.
    const Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 1u << 20), nullptr), &std::free);
    // On a type mismatch the server still replies, with the actual type but no value, so the type
    // has to be compared here.
    if (!r || r->type == XCB_ATOM_NONE || (type != XCB_ATOM_ANY && r->type != type)) return QByteArray();
    // Written only on success; a caller that presets 0 can tell a missing property by it.
    if (format) *format = r->format;
    const int length = xcb_get_property_value_length(r.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())), length);
}

QString titleOf(xcb_connection_t* c, const Atoms& atoms, xcb_window_t w)
{
    const QByteArray utf8 = property(c, w, atoms.netWmName, atoms.utf8, nullptr);
    if (!utf8.isEmpty()) return QString::fromUtf8(utf8);
    // WM_NAME is Latin-1 (STRING) or, from most toolkits, UTF-8 in a compound-text
    // property; UTF-8 that decodes cleanly is taken as such.
    const QByteArray raw = property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, nullptr);
    if (raw.isEmpty()) return QString();
    const QString asUtf8 = QString::fromUtf8(raw);
    // A lone byte E9, for example, is not valid UTF-8 and decodes to the replacement character, so
    // the bytes are read again as Latin-1, giving "é".
    return asUtf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(raw) : asUtf8;
}

[[nodiscard]] bool mapped(xcb_connection_t* c, xcb_window_t w)
{
    const Reply<xcb_get_window_attributes_reply_t> r(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
    // Viewable means that the window and all its ancestors are mapped, so walk loses no viewable
    // window when it skips the subtree of one that is not.
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Depth first below w: a window's children before the window itself.
void walk(xcb_connection_t* c, const Atoms& atoms, xcb_window_t w, QStringList* titles, int depth)
{
    // Bounds the recursion; the root is depth 0.
    if (depth > 32) return;
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr),
                                             &std::free);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        if (!mapped(c, children[i])) continue;
        walk(c, atoms, children[i], titles, depth + 1);
        const QString title = titleOf(c, atoms, children[i]);
        if (!title.isEmpty()) titles->push_back(title);
    }
}
} // namespace

bool topLevelTitles(QStringList* titles, QString* error, const QString& display)
{
    // Cleared first, so a failure leaves an empty list. titles must not be null, while error may
    // be.
    titles->clear();
    const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display.toLocal8Bit();
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("No X display (a Wayland session does not list other programs' windows)");
        return false;
    }
    Connection conn(name);
    if (xcb_connection_has_error(conn.c)) {
        if (error) *error = QStringLiteral("Cannot open the X display ") + QString::fromLocal8Bit(name);
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(conn.c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < conn.screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        if (error) *error = QStringLiteral("The X display has no screen");
        return false;
    }
    const xcb_window_t root = it.data->root;
    Atoms atoms;
    atoms.clientList = atom(conn.c, "_NET_CLIENT_LIST");
    atoms.netWmName = atom(conn.c, "_NET_WM_NAME");
    atoms.utf8 = atom(conn.c, "UTF8_STRING");

    uint8_t format = 0;
    const QByteArray list = property(conn.c, root, atoms.clientList, XCB_ATOM_WINDOW, &format);
    // A missing list leaves format at 0, and an empty one has no bytes; both fall through to the
    // tree walk.
    if (format == 32 && !list.isEmpty()) {
        const auto* ids = reinterpret_cast<const xcb_window_t*>(list.constData());
        // Window ids take 4 bytes each, so 12 bytes are 3 windows.
        const qsizetype count = list.size() / static_cast<qsizetype>(sizeof(xcb_window_t));
        // Listed windows are not tested with mapped(), so one that is not viewable counts here,
        // unlike in walk.
        for (qsizetype i = 0; i < count; ++i) {
            const QString title = titleOf(conn.c, atoms, ids[i]);
            if (!title.isEmpty()) titles->push_back(title);
        }
        return true;
    }
    // The root's own title is not collected, as walk adds only the titles of children.
    walk(conn.c, atoms, root, titles, 0);
    return true;
}
} // namespace WindowList
