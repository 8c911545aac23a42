#pragma once
// Closures handed to something that may outlive their owner (the main loop, a port, another
// service) and must stand down once the owner is gone. The owner keeps one Lifetime member and
// wraps each such closure:
//
//     loop_.after(delay, lifetime_.guard([this] { settle(); }));
//
// The Lifetime must die FIRST: declare it as the owner's last member (members die in reverse
// order), or call end() at the top of the destructor. Otherwise a member that fires a callback
// while it is destroyed reaches an owner that is half gone.
//
// A guarded closure takes any arguments and forwards them. Once the owner is gone it does nothing;
// where the wrapped closure returns a value, it returns a value-initialised one (false, 0, empty).
// The check holds no reference while the closure runs, so a closure that destroys its owner is
// safe, and guarded closures it reaches afterwards (in the same call) already do nothing.
//
// Call guarded closures on the owner's thread only (moving or destroying them elsewhere is fine):
// the check and the call are not atomic against the owner's destruction.

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

template <class Fn> class Guarded {
public:
    Guarded(std::weak_ptr<const int> token, Fn fn) : token_(std::move(token)), fn_(std::move(fn)) {}

    template <class... Args>
    requires std::invocable<Fn&, Args...> std::invoke_result_t<Fn&, Args...>
    operator()(Args&&... args) { return call(fn_, std::forward<Args>(args)...); }
    template <class... Args>
    requires std::invocable<const Fn&, Args...> std::invoke_result_t<const Fn&, Args...>
    operator()(Args&&... args) const { return call(fn_, std::forward<Args>(args)...); }

    // False once the owner is gone.
    bool ownerAlive() const { return !token_.expired(); }

private:
    template <class F, class... Args> std::invoke_result_t<F&, Args...> call(F& fn, Args&&... args) const {
        using Result = std::invoke_result_t<F&, Args...>;
        static_assert(std::is_void_v<Result> ||
                          (!std::is_reference_v<Result> && std::is_default_constructible_v<Result>),
                      "a guarded closure returns nothing or a value it can make up when its owner is gone");
        if (token_.expired()) {
            if constexpr (std::is_void_v<Result>)
                return;
            else
                return Result{};
        }
        // Nothing of *this is touched after the call: it may have destroyed the closure itself.
        return std::invoke(fn, std::forward<Args>(args)...);
    }

    std::weak_ptr<const int> token_;
    Fn fn_;
};

class Lifetime {
public:
    Lifetime() = default;
    ~Lifetime() = default;
    // The closures point at one owner: a copy or a move would make them lie.
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    // `fn` wrapped so that it does nothing once this Lifetime ended.
    template <class Fn> Guarded<std::decay_t<Fn>> guard(Fn&& fn) const {
        return Guarded<std::decay_t<Fn>>(token_, std::forward<Fn>(fn));
    }

    // Ends the owner's life early, for a destructor that must silence its closures before its own
    // work; closures guarded afterwards never run. Safe to call repeatedly.
    void end() { token_.reset(); }
    bool ended() const { return token_ == nullptr; }

private:
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

} // namespace platform
