/*
 * Exercises a process runner that starts an executable directly with its arguments, collects the
 * exit status and both output streams, and reports failures as typed errors with a kind, an errno
 * code and a description in two languages. The static run() returns the outcome directly, while
 * runAsync hands it to a completion that is posted on a main loop; SignallingLoop lets the test
 * wait for that post and then run it with runPending. Requests can add an environment, a working
 * directory, a cancellation token, an output callback and a full-stdout flag. The file also covers
 * the bounded output buffer, PATH lookup and the UTF-8 helpers that repair output.
 */
#include "KelKit/KelProcessRunner.h"
#include "KelKit/KelTextUtil.h"
#include "KelServicesTestSupport.h"

#include <chrono>
#include <csignal>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kel {
namespace {

using kel::servicetest::ScopedEnvironmentVariable;
using kel::servicetest::SignallingLoop;
using kel::servicetest::TempFolder;

// Absolute, because the runner does no PATH search; a bare "sh" fails to launch.
const std::filesystem::path kShell = "/bin/sh";

// The whole script travels as the single argument after -c, so /bin/sh parses it while the runner
// passes it on untouched.
KelProcessRequest shell(std::string script) {
    KelProcessRequest request;
    request.executable = kShell;
    request.arguments = {"-c", std::move(script)};
    return request;
}

// 10,000 lines of ten bytes each: 100,000 bytes whose every position is recognisable.
const char* kHundredThousandBytes = "i=0; while [ $i -lt 10000 ]; do printf '%09d\\n' $i; i=$((i+1)); done";

std::string expectedHundredThousandBytes() {
    std::string out;
    char line[16];
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(line, sizeof line, "%09d\n", i);
        out += line;
    }
    return out;
}

// A nonzero exit is still a successful outcome that carries exitCode 3; only a failed launch turns
// the result into an error.
TEST(KelProcessRunner, CollectsExitCodeAndBothStreams) {
    const auto outcome = KelProcessRunner::run(shell("printf 'to out'; printf 'to err' >&2; exit 3"));
    ASSERT_TRUE(outcome) << outcome.error().errorDescription(KelLanguage::en);
    EXPECT_EQ(outcome->exitCode, 3);
    EXPECT_EQ(outcome->standardOutput, "to out");
    EXPECT_EQ(outcome->standardError, "to err");
}

// kill -TERM $$ signals the shell itself, and the runner reports 128 plus the signal number, the
// way a shell sets $? for a killed command.
TEST(KelProcessRunner, ASignalledChildReportsTheShellStyleStatus) {
    const auto outcome = KelProcessRunner::run(shell("kill -TERM $$"));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->exitCode, 128 + SIGTERM);
}

TEST(KelProcessRunner, KeepsTheLast32768BytesOfStdoutUnlessAskedForAll) {
    const std::string all = expectedHundredThousandBytes();
    // tee copies the 100,000 bytes to stderr, so both streams carry identical data.
    const std::string script = std::string("(") + kHundredThousandBytes + ") | tee /dev/stderr";

    auto request = shell(script);
    const auto tail = KelProcessRunner::run(request);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->standardOutput, all.substr(all.size() - 32768));
    EXPECT_EQ(tail->standardError, all.substr(all.size() - 32768));

    // captureFullStdout lifts the cap for stdout only; onOutput sees every chunk of both streams
    // before any trimming, which is why streamed reaches 200,000 bytes.
    request.captureFullStdout = true;
    std::string streamed;
    request.onOutput = [&](std::string_view chunk) { streamed.append(chunk); };
    const auto full = KelProcessRunner::run(request);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->standardOutput, all);
    EXPECT_EQ(full->standardError, all.substr(all.size() - 32768)); // always cut
    EXPECT_EQ(streamed.size(), 2 * all.size());                     // both streams, every byte
}

TEST(KelProcessRunner, BoundedBufferTrimsFromTheFront) {
    BoundedBuffer tail(false);
    // 32,760 + 10 = 32,770 bytes, two over the cap, so two 'a's drop from the front, leaving
    // 32,758 'a's followed by the digits at offset 32,758.
    tail.appendOut(std::string(32760, 'a'));
    tail.appendOut("0123456789");
    EXPECT_EQ(tail.out().size(), 32768u);
    EXPECT_EQ(tail.out().substr(0, 2), "aa");
    EXPECT_EQ(tail.out().substr(32758), "0123456789");

    BoundedBuffer full(true);
    // With true, stdout keeps all 40,000 bytes, while stderr is still cut to 32,768.
    full.appendOut(std::string(40000, 'a'));
    full.appendErr(std::string(40000, 'e'));
    EXPECT_EQ(full.out().size(), 40000u);
    EXPECT_EQ(full.err().size(), 32768u);
}

