// The fill of the junctions: the driver, the rows of layer nodes along a side, the strips of solids
// between rows, and the errors the fill reports. The fills of each junction type are in
// VyrQelInflate3DFillerJunctions.cpp, the corners in VyrQelInflate3DCornerFill.cpp.
#include "VyrTrace.h"
#include "VyrQelInflate3DFiller.h"

#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelErrorServices.h"
#include "VyrQelGeomError.h"
#include "VyrQelInflate3DFillGeometry.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DJunctionSide.h"
#include "VyrQelInflate3DOffset.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelInflate3DVertex.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStudioBase.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
using namespace VyrQelInflate3DFillGeometry;
using Type = VyrQelInflate3DJunctionType;

constexpr int kListRoom = 10;                 // elements of each list, to start with
constexpr double kSmallestModelSize = 1e-6;   // a box diagonal not above it is no size
constexpr double kFallbackErrorSize = 5.0;    // when neither the box nor the topology gives a size
constexpr double kErrorSizeFactor = 5.0;      // of the spread of the reported points
constexpr int kNodesErrorType = 3;
constexpr int kFailedJunctionError = 4;
constexpr int kDegenerateElementError = 5;
constexpr int kFailedCornerError = 6;
constexpr const char* kKeyPrefix = "InflateERR_";
constexpr const char* kCatalog = "VyrQelMeshersError";

// The two channels are tested separately, so a missing or inactive one does not silence the other.
void PrintBoth(const char* format, int a)
{
  if (VyrQelTraceServices::_MshRef && VyrQelTraceServices::_MshRef->IsActive())
    VyrQelTraceServices::_MshRef->TraPrint(format, a);
  if (VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive())
    VyrQelTraceServices::_Print->TraPrint(format, a);
}

void PrintBoth(const char* format, int a, int b)
{
  if (VyrQelTraceServices::_MshRef && VyrQelTraceServices::_MshRef->IsActive())
    VyrQelTraceServices::_MshRef->TraPrint(format, a, b);
  if (VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive())
    VyrQelTraceServices::_Print->TraPrint(format, a, b);
}

// Whether two of the nodes are one node.
bool HasRepeatedNode(VyrQelStNode* const* nodes, int count)
{
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (nodes[i] == nodes[j])
        return true;
  return false;
}
}  // namespace

// The room given to the lists is only a start; Fill extends them once it has counted solids, edges
// and vertices.
VyrQelInflate3DFiller::VyrQelInflate3DFiller(VyrQelStudioBase* studio, VyrIQelMeshPart* part,
                                             VyrQelInflate3DTopology* topology, VyrQelInflate3DOffset* offset)
    : _studio(studio),
      _part(part),
      _topology(topology),
      _offset(offset),
      _point(CreateVolumePoint(studio)),
      _layer(kListRoom),
      _flatJunction(kListRoom),
      _junction(kListRoom),
      _corner(kListRoom)
{
}

VyrQelInflate3DFiller::~VyrQelInflate3DFiller() = default;

// Looked up in the studio at each call instead of being kept in a member, so the callers test the
// result for null each time.
VyrIQelStPartition* VyrQelInflate3DFiller::GetVolumePartition() const { return FirstVolumePartition(_studio); }

HRESULT VyrQelInflate3DFiller::Fill()
{
  if (!_topology || !_studio)
    return E_UNEXPECTED;
  // The lists grow once, by the counts the fills are expected to reach.
  VyrQelStListOfPartitions volumes;
  _studio->GetAllPartitions(volumes);
  volumes.FilterDimension(3);
  int solids = 0;
  for (VyrIQelStPartition* volume : volumes)
    if (volume)
      solids += volume->GetNumberOf(VyrQelStTypeRegion);
  int flatEdges = 0;
  int otherEdges = 0;
  for (const auto& junction : _topology->GetEdges())
    if (junction)
      (junction->GetType() == Type::Smooth ? flatEdges : otherEdges) += static_cast<int>(junction->GetEdges().size());
  // The estimates are one solid per edge of a flat junction, two per edge of any other and two per
  // vertex. Ten flat edges and twenty others add room for 10 and 40. They set only the room, not a
  // limit the fills check.
  _layer.Extend(_layer.GetNumberOf() + solids);
  _flatJunction.Extend(_flatJunction.GetNumberOf() + flatEdges);
  _junction.Extend(_junction.GetNumberOf() + 2 * otherEdges);
  _corner.Extend(_corner.GetNumberOf() + 2 * static_cast<int>(_topology->GetVertices().size()));

  // The solids present so far are entered as layer solids before any fill runs. Done later, this
  // loop would also pick up the junction and corner solids, which go into the same kind of
  // partition.
  for (VyrIQelStPartition* volume : volumes)
  {
    VyrQelStListOfObjects elements(solids > 0 ? solids : kListRoom);
    if (!volume || FAILED(volume->GetComposition(VyrQelStTypeRegion, elements)))
      continue;
    for (VyrQelStObject* element : elements)
      if (FAILED(_layer.Add(element)))
        return E_OUTOFMEMORY;
  }

  // Junctions go first, because the corner fills search for edges and faces at the junctions'
  // ends. The corners are tried even if junctions have failed, so each vertex gets its own attempt
  // and its own report.
  const HRESULT junctions = FillJunctions();
  const HRESULT corners = FillCorners();
  // Some junction solid exists: the mesh is worth exporting, the counters tell what is missing.
  if (!_topology->GetEdges().empty() && _junction.GetNumberOf() > 0)
    return S_OK;
  // Without any junction solid a failure is passed on, and that of the junctions takes precedence
  // over that of the corners.
  if (FAILED(junctions))
    return junctions;
  return FAILED(corners) ? corners : S_OK;
}

