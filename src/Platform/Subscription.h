#pragma once
// A registration that ends with its handle. The registering object keeps the handle as a member;
// destroying the handle (or reset()) removes the callback, so nothing calls into an object that is
// gone. Move-only; an empty handle removes nothing, and a handle may outlive what it registered with.

#include <functional>
#include <utility>

namespace platform {

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    // `cancel` runs once, when the handle is reset or destroyed.
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    // Removes the registration now; safe to call repeatedly.
    void reset() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }
    // True while the handle holds a registration.
    explicit operator bool() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

} // namespace platform
