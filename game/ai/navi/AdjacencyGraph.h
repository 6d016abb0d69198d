// eAdjacencyGraph: a graph of numbered nodes with numbered adjacency slots,
// and its all-pairs next-hop table: for every pair (from, to) the slot by
// which to leave `from` on a cheapest route to `to`, or 255. Navigation
// generation feeds it the triangles of the level's meshes, one graph per
// set of open passages.
#pragma once

#include <cstdint>
#include <vector>

class eAdjacencyGraph
{
public:
    eAdjacencyGraph() = default;
    eAdjacencyGraph(const eAdjacencyGraph&) = delete;
    eAdjacencyGraph& operator=(const eAdjacencyGraph&) = delete;
    virtual ~eAdjacencyGraph();

    virtual int getNumNodes() = 0;
    virtual int getNumAdjs(int node) = 0;
    // The node reached through the slot; the node itself for none.
    virtual int getAdj(int node, int slot) = 0;
    // The cost of leaving the node, and the extra cost of one slot.
    virtual int getTriCost(int node) = 0;
    virtual int getEdgeCost(int node, int slot) = 0;

    // Fills the table by a search from every node: the first step costs 1,
    // every further one the cost of the node being left; ties go to the node
    // settled first (the lower-numbered among equals), and in the first ring
    // a node reached by two slots keeps the later slot. Nodes are settled
    // from a binary heap keyed on (distance, node).
    void genNaviTable();
    // The same table by scanning for the nearest node at every step (the
    // plain form, kept to check and measure the heap against).
    void genNaviTableLinear();
    void setNaviTable(int from, int to, int value);
    int getNaviTable(int from, int to) const;
    void deleteNaviTable();
    const uint8_t* table() const { return _table; }

private:
    void allocate();
    // Settles node e of the search from s: its neighbours get the shorter
    // distance through e (reported to improved) and e's first step.
    template <class Improved>
    void settle(int s, int e, std::vector<uint16_t>& dist, Improved improved);

    uint8_t* _table = nullptr;
    int _width = 0;
};