// The list of junctions is walked three times, and each round fills those whose type belongs to
// it, in the order of the topology. A failure is counted and the walk goes on; the last one is
// returned.
HRESULT VyrQelInflate3DFiller::FillJunctions()
{
  if (!_topology)
    return E_UNEXPECTED;
  _failedJunctions = 0;
  _partiallyFailedJunctions = 0;
  HRESULT result = S_OK;
  // Flat junctions first, then tees, crosses, forks and five sides, then folds, double tees and fans.
  auto pass = [](Type type) {
    switch (type)
    {
    case Type::Smooth:
      return 0;
    case Type::Sharp:
    case Type::OneSided:
    case Type::ClosedFork:
      return 2;
    case Type::Free:
      return -1;  // nothing to fill along a free edge
    default:
      return 1;
    }
  };
  const auto& junctions = _topology->GetEdges();
  for (int round = 0; round < 3; ++round)
    for (int k = 0; k < static_cast<int>(junctions.size()); ++k)
    {
      // The -1 of a free edge matches no round, so it is neither filled nor counted as failed.
      Junction* junction = junctions[k].get();
      if (!junction || pass(junction->GetType()) != round)
        continue;
      // Reset for each junction, so that one with gaps does not mark the next. A junction that
      // fails is counted as failed even if the flag was set as well.
      bool partial = false;
      const HRESULT filled = FillJunction(junction, partial);
      if (FAILED(filled))
      {
        result = filled;
        CountFailedJunction(junction, k);
      }
      else if (partial)
        CountPartialJunction(junction);
    }
  return result;
}

HRESULT VyrQelInflate3DFiller::FillJunction(Junction* junction, bool& partial)
{
  switch (junction->GetType())
  {
  // A flat junction gets no partial flag: it either succeeds or fails.
  case Type::Smooth:
    return FillFlatJunction(junction);
  case Type::Tee:
  case Type::Cross:
    return FillTCrossJunction(junction, partial);
  case Type::OpenFork:
    return FillYJunction(junction, partial);
  case Type::Other:
    if (junction->GetSides().size() == 5)
      return FillFiveSideJunction(junction, partial);
    return VYR_FAIL("only a junction of five sides among the others can be filled");
  case Type::Sharp:
    return FillFoldJunction(junction, partial);
  case Type::OneSided:
    return FillDoubleTJunction(junction, partial);
  case Type::ClosedFork:
    return FillFanJunction(junction, partial);
  default:
    return VYR_FAIL("a junction of no type to fill");
  }
}

void VyrQelInflate3DFiller::CountFailedJunction(Junction* junction, int index)
{
  const std::vector<VyrQelStNode*>& nodes = junction->GetNodes();
  // A junction without nodes is refused by the report, but the result is not looked at, so it is
  // still counted and traced.
  ReportNodesError(nodes.data(), static_cast<int>(nodes.size()), kFailedJunctionError);
  ++_failedJunctions;
  PrintBoth("% d Failed Junction: %d\n", _failedJunctions, index);
  junction->Dump();
}

// No error is raised here, only a count and a trace; the strips below report each collapsed solid
// at the moment they leave it out.
void VyrQelInflate3DFiller::CountPartialJunction(Junction* junction)
{
  ++_partiallyFailedJunctions;
  PrintBoth("Partially Failed Junction: %d\n", _partiallyFailedJunctions);
  junction->Dump();
}

