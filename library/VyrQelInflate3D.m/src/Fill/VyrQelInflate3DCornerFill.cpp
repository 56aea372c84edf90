// The fill of the corners, where junctions meet: one or two closing solids at each topology vertex,
// by its kind, from the end cross-sections of the junction fills that meet there.
#include "VyrTrace.h"
#include "VyrQelInflate3DFiller.h"

#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelInflate3DFillGeometry.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DJunctionSide.h"
#include "VyrQelInflate3DOffset.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DServicesAccess.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelInflate3DVertex.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrTyped.h"

#include <algorithm>

namespace
{
using namespace VyrQelInflate3DFillGeometry;
using S = VyrQelInflate3DServices;
using Type = VyrQelInflate3DJunctionType;
using Row = std::vector<VyrQelStNode*>;

constexpr double kCoincident = 1e-12;       // a sum of distances below it is zero
// A pair counts as one point only when both other distances exceed three times its own: with 1
// between p1 and p2, a p3 at distance 4 from both stands apart, while a p3 at distance 2 does not.
constexpr double kApartFactor = 3.0;        // a pair this much closer than the others is one point
constexpr double kCentroidFactor = 0.333333;
constexpr int kFaceNodes = 3;               // of a cross-section's nodes on the face that holds it

// Vertex kinds the corner fill knows.
enum CornerKind : std::int32_t
{
  kTriCorner = 0,
  kChainCorner = 1,
  kBlockCorner2 = 2,
  kBlockCorner3 = 3,
  kForkCorner = 4,
  kDoubleTeeCorner = 5,
  kNothing7 = 7,
  kNothing8 = 8,
  kNothing9 = 9,
};

// The three-junction, fork and double tee corners choose their junctions with this test. A flat
// junction at such a vertex is therefore neither counted nor refused.
bool IsPlain(const VyrQelInflate3DJunction* junction)
{
  const Type type = junction->GetType();
  return type == Type::Tee || type == Type::Cross || type == Type::Sharp;
}

bool Contains(const Row& row, const VyrQelStNode* node) { return std::find(row.begin(), row.end(), node) != row.end(); }

// A null on either side gives false before the edge lookup runs.
bool Linked(VyrQelStNode* a, VyrQelStNode* b)
{
  VyrQelStObject* ends[2] = {a, b};
  return a && b && VyrQelStEdge::Find(2, ends, nullptr) != nullptr;
}

// The other end of the first edge at `node` whose other end is in `within` and is not `excluded`.
VyrQelStNode* LinkedIn(VyrQelStNode* node, const Row& within, const VyrQelStNode* excluded)
{
  // A null start gives a null result, so callers need to test only what comes back.
  if (!node)
    return nullptr;
  for (VyrQelStEdge* edge : VyrQelInflate3DServicesAccess::EdgesOf(node))
  {
    VyrQelStNode* other = S::GetOtherNode(edge, node);
    if (other && other != excluded && Contains(within, other))
      return other;
  }
  return nullptr;
}

// The faces around the nodes with at least three of them.
Row FaceNodes(VyrQelStFace* face)
{
  // A null face and a composition that fails both come back as an empty row, which CrossSection
  // then refuses by its size.
  VyrQelStListOfObjects nodes(4);
  Row row;
  if (face && SUCCEEDED(face->GetComposition(nodes)))
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
      row.push_back(node);
  return row;
}

// Every face found is returned, so that a caller can insist on the exact number: one for a
// cross-section, two for the end of a double tee.
std::vector<VyrQelStFace*> FacesHolding(const Row& nodes)
{
  VyrQelStListOfObjects list(static_cast<int>(nodes.size()) + 1);
  for (VyrQelStNode* node : nodes)
    list.Add(node);
  VyrQelStListOfObjects faces(8);
  S::GetFacesOfNodes(list, faces, kFaceNodes);
  std::vector<VyrQelStFace*> result;
  for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(faces))
    result.push_back(face);
  return result;
}

