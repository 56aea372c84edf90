/*
 * Finds the free edges of a shell mesh, those used by one selected shell only and not lying on a
 * skin face of a selected solid, and sorts them into connected components with a box each.
 * GetFreeEdges settles the selection, lets ComputeFreeEdges write its result into the edge flags
 * of the shells, and reads those flags back to list the edges. GetComponents then works on such a
 * list and fills in the component of each edge. The work values of the elements carry the
 * selection between the steps and are changed on the way, also in an access supplied by the
 * caller.
 */
#include "VyrQelFreeEdgeChecker.h"

#include "VyrHandOut.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager_var.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrQelElement.h"
#include "VyrQelEventsServices.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMath.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelWorkAccess.h"

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kShellEdgeBits = 4;  // edge bits of a shell element's flag word
constexpr int kSolidWork = 2;      // element work of a solid during the computation

// The order-free key of an edge: the sums of k, k² and k³ over its nodes, k the node's address over
// 8, all modulo 2^64.
struct EdgeKey
{
  std::uint64_t s1 = 0;
  std::uint64_t s2 = 0;
  std::uint64_t s3 = 0;
};

// Any order of the same nodes gives the same key, as two neighbours may run along their edge in
// opposite directions: values 2 and 3 give 5, 13 and 35 either way. Nodes between the ends count
// too, so an edge with a middle node does not match one without.
EdgeKey KeyOf(const VyrQelElement* element, const int* indices, int begin, int end)
{
  EdgeKey key;
  for (int i = begin; i < end; ++i)
  {
    const std::uint64_t k = reinterpret_cast<std::uintptr_t>(element->GetNode(indices[i])) / 8;
    key.s1 += k;
    key.s2 += k * k;
    key.s3 += k * k * k;
  }
  return key;
}

// The edge records of the shell elements, hashed by s2 and paired by s1 and s3.
class EdgeTable
{
public:
  // The mask is the bit of this edge in its element's flag word. The s2 of the key is kept in
  // _squares under the same index, since only the hashing needs it.
  struct Record
  {
    VyrQelElement* element;
    std::uint16_t mask;
    std::uint64_t s1;
    std::uint64_t s3;
  };

  void Reserve(std::size_t count)
  {
    _records.reserve(count);
    _squares.reserve(count);
  }
  void Add(VyrQelElement* element, std::uint16_t mask, const EdgeKey& key)
  {
    _records.push_back({element, mask, key.s1, key.s3});
    _squares.push_back(key.s2);
  }

  // Buckets by s2, each chain with its latest record first.
  void Hash()
  {
    const std::size_t count = _records.size();
    // The bucket count is a multiple of 8 plus 1: 20 records give 17 buckets. An empty table gets
    // 1, so the modulo never divides by zero. The chains hold only the records added before this
    // call.
    _nbBuckets = (count / 8) * 8 + 1;
    _heads.assign(_nbBuckets, -1);
    _next.assign(count, -1);
    for (std::size_t r = 0; r < count; ++r)
    {
      const std::size_t bucket = _squares[r] % _nbBuckets;
      _next[r] = _heads[bucket];
      _heads[bucket] = static_cast<int>(r);
    }
  }

  // Drops every edge that two or more records share: what stays is used once.
  void Pair()
  {
    // Equal keys have the same s2 and therefore share a bucket, so each bucket can be settled
    // alone. With records 7, 4 and 2 in a chain, and 7 and 2 alike, 2 is marked as removed, 7 is
    // not kept because it was shared, and only 4 remains.
    for (std::size_t bucket = 0; bucket < _nbBuckets; ++bucket)
    {
      std::vector<int> chain;
      for (int r = _heads[bucket]; r >= 0; r = _next[static_cast<std::size_t>(r)])
        chain.push_back(r);
      std::vector<int> kept;
      std::vector<bool> removed(chain.size(), false);
      for (std::size_t i = 0; i < chain.size(); ++i)
      {
        if (removed[i])
          continue;
        const Record& current = _records[static_cast<std::size_t>(chain[i])];
        bool shared = false;
        for (std::size_t j = i + 1; j < chain.size(); ++j)
        {
          const Record& other = _records[static_cast<std::size_t>(chain[j])];
          if (!removed[j] && other.s1 == current.s1 && other.s3 == current.s3)
          {
            removed[j] = true;
            shared = true;
          }
        }
        if (!shared)
          kept.push_back(chain[i]);
      }
      Relink(bucket, kept);
    }
  }

