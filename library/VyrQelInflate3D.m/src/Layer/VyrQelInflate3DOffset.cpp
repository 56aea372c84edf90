// The layer nodes of a shell and the solids between them.
#include "VyrQelInflate3DOffset.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelShapeFunction.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelGeomError.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DServicesAccess.h"
#include "VyrQelInflate3DThicknessMap.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace VyrQelInflate3DServicesAccess;

namespace
{
// Turns a shell mesh into solids: shell nodes are offset to both sides by the local thickness, and
// the results are joined into wedges and hexahedra in the studio's three-dimensional partition.
// CreateLayerNodes must run first; it treats the corner nodes, then in quadratic mode the mid-side
// nodes, which need the layer nodes of their edge's ends. CreateLayerElements then builds the
// solids face by face from those nodes. The shared state is _nodeMap, which gives a shell node one
// index into the lists _top, _bottom and, for quadratic layers, _middle, so these lists must grow
// in step.
constexpr double kDistinctNormalCosine = 0.999;  // normals closer than this count as one
// As angles, 0.994 is about 6.3 degrees and 0.866 is 30 degrees. Distinct normals closer than
// about 2.6 degrees (0.999) are already merged before the grouping looks at them.
constexpr double kParallelCosine = 0.994;        // grouping: a pair this close is parallel
constexpr double kCrossingCosine = 0.866;        // grouping: a lone normal this far from the pair
constexpr double kCornerDeterminant = 0.1;       // three normals too close to a plane for the corner solve
constexpr double kFreeCornerDeterminant = 0.2;   // the same at a node on a free edge
constexpr double kTinyProjection = 1e-12;        // below it a scaling by a projection is skipped
constexpr double kThird = 0.3333;
constexpr double kDisplaySizeFactor = 5.0;  // the error shows five times the element's extent

// Keeps the first of every set of nearly parallel normals; four or more left are cut to the three
// that point most along x, y and z.
std::vector<VyrMathVector> ReduceNormals(std::span<const VyrMathVector> normals, double tolerance)
{
  // A normal is compared with the later ones only while it is itself kept, so the first of a set
  // decides and the input order matters. The absolute value makes opposite normals count as
  // parallel too: of z and -z, the one that comes first stays.
  std::vector<bool> kept(normals.size(), true);
  for (std::size_t i = 0; i < normals.size(); ++i)
  {
    if (!kept[i])
      continue;
    for (std::size_t j = i + 1; j < normals.size(); ++j)
      if (kept[j] && std::fabs(normals[i] * normals[j]) > tolerance)
        kept[j] = false;
  }
  std::vector<VyrMathVector> reduced;
  for (std::size_t i = 0; i < normals.size(); ++i)
    if (kept[i])
      reduced.push_back(normals[i]);
  if (reduced.size() < 4)
    return reduced;
  // For each axis this holds the index of the normal with the largest absolute component; on a tie
  // the earlier one stays. One normal can win two axes and then appears twice in the result. The
  // corner determinant is 0 in that case, so CombineNormals goes on to its pair and sum steps.
  std::array<std::size_t, 3> largest{0, 0, 0};
  for (std::size_t i = 1; i < reduced.size(); ++i)
    for (int axis = 0; axis < 3; ++axis)
      if (std::fabs(reduced[i][axis]) > std::fabs(reduced[largest[axis]][axis]))
        largest[axis] = i;
  return {reduced[largest[0]], reduced[largest[1]], reduced[largest[2]]};
}

bool IsOnFreeEdge(const VyrQelStNode* node)
{
  // An edge with a single son bounds one face, so the node lies on the rim of the sheet.
  for (const VyrQelStEdge* edge : EdgesOf(node))
    if (SonCount(edge) == 1)
      return true;
  return false;
}

// The point at unit distance from the planes of three normals through the node, as an offset.
HRESULT ComputeCornerOffset(const VyrQelStNode* node, const VyrMathVector& r0, const VyrMathVector& r1,
                            const VyrMathVector& r2, VyrMathVector& offset)
{
  // A node on a free edge needs a clearer corner before the solve is accepted: 0.2 instead of 0.1.
  const double threshold = IsOnFreeEdge(node) ? kFreeCornerDeterminant : kCornerDeterminant;
  // For unit normals this triple product is 1 when they are mutually perpendicular and 0 when they
  // lie in one plane. Dividing by a value near 0 would throw the layer node far away.
  const double determinant = r0 * (r1 ^ r2);
  if (std::fabs(determinant) < threshold)
    return VYR_FAIL("the three normals at the corner are nearly coplanar");
  const double* position = PositionOf(node);
  if (!position)
    return VYR_FAIL("a corner node without position");
  // Example with P = (2, 0, 0) and the normals x, y and z: b0 = 3, b1 = 1 and b2 = 1, so x = (3,
  // 1, 1) and the offset is (1, 1, 1). Multiplied by a thickness t, it lies at distance t from
  // each of the three planes.
  const VyrMathVector p(position);
  // Cramer's rule on r_i . x = r_i . (P + r_i).
  const double b0 = r0 * (p + r0);
  const double b1 = r1 * (p + r1);
  const double b2 = r2 * (p + r2);
  const VyrMathVector x = ((r1 ^ r2) * b0 + (r2 ^ r0) * b1 + (r0 ^ r1) * b2) / determinant;
  offset = x - p;
  return S_OK;
}

// Splits three normals into two that are nearly parallel and one that crosses at least one of
// them. The tests run in a fixed order and the first match wins. On E_FAIL neither output is
// written, so the caller may read them only after success.
HRESULT GroupParallelNormals(const VyrMathVector& r0, const VyrMathVector& r1, const VyrMathVector& r2,
                             double parallel, double crossing, VyrMathVector& lone, VyrMathVector& pair)
{
  const double c01 = std::fabs(r0 * r1);
  const double c02 = std::fabs(r0 * r2);
  const double c12 = std::fabs(r1 * r2);
  auto take = [&](const VyrMathVector& alone, const VyrMathVector& a, const VyrMathVector& b) {
    lone = alone;
    // The mean of two unit normals is slightly shorter than 1, so callers normalise what they
    // build from it.
    pair = (a + b) * 0.5;
    return S_OK;
  };
  if (c01 < crossing && c02 > parallel)
    return take(r1, r0, r2);
  if (c01 < crossing && c12 > parallel)
    return take(r0, r1, r2);
  if (c02 < crossing && c01 > parallel)
    return take(r2, r0, r1);
  if (c02 < crossing && c12 > parallel)
    return take(r0, r1, r2);
  if (c12 < crossing && c01 > parallel)
    return take(r2, r0, r1);
  if (c12 < crossing && c02 > parallel)
    return take(r1, r0, r2);
  return E_FAIL;
}

// v / (v . r) when the projection is not tiny.
VyrMathVector ScaledToUnitProjection(const VyrMathVector& v, const VyrMathVector& r)
{
  // Example: for the normals x and z, v is (0.707, 0, 0.707) and its projection on x is 0.707,
  // which gives (1, 0, 1). With thickness 2 the node moves by (2, 0, 2) and stays 2 away from both
  // planes. A negative projection leaves v as it is, just like a tiny one.
  const double projection = v * r;
  return projection > kTinyProjection ? v / projection : v;
}

VyrQelStNode* NodeAt(const VyrQelStListOfObjects* list, int index)
{
  // The index is not checked here; it has to come from a successful lookup in the node map.
  return list ? static_cast<VyrQelStNode*>((*list)[index]) : nullptr;
}

// The inner node of an edge, or null.
VyrQelStNode* InnerNodeOf(const VyrQelStEdge* edge)
{
  // The dynamic cast also gives null when the edge has no inner object or one that is not a node.
  return edge ? dynamic_cast<VyrQelStNode*>(edge->GetInter()) : nullptr;
}

// The face's edge (one of its fathers) between two of its corners.
VyrQelStEdge* FaceEdgeBetween(const VyrQelStFace* face, const VyrQelStNode* a, const VyrQelStNode* b)
{
  short count = 0;
  VyrQelStObject** fathers = face->GetFathers(count);
  for (short i = 0; fathers && i < count; ++i)
  {
    auto* edge = static_cast<VyrQelStEdge*>(fathers[i]);
    if (!edge)
      continue;
    // The edge may run either way relative to the face, so both orders of its ends count as a
    // match.
    const VyrQelStNode* s = edge->GetStartNode();
    const VyrQelStNode* e = edge->GetEndNode();
    if ((s == a && e == b) || (s == b && e == a))
      return edge;
  }
  return nullptr;
}
}  // namespace