TEST(KelProcessRunner, MergesTheEnvironmentOnlyWhenGiven) {
    ScopedEnvironmentVariable inherited("KEL_RUNNER_INHERITED", "from parent");
    ScopedEnvironmentVariable replaced("KEL_RUNNER_REPLACED", "old");
    const std::string script =
        "printf '%s|%s|%s' \"$KEL_RUNNER_INHERITED\" \"$KEL_RUNNER_REPLACED\" \"$KEL_RUNNER_ADDED\"";

    // Without an environment the child inherits the parent's. When one is given, its entries
    // override or add to the inherited ones rather than replacing them, and "a $b; c" arrives as a
    // literal value.
    auto request = shell(script);
    const auto plain = KelProcessRunner::run(request);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->standardOutput, "from parent|old|");

    request.environment =
        std::map<std::string, std::string>{{"KEL_RUNNER_REPLACED", "new"}, {"KEL_RUNNER_ADDED", "a $b; c"}};
    const auto merged = KelProcessRunner::run(request);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->standardOutput, "from parent|new|a $b; c");
}

TEST(KelProcessRunner, UsesTheWorkingDirectoryAndTheNullDeviceAsInput) {
    TempFolder tmp;
    // readlink shows that stdin is the null device, so cat meets end of input at once and adds
    // nothing after the two path lines.
    auto request = shell("pwd; readlink /proc/self/fd/0; cat");
    request.workingDirectory = tmp.path();
    const auto outcome = KelProcessRunner::run(request);
    ASSERT_TRUE(outcome);
    // Compared with the canonical path, so a temporary folder reached through a symbolic link
    // still matches what pwd prints.
    EXPECT_EQ(outcome->standardOutput, std::filesystem::canonical(tmp.path()).string() + "\n/dev/null\n");

    // A working directory that does not exist is a launch failure, not an exit code from the
    // child.
    request.workingDirectory = tmp / "missing";
    const auto missing = KelProcessRunner::run(request);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), KelProcessError::Kind::launchFailed);
}

TEST(KelProcessRunner, PassesArgumentsVerbatimWithoutAShellOrPathSearch) {
    // The semicolon, $HOME and * reach echo unchanged because no shell sits in between.
    const auto echo = KelProcessRunner::run("/bin/echo", {"a; echo injected", "$HOME", "*"});
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->standardOutput, "a; echo injected $HOME *\n");

    // A bare name is not looked up on PATH, so this fails even though /bin/sh exists.
    const auto relative = KelProcessRunner::run("sh", {"-c", "true"});
    ASSERT_FALSE(relative);
    EXPECT_EQ(relative.error().kind(), KelProcessError::Kind::launchFailed);
}

TEST(KelProcessRunner, AMissingExecutableFailsWithTheLaunchError) {
    const auto outcome = KelProcessRunner::run("/nonexistent/kel-tool", {});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind(), KelProcessError::Kind::launchFailed);
    // code() carries the errno from the failed launch, and the description joins the path with the
    // system message.
    EXPECT_EQ(outcome.error().code(), ENOENT);
    EXPECT_EQ(outcome.error().errorDescription(KelLanguage::en),
              "Could not launch '/nonexistent/kel-tool': No such file or directory.");
}

TEST(KelProcessRunner, ACancelledTokenStopsTheRunBeforeLaunch) {
    TempFolder tmp;
    auto token = std::make_shared<KelProcessCancellation>();
    token->cancel();
    // The missing marker file proves the script never ran; the run also leaves the token in its
    // cancelled state.
    auto request = shell("touch '" + (tmp / "launched").string() + "'");
    request.cancellation = token;
    const auto outcome = KelProcessRunner::run(request);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind(), KelProcessError::Kind::cancelled);
    EXPECT_FALSE(std::filesystem::exists(tmp / "launched"));
    EXPECT_TRUE(token->isCancelled());
}