  // Unlinks the first record of the key's bucket with the same s1 and s3.
  void RemoveOne(const EdgeKey& key)
  {
    const std::size_t bucket = key.s2 % _nbBuckets;
    // The link is the place that holds the record's index, be it the head or a predecessor's next
    // entry, so unlinking is one assignment. After Pair a key has at most one record left, which
    // makes the first match enough. Without a match the table stays as it is.
    for (int* link = &_heads[bucket]; *link >= 0; link = &_next[static_cast<std::size_t>(*link)])
    {
      const Record& record = _records[static_cast<std::size_t>(*link)];
      if (record.s1 == key.s1 && record.s3 == key.s3)
      {
        *link = _next[static_cast<std::size_t>(*link)];
        return;
      }
    }
  }

  template <class Visit>
  void ForEachLeft(Visit visit) const
  {
    for (std::size_t bucket = 0; bucket < _nbBuckets; ++bucket)
      for (int r = _heads[bucket]; r >= 0; r = _next[static_cast<std::size_t>(r)])
        visit(_records[static_cast<std::size_t>(r)]);
  }

private:
  void Relink(std::size_t bucket, const std::vector<int>& chain)
  {
    _heads[bucket] = -1;
    // Each record is put in front of the chain, so going backwards keeps the order given.
    for (auto r = chain.rbegin(); r != chain.rend(); ++r)
    {
      _next[static_cast<std::size_t>(*r)] = _heads[bucket];
      _heads[bucket] = *r;
    }
  }

  std::vector<Record> _records;
  std::vector<std::uint64_t> _squares;
  std::vector<int> _heads;
  std::vector<int> _next;
  std::size_t _nbBuckets = 1;
};
}  // namespace

// Holds its own references on the path and on the mesh found at its end. The access is only
// borrowed and must outlive the checker's use of it.
VyrQelFreeEdgeChecker::VyrQelFreeEdgeChecker(VyrQelPath* path, VyrQelWorkAccess* access)
    : _path(path),
      _access(access)
{
  if (!_path)
    return;
  _path->AddRef();
  VyrIQelMeshManager_var manager(_path->GetLastObject());
  if (manager)
  {
    _mesh = manager->GetMesh();
    if (_mesh)
      _mesh->AddRef();
  }
}

VyrQelFreeEdgeChecker::~VyrQelFreeEdgeChecker()
{
  if (_mesh)
    _mesh->Release();
  if (_path)
    _path->Release();
  _access = nullptr;
}