VyrQelInflate3DOffset::VyrQelInflate3DOffset(VyrQelStudioOfMesh* studio, VyrIQelMeshPart* part,
                                             VyrQelInflate3DThicknessMap* thickness, std::uint8_t quadratic)
    : _studio(studio),
      _part(part),
      _quadratic(quadratic),
      _thickness(thickness)
{
  // One support point is made here and reused by CreateInnerNode for its coordinates. Without a
  // three-dimensional partition it stays null, and CreateInnerNode then answers E_UNEXPECTED.
  if (VyrQelExtIStPartition* volume = GetVolumePartition())
    _point.reset(volume->CreatePoint());
}

VyrQelInflate3DOffset::VyrQelInflate3DOffset() = default;

VyrQelInflate3DOffset::~VyrQelInflate3DOffset() = default;

// Searches the partitions anew on each call and takes the first of dimension 3. Callers must
// handle null, which means no studio, no such partition, or one of another class.
VyrQelExtIStPartition* VyrQelInflate3DOffset::GetVolumePartition() const
{
  if (!_studio)
    return nullptr;
  for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    if (partition->GetDimension() == 3)
      return dynamic_cast<VyrQelExtIStPartition*>(partition);
  return nullptr;
}

bool VyrQelInflate3DOffset::IsExcluded(const VyrQelStObject* object) const
{
  // With _activeOnly set, an object takes part only if its work value is 1, so the marks must be
  // in place before the layers are made. Nodes, edges and faces are tested separately, so a marked
  // face also needs its corners marked.
  return _activeOnly && object->GetWorkAsInt() != 1;
}