// Four nodes of a cross-section: the nodes themselves when they are four, else the single face
// holding three of them.
HRESULT CrossSection(const Row& offsets, bool alwaysFace, Row& quad)
{
  // Four offsets are taken in the order they were collected, bottom then top of one side after
  // another, and that order need not run round the quadrangle. A caller that needs the order the
  // face itself gives sets alwaysFace.
  if (offsets.size() == 4 && !alwaysFace)
  {
    quad = offsets;
    return S_OK;
  }
  const std::vector<VyrQelStFace*> faces = FacesHolding(offsets);
  // With several faces the choice of the fourth node would be open, and with none there is no
  // quadrangle, so anything but exactly one is a failure.
  if (faces.size() != 1)
    return VYR_FAIL("a junction's cross-section is not on a single face");
  quad = FaceNodes(faces[0]);
  return quad.size() == 4 ? S_OK : VYR_FAIL("a junction's cross-section is not a quadrangle");
}

// Nodes are compared by identity, not by position: two distinct nodes at the same place pass.
bool HasRepeatedNode(const Row& nodes)
{
  for (std::size_t i = 0; i < nodes.size(); ++i)
    for (std::size_t j = i + 1; j < nodes.size(); ++j)
      if (nodes[i] == nodes[j])
        return true;
  return false;
}
}  // namespace

// A corner that fails does not stop the loop: it is reported, counted and traced, and the next
// vertex gets its turn. The value returned is that of the last failure, so success means that
// every corner was dealt with.
HRESULT VyrQelInflate3DFiller::FillCorners()
{
  if (!_topology)
    return E_UNEXPECTED;
  _failedCorners = 0;
  HRESULT result = S_OK;
  const auto& vertices = _topology->GetVertices();
  for (int k = 0; k < static_cast<int>(vertices.size()); ++k)
  {
    VyrQelInflate3DVertex* vertex = vertices[k].get();
    if (!vertex)
      continue;
    const HRESULT filled = FillCorner(vertex);
    if (SUCCEEDED(filled))
      continue;
    result = filled;
    ReportVertexError(vertex);
    ++_failedCorners;
    for (VyrTrace* channel : {VyrQelTraceServices::_MshRef, VyrQelTraceServices::_Print})
      if (channel && channel->IsActive())
        channel->TraPrint("% d Failed to fill corner at vertex: %d\n", _failedCorners, k);
    vertex->PrintCoordinates();
  }
  return result;
}

// The kind alone chooses the fill. Each fill then checks for itself that the junctions it needs
// really meet at the vertex, and fails if they do not.
HRESULT VyrQelInflate3DFiller::FillCorner(VyrQelInflate3DVertex* vertex)
{
  const auto& junctions = vertex->GetEdges();
  switch (vertex->GetKind())
  {
  case kTriCorner:
    return FillTriCorner(vertex);
  case kChainCorner:
    // With three or more junctions a chain vertex is closed as a block, which reads only the first
    // two in the vertex's list. With exactly two, no solid is made and only their types are
    // checked.
    if (junctions.size() >= 3)
      return FillCornerBlock(vertex);
    {
      if (junctions.size() < 2 || !junctions[0] || !junctions[1])
        return VYR_FAIL("a corner between junctions has fewer than two");
      // A chain of plain junctions through the vertex closes itself; forks, fans and double tees do not.
      for (int i = 0; i < 2; ++i)
      {
        const Type type = junctions[i]->GetType();
        if (type == Type::OpenFork || type == Type::ClosedFork || type == Type::OneSided)
          return VYR_FAIL("a fork, fan or double tee ends at a chain vertex");
      }
      return S_OK;
    }
  case kBlockCorner2:
  case kBlockCorner3:
    return FillCornerBlock(vertex);
  case kForkCorner:
    return FillYCorner(vertex);
  case kDoubleTeeCorner:
    return FillDoubleTCorner(vertex);
  case kNothing7:
  case kNothing8:
  case kNothing9:
    return S_OK;
  // Value 6 and any other without a name end here as failures, unlike 7 to 9, which succeed with
  // nothing made.
  default:
    return VYR_FAIL("a vertex of a kind that no corner fill closes");
  }
}

// The layer nodes at one station of the junction go in side by side, bottom before top, and a node
// shared by two sides goes in once. Three sides whose six layer nodes coincide in pairs give three
// entries, four such sides give four; CrossSection tells the two cases apart by this count.
void VyrQelInflate3DFiller::CollectEndOffsets(Junction* junction, int index, Row& offsets) const
{
  offsets.clear();
  for (const auto& side : junction->GetSides())
  {
    // A missing side, or one too short for the index, is passed over without an error. The row is
    // then shorter, or empty, and it is for the caller to notice.
    if (!side || index < 0 || index >= static_cast<int>(side->GetNodes().size()))
      continue;
    VyrQelStNode* node = side->GetNodes()[index];
    for (VyrQelStNode* layer : {_offset->GetBottomNode(node), _offset->GetTopNode(node)})
      if (layer && !Contains(offsets, layer))
        offsets.push_back(layer);
  }
}

