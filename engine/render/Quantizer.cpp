/*
 * Reduces an image to at most 256 colours and an index per pixel. The histogram lists the distinct
 * colours, and process repeatedly cuts ranges of it in two, recording each cut as a tree node
 * whose leaves point at the boxes. createPal then averages each box into a palette entry, and
 * remapColors looks pixels up through the tree while spreading part of the error to their
 * neighbours. The steps must run in the order given in run, since each one reads what the previous
 * one left in the members.
 */
#include "engine/render/Quantizer.h"

#include "engine/core/Platform.h"

#include <algorithm>
#include <cstring>

bool eQuantizer::DisableDithering = false;

namespace {
// The byte of a histogram colour for channel c (0 R, 1 G, 2 B, 3 A).
inline int channelOf(uint32_t colour, int c)
{
    // For 0x11223344, channel 1 shifts by 16 and gives 0x22.
    return int((colour >> (24 - 8 * c)) & 0xFF);
}

// Box extents are kept in the order B, G, R, A; this maps them to R, G, B, A.
const int BOX_TO_RGBA[4] = {2, 1, 0, 3};

// The table of squared channel differences that every quantizer shares:
// filled by the first quantizer, kept for the length of the program.
struct QuantizerState
{
    int squareTable[256][256];
    bool squareTableReady = false;
};
QuantizerState g_quantizer;
} // namespace

eQuantizer::eQuantizer(const unsigned char* rgba, int w, int h)
    : bestDistance(0), bestIndex(0), pixelCount(w * h), width(w), height(h), numColours(0), wantedPalSize(256),
      numBoxes(0), root(nullptr)
{
    std::memset(palette, 0, sizeof palette);
    std::memset(boxes, 0, sizeof boxes);
    // The pixels are copied, so the caller's image need not outlive the constructor.
    pixels.resize(size_t(pixelCount));
    if (pixelCount > 0)
        std::memcpy(pixels.data(), rgba, size_t(pixelCount) * 4);
    if (!g_quantizer.squareTableReady)
    {
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
                g_quantizer.squareTable[a][b] = (a - b) * (a - b);
        g_quantizer.squareTableReady = true;
    }
    square = g_quantizer.squareTable;
    root = new eBSPNode();
}

eQuantizer::~eQuantizer()
{
    // Frees the whole tree, as each node deletes its children; the boxes are members and the nodes
    // only point at them.
    delete root;
}

void eQuantizer::createHistogram()
{
    std::vector<uint32_t> words(static_cast<size_t>(pixelCount));
    for (int i = 0; i < pixelCount; ++i)
    {
        const eQRGBA& p = pixels[size_t(i)];
        words[size_t(i)] = uint32_t(p.r) << 24 | uint32_t(p.g) << 16 | uint32_t(p.b) << 8 | p.a;
    }
    // Sorting brings equal colours together, so one walk over the runs yields each distinct colour
    // with its pixel count.
    std::sort(words.begin(), words.end(), [](uint32_t a, uint32_t b) { return a > b; });
    histogram.clear();
    for (size_t i = 0; i < words.size();)
    {
        size_t j = i;
        while (j < words.size() && words[j] == words[i])
            ++j;
        histogram.push_back(HistEntry{words[i], unsigned(j - i)});
        i = j;
    }
    numColours = int(histogram.size());
}

void eQuantizer::computeBox(eQBox& box)
{
    for (int c = 0; c < 4; ++c)
    {
        // The range starts inverted so that the first colour sets both ends.
        box.min[c] = 255;
        box.max[c] = 0;
    }
    for (int i = box.first; i < box.end; ++i)
        for (int c = 0; c < 4; ++c)
        {
            unsigned char v = static_cast<unsigned char>(channelOf(histogram[size_t(i)].colour, BOX_TO_RGBA[c]));
            box.min[c] = std::min(box.min[c], v);
            box.max[c] = std::max(box.max[c], v);
        }
    uint32_t volume = 1;
    for (int c = 0; c < 4; ++c)
        volume *= uint32_t(box.max[c] - box.min[c] + 1);
    // Four full channels give 256^4 = 2^32, which wraps to 0 in 32 bits; the largest value stands
    // in, so the biggest box does not rank as the smallest.
    box.volume = volume == 0 ? 0xFFFFFFFFu : volume;
}