// The result is a direction whose length is meant to differ from 1. Where faces meet at an angle
// it is stretched, so that a thickness multiplied by it is kept, exactly or on average, across the
// faces. The cases go from the exact corner solve to rougher means.
HRESULT VyrQelInflate3DOffset::CombineNormals(VyrQelStNode* node, std::span<const VyrMathVector> normals,
                                              VyrMathVector& combined) const
{
  if (!node || (!normals.data() && !normals.empty()))
    return E_INVALIDARG;
  // Without face normals the direction comes from the mesh service's own normal of the node.
  if (normals.empty())
    return VyrQelStudioOfMeshServices::ComputeNormal(node, combined);
  if (normals.size() == 1)
  {
    combined = normals[0];
    return S_OK;
  }
  // Nearly parallel normals collapse to one, so the number of faces on a side has no weight: four
  // coplanar faces against one crossing face give the same bisector as one against one.
  const std::vector<VyrMathVector> reduced = ReduceNormals(normals, kDistinctNormalCosine);
  if (reduced.size() == 1)
  {
    combined = reduced[0];
    return S_OK;
  }
  if (reduced.size() == 2)
  {
    // Opposite normals were merged as parallel, so for unit inputs this sum cannot vanish. Both
    // normals have the same projection on the bisector, so scaling by the first one serves the
    // second as well.
    VyrMathVector v = reduced[0] + reduced[1];
    v.Normalize();
    combined = ScaledToUnitProjection(v, reduced[0]);
    return S_OK;
  }
  if (reduced.size() != 3)
    return VyrQelStudioOfMeshServices::ComputeNormal(node, combined);

  const VyrMathVector& r0 = reduced[0];
  const VyrMathVector& r1 = reduced[1];
  const VyrMathVector& r2 = reduced[2];
  if (SUCCEEDED(ComputeCornerOffset(node, r0, r1, r2, combined)))
    return S_OK;
  VyrMathVector lone;
  VyrMathVector pair;
  // Reached when the determinant is too small for the corner solve. Two nearly parallel normals
  // then act as one face and the case becomes that of two normals, with r0 alone setting the
  // scale.
  if (SUCCEEDED(GroupParallelNormals(r0, r1, r2, kParallelCosine, kCrossingCosine, lone, pair)))
  {
    VyrMathVector v = lone + pair;
    v.Normalize();
    combined = ScaledToUnitProjection(v, r0);
    return S_OK;
  }
  const VyrMathVector sum = r0 + r1 + r2;
  // Three normals that cancel have no mean direction: normalising their sum would make NaN nodes.
  if (sum.Norm() < kTinyProjection)
    return VyrQelStudioOfMeshServices::ComputeNormal(node, combined);
  VyrMathVector v = sum;
  v.Normalize();
  // No single length fits three nearly coplanar directions, so the mean projection sets it.
  // Example: x, y and (0.707, 0.707, 0) give projections 0.707, 0.707 and 1, a mean of about 0.805
  // and a length of about 1.24. At thickness 1 the node is then about 0.88 from the first two
  // planes and 1.24 from the third.
  const double mean = (v * r0 + v * r1 + v * r2) * kThird;
  combined = mean > kTinyProjection ? v / mean : v;
  return S_OK;
}

// Collects one normal per linked face, evaluated at this node's own place in the face, and hands
// them to CombineNormals. A face that cannot be evaluated is passed over and does not fail the
// node; if none is left, CombineNormals uses its fallback for an empty set.
HRESULT VyrQelInflate3DOffset::ComputeNodeNormal(VyrQelStNode* node, VyrMathVector& normal) const
{
  VyrQelStListOfObjects faces;
  VYR_TRY(VyrQelInflate3DServices::GetLinkedFaces(node, faces));
  std::vector<VyrMathVector> normals;
  for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(faces))
  {
    VyrIQelConnectivity* connectivity = face ? face->GetConnectivity() : nullptr;
    VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
    VyrIQelShapeFunction* shape = engine ? engine->GetShapeFunction() : nullptr;
    VyrQelStListOfObjects loaded(8);
    // The engine has to be loaded with this face before Evaluate, since it is reached through the
    // face's connectivity and not through the face itself.
    if (!shape || FAILED(face->LoadGE(engine, loaded)))
      continue;
    VyrQelStListOfObjects composition(8);
    if (FAILED(face->GetComposition(composition)))
      continue;
    // The node's place in the face's composition is also used as its place in the shape function's
    // node table, hence the check against the number of nodes.
    const int place = composition.Find(node);
    const double* parameters = shape->GetNodeParameters();
    if (place < 0 || !parameters || place >= shape->GetNumberOfNodes())
      continue;
    const int stride = shape->GetNumberOfParameters();
    double point[3];
    double frame[9];
    // Parameters are stored node after node: with two per node, place 3 starts at entry 6. A shape
    // with one parameter gets 0 as the second.
    const double* at = parameters + stride * place;
    if (FAILED(engine->Evaluate(at[0], stride > 1 ? at[1] : 0.0, 0.0, point, frame)))
      continue;
    // The frame holds three vectors of three values; the third, from entry 6 on, is the one used
    // as the normal.
    normals.emplace_back(frame + 6);
  }
  return CombineNormals(node, normals, normal);
}