// The quadrangle comes from side 0 and the first later side that has a layer node in common with
// it. The slots are the free node of side 0, the shared node, the free node of the other side, and
// the fourth node that GetFourthNode finds from those three. The shared node thus stands between
// its two neighbours, which the volume test in FillCornerBlock relies on.
HRESULT VyrQelInflate3DFiller::GetJunctionEndQuad(Junction* junction, VyrQelInflate3DVertex* vertex,
                                                  std::array<VyrQelStNode*, 4>& quad)
{
  // Cleared first, because an empty quad[0] after the loop means that no shared layer was found,
  // and a null left in any slot is a failure.
  quad = {};
  if (!junction)
    return E_INVALIDARG;
  const auto& sides = junction->GetSides();
  const int index = GetEndIndex(junction, vertex);
  if (sides.empty() || index < 0 || index >= static_cast<int>(sides[0]->GetNodes().size()))
    return VYR_FAIL("a junction without an end cross-section");
  VyrQelStNode* node0 = sides[0]->GetNodes()[index];
  VyrQelStNode* l0 = _offset->GetBottomNode(node0);
  VyrQelStNode* u0 = _offset->GetTopNode(node0);
  Side* last = nullptr;
  for (std::size_t s = 1; s < sides.size(); ++s)
  {
    Side* side = sides[s].get();
    if (!side || index >= static_cast<int>(side->GetNodes().size()))
      continue;
    last = side;
    VyrQelStNode* node = side->GetNodes()[index];
    VyrQelStNode* lower = _offset->GetBottomNode(node);
    VyrQelStNode* upper = _offset->GetTopNode(node);
    // The other side may hold the shared node as its bottom or its top, and its remaining node is
    // the one wanted. With l0 = A, u0 = B and a side whose lower node is C and upper node is A,
    // the first three slots become B, A, C.
    if (l0 && (l0 == lower || l0 == upper))
    {
      quad = {u0, l0, l0 == lower ? upper : lower, nullptr};
      quad[3] = S::GetFourthNode(quad[0], quad[1], quad[2]);
      break;
    }
    if (u0 && (u0 == lower || u0 == upper))
    {
      quad = {l0, u0, u0 == lower ? upper : lower, nullptr};
      quad[3] = S::GetFourthNode(quad[0], quad[1], quad[2]);
      break;
    }
  }
  // When no layer node of a flat junction is shared, its four layer nodes are the section
  // themselves. They are listed up the first side, across the top and down the last one; crossing
  // the last two would twist the solid built on them.
  if (!quad[0] && junction->GetType() == Type::Smooth && last)
  {
    VyrQelStNode* node = last->GetNodes()[index];
    quad = {l0, u0, _offset->GetTopNode(node), _offset->GetBottomNode(node)};
  }
  for (VyrQelStNode* node : quad)
    if (!node)
      return VYR_FAIL("a junction's end cross-section is not a quadrangle");
  return S_OK;
}

// Side 0 gives two of the three nodes, and the layer node of side 1 that is not shared gives the
// last. With l0 = A, u0 = B, and side 1 running from bottom B to top C, the triangle is A, B, C.
HRESULT VyrQelInflate3DFiller::GetJunctionEndTriangle(Junction* junction, VyrQelInflate3DVertex* vertex,
                                                      std::array<VyrQelStNode*, 3>& triangle)
{
  triangle = {};
  if (!junction || junction->GetSides().size() < 2)
    return VYR_FAIL("an end triangle needs two sides");
  const int index = GetEndIndex(junction, vertex);
  Side* s0 = junction->GetSides()[0].get();
  Side* s1 = junction->GetSides()[1].get();
  if (index < 0 || index >= static_cast<int>(s0->GetNodes().size()) ||
      index >= static_cast<int>(s1->GetNodes().size()))
    return VYR_FAIL("a junction without an end cross-section");
  VyrQelStNode* l0 = _offset->GetBottomNode(s0->GetNodes()[index]);
  VyrQelStNode* u0 = _offset->GetTopNode(s0->GetNodes()[index]);
  VyrQelStNode* l1 = _offset->GetBottomNode(s1->GetNodes()[index]);
  VyrQelStNode* u1 = _offset->GetTopNode(s1->GetNodes()[index]);
  VyrQelStNode* third = nullptr;
  if (l1 && (l1 == l0 || l1 == u0))
    third = u1;
  else if (u1 && (u1 == l0 || u1 == u0))
    third = l1;
  if (!l0 || !u0 || !third)
    return VYR_FAIL("the second side of a fork shares no layer with the first");
  triangle = {l0, u0, third};
  return S_OK;
}