// row[i] is the layer node of chain node i, and the strips rely on that index to join rows of
// different sides. One missing layer node therefore fails the whole row, since skipping it would
// shift all that follow. After a failure the row may hold the nodes read so far.
HRESULT VyrQelInflate3DFiller::GetOffsetRow(Side* side, Layer layer, Row& row) const
{
  row.clear();
  if (!side || !_offset)
    return E_INVALIDARG;
  for (VyrQelStNode* node : side->GetNodes())
  {
    VyrQelStNode* layerNode = layer == Layer::Top ? _offset->GetTopNode(node) : _offset->GetBottomNode(node);
    if (!layerNode)
      return VYR_FAIL("a chain node of a side has lost a layer node");
    row.push_back(layerNode);
  }
  return row.empty() ? VYR_FAIL("a side without chain nodes") : S_OK;
}

// Only the first chain nodes are compared, and the answer is given from the view of a: if a's top
// node is b's bottom node, the layer is Top, though b has it at its bottom. The top of a is tried
// first and wins if both of its layers are shared.
HRESULT VyrQelInflate3DFiller::GetSharedLayer(Side* a, Side* b, Layer& layer) const
{
  if (!a || !b || a->GetNodes().empty() || b->GetNodes().empty() || !_offset)
    return E_INVALIDARG;
  VyrQelStNode* topA = _offset->GetTopNode(a->GetNodes()[0]);
  VyrQelStNode* bottomA = _offset->GetBottomNode(a->GetNodes()[0]);
  VyrQelStNode* topB = _offset->GetTopNode(b->GetNodes()[0]);
  VyrQelStNode* bottomB = _offset->GetBottomNode(b->GetNodes()[0]);
  if (topA && (topA == topB || topA == bottomB))
    layer = Layer::Top;
  else if (bottomA && (bottomA == topB || bottomA == bottomB))
    layer = Layer::Bottom;
  else
    return VYR_FAIL("two sides of a junction share no layer");
  return S_OK;
}

HRESULT VyrQelInflate3DFiller::GetSharedRow(Side* a, Side* b, Row& row) const
{
  Layer layer = Layer::Top;
  VYR_TRY(GetSharedLayer(a, b, layer));
  return GetOffsetRow(a, layer, row);
}

// Gives the layer of a that faces away from b. The order of the arguments matters: with a and b
// exchanged, the row is the outer one of b.
HRESULT VyrQelInflate3DFiller::GetOuterRow(Side* a, Side* b, Row& row) const
{
  Layer layer = Layer::Top;
  VYR_TRY(GetSharedLayer(a, b, layer));
  return GetOffsetRow(a, layer == Layer::Top ? Layer::Bottom : Layer::Top, row);
}

// Zero and unknown volumes both count as non-negative, so callers turn their nodes round only when
// the volume is known to be negative.
bool VyrQelInflate3DFiller::IsNonNegativeCorner(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c,
                                                VyrQelStNode* d)
{
  bool known = false;
  const double volume = CornerVolume(a, b, c, d, known);
  return !known || volume >= 0.0;
}

