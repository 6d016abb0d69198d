// Starting host threads inside the host layer: a refusal by the host is a
// cause to report, not an exception escaping into the game.
#pragma once

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

// True once for each start that a test asked to be refused.
bool osTakeInjectedThreadFailure();
// The engine's fatal report for a thread that could not be started (cause is
// an errno value); never returns.
[[noreturn]] void osThreadStartFailed(int cause);

// Starts fn on a new thread held in t; 0, or the host's cause (an errno value)
// when no thread could be made, t then unchanged.
template <class F>
int osStartThread(std::thread& t, F&& fn)
{
    if (osTakeInjectedThreadFailure())
        return EAGAIN;
    try
    {
        t = std::thread(std::forward<F>(fn));
    }
    catch (const std::system_error& e)
    {
        return e.code().value() ? e.code().value() : EAGAIN;
    }
    return 0;
}
