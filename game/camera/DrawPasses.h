// convertDrawPass1ToDrawPass2: moves a subtree out of the opaque draw pass
// into the transparent one. Overlay pieces built in code (the cinema-mode
// curtains) are translucent but come out of compiling as opaque content; in
// the first pass they would be drawn before what they veil.
#pragma once

class eNode;

// Every node of the subtree (the root included) whose pass bits hold pass 1
// gets pass 2 instead; any other pass bit it has stays.
void convertDrawPass1ToDrawPass2(eNode* root);