// Leaves an edge bit set where the edge is shared and cleared where it is free. The result is 1
// when the flags were computed, 0 for a mesh without elements and negative on failure. It needs a
// mesh, which GetFreeEdges checks beforehand.
int VyrQelFreeEdgeChecker::ComputeFreeEdges(VyrQelWorkAccess* access)
{
  if (!access)
    return 1;
  const int count = _mesh->GetNumberOfElements();
  if (count == 0)
    return 0;
  EdgeTable table;
  table.Reserve(static_cast<std::size_t>(count));

  bool solidSeen = false;
  for (VyrQelElement* element : VyrQelMeshElementIter(_mesh))
  {
    if (access->GetWork(element) == 0)
      continue;
    const VyrIQelConnectivity* connectivity = element->GetConnectivity();
    if (!connectivity || !connectivity->GetDescription())
      return E_UNEXPECTED;
    const int dimension = connectivity->GetDimension();
    if (dimension == 2)
    {
      int edges = 0;
      const int* offsets = nullptr;
      const int* indices = nullptr;
      connectivity->GetEdgeTable(edges, offsets, indices);
      if (edges < 1)
      {
        // A work of 0 takes the element out of the listing in GetFreeEdges too. The same is done
        // below for elements that are neither shells nor solids.
        access->SetWork(element, 0);
        continue;
      }
      // Only the edge bits: the quality and interference marks stay.
      element->SetEdgeFlags(VyrQelElement::kEdgeBits);
      for (int j = 0; j < edges && j < kShellEdgeBits; ++j)
        table.Add(element, static_cast<std::uint16_t>(VyrQelElement::kFirstEdgeBit << j),
                  KeyOf(element, indices, offsets[j], offsets[j + 1]));
    }
    else if (dimension == 3)
    {
      // Marks the solid for the second pass, which sets it back to 0 so that no solid is listed.
      access->SetWork(element, kSolidWork);
      solidSeen = true;
    }
    else
      access->SetWork(element, 0);
  }

  // Pairing has to come before the solids. If a skin face took one of two records of an edge
  // shared by two shells, the other would be left alone and pass for free.
  table.Hash();
  table.Pair();

  // A shell edge on a skin face of a solid is not free.
  if (solidSeen)
    for (VyrQelElement* element : VyrQelMeshElementIter(_mesh))
    {
      if (access->GetWork(element) != kSolidWork)
        continue;
      access->SetWork(element, 0);
      const VyrIQelConnectivity* connectivity = element->GetConnectivity();
      int edges = 0;
      const int* offsets = nullptr;
      const int* indices = nullptr;
      connectivity->GetEdgeTable(edges, offsets, indices);
      for (int f = 0; f < connectivity->GetNumberOfFaces(); ++f)
      {
        // A set bit in the face mask rules the face out as skin.
        if (element->GetFaceMask() & (1u << f))
          continue;
        int faceEdges = 0;
        const int* edgesOfFace = nullptr;
        if (FAILED(connectivity->GetFaceEdges(f, faceEdges, edgesOfFace)))
          continue;
        for (int e = 0; e < faceEdges; ++e)
        {
          const int edge = edgesOfFace[e];
          // An edge between two skin faces comes up twice; the second call finds nothing and
          // changes nothing.
          table.RemoveOne(KeyOf(element, indices, offsets[edge], offsets[edge + 1]));
        }
      }
    }

  // The bits of every shell in the table were set beforehand and each edge was added once, so the
  // exclusive or clears exactly the bit of the free edge.
  table.ForEachLeft([](const EdgeTable::Record& record) {
    record.element->SetEdgeFlags(static_cast<std::uint16_t>(record.element->GetEdgeFlags() ^ record.mask));
  });
  return 1;
}