// The index found is valid in _top and _bottom, and in _middle for quadratic layers. On failure
// the result is E_FAIL, and callers must not use the index.
HRESULT VyrQelInflate3DOffset::GetIndex(VyrQelStNode* node, int& index) const
{
  index = -1;
  return _nodeMap.Lookup(node, index) >= 0 ? S_OK : E_FAIL;
}

HRESULT VyrQelInflate3DOffset::RecordNode(VyrQelStNode* node, VyrQelStNode* top, VyrQelStNode* bottom,
                                          VyrQelStNode* middle)
{
  if (_nodeMap.IsIn(node))
    return VYR_FAIL("a shell node has its layer nodes already");
  // The index is the length of _top before the additions, so it must be read before the first Add.
  // The lists stay aligned because all of them grow here: the fourth recorded node gets index 3 in
  // each.
  _nodeMap.Add(node, _top->GetNumberOf());
  VYR_TRY(_top->Add(top));
  VYR_TRY(_bottom->Add(bottom));
  // In quadratic mode a middle node must come with every record. One record without it would shift
  // the later entries of _middle against the map.
  if (middle)
    VYR_TRY(_middle->Add(middle));
  return S_OK;
}

// Puts a node inside an edge at the given place. The shared _point is overwritten with the new
// coordinates on each call, so it holds nothing that lasts between calls.
HRESULT VyrQelInflate3DOffset::CreateInnerNode(VyrQelStEdge* edge, const VyrMathPoint& at,
                                               VyrQelStNode*& inner)
{
  inner = nullptr;
  VyrQelExtIStPartition* volume = GetVolumePartition();
  if (!volume || !_point)
    return E_UNEXPECTED;
  const double xyz[3] = {at.GetX(), at.GetY(), at.GetZ()};
  _point->SetCoordinates(xyz);
  VyrQelStIntNode* made = nullptr;
  VYR_TRY(volume->CreateIntNode(edge, _point.get(), made));
  inner = made;
  return S_OK;
}

// Moves the corner node along its combined normal by the thickness above and against it by the
// thickness below. The normal is not of unit length, so the distance moved can exceed the
// thickness where faces meet at an angle.
HRESULT VyrQelInflate3DOffset::CreateLayerNodesOfNode(VyrQelStNode* node)
{
  if (!node)
    return E_INVALIDARG;
  if (!_thickness)
    return E_UNEXPECTED;
  VyrMathVector n;
  VYR_TRY(ComputeNodeNormal(node, n));

  double above = 0.0;
  double below = 0.0;
  if (_thickness->GetMode() == 1)
  {
    VyrQelPointOnSupport* position = node->GetPosition();
    if (!position)
      return VYR_FAIL("a shell node without position");
    // The thickness is asked for at a point of the support, so a position that has not been
    // located yet is located first.
    if (!position->IsLocatedOnSupport())
      VYR_TRY(position->LocateOnSupport(nullptr, 0));
    VYR_TRY(_thickness->GetThicknessAtPoint(position, above, below));
  }
  else if (_thickness->GetMode() == 2)
    VYR_TRY(_thickness->GetThicknessOfNode(node, above, below));
  else
    return VYR_FAIL("a thickness map of unknown mode");

  const double* position = PositionOf(node);
  if (!position)
    return VYR_FAIL("a shell node without coordinates");
  VyrQelExtIStPartition* volume = GetVolumePartition();
  if (!volume)
    return E_UNEXPECTED;
  const VyrMathPoint p(position);
  // Example with the node at the origin, normal (0, 0, 1), 2 above and 1 below: the top is at z =
  // 2 and the bottom at z = -1. The middle node below goes to (2 - 1) / 2 = 0.5, halfway between
  // them and not on the shell.
  VyrMathPoint topAt = p + n * above;
  VyrMathPoint bottomAt = p - n * below;
  double topXyz[3] = {topAt.GetX(), topAt.GetY(), topAt.GetZ()};
  double bottomXyz[3] = {bottomAt.GetX(), bottomAt.GetY(), bottomAt.GetZ()};
  VyrQelStNode* top = nullptr;
  VyrQelStNode* bottom = nullptr;
  VYR_TRY(volume->CreateNode(topXyz, top, 1));
  VYR_TRY(volume->CreateNode(bottomXyz, bottom, 1));

  if (_quadratic)
  {
    // The vertical edge has to exist before its inner node can be made on it. It is built from
    // bottom to top.
    VyrQelStNode* ends[2] = {bottom, top};
    VyrQelStEdge* vertical = nullptr;
    VYR_TRY(volume->CreateEdge(2, ends, vertical));
    VyrQelStNode* middle = nullptr;
    VYR_TRY(CreateInnerNode(vertical, p + n * ((above - below) / 2), middle));
    if (top && bottom && middle)
      return RecordNode(node, top, bottom, middle);
    return S_OK;
  }
  if (!top || !bottom)
    return E_INVALIDARG;
  if (!_top || !_bottom)
    return E_UNEXPECTED;
  // Linear layers have no _middle list, so null is passed and RecordNode leaves that list alone.
  return RecordNode(node, top, bottom, nullptr);
}