TEST(KelProcessRunner, CancellingWhileRunningTerminatesTheChild) {
    SignallingLoop loop;
    auto token = std::make_shared<KelProcessCancellation>();
    // echo $$ prints the shell's pid, and exec lets sleep take over that same pid, so seen names
    // the process that is still running. The callback cancels as soon as a whole line has arrived.
    auto request = shell("echo $$; exec sleep 600");
    request.cancellation = token;
    std::string seen;
    request.onOutput = [&](std::string_view chunk) {
        seen.append(chunk);
        if (seen.find('\n') != std::string::npos) token->cancel();
    };
    std::optional<KelProcessRunner::Outcome> result;
    KelProcessRunner runner(loop);
    runner.runAsync(request, [&](KelProcessRunner::Outcome o) { result.emplace(std::move(o)); });

    // The completion is posted only once the child has ended; an uncancelled sleep 600 would
    // outlast the 20 s wait.
    ASSERT_TRUE(loop.waitForPosts(1)) << "the child was not terminated";
    loop.runPending();
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().kind(), KelProcessError::Kind::cancelled);
    const pid_t child = std::stoi(seen);
    // Signal 0 only tests whether the pid exists, and an unreaped zombie would still pass, so
    // failure here shows the child was both killed and reaped.
    EXPECT_NE(::kill(child, 0), 0); // gone and reaped
}

TEST(KelProcessRunner, AGrandchildHoldingThePipesDoesNotKeepTheRunWaiting) {
    SignallingLoop loop;
    std::optional<KelProcessRunner::Outcome> result;
    KelProcessRunner runner(loop);
    // The background sleep inherits the output pipes and keeps them open after the shell exits, so
    // finishing shows the run ends on the shell's exit rather than on end of file.
    runner.runAsync(shell("sleep 600 & echo $!"),
                    [&](KelProcessRunner::Outcome o) { result.emplace(std::move(o)); });
    const bool finished = loop.waitForPosts(1);
    loop.runPending();
    ASSERT_TRUE(finished && result && *result);
    const pid_t grandchild = std::stoi((*result)->standardOutput);
    // A successful kill proves the grandchild was still alive, and SIGKILL also clears it away.
    EXPECT_EQ(::kill(grandchild, SIGKILL), 0); // still running: the run did not wait for it
}

TEST(KelProcessRunner, RunAsyncDeliversOnTheLoop) {
    SignallingLoop loop;
    std::optional<KelProcessRunner::Outcome> result;
    KelProcessRunner runner(loop);
    runner.runAsync(shell("printf done"), [&](KelProcessRunner::Outcome o) { result.emplace(std::move(o)); });
    // The post comes from a background thread, but the completion itself runs only inside
    // runPending on the test thread.
    ASSERT_TRUE(loop.waitForPosts(1));
    EXPECT_FALSE(result); // not before the loop runs the completion
    loop.runPending();
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->standardOutput, "done");
}

// Tells the test when the last copy of a completion is gone, on whichever thread that happens.
class DropSignal {
public:
    // Holds a reference to a promise the test owns, so the promise must outlive every DropSignal.
    explicit DropSignal(std::promise<void>& dropped) : dropped_(dropped) {}
    // Copying is deleted so that set_value runs once per object; a second set_value on the same
    // promise would throw.
    DropSignal(const DropSignal&) = delete;
    DropSignal& operator=(const DropSignal&) = delete;
    ~DropSignal() { dropped_.set_value(); }

private:
    std::promise<void>& dropped_;
};

