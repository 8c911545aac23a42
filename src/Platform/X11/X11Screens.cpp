/*
 * Builds the screen list and keeps it current. The preprocessor marks the list stale and drops the
 * cache as soon as a relevant event is read; the drain-end hook reads once per drain and calls
 * onChanged_ only when the list differs from last_. screens() serves from cache_ until it is
 * dropped, and read() assembles a fresh list from root geometry, RandR monitors and client struts.
 * Until start sets last_, a stale drain compares against an empty list.
 */
#include "Platform/X11/X11Screens.h"

#include "Platform/X11/WindowProbe.h"

#include <algorithm>
#include <xcb/randr.h>

namespace platform::x11 {

X11Screens::X11Screens(X11Session& session, std::function<void()> onChanged)
    : s_(session), onChanged_(std::move(onChanged)), compositor_(session) {
    // A preprocessor runs while the connection reads the event, so pullAvailable in screens()
    // drops the cache before the cache check.
    invalidation_ = s_.addPreprocessor([this](const xcb_generic_event_t& e) {
        if (!invalidates(e)) return;
        stale_ = true;
        cache_.reset();
    });
    reread_ = s_.addDrainEndHook([this] {
        if (!stale_) return;
        stale_ = false;
        // The cache was dropped, so this call reads the server again.
        auto now = screens();
        if (now == last_) return;
        last_ = std::move(now);
        if (onChanged_) onChanged_();
    });
}

bool X11Screens::invalidates(const xcb_generic_event_t& e) const {
    std::uint8_t type = e.response_type & 0x7f;
    const auto& a = s_.atoms();
    if (type == XCB_CONFIGURE_NOTIFY)
        return reinterpret_cast<const xcb_configure_notify_event_t&>(e).window == s_.root();
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto& pe = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        // On the root, work area and client list changes matter; on any other window, only its
        // strut properties do.
        if (pe.window == s_.root()) return pe.atom == a.NET_WORKAREA || pe.atom == a.NET_CLIENT_LIST;
        return pe.atom == a.NET_WM_STRUT || pe.atom == a.NET_WM_STRUT_PARTIAL;
    }
    return s_.hasRandr() && (type == s_.randrEventBase() + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                             type == s_.randrEventBase() + XCB_RANDR_NOTIFY);
}

void X11Screens::start() {
    last_ = screens();
    compositor_.start();
}

// Names are cached; a failed lookup returns an empty name and is not cached, so it is retried next
// time.
std::string X11Screens::atomName(xcb_atom_t atom) {
    if (auto it = atomNames_.find(atom); it != atomNames_.end()) return it->second;
    auto r = s_.conn().reply<xcb_get_atom_name_reply_t>(xcb_get_atom_name(s_.c(), atom).sequence);
    if (!r) return {};
    std::string name(xcb_get_atom_name_name(r.get()),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(r.get())));
    // Atom names never change meaning while the server runs.
    atomNames_.emplace(atom, name);
    return name;
}

std::vector<ScreenInfo> X11Screens::screens() {
    if (!s_.usable()) return {};
    // Events already sent (a monitor switched off, say) count before the memory is trusted.
    s_.conn().pullAvailable();
    if (cache_) return *cache_;
    auto fresh = read();
    // A failed read is not remembered.
    if (!fresh.empty() && s_.usable()) cache_ = fresh;
    return fresh;
}

std::vector<ScreenInfo> X11Screens::read() {
    std::vector<ScreenInfo> out;
    auto* c = s_.c();
    // Everything goes out before any reply is awaited.
    auto rootCookie = xcb_get_geometry(c, s_.root());
    // A sequence of 0 stands for no request sent. The final argument of 1 asks for active monitors
    // only.
    unsigned monitorsSeq = s_.hasRandr() ? xcb_randr_get_monitors(c, s_.root(), 1).sequence : 0;
    auto clients = WindowProbe::rootWindowList(s_, s_.atoms().NET_CLIENT_LIST);
    std::vector<WindowProbe> probes;
    if (clients) {
        probes.reserve(clients->size());
        for (auto w : *clients)
            probes.emplace_back(s_, w, probe::strut | probe::wmState);
    }
    auto rootGeometry = s_.conn().reply<xcb_get_geometry_reply_t>(rootCookie.sequence);
    auto monitors = monitorsSeq ? s_.conn().reply<xcb_randr_get_monitors_reply_t>(monitorsSeq) : nullptr;
    // Without root geometry the probes are still collected before the empty list is returned.
    if (!rootGeometry) {
        for (auto& p : probes)
            p.collect();
        return out;
    }
    Size root{static_cast<double>(rootGeometry->width), static_cast<double>(rootGeometry->height)};

    std::vector<Strut> struts;
    for (auto& p : probes) {
        WindowFacts f = p.collect();
        // Windows that are gone, have no strut or are iconic cut nothing.
        if (!f.exists || !f.strut || f.iconic()) continue;
        Strut s = *f.strut;
        // The four-value form spans each whole edge; it was parsed without the root's size.
        s.leftEndY = std::min(s.leftEndY, root.height - 1);
        s.rightEndY = std::min(s.rightEndY, root.height - 1);
        s.topEndX = std::min(s.topEndX, root.width - 1);
        s.bottomEndX = std::min(s.bottomEndX, root.width - 1);
        if (!s.isEmpty()) struts.push_back(s);
    }

    struct Monitor {
        Rect frame;
        xcb_atom_t name;
        bool primary;
    };
    std::vector<Monitor> list;
    if (monitors) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            const auto* m = it.data;
            // Zero-sized monitors are skipped.
            if (m->width == 0 || m->height == 0) continue;
            list.push_back({{static_cast<double>(m->x), static_cast<double>(m->y),
                             static_cast<double>(m->width), static_cast<double>(m->height)},
                            m->name,
                            m->primary != 0});
        }
    }
    if (list.empty()) {
        // Without RandR monitors, the whole root becomes one primary, unnamed screen.
        list.push_back({{0, 0, root.width, root.height}, XCB_ATOM_NONE, true});
    } else {
        // Primary monitors move to the front; stable_partition keeps the RandR order within each
        // group.
        std::stable_partition(list.begin(), list.end(), [](const Monitor& m) { return m.primary; });
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& m = list[i];
        ScreenInfo info;
        info.frame = m.frame;
        info.visibleFrame = visibleFrame(m.frame, root, struts);
        if (m.name != XCB_ATOM_NONE) {
            info.number = m.name;
            info.localizedName = atomName(m.name);
        } else {
            // Unnamed entries are numbered by position, so the root fallback is screen 1.
            info.number = static_cast<std::uint32_t>(i + 1);
            info.localizedName = "Screen";
        }
        out.push_back(std::move(info));
    }
    return out;
}

} // namespace platform::x11