// Gives a mid-side node its layer nodes from those of the edge's two ends, which must therefore be
// recorded already. The thickness at the mid node itself is not asked for; it follows as the mean
// of the ends.
HRESULT VyrQelInflate3DOffset::CreateLayerNodesOfEdge(VyrQelStEdge* edge)
{
  if (!edge)
    return E_INVALIDARG;
  if (!_thickness)
    return E_UNEXPECTED;
  VyrQelStNode* mid = InnerNodeOf(edge);
  // An edge without an inner node needs no mid-side layer nodes, so this is a success.
  if (!mid)
    return S_OK;
  VyrQelPointOnSupport* position = mid->GetPosition();
  if (!position)
    return VYR_FAIL("a mid-side node without position");
  if (!position->IsLocatedOnSupport())
    VYR_TRY(position->LocateOnSupport(nullptr, 0));

  VyrQelStNode* start = edge->GetStartNode();
  VyrQelStNode* end = edge->GetEndNode();
  const double* s = PositionOf(start);
  const double* e = PositionOf(end);
  const double* m = PositionOf(mid);
  if (!s || !e || !m)
    return VYR_FAIL("a shell edge without end nodes or coordinates");
  // The bow is the shift of the mid node from the middle of the chord. Example: ends (0, 0, 0) and
  // (4, 0, 0) with the mid node at (2, 0.5, 0) give (0, 0.5, 0). If both top nodes lie 1 higher in
  // z, the top mid node goes to (2, 0.5, 1), so the layer edge keeps the curve of the shell edge.
  const VyrMathVector bow = VyrMathVector(m) - (VyrMathVector(s) + VyrMathVector(e)) * 0.5;

  if (!_top || !_bottom)
    return E_UNEXPECTED;
  int is = -1;
  int ie = -1;
  if (FAILED(GetIndex(start, is)) || FAILED(GetIndex(end, ie)))
    return VYR_FAIL("an end of a shell edge has no layer nodes");
  VyrQelStNode* topStart = NodeAt(_top.get(), is);
  VyrQelStNode* topEnd = NodeAt(_top.get(), ie);
  VyrQelStNode* bottomStart = NodeAt(_bottom.get(), is);
  VyrQelStNode* bottomEnd = NodeAt(_bottom.get(), ie);
  const double* ts = PositionOf(topStart);
  const double* te = PositionOf(topEnd);
  const double* bs = PositionOf(bottomStart);
  const double* be = PositionOf(bottomEnd);
  if (!ts || !te || !bs || !be)
    return VYR_FAIL("a layer node of a shell edge is missing");
  const VyrMathPoint topMid((VyrMathVector(ts) + VyrMathVector(te)) * 0.5 + bow);
  const VyrMathPoint bottomMid((VyrMathVector(bs) + VyrMathVector(be)) * 0.5 + bow);

  VyrQelExtIStPartition* volume = GetVolumePartition();
  if (!volume)
    return E_UNEXPECTED;
  VyrQelStNode* topEnds[2] = {topStart, topEnd};
  VyrQelStNode* bottomEnds[2] = {bottomStart, bottomEnd};
  VyrQelStEdge* topEdge = nullptr;
  VyrQelStEdge* bottomEdge = nullptr;
  // The layer edges are created here, ahead of the solids, because the inner nodes need an edge to
  // sit on.
  VYR_TRY(volume->CreateEdge(2, topEnds, topEdge));
  VYR_TRY(volume->CreateEdge(2, bottomEnds, bottomEdge));
  VyrQelStNode* bottomInner = nullptr;
  VyrQelStNode* topInner = nullptr;
  VYR_TRY(CreateInnerNode(bottomEdge, bottomMid, bottomInner));
  VYR_TRY(CreateInnerNode(topEdge, topMid, topInner));
  if (!bottomInner || !topInner)
    return E_INVALIDARG;
  // The mid-side node of a shell has no middle layer node. Its top node fills the place in _middle
  // so that the three lists keep equal indices; CreateSolid reads _middle for corners only.
  return RecordNode(mid, topInner, bottomInner, _middle ? topInner : nullptr);
}