// The edges come in a new[] array that passes to the caller, with room for four an element and the
// first nbEdges filled. The coordinates are those of the nodes in the mesh itself, without the
// placement of the path.
HRESULT VyrQelFreeEdgeChecker::GetFreeEdges(int& nbEdges, VyrQelFreeEdge*& edges, float*& coordinates,
                                            int withCoordinates)
{
  nbEdges = 0;
  edges = nullptr;
  coordinates = nullptr;
  if (!_mesh || !_path)
    return E_UNEXPECTED;

  // The selection: the caller's, or the active parts, listing the shown ones. The accesses made
  // here are given back on every way out.
  std::unique_ptr<VyrQelWorkAccess> elementAccess;
  std::unique_ptr<VyrQelWorkAccess> partAccess;
  VyrQelWorkAccess* selection = _access;
  if (!selection)
  {
    elementAccess = std::make_unique<VyrQelWorkAccess>(_mesh, VyrQelElementWork);
    partAccess = std::make_unique<VyrQelWorkAccess>(_mesh, VyrQelMeshPartWork);
    if (!elementAccess->IsValid() || !partAccess->IsValid())
      return VYR_FAIL("a work slot of the mesh is taken");
    VyrQelListOfMeshPart parts;
    if (VyrIQelMeshManager_var manager{_path->GetLastObject()})
      manager->GetMeshParts(parts);
    // The parts' work is used twice. It first holds the active state, copied to the elements to
    // decide which of them take part in the computation.
    for (VyrIQelMeshPart* part : parts)
      partAccess->SetWork(part, part->IsActive());
    for (VyrQelElement* element : VyrQelMeshElementIter(_mesh))
      elementAccess->SetWork(element, partAccess->GetPartWork(element));
    // Now the same slot holds whether the part is shown, which only limits the listing. A hidden
    // active part therefore still shares its edges, and the border between it and a shown part is
    // not reported as free. A part whose show mode cannot be read counts as hidden.
    for (VyrIQelMeshPart* part : parts)
    {
      int mode = 0;
      partAccess->SetWork(part,
                          SUCCEEDED(VyrQelEventsServices::GetShowMode(part, nullptr, mode)) && mode == 1);
    }
    selection = elementAccess.get();
  }

  const int marked = ComputeFreeEdges(selection);
  if (marked < 0)
    return marked;
  if (marked == 0)
    return S_OK;

  const int count = _mesh->GetNumberOfElements();
  std::vector<VyrQelFreeEdge> found;
  found.reserve(4 * static_cast<std::size_t>(count));
  std::vector<float> points;  // six a found edge, when asked for
  if (withCoordinates)
    points.reserve(6 * static_cast<std::size_t>(count));

  const VyrIQelConnectivity* previous = nullptr;
  int nbEdgesOf = 0;
  const int* offsets = nullptr;
  const int* indices = nullptr;
  for (VyrQelElement* element : VyrQelMeshElementIter(_mesh))
  {
    if (selection->GetWork(element) == 0 || (partAccess && partAccess->GetPartWork(element) == 0))
      continue;
    const VyrIQelConnectivity* connectivity = element->GetConnectivity();
    if (!connectivity || !connectivity->GetDescription())
      return E_UNEXPECTED;
    // Elements with the same connectivity in a row reuse the table read last.
    if (connectivity != previous)
    {
      connectivity->GetEdgeTable(nbEdgesOf, offsets, indices);
      previous = connectivity;
    }
    for (int j = 0; j < nbEdgesOf && j < kShellEdgeBits; ++j)
    {
      const auto mask = static_cast<std::uint16_t>(VyrQelElement::kFirstEdgeBit << j);
      if (element->GetEdgeFlags() & mask)
        continue;
      // Only the two ends are reported. With offsets 0, 3, 6, edge 1 takes indices[3] and
      // indices[5] and leaves out the node between them.
      VyrQelNode* first = element->GetNode(indices[offsets[j]]);
      VyrQelNode* last = element->GetNode(indices[offsets[j + 1] - 1]);
      if (!first || !last)
        continue;
      // The -1 stands for no component yet, and GetComponents relies on it to pass over edges it
      // could not label.
      found.push_back({first, last, -1});
      if (withCoordinates)
      {
        for (int c = 0; c < 3; ++c)
          points.push_back(static_cast<float>(first->GetCoordinates()[c]));
        for (int c = 0; c < 3; ++c)
          points.push_back(static_cast<float>(last->GetCoordinates()[c]));
      }
    }
  }

  // Done before the edge array is allocated, so that a failure here leaves no array behind.
  if (withCoordinates)
    VYR_TRY(VyrHandOut(points, coordinates));
  nbEdges = static_cast<int>(found.size());
  edges = new VyrQelFreeEdge[4 * static_cast<std::size_t>(count)];
  std::copy(found.begin(), found.end(), edges);
  return S_OK;
}