// The end quadrangles of the first two junctions become opposite faces of one hexahedron, and the
// edges that already join them tell which node faces which.
HRESULT VyrQelInflate3DFiller::FillCornerBlock(VyrQelInflate3DVertex* vertex)
{
  const auto& junctions = vertex->GetEdges();
  if (junctions.size() < 2)
    return VYR_FAIL("a corner block needs two junctions");
  if (!GetVolumePartition())
    return E_UNEXPECTED;
  std::array<VyrQelStNode*, 4> q{};
  std::array<VyrQelStNode*, 4> p{};
  VYR_TRY(GetJunctionEndQuad(junctions[0], vertex, q));
  VYR_TRY(GetJunctionEndQuad(junctions[1], vertex, p));
  const Row other(p.begin(), p.end());
  std::array<VyrQelStNode*, 4> m{};
  int matches = 0;
  // m is p reordered to lie over q: if q[0] has an edge to p[2], m[0] becomes p[2]. The first
  // linked candidate wins, so two nodes of q may pick the same node of p; the repeat test before
  // the element is made refuses such a block.
  for (int k = 0; k < 4; ++k)
  {
    for (VyrQelStNode* candidate : p)
      if (Linked(q[k], candidate))
      {
        m[k] = candidate;
        break;
      }
    matches += m[k] ? 1 : 0;
  }
  if (matches < 3)
    return VYR_FAIL("two end cross-sections at a corner are joined by fewer than three edges");
  // Three edges settle the pairing, since only one node of p is left for the open slot. With p =
  // {a, b, c, d} and m = {d, c, empty, a}, the slot takes b, although no edge joins it to q[2]
  // yet.
  if (matches == 3)
  {
    VyrQelStNode* free = nullptr;
    for (VyrQelStNode* candidate : p)
      if (std::find(m.begin(), m.end(), candidate) == m.end())
      {
        free = candidate;
        break;
      }
    // Three matches use up at most three nodes, so this is reached only if p itself holds a node
    // twice.
    if (!free)
      return VYR_FAIL("no node is left for the unmatched corner of a block");
    for (VyrQelStNode*& slot : m)
      if (!slot)
        slot = free;
  }
  Row nodes;
  // Both quadrangles run in matching order, so exchanging them keeps every node over its partner
  // and reverses the sign of the volume. A volume that cannot be computed counts as non-negative
  // and leaves q first.
  const bool direct = IsNonNegativeCorner(q[0], q[1], q[2], m[0]);
  const auto& first = direct ? q : m;
  const auto& second = direct ? m : q;
  nodes.insert(nodes.end(), first.begin(), first.end());
  nodes.insert(nodes.end(), second.begin(), second.end());
  if (HasRepeatedNode(nodes))
    return VYR_FAIL("a corner block would repeat a node");
  return CreateElement(nodes.data(), 8, _corner);
}

