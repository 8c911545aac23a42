#include "Platform/CallbackList.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using platform::CallbackList;
using platform::Subscription;

namespace {

TEST(CallbackList, CallsInRegistrationOrderUntilEachHandleGoes) {
    CallbackList<const std::string&> list;
    std::string seen;
    auto a = list.add([&](const std::string& s) { seen += "a" + s; });
    auto b = list.add([&](const std::string& s) { seen += "b" + s; });
    {
        auto c = list.add([&](const std::string& s) { seen += "c" + s; });
        list.notify("1");
    }
    b.reset();
    b.reset();
    list.notify("2");
    EXPECT_EQ(seen, "a1b1c1a2");
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(list.add(nullptr)) << "an empty callback registers nothing";
}

// Each case changes the list from inside a round; `first` and `second` are what the two rounds call.
TEST(CallbackList, ChangesDuringARoundTakeEffectAtOnce) {
    enum class Change { removeSelf, removeLater, removeEarlier, addOne };
    struct Case {
        Change change;
        std::string first, second;
    };
    const Case cases[] = {
        {Change::removeSelf, "ABC", "AC"},
        {Change::removeLater, "AB", "AB"},
        {Change::removeEarlier, "ABC", "BC"},
        {Change::addOne, "ABCD", "ABCD"},
    };
    for (const auto& c : cases) {
        CallbackList<> list;
        std::string seen;
        Subscription a, b, cc, added;
        bool done = false;
        a = list.add([&] { seen += "A"; });
        b = list.add([&] {
            seen += "B";
            if (done) return;
            done = true;
            switch (c.change) {
            case Change::removeSelf:
                b.reset(); // destroys nothing this call still needs
                break;
            case Change::removeLater:
                cc.reset();
                break;
            case Change::removeEarlier:
                a.reset();
                break;
            case Change::addOne:
                added = list.add([&] { seen += "D"; });
                break;
            }
        });
        cc = list.add([&] { seen += "C"; });
        list.notify();
        EXPECT_EQ(seen, c.first) << static_cast<int>(c.change);
        seen.clear();
        list.notify();
        EXPECT_EQ(seen, c.second) << static_cast<int>(c.change);
    }
}

TEST(CallbackList, HandlesMoveAndMayOutliveTheList) {
    auto list = std::make_unique<CallbackList<int>>();
    int sum = 0;
    Subscription moved;
    {
        auto original = list->add([&](int n) { sum += n; });
        moved = std::move(original);
        EXPECT_FALSE(original);
    } // the moved-from handle removes nothing
    list->notify(2);
    EXPECT_EQ(sum, 2);
    EXPECT_TRUE(moved);
    list.reset();
    moved.reset(); // the list is gone: nothing to remove, nothing to crash
    EXPECT_FALSE(moved);
}

// A listener that destroys the object holding the list and the other registrations: the rest of
// the round calls nothing more.
struct Hub {
    CallbackList<> list;
    Subscription first, second;
};

TEST(CallbackList, ACallbackThatDestroysTheListsOwnerEndsTheRound) {
    auto hub = std::make_unique<Hub>();
    int secondCalls = 0;
    hub->first = hub->list.add([&] { hub.reset(); });
    hub->second = hub->list.add([&] { ++secondCalls; });
    hub->list.notify();
    EXPECT_EQ(hub, nullptr);
    EXPECT_EQ(secondCalls, 0);
}

} // namespace
