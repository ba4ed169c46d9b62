// Closing the console asks the game to quit, and a handler that the system
// ends the process after (a closing Windows console) returns only once the
// game has saved and ended, or when its wait runs out. Runs natively and,
// built for Windows, under Wine (which cannot show a console window: there
// the Windows handler is handed its events directly).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "console_close.h"

#ifdef _WIN32
#include <windows.h>

#include "console_control_windows.h"
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

struct HandlerRun {
    bool answer = false;
    bool saved_when_answered = false;
};

// Plays the game's side of a closing console: `handler` runs on its own
// thread as the system runs it; the "game" waits for the quit request,
// "saves" after `save_ms` and says it has ended. What the handler answered
// and whether the save was done by then are returned.
HandlerRun close_while_game_saves(const std::function<bool()>& handler, int save_ms) {
    console_close_reset_for_test();
    std::atomic<bool> saved{false};
    HandlerRun run;
    std::thread system_thread([&] {
        run.answer = handler();
        run.saved_when_answered = saved.load();
    });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!console_close_requested() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(console_close_requested()) << "the handler asked the game to quit";
    std::this_thread::sleep_for(std::chrono::milliseconds(save_ms));
    saved.store(true);
    console_close_game_ended();
    system_thread.join();
    return run;
}

TEST(ConsoleClose, TheWaitLastsUntilTheGameHasSavedAndEnded) {
    // The save takes longer than a thread switch, so that a handler that
    // did not wait would be caught returning before it.
    const HandlerRun run = close_while_game_saves(
        [] {
            console_close_note_request();
            return console_close_wait_for_end(kConsoleCloseWaitMs);
        },
        150);
    EXPECT_TRUE(run.answer) << "the game ended within the wait";
    EXPECT_TRUE(run.saved_when_answered) << "the handler returned before the save";
}

TEST(ConsoleClose, TheWaitEndsWhenTheGameNeverDoes) {
    console_close_reset_for_test();
    EXPECT_FALSE(console_close_wait_for_end(30)) << "a game that never ends does not hold the handler";
}

TEST(ConsoleClose, AGameThatHasAlreadyEndedLetsTheHandlerGoAtOnce) {
    console_close_reset_for_test();
    console_close_game_ended();
    EXPECT_TRUE(console_close_wait_for_end(kConsoleCloseWaitMs));
}

TEST(ConsoleClose, OnlyTheFirstInterruptIsTheGamesToHandle) {
    console_close_reset_for_test();
    EXPECT_FALSE(console_close_requested());
    EXPECT_TRUE(console_close_note_interrupt()) << "the first Ctrl+C quits the game";
    EXPECT_TRUE(console_close_requested());
    EXPECT_FALSE(console_close_note_interrupt()) << "a second one, while quitting, is the system's";
    console_close_reset_for_test();
    EXPECT_FALSE(console_close_requested());
    EXPECT_TRUE(console_close_note_interrupt()) << "the reset forgets the interrupts";
    console_close_reset_for_test();
}

TEST(ConsoleClose, TheWaitIsWithinTheFiveSecondsWindowsAllows) {
    EXPECT_GE(kConsoleCloseWaitMs, 2000u) << "time enough for a save";
    EXPECT_LT(kConsoleCloseWaitMs, 5000u) << "Windows ends the process five seconds after a close";
}

#ifdef _WIN32

TEST(ConsoleCloseWindows, CloseLogoffAndShutdownWaitForTheSave) {
    for (const DWORD type : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
        SCOPED_TRACE(type);
        const HandlerRun run = close_while_game_saves([type] { return console_control_answer(type) != 0; }, 150);
        EXPECT_TRUE(run.answer) << "the event is handled";
        EXPECT_TRUE(run.saved_when_answered) << "the handler returned before the save";
    }
}

TEST(ConsoleCloseWindows, CtrlCAndCtrlBreakQuitOnceThenFallToWindows) {
    for (const DWORD type : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
        SCOPED_TRACE(type);
        console_close_reset_for_test();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(console_control_answer(type), 1) << "handled: the game quits and saves";
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kConsoleCloseWaitMs))
            << "an interrupt does not wait: the process goes on to save";
        EXPECT_TRUE(console_close_requested());
        EXPECT_EQ(console_control_answer(type), 0) << "a second one ends the process";
    }
    console_close_reset_for_test();
}

TEST(ConsoleCloseWindows, OtherEventsAreNotTheGames) {
    console_close_reset_for_test();
    EXPECT_EQ(console_control_answer(99), 0);
    EXPECT_FALSE(console_close_requested());
}

#else

// Runs `body` in a child process (signal dispositions stay its own) and
// gives its exit code.
int in_child(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ConsoleCloseLinux, AHangUpBecomesAQuitRequest) {
    const int code = in_child([] {
        console_close_watch();
        raise(SIGHUP);
        return console_close_requested() ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << "1: no quit request; 129: SIGHUP ended the process";
}

TEST(ConsoleCloseLinux, AHangUpThatWasIgnoredStaysIgnored) {
    const int code = in_child([] {
        signal(SIGHUP, SIG_IGN);  // as nohup starts a program
        console_close_watch();
        raise(SIGHUP);
        struct sigaction now {};
        sigaction(SIGHUP, nullptr, &now);
        return !console_close_requested() && now.sa_handler == SIG_IGN ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

#endif

}  // namespace
