// The walkable ground the autonomous agents of the riding game ask about:
// the level's navigation source meshes (triangle meshes whose names begin
// with "naviMesh"), read as they stand in the current scene. A point is
// clamped onto the surface under or over it, or else onto the nearest edge;
// a goal is reachable when its surface piece is the start's (pieces are
// triangles joined through shared corners). Installs into the agents'
// manager in the riding module.
#include "ai/AgentNavigation.h"

#include "core/Array.h"
#include "game/riding/AutonomusAgent.h"
#include "scene/GeoArray.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/Traverse.h"
#include "scene/TriMesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

namespace
{
struct Triangle
{
    ePoint3 p[3];
};

// Gathers a mesh's triangles in world coordinates; vertex numbers beyond
// the mesh's points are skipped.
class CollectTriangles : public eTriAction
{
public:
    CollectTriangles(std::vector<Triangle>& out, const eSRP& srp) : out(out), srp(srp) {}
    void process(eGeoSet* g, int i0, int i1, int i2) override
    {
        const e3fXArray* points = g->getPointArray();
        if (!points || std::max({i0, i1, i2}) >= points->count || std::min({i0, i1, i2}) < 0)
            return;
        out.push_back(Triangle{{srp * points->items[i0], srp * points->items[i1], srp * points->items[i2]}});
    }
    using eTriAction::process;

private:
    std::vector<Triangle>& out;
    eSRP srp;
};

struct Surface
{
    std::vector<Triangle> triangles;
    std::vector<int> piece; // the surface piece of each triangle

    Surface()
    {
        eScene* scene = eScene::current();
        if (!scene)
            return;
        eArray<eNode*> meshes;
        collectNodesByNameStartsWith(meshes, scene, eString("naviMesh"), &eTriMesh::_TypeInfo);
        for (eNode* n : meshes)
        {
            eTriMesh* m = static_cast<eTriMesh*>(n);
            if (!m->getGeoSet())
                continue;
            eTransform* t = m->getParentTransform();
            CollectTriangles collect(triangles, t ? t->worldSRP : eSRP(eCtorIDENTITY));
            m->getGeoSet()->processTriAction(&collect);
        }
        joinPieces();
    }

    int find(int i)
    {
        while (piece[i] != i)
            i = piece[i] = piece[piece[i]];
        return i;
    }

    void joinPieces()
    {
        piece.resize(triangles.size());
        std::iota(piece.begin(), piece.end(), 0);
        std::map<std::tuple<float, float, float>, int> corners;
        for (int i = 0; i < int(triangles.size()); ++i)
            for (const ePoint3& c : triangles[i].p)
            {
                auto [it, added] = corners.emplace(std::make_tuple(c.x, c.y, c.z), i);
                if (!added)
                    piece[find(i)] = find(it->second);
            }
    }

    // The height of the triangle's plane over (x, y), when (x, y) lies in
    // its outline.
    static bool heightOver(const Triangle& t, float x, float y, float& z)
    {
        const ePoint3 &a = t.p[0], &b = t.p[1], &c = t.p[2];
        const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        if (d == 0.0f)
            return false;
        const float u = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
        const float v = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
        const float w = 1.0f - u - v;
        const float eps = -1e-5f;
        if (u < eps || v < eps || w < eps)
            return false;
        z = u * a.z + v * b.z + w * c.z;
        return true;
    }

    // The point of segment a-b nearest to (x, y) in plan.
    static ePoint3 nearestOnEdge(const ePoint3& a, const ePoint3& b, float x, float y)
    {
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float len = dx * dx + dy * dy;
        float s = len > 0.0f ? ((x - a.x) * dx + (y - a.y) * dy) / len : 0.0f;
        s = std::min(std::max(s, 0.0f), 1.0f);
        return a + (b - a) * s;
    }

    // The clamped point and its triangle; -1 without a surface.
    int clamp(const ePoint3& p, ePoint3& out) const
    {
        out = p;
        int best = -1;
        float bestScore = 0.0f;
        for (int i = 0; i < int(triangles.size()); ++i)
        {
            float z;
            if (heightOver(triangles[i], p.x, p.y, z) && (best < 0 || std::fabs(z - p.z) < bestScore))
            {
                best = i;
                bestScore = std::fabs(z - p.z);
                out = ePoint3(p.x, p.y, z);
            }
        }
        if (best >= 0)
            return best;
        for (int i = 0; i < int(triangles.size()); ++i)
            for (int k = 0; k < 3; ++k)
            {
                const ePoint3 q = nearestOnEdge(triangles[i].p[k], triangles[i].p[(k + 1) % 3], p.x, p.y);
                const float d = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
                if (best < 0 || d < bestScore)
                {
                    best = i;
                    bestScore = d;
                    out = q;
                }
            }
        return best;
    }
};

void moveToBoundary(ePoint3& out, const ePoint3& p)
{
    Surface s;
    s.clamp(p, out);
}

bool isReachable(const ePoint3& from, const ePoint3& to)
{
    Surface s;
    ePoint3 a, b;
    const int i = s.clamp(from, a), j = s.clamp(to, b);
    return i >= 0 && j >= 0 && s.find(i) == s.find(j);
}
} // namespace

void installAgentNavigation()
{
    eAutonomusAgentManager::_Hooks.moveToBoundary = &moveToBoundary;
    eAutonomusAgentManager::_Hooks.isReachable = &isReachable;
}
