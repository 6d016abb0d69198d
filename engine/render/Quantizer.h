// eQuantizer: median-cut colour quantisation to a 256-entry palette, with an
// optional error-diffusion dither. One is made for each conversion of a
// 32-bit image into a palette format and freed after it.
#pragma once

#include <cstdint>
#include <vector>

struct eQRGBA
{
    unsigned char r, g, b, a;
};

struct eQBox;

// A node of the k-d tree over colours that the splits build.
struct eBSPNode
{
    int channel;     // 0..3: R, G, B, A
    int threshold;   // colours above it go to upper
    eBSPNode* upper;
    eBSPNode* lower;
    eBSPNode* parent;
    eQBox* box;      // leaves only

    eBSPNode() : channel(0), threshold(0), upper(nullptr), lower(nullptr), parent(nullptr), box(nullptr) {}
    ~eBSPNode()
    {
        delete upper;
        delete lower;
    }
};

struct eQBox
{
    int first, end;       // histogram entries, end exclusive
    unsigned pixelCount;
    uint16_t splitCount;
    unsigned char min[4]; // B, G, R, A
    unsigned char max[4];
    uint32_t volume;
    int palIndex;
    eBSPNode* leaf;
    int radius;
};

class eQuantizer
{
public:
    struct HistEntry
    {
        uint32_t colour; // R in the top byte, then G, B, A
        unsigned count;
    };

    // When set, every pixel takes its nearest palette colour, no error is
    // carried.
    static bool DisableDithering;

    // pixels: width x height words of bytes R, G, B, A.
    eQuantizer(const unsigned char* rgba, int width, int height);
    ~eQuantizer();
    eQuantizer(const eQuantizer&) = delete;
    eQuantizer& operator=(const eQuantizer&) = delete;

    void createHistogram();
    void process();
    void createPal(int first);
    // Fills the index image from the pixels.
    void remapColors(eQRGBA* pixels);
    int getPalIndexBSP(eBSPNode* node, eQRGBA* colour);

    // Quantises the whole image: histogram, boxes, palette, index image.
    void run();

    const unsigned char* getPalette() const { return palette; }
    const std::vector<unsigned char>& getIndexImage() const { return indexImage; }
    int getNumBoxes() const { return numBoxes; }

private:
    void computeBox(eQBox& box);
    void search(eBSPNode* node, const eQRGBA& c, int r);

    uint32_t bestDistance;
    int bestIndex;
    std::vector<HistEntry> histogram;
    std::vector<eQRGBA> pixels;
    unsigned char palette[1024];
    std::vector<unsigned char> indexImage;
    int pixelCount, width, height, numColours;
    int wantedPalSize;
    int numBoxes;
    eQBox boxes[256];
    int (*square)[256]; // [a][b] = (a - b)^2
    eBSPNode* root;
};
