// How many warnings (warningf) the program has reported so far, so that a
// caller can tell whether a stretch of work warned: the game's "-wx" makes a
// level whose loading warned fatal. Kept out of Log.h, which nearly every
// file includes, since only that one caller asks.
#pragma once

unsigned int reportedWarningCount();
