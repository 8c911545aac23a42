/*
 * Maps atom names to atoms and back for one test connection, keeping two caches. intern sends
 * every missing request before reading any reply, so a batch costs one round trip; operator[] and
 * name ask the server only on a cache miss.
 */
#include "support/x11/XAtoms.h"

#include "support/x11/XClient.h"
#include "support/x11/XReply.h"

#include <vector>

namespace tilary::xtest {

void XAtoms::intern(std::initializer_list<std::string_view> names) {
    std::vector<std::pair<std::string_view, xcb_intern_atom_cookie_t>> pending;
    for (auto name : names)
        if (!atoms_.contains(name))
            pending.emplace_back(
                name, xcb_intern_atom(x_.c(), 0, static_cast<std::uint16_t>(name.size()), name.data()));
    for (const auto& [name, cookie] : pending) {
        XReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(x_.c(), cookie, nullptr));
        // A failed reply caches XCB_ATOM_NONE under the name, so later lookups of it never ask
        // again; only real atoms enter names_.
        const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        atoms_.emplace(std::string(name), atom);
        if (atom != XCB_ATOM_NONE) names_.emplace(atom, std::string(name));
    }
}

xcb_atom_t XAtoms::operator[](std::string_view name) {
    if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
    intern({name});
    // Cannot miss: intern stored an entry for this name, even a failed one.
    return atoms_.find(name)->second;
}

std::string XAtoms::name(xcb_atom_t atom) {
    if (auto it = names_.find(atom); it != names_.end()) return it->second;
    XReply<xcb_get_atom_name_reply_t> r(
        xcb_get_atom_name_reply(x_.c(), xcb_get_atom_name(x_.c(), atom), nullptr));
    // Not cached, so a later call asks the server again.
    if (!r) return "#" + std::to_string(atom);
    std::string text(xcb_get_atom_name_name(r.get()),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(r.get())));
    names_.emplace(atom, text);
    atoms_.emplace(text, atom);
    return text;
}

} // namespace tilary::xtest
