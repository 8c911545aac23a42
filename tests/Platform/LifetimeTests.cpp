#include "Platform/Lifetime.h"
#include "Platform/ManualMainLoop.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using platform::Lifetime;
using platform::ManualMainLoop;

namespace {

struct Owner {
    int calls = 0;
    Lifetime lifetime;
};

TEST(Lifetime, AClosureRunsWhileItsOwnerLivesAndNotAfter) {
    ManualMainLoop loop(0);
    auto owner = std::make_unique<Owner>();
    auto* raw = owner.get();
    int afterwards = 0;
    loop.every(1, owner->lifetime.guard([raw, &afterwards] {
        ++raw->calls;
        ++afterwards;
    }));
    loop.advance(2);
    EXPECT_EQ(owner->calls, 2);
    owner.reset();
    loop.advance(3);
    EXPECT_EQ(afterwards, 2);
}

TEST(Lifetime, ResultsPassThroughAndAreValueInitialisedOnceTheOwnerIsGone) {
    auto owner = std::make_unique<Owner>();
    auto number = owner->lifetime.guard([] { return 7; });
    auto flag = owner->lifetime.guard([] { return true; });
    std::function<std::string(const std::string&)> echo =
        owner->lifetime.guard([](const std::string& s) { return s; });
    EXPECT_EQ(number(), 7);
    EXPECT_TRUE(flag());
    EXPECT_EQ(echo("text"), "text");
    EXPECT_TRUE(number.ownerAlive());
    owner.reset();
    EXPECT_FALSE(number.ownerAlive());
    EXPECT_EQ(number(), 0);
    EXPECT_FALSE(flag());
    EXPECT_EQ(echo("text"), "");
}

TEST(Lifetime, ArgumentsAreForwardedAsTheyCame) {
    Owner owner;
    int out = 0;
    auto take = owner.lifetime.guard([](std::unique_ptr<int> p, int& target) { target = *p; });
    take(std::make_unique<int>(5), out); // a move-only value and a reference
    EXPECT_EQ(out, 5);
    // A closure with state keeps it between calls; a const one is callable as const.
    auto counter = owner.lifetime.guard([n = 0]() mutable { return ++n; });
    counter();
    EXPECT_EQ(counter(), 2);
    const auto constant = owner.lifetime.guard([] { return 3; });
    EXPECT_EQ(constant(), 3);
    // Through std::function with the signatures the ports use.
    std::function<void(const std::string&, int)> port =
        owner.lifetime.guard([&](const std::string& s, int n) { out = static_cast<int>(s.size()) + n; });
    port("abc", 10);
    EXPECT_EQ(out, 13);
}

TEST(Lifetime, AClosureThatDestroysItsOwnerIsSafeAndSilencesTheOthersAtOnce) {
    ManualMainLoop loop(0);
    auto owner = std::make_unique<Owner>();
    int laterCalls = 0, secondRound = 0;
    std::function<void()> later = owner->lifetime.guard([&laterCalls] { ++laterCalls; });
    std::function<void()> destroy = owner->lifetime.guard([&] {
        owner.reset();
        // The owner is gone while this closure still runs: the others must know it already.
        later();
        ++secondRound;
    });
    destroy();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(laterCalls, 0);
    EXPECT_EQ(secondRound, 1);
    destroy();
    EXPECT_EQ(secondRound, 1);
}

TEST(Lifetime, EndSilencesEveryClosureAndAnyGuardedLater) {
    Owner owner;
    int calls = 0;
    auto before = owner.lifetime.guard([&] { ++calls; });
    owner.lifetime.end();
    owner.lifetime.end();
    auto after = owner.lifetime.guard([&] { ++calls; });
    before();
    after();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(owner.lifetime.ended());
}

// A member that calls back while it is destroyed (a registration whose removal reports, a timer
// fired on teardown) must find its owner's closures silent when the Lifetime is the last member.
struct CallsOnDestruction {
    std::function<void()> fn;
    ~CallsOnDestruction() {
        if (fn) fn();
    }
};

struct OrderedOwner {
    explicit OrderedOwner(int& counter) : reached(counter) {
        member.fn = lifetime.guard([this] { ++this->reached; });
    }
    int& reached;
    CallsOnDestruction member;
    Lifetime lifetime; // last: dies first
};

TEST(Lifetime, DeclaredLastItDiesBeforeTheMembersThatCallBack) {
    int reached = 0;
    { OrderedOwner owner(reached); }
    EXPECT_EQ(reached, 0);
}

} // namespace
