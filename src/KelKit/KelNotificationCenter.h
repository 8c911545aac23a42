#pragma once
// Named notifications inside the process. Observers run on the main loop that the application
// sets once; without one (tests, tools) they run synchronously in post().

#include "Platform/MainLoop.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kel {

// Posted with the new KelLanguage as its object.
inline constexpr std::string_view kelLanguageDidChange = "com.kelvanor.languageDidChange";

struct KelNotification {
    std::string name;
    std::any object;
};

// Identifies one observer registration; an empty token removes nothing.
class KelObserverToken {
public:
    KelObserverToken() = default;
    explicit KelObserverToken(std::uint64_t id) : id_(id) {}
    std::uint64_t id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }

private:
    std::uint64_t id_ = 0;
};

class KelNotificationCenter {
public:
    using Observer = std::function<void(const KelNotification&)>;

    static KelNotificationCenter& defaultCenter();

    KelNotificationCenter();
    ~KelNotificationCenter();
    KelNotificationCenter(const KelNotificationCenter&) = delete;
    KelNotificationCenter& operator=(const KelNotificationCenter&) = delete;

    // Set once by the application (nullptr delivers synchronously again). The loop must outlive
    // the deliveries it is handed.
    void setMainLoop(platform::MainLoop* loop);

    // Observes notifications named `name`. Callable from any thread.
    KelObserverToken addObserver(std::string name, Observer observer);
    // An observer removed before its turn is not called, also for notifications already posted.
    // Safe from any thread and from inside any observer, including the one being removed.
    void removeObserver(KelObserverToken token);

    // Delivers to the observers registered when delivery happens. Callable from any thread.
    void post(std::string name, std::any object = {});

private:
    struct State;
    static void deliver(const std::shared_ptr<State>& state, const KelNotification& note);

    std::shared_ptr<State> state_;
    std::atomic<platform::MainLoop*> loop_{nullptr};
};

} // namespace kel
