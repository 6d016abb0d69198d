// eTextField: one line of text in the scene graph, as textured letter quads
// with a colour per vertex, so that letters can be coloured and faded one by
// one. The quads are built by the font once per setText and drawn every frame
// from the field's arrays; the arrays hold maxLetters letters, fixed at
// construction, and a longer text shows its first maxLetters letters.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/scene/Geometry.h"

class eFont;

class eTextField : public eGeometry
{
    E_TYPE(eTextField)
public:
    eTextField();
    explicit eTextField(int maxLetters);
    ~eTextField() override;

    void setText(const char16_t* text, bool slanted);
    void setText(const char* text, bool slanted);
    // The first n letters (every slot when n is negative), capped at the
    // capacity.
    void setColor(ePoint4 colour, int n);
    // Letter i, when it is below the letter count.
    void setLetterColor(int i, ePoint4 colour);

    void innerDraw(eDrawContext* dc) override;
    void recordBounds(eDrawContext* dc) const;
    void compileDList() override {}
    void deleteDList() override {}

    // Written by the users before setText; they take effect at the next one.
    float size;
    float originX, originY;

    int maxLetters;
    eRef<eFont> font;
    ePoint4* colors;    // 4 per letter: top-left, top-right, bottom-right, bottom-left
    ePoint4* positions; // 4 per letter
    ePoint2* texCoords; // 4 per letter
    int letterCount;
    int currentBuffer; // flips with every setText
    eStringW text;     // as its letters show it (a tag by its key's name), for the text-bounds log
};

extern unsigned int eTextField_ClassID;
