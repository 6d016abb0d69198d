// eUIImage: the node that shows a picture: a material drawn as one textured
// quad, tinted by an RGB colour and the node's opacity, optionally cropped,
// flipped, stretched to the node's space, animated when its bitmap is an
// image list. Layouts name its bitmap; screens and code give a material or a
// bitmap directly. Colour effects call setColor, crop effects setCropMod.
#pragma once

#include "engine/ui/UINode.h"

class eBitmap;
class eMaterial;

class eUIImage : public eUINode
{
    E_TYPE(eUIImage)
public:
    enum Flip : int
    {
        NONE = 0,
        HORIZONTAL = 1,
        VERTICAL = 2,
        BOTH = 3
    };

    eUIImage();
    explicit eUIImage(eMaterial* material);
    ~eUIImage() override;

    bool postEdit() override;
    void restart() override;
    ePoint2 getSpaceNeeded() override;
    void drawContent(eDrawContext* dc, const ePoint4& clip, float blend) override;

    // The material drawn; the bitmap follows its first texture.
    void setImage(eMaterial* material);
    eMaterial* getImage() const { return _image; }
    // Only the bitmap: the next postEdit makes the material of it.
    void setBitmap(eRef<eBitmap> bitmap);
    eBitmap* getBitmap() const { return _bitmap; }
    // unscaled false: the size is given in the screen's units (times the
    // screen scale). Either way fitting to the maximum space ends.
    void setSize(const ePoint2& size, bool unscaled);
    ePoint2 getSize() const { return _size; }
    void setFitToMaxSpace(bool on) { _fitToMaxSpace = on; }
    void setColor(const ePoint3& rgb) { _color = rgb; }
    ePoint3 getColor() const { return _color; }
    void setCropMod(const ePoint4& c) { _cropMod = c; }
    ePoint4 getCropMod() const { return _cropMod; }
    void setCrop(const ePoint4& c) { _crop = c; }
    void setUvCrop(bool on) { _uvCrop = on; }
    void setFlip(int f) { _flip = f; }

    static const eINgEnumDesc& flipDesc();

    // --- Reflected properties, in table order ----------------------------------
    ePoint2 _size;
    bool _fitToMaxSpace;
    ePoint3 _color;
    eRef<eBitmap> _bitmap;
    float _iflSpeed;
    float _iflStartFrame;
    ePoint4 _crop; // left, right, top, bottom shares cut away
    bool _uvCrop;
    int _flip; // Flip

    // --- Run-time fields -------------------------------------------------------------
    eRef<eMaterial> _image;
    ePoint4 _cropMod;
};

extern unsigned int eUIImage_ClassID;