// One hexahedron closes the corner. Its base is the end section of the first junction; its top
// takes two nodes from the second section, one from the third, and one new node placed where the
// outer edges of the three junctions come together: 4 + 2 + 1 + 1 = 8.
HRESULT VyrQelInflate3DFiller::FillTriCorner(VyrQelInflate3DVertex* vertex)
{
  std::vector<Junction*> plain;
  for (Junction* junction : vertex->GetEdges())
    if (junction && IsPlain(junction))
      plain.push_back(junction);
  if (plain.size() != 3)
    return VYR_FAIL("a three-junction corner needs exactly three tees, crosses or folds");

  Row sections[3];
  for (int k = 0; k < 3; ++k)
  {
    Row ends;
    CollectEndOffsets(plain[k], GetEndIndex(plain[k], vertex), ends);
    // The first section becomes the base of the solid, so it is read from its face to have the
    // face's order. The other two are used as mere sets of nodes and may come in any order.
    VYR_TRY(CrossSection(ends, /*alwaysFace=*/k == 0, sections[k]));
  }
  const Row& q1 = sections[0];
  const Row& q2 = sections[1];
  const Row& q3 = sections[2];

  std::array<VyrQelStNode*, 4> top{};
  Row fresh;
  for (VyrQelStNode* node : q2)
    if (!Contains(q1, node))
      fresh.push_back(node);
  // The first two sections must meet along an edge: two of the four nodes are then common, and the
  // other two belong to the top.
  if (fresh.size() != 2)
    return VYR_FAIL("the second cross-section at a corner does not add two nodes");
  // The node goes into the top slot over the first base node it has an edge to. A node with no
  // edge to the base is left out, and its slot stays open for the new corner node.
  auto placeOver = [&](VyrQelStNode* node) {
    for (int k = 0; k < 4; ++k)
      if (Linked(q1[k], node))
      {
        top[k] = node;
        return;
      }
  };
  for (VyrQelStNode* node : fresh)
    placeOver(node);

  // The node of each cross-section that is in neither other one: where the corner's outer edges run.
  auto lonely = [](const Row& own, const Row& a, const Row& b) -> VyrQelStNode* {
    for (VyrQelStNode* node : own)
      if (!Contains(a, node) && !Contains(b, node))
        return node;
    return nullptr;
  };
  // If the sections are three faces of a cube that meet at one vertex, each outer node is the one
  // diagonally across its face from that vertex. The new node is then the cube's opposite vertex,
  // and the cube's edges from the outer nodes lead to it.
  VyrQelStNode* far[3] = {lonely(q1, q2, q3), lonely(q2, q1, q3), lonely(q3, q1, q2)};
  for (VyrQelStNode* node : far)
    if (!node)
      return VYR_FAIL("a corner's cross-sections leave no outer node");
  // The outer node is all that the third section still has to add: its other nodes are already in
  // the first or the second.
  placeOver(far[2]);

  VyrMathLine lines[3];
  // Each line runs through the outer node of a section and the node joined to it one station
  // further into the junction. It carries the junction's outer edge on into the corner.
  for (int k = 0; k < 3; ++k)
  {
    const int count = static_cast<int>(plain[k]->GetNodes().size());
    const int end = GetEndIndex(plain[k], vertex);
    // One station inward from the end at the vertex: with six nodes along the junction, end 0
    // gives 1 and end 5 gives 4.
    const int next = end == 0 ? 1 : count - 2;
    Row offsets;
    Row section;
    CollectEndOffsets(plain[k], next, offsets);
    // Any order will do here, because the section is only searched for the node linked to the
    // outer one.
    VYR_TRY(CrossSection(offsets, false, section));
    VyrQelStNode* along = nullptr;
    for (VyrQelStNode* node : section)
      if (Linked(far[k], node))
      {
        along = node;
        break;
      }
    VyrMathPoint from, to;
    if (!along || !PointOf(far[k], from) || !PointOf(along, to))
      return VYR_FAIL("an outer node of a corner has no edge along its junction");
    lines[k] = VyrMathLine(from, to);
  }
  VyrMathPoint p1, p2, p3;
  // The three lines need not pass through a common point, so each pair yields its own midpoint and
  // CreateCornerNode settles on a single position.
  VYR_TRY(S::ComputeLinesMidpoint(lines[0], lines[1], p1));
  VYR_TRY(S::ComputeLinesMidpoint(lines[0], lines[2], p2));
  VYR_TRY(S::ComputeLinesMidpoint(lines[1], lines[2], p3));
  VyrQelStNode* corner = CreateCornerNode(p1, p2, p3);
  if (!corner)
    return VYR_FAIL("the new node of a corner cannot be made");
  // One slot should be open by now. If more are, they all receive the new node, and the repeat
  // test below turns the solid down.
  for (VyrQelStNode*& slot : top)
    if (!slot)
      slot = corner;
  // Slot k of the top stands over node k of the base, so node k + 4 of the hexahedron lies across
  // from node k.
  Row nodes(q1.begin(), q1.end());
  nodes.insert(nodes.end(), top.begin(), top.end());
  if (HasRepeatedNode(nodes))
    return VYR_FAIL("a three-junction corner would repeat a node");
  return CreateElement(nodes.data(), 8, _corner);
}

