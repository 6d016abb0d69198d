// The notes book's pictures on the demo disc: the clear picture its fold
// mask is drawn with ("ui/quiz/material.tga"), the soft shadow along the
// fold ("ui/quiz/shadow.tga", black fading out across) and the spread's
// page-shaped opacity that keeps the shadows on the paper
// ("ui/quiz/notes_alpha_clean.tga"). All generated.
#pragma once

class eDiscWriter;

void buildQuizPictures(eDiscWriter& disc);