void eQuantizer::process()
{
    if (histogram.empty())
        return;
    numBoxes = 1;
    eQBox& b0 = boxes[0];
    b0.first = 0;
    b0.end = int(histogram.size());
    b0.pixelCount = unsigned(pixelCount);
    b0.splitCount = 0;
    b0.leaf = root;
    root->box = &b0;
    computeBox(b0);

    while (numBoxes < wantedPalSize)
    {
        int chosen = -1;
        for (int i = 0; i < numBoxes; ++i)
        {
            // A box with a single colour cannot be cut. When no other kind is left the loop ends,
            // possibly with fewer than 256 boxes.
            const eQBox& b = boxes[i];
            if (b.end - b.first < 2)
                continue;
            // When the box count is a multiple of 3 the least-split box is taken, otherwise the
            // one with the largest volume. Ties keep the earlier box.
            if (chosen < 0)
                chosen = i;
            else if (numBoxes % 3 == 0 ? b.splitCount < boxes[chosen].splitCount : b.volume > boxes[chosen].volume)
                chosen = i;
        }
        if (chosen < 0)
            break;
        eQBox& box = boxes[chosen];

        // Cuts across the widest channel; on a tie the first in B, G, R, A order wins.
        int best = 0;
        for (int c = 1; c < 4; ++c)
            if (box.max[c] - box.min[c] > box.max[best] - box.min[best])
                best = c;
        int channel = BOX_TO_RGBA[best];

        // Descending by the channel; equal values keep their order so the
        // result is the same on every host.
        std::stable_sort(histogram.begin() + box.first, histogram.begin() + box.end,
                         [channel](const HistEntry& a, const HistEntry& b) {
                             return channelOf(a.colour, channel) > channelOf(b.colour, channel);
                         });

        // Takes colours until half the pixels are covered, but never the last one, so both parts
        // keep at least one colour. With counts 1, 1, 8 the half is 5: the sum reaches 2, and
        // adding 8 would make the full 10, so the cut falls before the third colour.
        unsigned half = box.pixelCount / 2, sum = 0;
        int j = box.first;
        while (j < box.end && sum < half && sum + histogram[size_t(j)].count != box.pixelCount)
            sum += histogram[size_t(j++)].count;

        eQBox& split = boxes[numBoxes];
        split.first = j;
        split.end = box.end;
        split.pixelCount = box.pixelCount - sum;
        box.end = j;
        box.pixelCount = sum;
        box.splitCount++;
        split.splitCount = box.splitCount;

        // The box's old leaf becomes an inner node: the existing box keeps the upper half and the
        // new one gets the lower. The boxes live in a fixed array, so pointers to them stay valid
        // as more are added.
        eBSPNode* node = box.leaf;
        node->channel = channel;
        // The threshold is the highest value in the lower half. Colours equal to it may also lie
        // in the upper half, which is why search looks on both sides when they are equal.
        node->threshold = channelOf(histogram[size_t(j)].colour, channel);
        node->box = nullptr;
        node->upper = new eBSPNode();
        node->lower = new eBSPNode();
        node->upper->parent = node->lower->parent = node;
        node->upper->box = &box;
        box.leaf = node->upper;
        node->lower->box = &split;
        split.leaf = node->lower;

        computeBox(box);
        computeBox(split);
        ++numBoxes;
    }
}

// Palette entries first to first + numBoxes - 1 are written, so that range has to fit within 256.
void eQuantizer::createPal(int first)
{
    for (int i = 0; i < numBoxes; ++i)
    {
        eQBox& b = boxes[i];
        b.palIndex = first + i;
        float e2 = 0.0f;
        for (int c = 0; c < 4; ++c)
        {
            float e = float(b.max[c] - b.min[c]);
            e2 += e * e;
        }
        // Half the box's diagonal: extents of 6 and 8 with the others 0 give a diagonal of 10 and
        // a radius of 5.
        b.radius = int(0.5f * eSqrt(e2));
        // Sums are weighted by pixel count, so two pixels of 10 and one of 40 average to 60 / 3 =
        // 20. They are 64 bits wide because 255 times a large pixel count can exceed 32 bits.
        unsigned long long sum[4] = {0, 0, 0, 0};
        for (int k = b.first; k < b.end; ++k)
            for (int c = 0; c < 4; ++c)
                sum[c] += (unsigned long long)channelOf(histogram[size_t(k)].colour, c) * histogram[size_t(k)].count;
        for (int c = 0; c < 4; ++c)
            palette[4 * (first + i) + c] = b.pixelCount ? static_cast<unsigned char>(sum[c] / b.pixelCount) : 0;
    }
}