// Sets up the map and the lists, then makes the layer nodes. The corner pass must be complete
// before the edge pass, since CreateLayerNodesOfEdge fails when an end of its edge has no index.
HRESULT VyrQelInflate3DOffset::CreateLayerNodes()
{
  if (!_studio)
    return E_UNEXPECTED;
  const int innerCount = _quadratic ? static_cast<int>(_studio->GetNumberOf(VyrQelStTypeIntNode)) : 0;
  // Sized for the nodes the studio holds now, before the layer nodes are added to it. Mid-side
  // nodes count only when they will be recorded.
  const int count = static_cast<int>(_studio->GetNumberOf(VyrQelStTypeNode)) + innerCount;
  _nodeMap.Initialize(count, 0);
  _top = std::make_unique<VyrQelStListOfObjects>(count + 1);
  _bottom = std::make_unique<VyrQelStListOfObjects>(count + 1);
  if (_quadratic)
    _middle = std::make_unique<VyrQelStListOfObjects>(innerCount + 1);

  std::vector<VyrQelStEdge*> edges;
  if (_quadratic)
    for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition;
         partition = partition->GetNext())
      if (partition->GetDimension() == 2)
        for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
          edges.push_back(static_cast<VyrQelStEdge*>(edge));

  for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
  {
    if (partition->GetDimension() != 2)
      continue;
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      auto* node = static_cast<VyrQelStNode*>(object);
      // A node without sons belongs to no edge, so there is no sheet around it to offset.
      if (IsExcluded(node) || SonCount(node) == 0)
        continue;
      VYR_TRY(CreateLayerNodesOfNode(node));
    }
  }
  // For linear layers the vector is empty and this pass does nothing.
  for (VyrQelStEdge* edge : edges)
    if (!IsExcluded(edge))
      VYR_TRY(CreateLayerNodesOfEdge(edge));
  return S_OK;
}

// Needs the lists filled by CreateLayerNodes; without them CreateSolid answers E_UNEXPECTED. The
// shell faces are gathered before the first solid is created.
HRESULT VyrQelInflate3DOffset::CreateLayerElements()
{
  if (!_studio)
    return E_UNEXPECTED;
  std::vector<VyrQelStFace*> faces;
  for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    if (partition->GetDimension() == 2)
      for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
        faces.push_back(static_cast<VyrQelStFace*>(face));

  for (VyrQelStFace* face : faces)
  {
    if (IsExcluded(face))
      continue;
    if (!GetVolumePartition())
      return E_UNEXPECTED;
    if (!face->GetConnectivity())
      return VYR_FAIL("a shell face without connectivity");
    VyrQelStObject* element = nullptr;
    // The fathers of a face are its edges, so their number tells triangles from quadrangles.
    // Mid-side nodes do not change it.
    switch (face->GetNbOfFathers())
    {
    case 3:
      VYR_TRY(_quadratic ? CreateQuadraticWedge(face, element) : CreateWedge(face, element));
      break;
    case 4:
      VYR_TRY(_quadratic ? CreateQuadraticHexahedron(face, element) : CreateHexahedron(face, element));
      break;
    default:
      return VYR_FAIL("a shell face of neither three nor four edges");
    }
    // The list, when there is one, holds solid and shell face in turn: entry 2k is a solid and
    // entry 2k + 1 its face. A degenerate face leaves the element null and adds no pair.
    if (_elementPairs && element)
    {
      VYR_TRY(_elementPairs->Add(element));
      VYR_TRY(_elementPairs->Add(face));
    }
  }
  return S_OK;
}

HRESULT VyrQelInflate3DOffset::CreateHexahedron(VyrQelStFace* face, VyrQelStObject*& element)
{
  return CreateSolid(face, 4, false, element);
}

HRESULT VyrQelInflate3DOffset::CreateQuadraticHexahedron(VyrQelStFace* face, VyrQelStObject*& element)
{
  return CreateSolid(face, 4, true, element);
}

HRESULT VyrQelInflate3DOffset::CreateWedge(VyrQelStFace* face, VyrQelStObject*& element)
{
  return CreateSolid(face, 3, false, element);
}

HRESULT VyrQelInflate3DOffset::CreateQuadraticWedge(VyrQelStFace* face, VyrQelStObject*& element)
{
  return CreateSolid(face, 3, true, element);
}