TEST(KelProcessRunner, ARunnerDestroyedWhileARunGoesOnPostsNothingAndLeavesTheRunAlone) {
    auto loop = std::make_unique<SignallingLoop>();
    auto runner = std::make_unique<KelProcessRunner>(*loop);
    auto token = std::make_shared<KelProcessCancellation>();
    auto request = shell("exec sleep 600");
    request.cancellation = token;
    std::promise<void> dropped;
    // The shared pointer lives only in the completion after the reset below, so the promise is
    // fulfilled exactly when the run releases that completion.
    auto signal = std::make_shared<DropSignal>(dropped);
    bool called = false;
    runner->runAsync(request, [&called, signal](KelProcessRunner::Outcome) { called = true; });
    signal.reset();
    runner.reset();
    EXPECT_FALSE(token->isCancelled()) << "the runner's end does not stop the tool";
    loop.reset(); // the run must not post into the loop that is gone
    // Cancelling ends the sleep, which lets the detached run finish and drop its completion
    // without calling it.
    token->cancel();
    ASSERT_EQ(dropped.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the run did not finish";
    EXPECT_FALSE(called);
}

TEST(KelProcessRunner, ACompletionPostedBeforeTheRunnerWentDoesNotRun) {
    SignallingLoop loop;
    auto runner = std::make_unique<KelProcessRunner>(loop);
    bool called = false;
    // The completion is already queued before the runner is destroyed, and the queued task must
    // then skip it when runPending runs it.
    runner->runAsync(shell("true"), [&](KelProcessRunner::Outcome) { called = true; });
    ASSERT_TRUE(loop.waitForPosts(1));
    runner.reset();
    loop.runPending();
    EXPECT_FALSE(called);
}

TEST(KelProcessRunner, OutputStringsRepairBrokenUtf8) {
    // \377 cannot appear in UTF-8, so stdoutString replaces it, while the two stderr bytes form a
    // complete sequence and decode to the expected character.
    const auto outcome = KelProcessRunner::run(shell("printf 'a\\377b'; printf '\\303\\274' >&2"));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->stdoutString(), "a\xEF\xBF\xBD"
                                       "b");
    EXPECT_EQ(outcome->stderrString(), "ü");
}

// For nonZeroExit, the trimmed stderr text is the description in both languages; empty or
// whitespace-only text falls back to the generic message with the code. The other kinds have their
// own Turkish texts.
TEST(KelProcessError, DescriptionsInTheKitLanguage) {
    const struct {
        KelProcessError error;
        std::string en;
        std::string tr;
    } cases[] = {
        {KelProcessError::nonZeroExit(1, "  denied \n"), "denied", "denied"},
        {KelProcessError::nonZeroExit(2, ""), "Process exited with code 2.", "Process exited with code 2."},
        {KelProcessError::nonZeroExit(7, " \n\t"), "Process exited with code 7.",
         "Process exited with code 7."},
        {KelProcessError::binaryNotFound("tccutil"), "Required executable 'tccutil' was not found.",
         "Gerekli 'tccutil' aracı bulunamadı."},
        {KelProcessError::cancelled(), "Operation cancelled.", "İşlem iptal edildi."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.errorDescription(KelLanguage::en), c.en);
        EXPECT_EQ(c.error.errorDescription(KelLanguage::tr), c.tr);
    }
}

TEST(KelProcessRunner, FindsExecutablesOnlyInAbsolutePathEntries) {
    TempFolder tmp;
    // A relative entry, an empty temporary folder and then /bin; lookup skips the relative entry
    // and returns the first match it finds in an absolute one.
    ScopedEnvironmentVariable path("PATH", "relative/bin:" + tmp.path().string() + ":/bin:/usr/bin");
    EXPECT_EQ(KelProcessRunner::findExecutable("sh"), std::filesystem::path("/bin/sh"));
    // A name that contains a slash is refused rather than resolved against PATH.
    EXPECT_FALSE(KelProcessRunner::findExecutable("../sh"));
    EXPECT_FALSE(KelProcessRunner::findExecutable("kel-no-such-tool"));
}

TEST(KelTextUtil, Utf8TailAndRepair) {
    using namespace textutil;
    // The tail length counts a lead byte plus the continuation bytes that follow it when the
    // sequence is unfinished; it is 0 for a complete sequence or for a byte that cannot lead one.
    EXPECT_EQ(utf8IncompleteTailLength("ab\xC3"), 1u);
    EXPECT_EQ(utf8IncompleteTailLength("ab\xE2\x82"), 2u);
    EXPECT_EQ(utf8IncompleteTailLength("ab\xF0\x9F\x98"), 3u);
    EXPECT_EQ(utf8IncompleteTailLength("ab\xC3\xBC"), 0u);
    EXPECT_EQ(utf8IncompleteTailLength("ab\xFF"), 0u);
    EXPECT_TRUE(isValidUtf8("Türkçe €"));
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")); // a surrogate
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));     // overlong
    // The truncated sequence in the middle becomes a single replacement sequence, and the bytes on
    // both sides stay as they are.
    EXPECT_EQ(utf8Repaired("x\xE2\x82y"), "x\xEF\xBF\xBDy");
}

} // namespace
} // namespace kel
