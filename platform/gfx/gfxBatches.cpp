// Small triangles and rectangles kept while several threads shade, drawn
// together in bands of the screen's rows.
#include "platform/gfx/gfxThreads.h"
#include "platform/gfx/gfxTriangle.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gfxi {

namespace {

// The pixel work of the threads other than the calling one (each on its own
// cache line: every item a thread draws adds to them).
struct alignas(64) ShareResult
{
    gfxStats stats;
    Bounds alpha;
};

// Bands a batch is cut into, per shading thread. Every band sets up again
// each item that reaches it (a textured screen pass works out all its
// columns in every band), so more bands cost processor time that shades
// nothing; a band goes to whichever thread comes first, so a thread that is
// late to wake leaves its band to the others.
const int kBandsPerThread = 1;

// The triangles and rectangles of a primitive, where several threads shade:
// kept until the primitive ends (or the list is long), then drawn together
// in bands of the screen's rows, each band drawing every one of them in
// order within its rows. Rows of different bands are different pixels, so
// the frame, the counts and the alpha bounds are one thread's. One hand-off
// a primitive, however many of its triangles are large.
struct SmallItem
{
    ScreenVertex v[3]; // a rectangle: v[0]
    int64_t box[4];
    bool rect;
    float top, bottom; // the rows it may cover, at most
    float area;
};
struct SmallBatch
{
    std::vector<SmallItem> items;
    size_t count = 0;
    const Plan* plan = nullptr; // the plan they are drawn with
    uint64_t job = 0; // the shading threads' job drawing them
    float top = 0, bottom = 0;
    float area = 0; // the items' areas added up
    // The rows of the batch being drawn, and where band n of them begins
    // (bandFirst[n]; the last entry one past the bottom row).
    int64_t rowTop = 0, rowBottom = -1;
    int64_t bandFirst[gfxMaxThreads * kBandsPerThread + 1];
    // Estimated work a row, to cut the bands.
    float rowWork[kEfbHeight + 1];
    int firstRow[gfxMaxThreads * kBandsPerThread + 1];
};
// One a job the shading threads may still have queued, and one more: the
// calling thread keeps the next primitive's items in it meanwhile.
struct SmallBatches
{
    SmallBatch batch[kQueuedJobs + 1];
    int filling = 0;
    SmallBatch& kept() { return batch[filling]; }
};
// What the batches keep between draws: each thread's shares of the counts
// and the batches queued for the shading threads.
struct BatchesState
{
    ShareResult shares[gfxMaxThreads];
    SmallBatches small;
};
BatchesState g_batches;

// The other threads' counts and alpha bounds, added to the calling thread's
// and zeroed once the batches queued are drawn, so the totals come out as
// one thread's would.
void clearShareResults(int threads)
{
    for (int i = 1; i < threads; ++i)
    {
        g_batches.shares[i].stats = {};
        g_batches.shares[i].alpha = {0, 0, 0, 0};
    }
}

void gatherShareResults(int threads)
{
    for (int i = 1; i < threads; ++i)
    {
        const gfxStats& w = g_batches.shares[i].stats;
        g_work.stats.rasterised += w.rasterised;
        g_work.stats.shaded += w.shaded;
        g_work.stats.written += w.written;
        const Bounds& b = g_batches.shares[i].alpha;
        if (b.left < b.right)
            widenAlphaBounds(b.left, b.top, b.right - 1, b.bottom - 1);
    }
}

// Drawn together once this many are kept.
const size_t kSmallBatch = 4096;
// Kept items covering less than this in all are drawn by the calling thread
// alone, as one thread draws them: handing them over costs more (and, with
// more threads than cores, the thread they go to may not be running).
const float kSmallBatchShareArea = 256.0f;
// What setting an item up costs in a band it reaches, in shaded pixels.
const float kItemSetUpWork = 8.0f;

void drawSmallShare(int index, int, int thread, void* batch)
{
    const SmallBatch& sb = *static_cast<const SmallBatch*>(batch);
    if (sb.bandFirst[index] >= sb.bandFirst[index + 1])
        return;
    const Plan* const* const own = tPlanAt;
    tPlanAt = &sb.plan;
    Share& sh = tShare;
    sh.screenBand = true;
    sh.top = sb.bandFirst[index];
    sh.bottom = sb.bandFirst[index + 1] - 1;
    if (thread > 0)
    {
        sh.stats = &g_batches.shares[thread].stats;
        sh.alpha = &g_batches.shares[thread].alpha;
    }
    // An item reaching no row of the band is passed by (the rows are a
    // pixel wider than it can cover).
    const float bandTop = float(sh.top) - 1.0f, bandBottom = float(sh.bottom) + 2.0f;
    for (size_t i = 0; i < sb.count; ++i)
    {
        const SmallItem& it = sb.items[i];
        if (it.bottom < bandTop || it.top > bandBottom)
            continue;
        if (it.rect)
            sb.plan->path.rect(it.v[0], it.box);
        else
            sb.plan->path.fill(it.v[0], it.v[1], it.v[2]);
    }
    sh = Share();
    tPlanAt = own;
}

// The frame's row nearest y, clamped to the frame (corners can lie far off
// it: clamped before they are whole numbers).
inline int64_t frameRow(float y, bool up)
{
    const float c = std::max(0.0f, std::min(y, float(kEfbHeight - 1)));
    return int64_t(up ? std::ceil(c) : std::floor(c));
}

// Cuts the kept items' rows into bands of about the same estimated work:
// each item's area (at most a frame's width a row) and its set-up spread
// evenly over the rows it may reach.
void cutBands(SmallBatch& sb, int bands)
{
    sb.rowTop = frameRow(sb.top - 1.0f, false);
    sb.rowBottom = frameRow(sb.bottom + 1.0f, true);
    if (bands == 1)
    {
        sb.bandFirst[0] = sb.rowTop, sb.bandFirst[1] = sb.rowBottom + 1;
        return;
    }
    const int rows = int(sb.rowBottom - sb.rowTop + 1);
    float* const work = sb.rowWork;
    std::fill(work, work + rows + 1, 0.0f);
    for (size_t i = 0; i < sb.count; ++i)
    {
        const SmallItem& it = sb.items[i];
        const int64_t first = frameRow(it.top, false), last = frameRow(it.bottom, true);
        const float span = std::max(1.0f, it.bottom - it.top);
        const float perRow = std::min(it.area / span, float(kEfbWidth)) + kItemSetUpWork / float(last - first + 1);
        work[first - sb.rowTop] += perRow;
        work[last + 1 - sb.rowTop] -= perRow;
    }
    float run = 0.0f;
    for (int r = 0; r < rows; ++r)
        work[r] = run += work[r];
    splitRowsByWork(work, rows, bands, sb.firstRow);
    for (int n = 0; n <= bands; ++n)
        sb.bandFirst[n] = sb.rowTop + sb.firstRow[n];
}

void gatherSmall(void*)
{
    const int threads = shadingThreads();
    gatherShareResults(threads);
    clearShareResults(threads);
}

// Draws the kept items: on the calling thread where they are few, else
// queued for the shading threads, which draw them while the caller prepares
// the next primitives (a row's batches in the order they were kept);
// finishShares waits for them.
void drawSmall()
{
    SmallBatch& sb = g_batches.small.kept();
    if (!sb.count)
        return;
    sb.plan = g_currentPlan;
    if (sb.area < kSmallBatchShareArea)
    {
        finishShares();
        cutBands(sb, 1);
        drawSmallShare(0, 1, 0, &sb);
        sb.count = 0;
        return;
    }
    const int bands = shadingThreads() * kBandsPerThread;
    cutBands(sb, bands);
    sb.job = queueShares(drawSmallShare, &sb, bands, sb.bandFirst, gatherSmall, nullptr);
    uint64_t& planJob = g_raster.planJob[currentPlan()];
    planJob = std::max(planJob, sb.job);
    g_batches.small.filling = (g_batches.small.filling + 1) % (kQueuedJobs + 1);
    SmallBatch& next = g_batches.small.kept();
    waitShares(next.job);
    next.count = 0;
}

SmallItem& keepSmall(float top, float bottom, float area)
{
    if (g_batches.small.kept().count == kSmallBatch)
        drawSmall();
    SmallBatch& sb = g_batches.small.kept();
    if (sb.items.size() == sb.count)
        sb.items.resize(sb.count + 1);
    SmallItem& it = sb.items[sb.count];
    it.top = top, it.bottom = bottom, it.area = area;
    if (!sb.count)
        sb.top = top, sb.bottom = bottom, sb.area = area;
    else
        sb.top = std::min(sb.top, top), sb.bottom = std::max(sb.bottom, bottom), sb.area += area;
    ++sb.count;
    return it;
}


} // namespace