// A wedge closes the corner. One end is the fork's end triangle; the other is made of the partners
// of its nodes across the end quadrangles of two plain junctions. The first quadrangle gives two
// partners, the second gives the third.
HRESULT VyrQelInflate3DFiller::FillYCorner(VyrQelInflate3DVertex* vertex)
{
  Junction* fork = nullptr;
  std::vector<Junction*> plain;
  for (Junction* junction : vertex->GetEdges())
  {
    if (!junction)
      continue;
    if (!fork && junction->GetType() == Type::OpenFork)
      fork = junction;
    else if (IsPlain(junction))
      plain.push_back(junction);
  }
  // Two plain junctions are enough for three partners; if there are more, the first two are used.
  if (!fork || plain.size() < 2)
    return VYR_FAIL("a fork corner needs a fork and two tees, crosses or folds");
  std::array<VyrQelStNode*, 3> t{};
  std::array<VyrQelStNode*, 4> qa{};
  std::array<VyrQelStNode*, 4> qb{};
  VYR_TRY(GetJunctionEndTriangle(fork, vertex, t));
  VYR_TRY(GetJunctionEndQuad(plain[0], vertex, qa));
  const Row quadA(qa.begin(), qa.end());
  Row inA;
  VyrQelStNode* third = nullptr;
  // Splits the triangle into the nodes on the first quadrangle and the one off it. If t = {A, B,
  // C} and the quadrangle holds A and C, then s1 = A, s2 = C and s3 = B.
  for (VyrQelStNode* node : t)
    if (Contains(quadA, node))
      inA.push_back(node);
    else if (!third)
      third = node;
  if (inA.size() < 2)
    return VYR_FAIL("the fork's end triangle shares fewer than two nodes with the first quadrangle");
  VyrQelStNode* s1 = inA[0];
  VyrQelStNode* s2 = inA[1];
  // Reached when all three nodes lie on the first quadrangle; the third is then the one that is
  // neither s1 nor s2.
  if (!third)
    for (VyrQelStNode* node : t)
      if (node != s1 && node != s2)
        third = node;
  VyrQelStNode* s3 = third;
  // s1 and s2 are neighbours on the quadrangle too, so each is excluded from the other's search.
  // What remains is the node at the far end of the quadrangle's side that leads away from the
  // triangle.
  VyrQelStNode* d1 = LinkedIn(s1, quadA, s2);
  VyrQelStNode* d2 = LinkedIn(s2, quadA, s1);

  VYR_TRY(GetJunctionEndQuad(plain[1], vertex, qb));
  const Row quadB(qb.begin(), qb.end());
  Row inB;
  for (VyrQelStNode* node : t)
    if (Contains(quadB, node))
      inB.push_back(node);
  if (inB.size() < 2)
    return VYR_FAIL("the fork's end triangle shares fewer than two nodes with the second quadrangle");
  // The partner of s3 can come only from this quadrangle, so sharing two nodes is not enough: s3
  // must be one of them.
  if (!Contains(inB, s3))
    return VYR_FAIL("the second quadrangle at a fork corner misses the fork's third node");
  VyrQelStNode* partnerOfThird = inB[0] == s3 ? inB[1] : inB[0];
  VyrQelStNode* d3 = LinkedIn(s3, quadB, partnerOfThird);
  if (!d1 || !d2 || !d3)
    return VYR_FAIL("a node of the fork's end triangle has no partner");

  // Partners are looked up by node, because s1, s2 and s3 need not follow the order of t. With s1
  // = t[0], s3 = t[1] and s2 = t[2], the images are d1, d3, d2.
  auto partner = [&](VyrQelStNode* node) { return node == s1 ? d1 : (node == s2 ? d2 : d3); };
  Row nodes(t.begin(), t.end());
  Row images{partner(t[0]), partner(t[1]), partner(t[2])};
  // Exchanging whole triangles reverses the sign of the volume and still leaves each node across
  // from its partner.
  if (!IsNonNegativeCorner(t[0], t[1], t[2], images[0]))
    nodes.swap(images);
  nodes.insert(nodes.end(), images.begin(), images.end());
  if (HasRepeatedNode(nodes))
    return VYR_FAIL("a fork corner would repeat a node");
  return CreateElement(nodes.data(), 6, _corner);
}

