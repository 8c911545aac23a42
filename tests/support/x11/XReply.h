#pragma once
// Ownership of xcb replies: they are allocated with malloc and freed with free.

#include <cstdlib>
#include <memory>

namespace tilary::xtest {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using XReply = std::unique_ptr<T, FreeReply>;

} // namespace tilary::xtest
