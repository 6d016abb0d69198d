// eFocusCallback: an object told when the program's window loses and
// regains the keyboard's focus (the UI drawer reloads its screens on "-uireload").
// Callbacks register with gleAddFocusCallback; the end of each frame
// (gleFlip) hands them the window's focus changes in order. Without a
// window nothing ever changes.
#pragma once

class eFocusCallback
{
public:
    virtual ~eFocusCallback() = default;
    virtual void onFocusLost() = 0;
    virtual void onFocusRestored() = 0;
};

// A callback is told once per change, in the order of registration; adding
// one twice adds nothing. Callbacks are not counted: each removes itself
// before it goes.
void gleAddFocusCallback(eFocusCallback* callback);
void gleRemoveFocusCallback(eFocusCallback* callback);
// Tells the callbacks of the window's focus changes since the last call.
void gleDeliverFocusChanges();