// Bottom corners, then top corners; a quadratic solid then takes each of its connectivity's edges'
// mid node from the layer: below or above the shell edge between two bottom or two top corners, the
// middle node of the shell corner for a vertical edge.
HRESULT VyrQelInflate3DOffset::CreateSolid(VyrQelStFace* face, int corners, bool quadratic,
                                           VyrQelStObject*& element)
{
  // Stays null unless the solid is created. A degenerate element returns S_OK with null, so
  // callers must test the pointer besides the result.
  element = nullptr;
  // The lookups run once, at the first call, and the results are shared by all objects of the
  // class.
  static VyrIQelConnectivity* const kHexahedron = VyrQelConnectivityServices::GetConnectivity("HE8");
  static VyrIQelConnectivity* const kQuadraticHexahedron =
      VyrQelConnectivityServices::GetConnectivity("HE20");
  static VyrIQelConnectivity* const kWedge = VyrQelConnectivityServices::GetConnectivity("WE6");
  static VyrIQelConnectivity* const kQuadraticWedge = VyrQelConnectivityServices::GetConnectivity("WE15");
  VyrIQelConnectivity* connectivity = corners == 4 ? (quadratic ? kQuadraticHexahedron : kHexahedron)
                                                   : (quadratic ? kQuadraticWedge : kWedge);
  if (!connectivity)
    return VYR_FAIL("the host has no solid connectivity for the layer");

  VyrQelStListOfObjects composition(8);
  VYR_TRY(face->GetComposition(composition));
  // The composition must hold the corners alone; the mid-side nodes are fetched later through the
  // face's edges.
  if (composition.GetNumberOf() != corners)
    return VYR_FAIL("a shell face whose composition does not match its edges");
  if (!_top || !_bottom || (quadratic && !_middle))
    return E_UNEXPECTED;

  std::vector<VyrQelStNode*> shell(static_cast<std::size_t>(corners));
  std::vector<VyrQelStNode*> nodes(static_cast<std::size_t>(2 * corners));
  for (int c = 0; c < corners; ++c)
  {
    auto* corner = static_cast<VyrQelStNode*>(composition[c]);
    if (!corner)
      return E_INVALIDARG;
    int index = -1;
    if (FAILED(GetIndex(corner, index)))
      return VYR_FAIL("a shell corner has no layer nodes");
    VyrQelStNode* bottom = NodeAt(_bottom.get(), index);
    VyrQelStNode* top = NodeAt(_top.get(), index);
    if (!bottom || !top)
      return VYR_FAIL("a layer node of a shell corner is missing");
    shell[static_cast<std::size_t>(c)] = corner;
    nodes[static_cast<std::size_t>(c)] = bottom;
    // With four corners, places 0 to 3 are the bottom nodes and 4 to 7 the top nodes above them.
    // The tests on a and b below depend on this order.
    nodes[static_cast<std::size_t>(corners + c)] = top;
  }

  if (quadratic)
  {
    int edgeCount = 0;
    const int* offsets = nullptr;
    const int* indices = nullptr;
    connectivity->GetEdgeTable(edgeCount, offsets, indices);
    nodes.resize(static_cast<std::size_t>(connectivity->GetNumberOfNodes()), nullptr);
    for (int e = 0; e < edgeCount; ++e)
    {
      // The entries of edge e run from offsets[e] up to but not including offsets[e + 1]. The
      // first and last are its corners; with three entries the one between is the mid node's place
      // in the solid.
      const int a = indices[offsets[e]];
      const int b = indices[offsets[e + 1] - 1];
      const int mid = offsets[e + 1] - offsets[e] == 3 ? indices[offsets[e] + 1] : -1;
      if (mid < 0)
        continue;
      VyrQelStNode* layerNode = nullptr;
      if ((a < corners) != (b < corners))  // vertical: from a bottom corner to its top corner
      {
        int index = -1;
        // The smaller of the two places is the bottom corner and thus also the place in the shell.
        // With four corners, the edge from 1 to 5 takes the middle node of shell corner 1.
        if (FAILED(GetIndex(shell[static_cast<std::size_t>(std::min(a, b))], index)))
          return VYR_FAIL("a shell corner has no layer nodes");
        layerNode = NodeAt(_middle.get(), index);
      }
      else
      {
        // Both ends lie in one layer here. With four corners, the edge from 4 to 5 is a top edge;
        // modulo 4 it leads to shell corners 0 and 1, and the mid node of their edge gives the top
        // node.
        const bool top = a >= corners;
        VyrQelStEdge* edge = FaceEdgeBetween(face, shell[static_cast<std::size_t>(a % corners)],
                                             shell[static_cast<std::size_t>(b % corners)]);
        if (!edge)
          return VYR_FAIL("a shell face has lost an edge");
        VyrQelStNode* inner = InnerNodeOf(edge);
        if (!inner)
          return E_INVALIDARG;
        int index = -1;
        if (FAILED(GetIndex(inner, index)))
          return VYR_FAIL("a mid-side node has no layer nodes");
        layerNode = NodeAt(top ? _top.get() : _bottom.get(), index);
      }
      if (!layerNode)
        return VYR_FAIL("a layer mid node is missing");
      nodes[static_cast<std::size_t>(mid)] = layerNode;
    }
  }

  // The search for repeated nodes sorts a copy, because the order in nodes is the order of the
  // connectivity. Nodes are compared by identity and not by position.
  std::vector<VyrQelStNode*> sorted = nodes;
  std::sort(sorted.begin(), sorted.end());
  // Just the corners are reported; they suffice to show where the element is. The report returns
  // S_OK, so one bad face does not stop the remaining ones.
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
    return ReportDegenerateElement(nodes.data(), 2 * corners);

  VyrQelExtIStPartition* volume = GetVolumePartition();
  if (!volume)
    return E_UNEXPECTED;
  return volume->CreateObject(connectivity, static_cast<int>(nodes.size()), nodes.data(), element, 1);
}

HRESULT VyrQelInflate3DOffset::ReportDegenerateElement(VyrQelStNode* const* nodes, int count)
{
  if (!nodes || count == 0)
    return E_INVALIDARG;
  if (!_studio)
    return E_UNEXPECTED;
  // Nodes without a position are left out. If none has one, the loop over distances does not run
  // and front() is not called on an empty vector.
  std::vector<VyrMathPoint> positions;
  for (int i = 0; i < count; ++i)
    if (const double* at = PositionOf(nodes[i]))
      positions.emplace_back(at);
  double largest = 0.0;
  for (const VyrMathPoint& position : positions)
    largest = std::max(largest, positions.front().DistanceTo(position));
  // With the farthest corner 2 away from the first one, the size is 10. When the corners coincide
  // or there are none, 1 keeps the mark visible.
  const double size = largest > 0.0 ? kDisplaySizeFactor * largest : 1.0;
  auto* error = new VyrQelGeomError(10, "InflateERR_", "VyrQelMeshersError", 3, size, positions);
  VyrError* errors[] = {error};
  VyrQelErrorServices::CreateErrors("", _part, 1, errors, 0);
  // Gives up the reference held since the creation above, once the error has been handed over.
  error->Release();
  return S_OK;
}

