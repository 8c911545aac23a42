#pragma once
// Callbacks for one kind of event, called in registration order, each removable through the
// Subscription that add() returns. Callbacks may add and remove callbacks (themselves included)
// while the list calls out: a callback removed during a round is not called for the rest of it, one
// added is called in the same round. Main thread only.

#include "Platform/Subscription.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

template <class... Args> class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    // An empty callback registers nothing (and returns an empty handle).
    Subscription add(Callback fn) {
        if (!fn) return {};
        auto entry = std::make_shared<Entry>(Entry{std::move(fn), false});
        state_->entries.push_back(entry);
        return Subscription([state = std::weak_ptr<State>(state_), entry = std::weak_ptr<Entry>(entry)] {
            auto s = state.lock();
            auto e = entry.lock();
            if (!s || !e) return;
            e->removed = true;
            // A callback may be running now: it is dropped once the outermost round is over.
            if (s->depth == 0) s->compact();
        });
    }

    // Calls every callback that is registered when its turn comes.
    void notify(Args... args) const {
        // Held for the round: a callback may destroy the list's owner.
        auto state = state_;
        Round round(*state);
        for (std::size_t i = 0; i < state->entries.size(); ++i) {
            auto entry = state->entries[i]; // kept alive while it runs, even if it removes itself
            if (!entry->removed) entry->fn(args...);
        }
    }

    std::size_t size() const {
        return static_cast<std::size_t>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                                      [](const auto& e) { return !e->removed; }));
    }
    bool empty() const { return size() == 0; }

private:
    struct Entry {
        Callback fn;
        bool removed;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
        int depth = 0; // rounds under way (a callback may start another)
        void compact() {
            std::erase_if(entries, [](const auto& e) { return e->removed; });
        }
    };
    struct Round {
        explicit Round(State& s) : state(s) { ++state.depth; }
        ~Round() {
            if (--state.depth == 0) state.compact();
        }
        Round(const Round&) = delete;
        Round& operator=(const Round&) = delete;
        State& state;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace platform