// The five end nodes lie on two faces, and one prism is raised on each. A quadrangle and a
// triangle with a common edge have 4 + 3 - 2 = 5 nodes and give a hexahedron and a wedge. The rows
// from and to hold the image of each end node; the four plain junctions supply them, save possibly
// for one node, whose image is found or made here.
HRESULT VyrQelInflate3DFiller::FillDoubleTCorner(VyrQelInflate3DVertex* vertex)
{
  Junction* doubleTee = nullptr;
  std::vector<Junction*> plain;
  for (Junction* junction : vertex->GetEdges())
  {
    if (!junction)
      continue;
    if (!doubleTee && junction->GetType() == Type::OneSided)
      doubleTee = junction;
    else if (IsPlain(junction))
      plain.push_back(junction);
  }
  if (!doubleTee || plain.size() != 4)
    return VYR_FAIL("a double tee corner needs a double tee and four tees, crosses or folds");
  Row ends;
  CollectEndOffsets(doubleTee, GetEndIndex(doubleTee, vertex), ends);
  if (ends.size() != 5)
    return VYR_FAIL("a double tee's end cross-section has not five nodes");
  Row from, to;
  VYR_TRY(PairEndOffsets(ends, vertex, plain, from, to));
  const std::vector<VyrQelStFace*> faces = FacesHolding(ends);
  if (faces.size() != 2)
    return VYR_FAIL("a double tee's end cross-section is not on two faces");
  const Row n1 = FaceNodes(faces[0]);
  const Row n2 = FaceNodes(faces[1]);

  VyrQelStNode* x = nullptr;
  for (VyrQelStNode* node : n1)
    if (!Contains(from, node))
    {
      x = node;
      break;
    }
  // Every node of the first face paired: the junction fills close the corner already.
  if (!x)
    return S_OK;
  {
    // y is the other end of the edge that the two faces share. It serves only to be ruled out
    // among the neighbours of x.
    VyrQelStNode* y = nullptr;
    for (VyrQelStNode* node : n1)
      if (node != x && Contains(n2, node))
      {
        y = node;
        break;
      }
    if (!y)
      return VYR_FAIL("the two end faces of a double tee share no node");
    // On a face x must have exactly two neighbours, y and one more, and that other one is chosen:
    // p on the first face, q on the second.
    auto neighbourIn = [&](const Row& face, VyrQelStNode*& chosen) -> HRESULT {
      VyrQelStListOfObjects list(4);
      for (VyrQelStNode* node : face)
        list.Add(node);
      VyrQelStListOfObjects linked(4);
      S::GetLinkedNodes(x, list, true, linked);
      if (linked.GetNumberOf() != 2)
        return VYR_FAIL("a node of a double tee's end face has not two neighbours on it");
      chosen = static_cast<VyrQelStNode*>(linked[0] != y ? linked[0] : linked[1]);
      return S_OK;
    };
    VyrQelStNode* p = nullptr;
    VyrQelStNode* q = nullptr;
    VYR_TRY(neighbourIn(n1, p));
    VYR_TRY(neighbourIn(n2, q));
    const auto ip = std::find(from.begin(), from.end(), p);
    const auto iq = std::find(from.begin(), from.end(), q);
    if (ip == from.end() || iq == from.end())
      return VYR_FAIL("the neighbours of a double tee's free node are not paired");
    VyrQelStNode* toP = to[ip - from.begin()];
    VyrQelStNode* toQ = to[iq - from.begin()];
    // x is linked to both p and q, so its image must be linked to both of their images. If such a
    // node exists it is taken, since a second one would leave the new prisms unjoined from the
    // solids around it.
    VyrQelStNode* image = S::GetCommonLinkedNode(toP, toQ);
    if (!image)
    {
      // The lower bound of zero keeps a negative value out of the square root.
      const double dp = std::sqrt(std::max(0.0, S::GetSquaredDistance(p, x)));
      const double dq = std::sqrt(std::max(0.0, S::GetSquaredDistance(q, x)));
      // Both distances being nil would make the ratio below a division by zero.
      if (dp + dq < kCoincident)
        return VYR_FAIL("the free node of a double tee corner is on both its neighbours");
      // The ratio is the share of p's leg in the path from p over x to q: legs of 1 and 3 give
      // 0.25. The image thus sits between toP and toQ in proportion to x between p and q.
      image = S::CreateNodeBetween(toP, toQ, static_cast<VyrQelExtIStPartition*>(GetVolumePartition()),
                                   dp / (dp + dq));
      if (!image)
        return VYR_FAIL("the image of a double tee's free node cannot be made");
    }
    // x must be paired before the prisms are made, because CreatePrism refuses a base node without
    // an image. As both read the same rows, they share this image and stay joined.
    from.push_back(x);
    to.push_back(image);
  }
  if (!CreatePrism(n1, from, to) || !CreatePrism(n2, from, to))
    return VYR_FAIL("a prism of a double tee corner cannot be made");
  return S_OK;
}