void fillTriangleShared(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c)
{
    if (!g_raster.keepSmall)
    {
        plan().path.fill(a, b, c);
        return;
    }
    const float top = std::min(a.y, std::min(b.y, c.y)), bottom = std::max(a.y, std::max(b.y, c.y));
    const float area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    SmallItem& it = keepSmall(top, bottom, area);
    // The attributes the plan reads, in whole groups of four.
    const size_t bytes = sizeof(float) * size_t(std::min(kAttrPad, (plan().numAttr + 3) & ~3));
    for (int k = 0; k < 3; ++k)
    {
        const ScreenVertex& s = k == 0 ? a : k == 1 ? b : c;
        it.v[k].x = s.x, it.v[k].y = s.y;
        memcpy(it.v[k].v.a, s.v.a, bytes);
    }
    it.rect = false;
}

void fillRectShared(const ScreenVertex& v, const int64_t box[4])
{
    if (!g_raster.keepSmall)
    {
        plan().path.rect(v, box);
        return;
    }
    const float w = float(box[2] - box[0]) / 16.0f, h = float(box[3] - box[1]) / 16.0f;
    SmallItem& it = keepSmall(float(box[1]) / 16.0f, float(box[3]) / 16.0f, w * h);
    it.v[0] = v;
    memcpy(it.box, box, sizeof(it.box));
    it.rect = true;
}

void drawKeptTriangles()
{
    drawSmall();
}

} // namespace gfxi
