// The virtual 2-D screen in which texts, message boxes and the interface are
// laid out: ORTHO_H units high and ORTHO_H times the display's aspect ratio
// wide (597.333 at 4:3, 796.444 at 16:9). Start-up sets them from the console
// setting; everything that draws in 2-D only reads them.
#pragma once

extern float ORTHO_W;
extern float ORTHO_H;