VyrQelStNode* VyrQelInflate3DOffset::GetTopNode(VyrQelStNode* node) const
{
  int index = -1;
  return node && _top && SUCCEEDED(GetIndex(node, index)) ? NodeAt(_top.get(), index) : nullptr;
}

VyrQelStNode* VyrQelInflate3DOffset::GetBottomNode(VyrQelStNode* node) const
{
  int index = -1;
  return node && _bottom && SUCCEEDED(GetIndex(node, index)) ? NodeAt(_bottom.get(), index) : nullptr;
}

VyrQelStNode* VyrQelInflate3DOffset::GetMiddleNode(VyrQelStNode* node) const
{
  int index = -1;
  // For a mid-side shell node this returns its top node, which fills that place in the list.
  // Linear layers have no such list and give null.
  return node && _middle && SUCCEEDED(GetIndex(node, index)) ? NodeAt(_middle.get(), index) : nullptr;
}

HRESULT VyrQelInflate3DOffset::GetLayerNodes(VyrQelStNode* node, VyrQelStNode*& top,
                                             VyrQelStNode*& bottom) const
{
  if (!node)
    return E_INVALIDARG;
  if (!_top || !_bottom)
    return E_UNEXPECTED;
  top = nullptr;
  bottom = nullptr;
  int index = -1;
  if (FAILED(GetIndex(node, index)))
    return VYR_FAIL("the node is not a node of the offset");
  top = NodeAt(_top.get(), index);
  bottom = NodeAt(_bottom.get(), index);
  return S_OK;
}

HRESULT VyrQelInflate3DOffset::GetLayerNodes(VyrQelStNode* node, VyrQelStNode*& top, VyrQelStNode*& bottom,
                                             VyrQelStNode*& middle) const
{
  if (!node)
    return E_INVALIDARG;
  if (!_top || !_bottom || !_middle)
    return E_UNEXPECTED;
  middle = nullptr;
  // The shorter overload checks that the node is known and fills top and bottom, so the lookup
  // that follows cannot miss.
  VYR_TRY(GetLayerNodes(node, top, bottom));
  int index = -1;
  GetIndex(node, index);
  middle = NodeAt(_middle.get(), index);
  return S_OK;
}

namespace
{
// Swaps the entry in one list and leaves the index as it is, so the map and the other lists stay
// aligned. Solids that exist already keep their nodes; a replacement counts for those created
// later.
HRESULT ReplaceIn(const VyrQelMapPtrToInt& map, VyrQelStListOfObjects* list, VyrQelStNode* node,
                  VyrQelStNode* layerNode)
{
  if (!node || !layerNode)
    return E_INVALIDARG;
  if (!list)
    return E_UNEXPECTED;
  int index = -1;
  if (map.Lookup(node, index) < 0)
    return VYR_FAIL("the node is not a node of the layer map");
  return list->Replace(index, layerNode);
}
}  // namespace

HRESULT VyrQelInflate3DOffset::ReplaceTopNode(VyrQelStNode* node, VyrQelStNode* layerNode)
{
  return ReplaceIn(_nodeMap, _top.get(), node, layerNode);
}

HRESULT VyrQelInflate3DOffset::ReplaceBottomNode(VyrQelStNode* node, VyrQelStNode* layerNode)
{
  return ReplaceIn(_nodeMap, _bottom.get(), node, layerNode);
}

HRESULT VyrQelInflate3DOffset::ReplaceMiddleNode(VyrQelStNode* node, VyrQelStNode* layerNode)
{
  return ReplaceIn(_nodeMap, _middle.get(), node, layerNode);
}

HRESULT VyrQelInflate3DOffset::ReplaceLayerNode(VyrQelStNode* node, VyrQelStNode* oldNode,
                                                VyrQelStNode* newNode)
{
  if (!node || !oldNode || !newNode)
    return E_INVALIDARG;
  if (!_top || !_bottom)
    return E_UNEXPECTED;
  int index = -1;
  if (FAILED(GetIndex(node, index)))
    return VYR_FAIL("the node is not a node of the offset");
  // Searches top, bottom and then middle, and changes the first match only. A mid-side node has
  // the same node in _top and _middle; there the top entry is changed. If the old node is in none
  // of them, nothing changes and the result is still S_OK.
  for (VyrQelStListOfObjects* list : {_top.get(), _bottom.get(), _middle.get()})
    if (list && (*list)[index] == oldNode)
      return list->Replace(index, newNode);
  return S_OK;
}

HRESULT VyrQelInflate3DOffset::RecordElement(VyrQelStObject* element)
{
  return element ? S_OK : E_INVALIDARG;
}