// from and to grow in step, so that to[i] is the image of from[i]. Each junction's quadrangle must
// have two nodes in common with the double tee's end, and its other two nodes are their images.
HRESULT VyrQelInflate3DFiller::PairEndOffsets(const Row& ends, VyrQelInflate3DVertex* vertex,
                                              const std::vector<Junction*>& junctions, Row& from, Row& to)
{
  for (Junction* junction : junctions)
  {
    std::array<VyrQelStNode*, 4> q{};
    VYR_TRY(GetJunctionEndQuad(junction, vertex, q));
    const Row quad(q.begin(), q.end());
    Row shared;
    for (VyrQelStNode* node : quad)
      if (Contains(ends, node))
        shared.push_back(node);
    if (shared.size() < 2)
      return VYR_FAIL("a junction's end quadrangle shares fewer than two nodes with the double tee");
    VyrQelStNode* a = shared[0];
    VyrQelStNode* b = shared[1];
    // Each shared node is looked up with the other one excluded. Otherwise the edge between the
    // two could be followed and one would become the image of the other.
    for (auto [node, excluded] : {std::pair{a, b}, std::pair{b, a}})
    {
      // A node that lies on two quadrangles keeps the image from the junction that comes first,
      // which keeps from free of duplicates.
      if (Contains(from, node))
        continue;
      VyrQelStNode* image = LinkedIn(node, quad, excluded);
      if (!image)
        return VYR_FAIL("a double tee's end node has no partner on a junction's quadrangle");
      from.push_back(node);
      to.push_back(image);
    }
  }
  return S_OK;
}

// The image of base node k goes to slot k plus the size of the base, so three nodes make a wedge
// of six and four a hexahedron of eight. Null stands for every failure: another size, a node
// without an image, a repeated node or an element that cannot be made.
VyrQelStObject* VyrQelInflate3DFiller::CreatePrism(const Row& base, const Row& from, const Row& to)
{
  if ((base.size() != 3 && base.size() != 4) || !GetVolumePartition())
    return nullptr;
  Row nodes(base);
  for (VyrQelStNode* node : base)
  {
    const auto found = std::find(from.begin(), from.end(), node);
    if (found == from.end())
      return nullptr;
    nodes.push_back(to[found - from.begin()]);
  }
  if (HasRepeatedNode(nodes))
    return nullptr;
  VyrQelStObject* element = nullptr;
  if (FAILED(CreateElement(nodes.data(), static_cast<int>(nodes.size()), _corner, &element)))
    return nullptr;
  return element;
}

VyrQelStNode* VyrQelInflate3DFiller::CreateCornerNode(const VyrMathPoint& p1, const VyrMathPoint& p2,
                                                      const VyrMathPoint& p3)
{
  const double d12 = (p2 - p1).Norm();
  const double d13 = (p3 - p1).Norm();
  const double d23 = (p3 - p2).Norm();
  VyrMathPoint point;
  // The close pair gives its middle and the third point has no weight. For points at 0, 1 and 10
  // on one axis the distances are 1, 10 and 9, both larger ones exceed 3, and the result is 0.5.
  if (d13 > kApartFactor * d12 && d23 > kApartFactor * d12)
    point = p1 + 0.5 * (p2 - p1);
  else if (d12 > kApartFactor * d23 && d13 > kApartFactor * d23)
    point = p2 + 0.5 * (p3 - p2);
  else if (d12 > kApartFactor * d13 && d23 > kApartFactor * d13)
    point = p1 + 0.5 * (p3 - p1);
  else
  {
    // No pair stands out, so all three count alike: (0, 0, 0), (3, 0, 0) and (0, 3, 0) give about
    // (1, 1, 0). Three coinciding points also come here, because the comparisons above are strict.
    const VyrMathPoint origin(0.0, 0.0, 0.0);
    point = origin + kCentroidFactor * ((p1 - origin) + (p2 - origin) + (p3 - origin));
  }
  return CreateNodeAt(point);
}
