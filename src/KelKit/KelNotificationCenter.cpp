/*
 * Delivers named notifications to observers registered by name. Registrations are shared objects
 * in a mutex-guarded list. When no main loop is set, post delivers at once on the calling thread;
 * otherwise it queues a task that holds only a weak reference to the list. Delivery copies the
 * matching registrations under the lock and calls them after releasing it. Removal clears a
 * registration's active flag, so a copy taken before the removal skips it.
 */
#include "KelKit/KelNotificationCenter.h"

#include <mutex>
#include <vector>

namespace kel {

namespace {

struct Registration {
    std::uint64_t id;
    std::string name;
    KelNotificationCenter::Observer observer;
    // Cleared by removeObserver under the lock but read by deliver without it, which is why it is
    // atomic.
    std::atomic<bool> active{true};
};

} // namespace

struct KelNotificationCenter::State {
    std::mutex mutex;
    std::uint64_t nextId = 1;
    std::vector<std::shared_ptr<Registration>> registrations;
};

KelNotificationCenter& KelNotificationCenter::defaultCenter() {
    // Never destroyed: deliveries may still be queued on the loop while the process exits.
    static KelNotificationCenter* center = new KelNotificationCenter();
    return *center;
}

// The state is shared so that queued tasks can hold a weak reference to it.
KelNotificationCenter::KelNotificationCenter() : state_(std::make_shared<State>()) {}
KelNotificationCenter::~KelNotificationCenter() = default;

void KelNotificationCenter::setMainLoop(platform::MainLoop* loop) {
    loop_.store(loop);
}

KelObserverToken KelNotificationCenter::addObserver(std::string name, Observer observer) {
    auto reg = std::make_shared<Registration>();
    reg->name = std::move(name);
    reg->observer = std::move(observer);
    std::lock_guard lock(state_->mutex);
    // Ids start at 1 and are handed out under the lock, so two threads adding at the same time
    // never get the same one.
    reg->id = state_->nextId++;
    state_->registrations.push_back(reg);
    return KelObserverToken(reg->id);
}

void KelNotificationCenter::removeObserver(KelObserverToken token) {
    if (!token) return;
    std::lock_guard lock(state_->mutex);
    auto& regs = state_->registrations;
    for (auto it = regs.begin(); it != regs.end(); ++it) {
        // A token whose id is not in the list is ignored.
        if ((*it)->id == token.id()) {
            (*it)->active.store(false);
            regs.erase(it);
            return;
        }
    }
}

void KelNotificationCenter::deliver(const std::shared_ptr<State>& state, const KelNotification& note) {
    std::vector<std::shared_ptr<Registration>> targets;
    {
        std::lock_guard lock(state->mutex);
        // Names must match exactly; observers run in the order they were added.
        for (const auto& reg : state->registrations)
            if (reg->name == note.name) targets.push_back(reg);
    }
    // Observers run without the lock so that they may add or remove observers and post again.
    for (const auto& reg : targets)
        if (reg->active.load()) reg->observer(note);
}

void KelNotificationCenter::post(std::string name, std::any object) {
    KelNotification note{std::move(name), std::move(object)};
    platform::MainLoop* loop = loop_.load();
    if (!loop) {
        deliver(state_, note);
        return;
    }
    // A center destroyed before the loop gets round to it delivers nothing.
    std::weak_ptr<State> weak = state_;
    loop->post([weak, note = std::move(note)] {
        if (auto state = weak.lock()) deliver(state, note);
    });
}

} // namespace kel
