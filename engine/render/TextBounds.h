// Where texts are drawn: with "-textbounds=FILE" every line of text drawn in
// the 2-D screen is written to FILE with the frame it is drawn in and the
// box its visible glyphs cover, in pixels of a 640 x 480 picture, so that a
// test can check that a screen's texts stay inside the picture and are big
// enough to read. Without the option nothing is written.
#pragma once

// Opens the log at `path` as given (its letters' case kept), closing an
// earlier one; a path that cannot be written (or is no plain file) is fatal.
void textBoundsOpen(const char* path);
// Closes the log at the end of the run; false, said on the log, when some
// of its lines could not be written (the run then fails).
bool textBoundsFinish();

// True while the log is open.
bool textBoundsOn();

// One line of text: its glyphs' box in 2-D screen units (x0, y0 the top
// left, x1, y1 the bottom right), the tallest glyph's height in the same
// units and its opacity.
void textBoundsRecord(const char16_t* text, float x0, float y0, float x1, float y1, float glyphHeight, float alpha);