// The four rows are the long edges of the strip, taken in order round its section, and solid i
// lies between stations i and i + 1 of all of them. A strip of n edges thus needs n + 1 nodes in
// each row; longer rows are accepted and read only that far.
HRESULT VyrQelInflate3DFiller::CreateHexaStrip(const Row* r0, const Row* r1, const Row* r2, const Row* r3,
                                               int edges, int mode, bool toLayer, bool& partial)
{
  if (!r0 || !r1 || !r2 || !r3)
    return E_INVALIDARG;
  const int n = edges;
  for (const Row* row : {r0, r1, r2, r3})
    if (static_cast<int>(row->size()) < n + 1)
      return E_INVALIDARG;
  if (!GetVolumePartition())
    return E_UNEXPECTED;
  if (n < 1)
    return S_OK;
  const Row* w = r0;
  const Row* x = r1;
  const Row* y = r2;
  const Row* z = r3;
  // Rows that turn the wrong way are read backwards, which swaps the two modes that are mirrors.
  if (!IsNonNegativeCorner((*r0)[0], (*r1)[0], (*r2)[0], (*r0)[1]))
  {
    std::swap(w, z);
    std::swap(x, y);
    // The swap turns the ring r0, r1, r2, r3 into r3, r2, r1, r0. Mode 1 puts the face of rows r0
    // and r1 first, and after the swap those rows are found as z and y, which is the face mode 3
    // starts with. The other modes begin with the same face either way.
    mode = mode == 1 ? 3 : (mode == 3 ? 1 : mode);
  }
  for (int i = 0; i < n; ++i)
  {
    VyrQelStNode* W = (*w)[i];
    VyrQelStNode* W1 = (*w)[i + 1];
    VyrQelStNode* X = (*x)[i];
    VyrQelStNode* X1 = (*x)[i + 1];
    VyrQelStNode* Y = (*y)[i];
    VyrQelStNode* Y1 = (*y)[i + 1];
    VyrQelStNode* Z = (*z)[i];
    VyrQelStNode* Z1 = (*z)[i + 1];
    std::array<VyrQelStNode*, 8> nodes;
    // The mode decides which face of the hexahedron comes first in its node list: that of rows w
    // and x for 1, x and y for 2, y and z for 3, z and w for 4, the end at station i + 1 for 5,
    // and the end at station i otherwise. All six orders use the same eight nodes and turn in the
    // same sense.
    switch (mode)
    {
    case 1:
      nodes = {W, W1, X1, X, Z, Z1, Y1, Y};
      break;
    case 2:
      nodes = {X, X1, Y1, Y, W, W1, Z1, Z};
      break;
    case 3:
      nodes = {Y, Y1, Z1, Z, X, X1, W1, W};
      break;
    case 4:
      nodes = {W, Z, Z1, W1, X, Y, Y1, X1};
      break;
    case 5:
      nodes = {Z1, Y1, X1, W1, Z, Y, X, W};
      break;
    default:
      nodes = {W, X, Y, Z, W1, X1, Y1, Z1};
      break;
    }
    // A collapsed end of the strip is left open and reported; the rest is filled.
    if ((i == 0 || i == n - 1) && HasRepeatedNode(nodes.data(), 8))
    {
      ReportNodesError(nodes.data(), 8, kDegenerateElementError);
      partial = true;
      continue;
    }
    VYR_TRY(CreateElement(nodes.data(), 8, toLayer ? _layer : _junction));
  }
  return S_OK;
}

// Three rows give one wedge per edge, with a triangle at station i and its counterpart at i + 1.
// The rules on row length, collapsed ends and the choice of list are those of CreateHexaStrip.
HRESULT VyrQelInflate3DFiller::CreateWedgeStrip(const Row* r0, const Row* r1, const Row* r2, int edges,
                                                bool toLayer, bool& partial)
{
  if (!r0 || !r1 || !r2)
    return E_INVALIDARG;
  const int n = edges;
  for (const Row* row : {r0, r1, r2})
    if (static_cast<int>(row->size()) < n + 1)
      return E_INVALIDARG;
  if (!GetVolumePartition())
    return E_UNEXPECTED;
  if (n < 1)
    return S_OK;
  // A triangle is turned round by exchanging two of its nodes, so r1 and r2 change places for the
  // whole strip while r0 stays first.
  const bool direct = IsNonNegativeCorner((*r0)[0], (*r1)[0], (*r2)[0], (*r0)[1]);
  const Row* second = direct ? r1 : r2;
  const Row* third = direct ? r2 : r1;
  for (int i = 0; i < n; ++i)
  {
    std::array<VyrQelStNode*, 6> nodes = {(*r0)[i],     (*second)[i],     (*third)[i],
                                          (*r0)[i + 1], (*second)[i + 1], (*third)[i + 1]};
    if ((i == 0 || i == n - 1) && HasRepeatedNode(nodes.data(), 6))
    {
      ReportNodesError(nodes.data(), 6, kDegenerateElementError);
      partial = true;
      continue;
    }
    VYR_TRY(CreateElement(nodes.data(), 6, toLayer ? _layer : _junction));
  }
  return S_OK;
}

// The node count picks the shape, eight for a hexahedron and six for a wedge, and the caller picks
// the list that the new solid is entered in. The optional element pointer is set only once the
// solid exists.
HRESULT VyrQelInflate3DFiller::CreateElement(VyrQelStNode* const* nodes, int count, VyrQelStListOfObjects& list,
                                             VyrQelStObject** element)
{
  VyrIQelStPartition* partition = GetVolumePartition();
  if (!partition)
    return E_UNEXPECTED;
  VyrIQelConnectivity* connectivity = VyrQelConnectivityServices::GetConnectivity(count == 8 ? "HE8" : "WE6");
  // The name asked for above is WE6 for every count other than 8, so the count itself has to be
  // tested too. It also keeps the copy below within its eight slots.
  if (!connectivity || (count != 8 && count != 6))
    return E_INVALIDARG;
  VyrQelStNode* corners[8] = {};
  std::copy(nodes, nodes + count, corners);
  VyrQelStObject* made = nullptr;
  VYR_TRY(partition->CreateObject(connectivity, count, corners, made, 1));
  if (!made)
    return VYR_FAIL("the partition made no element");
  // The solid is recorded with the offset and handed to the caller before it is added to the list,
  // so a failure of that last step does not mean that no solid was made.
  if (_offset)
    _offset->RecordElement(made);
  if (element)
    *element = made;
  return list.Add(made);
}

