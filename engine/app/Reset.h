// The reset and power buttons. The callbacks only record a demand; it is
// carried out on the main thread at the end of every frame (gleFlip) and in
// the disc-error wait. On the host reset starts the program again from its
// start-up; return to the menu and power off end it normally (status 0, or
// 130 when Ctrl-C asked for it).
#pragma once

class egcn_reset
{
public:
    enum RestartReqeustType
    {
        RESTART_NONE = 0,
        RESTART_RESET = 1,
        RESTART_MENU = 2,
        RESTART_POWER_OFF = 3
    };
    // How a served demand leaves the program.
    enum ExitStatus
    {
        EXIT_POWER_OFF = 0,
        EXIT_RESET = 2,
        EXIT_MENU = 3
    };

    static void instalCallbacks();
    static void setRestartDemand(int type) { _restartDemand = type; }
    static int getRestartDemand() { return _restartDemand; }
    static void checkRestartDemand();
    static void resetCallback();
    static void powerCallback();

    static volatile int _restartDemand;
};

void disableAllWiiControlerSpeaker();
