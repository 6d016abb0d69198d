#include "engine/app/Reset.h"

#include "engine/app/Application.h"
#include "engine/app/InputManager.h"
#include "engine/app/Startup.h"
#include "platform/os/os.h"
#include "platform/pad/pad.h"
#include "platform/video/video.h"

#include <cstdio>
#include <cstdlib>

volatile int egcn_reset::_restartDemand = egcn_reset::RESTART_NONE;

namespace
{
// On the host, reset starts the game again from its start-up with the same
// options (the save folder is untouched); the system menu and power off end
// it normally. The restarted game goes on counting frames from here, so an
// input script and -frames= carry on across the reset.
void exitProcess(int demand)
{
    if (demand == egcn_reset::EXIT_RESET)
    {
        char resume[64];
        std::snprintf(resume, sizeof resume, "%u,%u", unsigned(g_startup.frameIndex + 1), unsigned(vidGetFrameCount()));
        // Shots still being written belong to the frames before the reset.
        vidFinishShots();
        osRestart(resume);
    }
    int status = demand == egcn_reset::EXIT_POWER_OFF ? osShutdownStatus() : 0;
    // A shot asked for and not written fails the run.
    if (vidFinishShots() && status == 0)
        status = 1;
    std::fflush(nullptr);
    std::exit(status);
}
} // namespace

void disableAllWiiControlerSpeaker()
{
    for (int c = 0; c < 4; ++c)
        padControlSpeaker(c, false);
}

void egcn_reset::instalCallbacks()
{
    osSetResetCallback(&egcn_reset::resetCallback);
    osSetPowerCallback(&egcn_reset::powerCallback);
}

void egcn_reset::resetCallback()
{
    disableAllWiiControlerSpeaker();
    eInputManager::resetVibration();
    osReport("Restart request.....\n");
    _restartDemand = RESTART_RESET;
}

void egcn_reset::powerCallback()
{
    disableAllWiiControlerSpeaker();
    eInputManager::resetVibration();
    osReport("Power off request.....\n");
    _restartDemand = RESTART_POWER_OFF;
}

void egcn_reset::checkRestartDemand()
{
    // The host's signals arrive here, on the main thread.
    osPollSignals();
    const int demand = _restartDemand;
    if (demand == RESTART_NONE)
        return;
    vidSetBlack(true);
    vidFlush();
    vidWaitForRetrace();
    if (eApplication::_SoundHooks.removeSmplsAndTerminate)
        eApplication::_SoundHooks.removeSmplsAndTerminate();
    // A network match ends in order: the peers are told this machine leaves.
    if (eApplication::_NetHooks.stop)
        eApplication::_NetHooks.stop();
    _restartDemand = RESTART_NONE;
    switch (demand)
    {
    case RESTART_RESET:
        osReport("Reseting...\n");
        exitProcess(EXIT_RESET);
        break;
    case RESTART_MENU:
        osReport("Back to WII system browser...\n");
        exitProcess(EXIT_MENU);
        break;
    default:
        osReport("Power off going DOWN, Down, down...\n");
        exitProcess(EXIT_POWER_OFF);
        break;
    }
    osReport("Bye bye....\n");
}
