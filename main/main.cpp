// The game: start-up on the host, the frame loop until the game closes, exit.
//
// Host options (before everything else): -disc=DIR, -shots=DIR,
// -shotevery=N, -shotframes=A,B,..., -frames=N, -pads=FILE, -realtime,
// -tvformat=..., -scanmode=..., -sclang=..., -scaspect=4:3|16:9, -window[=WxH],
// -fullscreen, -noaudio, -keymap=FILE, -testtone, ...
#include "engine/app/Startup.h"
#include "root/Services.h"
#include "main/Game.h"

int main(int argc, char** argv)
{
    registerEngineServices();
    return engineMain(argc, argv, &create);
}