// Visits the leaves whose side of each cut lies within r of the colour and keeps the closest
// palette entry in bestDistance and bestIndex, which the caller must reset first.
void eQuantizer::search(eBSPNode* node, const eQRGBA& c, int r)
{
    if (node->box)
    {
        const unsigned char* p = palette + 4 * node->box->palIndex;
        uint32_t d = uint32_t(square[c.r][p[0]] + square[c.g][p[1]] + square[c.b][p[2]] + square[c.a][p[3]]);
        if (d < bestDistance)
        {
            bestDistance = d;
            bestIndex = node->box->palIndex;
        }
        return;
    }
    // Reads the colour as bytes, relying on eQRGBA holding r, g, b, a in the order of the channel
    // numbers.
    const unsigned char* bytes = &c.r;
    int v = bytes[node->channel];
    if (node->threshold >= v - r)
        search(node->lower, c, r);
    if (v + r >= node->threshold)
        search(node->upper, c, r);
}

int eQuantizer::getPalIndexBSP(eBSPNode* node, eQRGBA* colour)
{
    if (node->box)
        return node->box->palIndex;
    // Descends to the leaf that contains the colour, only to learn how wide to search. The search
    // restarts at the top of the tree because a closer palette entry may lie across a cut.
    eBSPNode* leaf = node;
    const unsigned char* bytes = &colour->r;
    while (!leaf->box)
        leaf = bytes[leaf->channel] > leaf->threshold ? leaf->upper : leaf->lower;
    int r = leaf->box->radius / 2;
    bestDistance = 0xFFFFFFFFu;
    bestIndex = leaf->box->palIndex;
    search(node, *colour, r);
    return bestIndex;
}

namespace {
unsigned char clampChannel(float v)
{
    // Written as a negated test because every comparison with NaN is false.
    if (!(v > 0.0f))
        return 0; // negative or not a number
    if (v >= 255.0f)
        return 255;
    return static_cast<unsigned char>(int(v));
}
} // namespace

void eQuantizer::remapColors(eQRGBA* px)
{
    indexImage.assign(size_t(pixelCount), 0);
    if (pixelCount == 0 || numBoxes == 0)
        return;
    // Errors carried to this row and the next, three floats a pixel.
    std::vector<float> thisRow(size_t(width) * 3, 0.0f), nextRow(size_t(width) * 3, 0.0f);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Works on a copy, so the caller's pixels keep their values. Alpha takes part in the
            // match but receives no carried error.
            eQRGBA c = px[size_t(y) * size_t(width) + size_t(x)];
            float* err = &thisRow[size_t(x) * 3];
            c.r = clampChannel(float(c.r) + err[0]);
            c.g = clampChannel(float(c.g) + err[1]);
            c.b = clampChannel(float(c.b) + err[2]);
            int index = getPalIndexBSP(root, &c);
            indexImage[size_t(y) * size_t(width) + size_t(x)] = static_cast<unsigned char>(index);
            if (DisableDithering)
                continue;
            const unsigned char* p = palette + 4 * index;
            float e[3] = {float(int(c.r) - int(p[0])), float(int(c.g) - int(p[1])), float(int(c.b) - int(p[2]))};
            for (int k = 0; k < 3; ++k)
            {
                // Only a third of the error is passed on: 7 + 3 + 5 + 1 = 16 parts of 48. An error
                // of 48 sends 7 right, 3 below left, 5 below and 1 below right; shares that would
                // fall outside the image are dropped.
                if (x + 1 < width)
                    thisRow[size_t(x + 1) * 3 + size_t(k)] += e[k] * 7.0f / 48.0f;
                if (y + 1 < height)
                {
                    if (x > 0)
                        nextRow[size_t(x - 1) * 3 + size_t(k)] += e[k] * 3.0f / 48.0f;
                    nextRow[size_t(x) * 3 + size_t(k)] += e[k] * 5.0f / 48.0f;
                    if (x + 1 < width)
                        nextRow[size_t(x + 1) * 3 + size_t(k)] += e[k] * 1.0f / 48.0f;
                }
            }
        }
        // The errors gathered for the row below become the current ones, and the other buffer is
        // cleared to gather for the row after.
        thisRow.swap(nextRow);
        std::fill(nextRow.begin(), nextRow.end(), 0.0f);
    }
}

void eQuantizer::run()
{
    createHistogram();
    process();
    createPal(0);
    remapColors(pixels.data());
}
