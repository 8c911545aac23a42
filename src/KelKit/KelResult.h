#pragma once
// The outcome of the few kit operations that can fail with a reason the caller shows (running a
// tool, parsing or checking a version): a value or an error, never an exception.

#include <utility>
#include <variant>

namespace kel {

template <typename T, typename E> class KelResult {
public:
    KelResult(T value) : storage_(std::in_place_index<0>, std::move(value)) {}
    KelResult(E error) : storage_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return storage_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only valid when ok() / !ok() respectively.
    const T& value() const& { return std::get<0>(storage_); }
    T&& value() && { return std::get<0>(std::move(storage_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const E& error() const { return std::get<1>(storage_); }

private:
    std::variant<T, E> storage_;
};

// Success without a value.
template <typename E> class KelResult<void, E> {
public:
    KelResult() = default;
    KelResult(E error) : storage_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return storage_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const E& error() const { return std::get<1>(storage_); }

private:
    std::variant<std::monostate, E> storage_;
};

} // namespace kel