// Null stands both for a missing volume partition and for a node that cannot be created.
VyrQelStNode* VyrQelInflate3DFiller::CreateNodeAt(const VyrMathPoint& point)
{
  VyrIQelStPartition* partition = GetVolumePartition();
  if (!partition)
    return nullptr;
  double xyz[3] = {point.GetX(), point.GetY(), point.GetZ()};
  VyrQelStNode* node = nullptr;
  if (FAILED(partition->CreateNode(xyz, node, 1)))
    return nullptr;
  return node;
}

// A positive size is kept and returned at once on later calls. The result can still be zero, when
// neither the box nor the topology gives one, and ReportError has its own fallback for that.
double VyrQelInflate3DFiller::GetModelSize()
{
  if (_modelSize > 0.0)
    return _modelSize;
  VyrMathBox box;
  if (_studio && SUCCEEDED(_studio->ComputeBox(box)) && !box.IsEmpty())
    _modelSize = box.GetDiagonal();
  // A box that is missing, empty or practically a point, say with a diagonal of 1e-7, gives way to
  // the characteristic length of the topology, which is asked for only with at least two vertices.
  if (_modelSize <= kSmallestModelSize && _topology && _topology->GetVertices().size() >= 2)
    _modelSize = _topology->GetCharacteristicLength();
  return _modelSize;
}

HRESULT VyrQelInflate3DFiller::ReportNodesError(VyrQelStNode* const* nodes, int count, int number)
{
  if (!nodes || count <= 0)
    return E_INVALIDARG;
  std::vector<VyrQelStNode*> list(nodes, nodes + count);
  // Leaving out the first node is valid because the count was found positive above. The first node
  // is the centre from which the others are measured; with a single node there is no spread, and
  // the size is that of the model.
  std::vector<VyrQelStNode*> around(list.begin() + 1, list.end());
  return ReportError(list, list.front(), around, number);
}

HRESULT VyrQelInflate3DFiller::ReportVertexError(VyrQelInflate3DVertex* vertex)
{
  if (!vertex || !vertex->GetNode())
    return VYR_FAIL("a corner to report has no node");
  // A vertex left without junctions is reported all the same, at the size of the model.
  std::vector<VyrQelStNode*> around;
  // The neighbours along the junctions serve only to scale the record; the point it carries is the
  // vertex's own.
  for (Junction* junction : vertex->GetEdges())
    if (junction)
      around.push_back(junction->GetNextNode(vertex));
  return ReportError({vertex->GetNode()}, vertex->GetNode(), around, kFailedCornerError);
}

// The record holds the points of the nodes and a size, which is that of the model cut down to five
// times the distance from the centre to its farthest neighbour. Nodes whose position cannot be
// read are left out of both.
HRESULT VyrQelInflate3DFiller::ReportError(const std::vector<VyrQelStNode*>& nodes, const VyrQelStNode* centre,
                                           const std::vector<VyrQelStNode*>& around, int number)
{
  if (!_studio)
    return E_UNEXPECTED;
  std::vector<VyrMathPoint> points;
  points.reserve(nodes.size());
  for (VyrQelStNode* node : nodes)
  {
    VyrMathPoint p;
    if (PointOf(node, p))
      points.push_back(p);
  }
  double size = GetModelSize();
  if (size <= 0.0)
    size = kFallbackErrorSize;
  VyrMathPoint from;
  double spread = 0.0;
  if (PointOf(centre, from))
    for (VyrQelStNode* node : around)
    {
      VyrMathPoint p;
      if (PointOf(node, p))
        spread = std::max(spread, (p - from).Norm());
    }
  // In a model of size 100, a farthest neighbour at distance 2 gives 10, while one at distance 50
  // would give 250 and leaves 100. Without any spread the size stays as it is, since a factor of
  // zero would reduce it to nothing.
  if (spread > 0.0)
    size = std::min(size, kErrorSizeFactor * spread);
  auto* error = new (std::nothrow) VyrQelGeomError(number, kKeyPrefix, kCatalog, kNodesErrorType, size, points);
  if (!error)
    return VYR_FAIL("no memory for the error record");
  VyrError* errors[1] = {error};
  VyrQelErrorServices::CreateErrors("", _part, 1, errors, 0);
  // Gives up the reference held here since the record was made, so the record must not be used
  // after this.
  error->Release();
  return S_OK;
}
