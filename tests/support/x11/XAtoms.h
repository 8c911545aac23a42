#pragma once
// The atoms of one test connection, interned in batches (every request first, then the replies)
// and cached.

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <xcb/xcb.h>

namespace tilary::xtest {

class XClient;

class XAtoms {
public:
    explicit XAtoms(XClient& x) : x_(x) {}
    // Interns the names not cached yet, in one batch.
    void intern(std::initializer_list<std::string_view> names);
    // XCB_ATOM_NONE when the server does not answer.
    xcb_atom_t operator[](std::string_view name);
    // The atom's name, for messages ("#123" when the server does not know it).
    std::string name(xcb_atom_t atom);

private:
    XClient& x_;
    std::map<std::string, xcb_atom_t, std::less<>> atoms_;
    std::map<xcb_atom_t, std::string> names_;
};

} // namespace tilary::xtest