// Expects the component of each edge to be -1 on entry, as GetFreeEdges sets it. The array of
// boxes and each box in it are allocated here and pass to the caller.
HRESULT VyrQelFreeEdgeChecker::GetComponents(int nbEdges, VyrQelFreeEdge* edges, int& nbBoxes,
                                             VyrMathBox**& boxes, int& nbComponents)
{
  nbBoxes = 0;
  boxes = nullptr;
  nbComponents = 0;
  if (!_mesh || !_path)
    return VYR_FAIL("the checker has no mesh or no path");
  if (nbEdges == 0 || !edges)
    return S_OK;
  if (!VyrQelWorkAccess::IsAvailable(_mesh, VyrQelNodeWork))
    return VYR_FAIL("the node work slot of the mesh is taken");
  VyrQelWorkAccess nodes(_mesh, VyrQelNodeWork);
  nodes.InitializeAsInt(-1);

  // Labels spread along the edges until every edge joins two nodes of one label.
  int labels = 0;
  bool changed = true;
  // The lower label wins. For edges A-B, C-D and B-C, the first pass gives A and B 0, C and D 1,
  // then C 0; the second gives D 0; the third changes nothing and ends the loop.
  for (int pass = 0; changed && pass <= nbEdges; ++pass)
  {
    changed = false;
    for (int e = 0; e < nbEdges; ++e)
    {
      VyrQelFreeEdge& edge = edges[e];
      if (!edge.node1 || !edge.node2)
        continue;
      const int w1 = nodes.GetWork(edge.node1);
      const int w2 = nodes.GetWork(edge.node2);
      if (w1 < 0 && w2 < 0)
      {
        nodes.SetWork(edge.node1, labels);
        nodes.SetWork(edge.node2, labels);
        ++labels;
      }
      else if (w1 < 0)
        nodes.SetWork(edge.node1, w2);
      else if (w2 < 0)
        nodes.SetWork(edge.node2, w1);
      else if (w1 != w2)
        w1 > w2 ? nodes.SetWork(edge.node1, w2) : nodes.SetWork(edge.node2, w1);
      else
      {
        // Reached when both ends agree. A number stored in an early pass may be outdated, but the
        // closing pass without changes writes it once more for each edge.
        edge.component = w1;
        continue;
      }
      changed = true;
    }
  }
  if (labels == 0)
    return S_OK;

  // Dense numbers in the order of the components' first edges.
  std::vector<int> dense(static_cast<std::size_t>(labels), -1);
  for (int e = 0; e < nbEdges; ++e)
  {
    VyrQelFreeEdge& edge = edges[e];
    if (edge.component < 0)
      continue;
    // A reference, so the number given at the first edge is remembered for the label. If labels 0
    // and 2 survive, they become 0 and 1.
    int& number = dense[static_cast<std::size_t>(edge.component)];
    if (number < 0)
      number = nbComponents++;
    edge.component = number;
  }
  VyrQelMeshNodeIter walk(_mesh);
  for (VyrQelNode* node = walk.NextNode(); node; node = walk.NextNode())
  {
    const int label = nodes.GetWork(node);
    // The nodes get the dense numbers as well, because the box loop uses them as indices. A label
    // no edge kept turns into -1.
    if (label >= 0)
      nodes.SetWork(node, label < labels ? dense[static_cast<std::size_t>(label)] : -1);
  }

  nbBoxes = nbComponents;
  if (nbComponents <= 0)
    return S_OK;
  boxes = new VyrMathBox*[static_cast<std::size_t>(nbComponents)];
  // The limits start reversed, so that the first node of a component sets both the low and the
  // high ones.
  for (int c = 0; c < nbComponents; ++c)
    boxes[c] = new VyrMathBox(DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX);
  VyrQelMeshNodeIter again(_mesh);
  for (VyrQelNode* node = again.NextNode(); node; node = again.NextNode())
  {
    const int c = nodes.GetWork(node);
    if (c < 0 || c >= nbComponents)
      continue;
    double low[3];
    double high[3];
    boxes[c]->GetLimits(low[0], high[0], low[1], high[1], low[2], high[2]);
    const double* xyz = node->GetCoordinates();
    for (int k = 0; k < 3; ++k)
    {
      low[k] = std::min(low[k], xyz[k]);
      high[k] = std::max(high[k], xyz[k]);
    }
    boxes[c]->SetExtremities(low[0], high[0], low[1], high[1], low[2], high[2]);
  }

  // Into the assembly: each corner moved as it is, the box not sorted again.
  VyrMathTransformation placement;
  // The boxes are gathered in the mesh's own coordinates and only then placed by the path, so one
  // transformation of two corners a box replaces one for each node.
  _path->GetTransformation(placement);
  for (int c = 0; c < nbComponents; ++c)
  {
    double low[3];
    double high[3];
    boxes[c]->GetLimits(low[0], high[0], low[1], high[1], low[2], high[2]);
    VyrQelMath::Transform(low, placement, low);
    VyrQelMath::Transform(high, placement, high);
    boxes[c]->SetExtremities(low[0], high[0], low[1], high[1], low[2], high[2]);
  }
  return S_OK;
}
