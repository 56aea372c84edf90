// The size map on the tessellation: starting sizes from curvature and sags at the nodes and at the
// midpoints of every side, imposed sizes, and the smoothing that bounds the growth of sizes.
#include "VyrQelTessSizeMap.h"

#include "VyrFillDictionary.h"
#include "VyrMathTransformation.h"
#include "VyrQelError.h"
#include "VyrQelMathCuboid.h"
#include "VyrQelMathSphere.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

VYR_DEFINE_CLASS(VyrQelTessSizeMap, VyrQelSizeMapAdaptor);
VYR_REGISTER_BOA(VyrIQelSizeMap, VyrQelTessSizeMap);

namespace
{
// Smooth compares the spread between the smallest and largest size with this; below it the map
// counts as uniform and is left alone.
constexpr double kEpsilon = 2.220446049250313e-16;

// Returns the trace only while it is active and null otherwise, so a caller can test and use it in
// one if, and no text is formatted when tracing is off.
VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

VyrTrace* Perfo()
{
  VyrTrace* perfo = VyrQelTraceServices::_Perfo;
  return perfo && perfo->IsActive() ? perfo : nullptr;
}

// Every triangle of the support, faces in order.
template <class Visit>
void ForEachTriangle(VyrQelTessSupport* support, Visit visit)
{
  // Null faces are skipped. The order is the same from call to call while the support is
  // unchanged, and that matters: SplitAllEdges numbers in this order, and BuildSplitEdges counts
  // on meeting the triangles by rising number.
  int count = 0;
  VyrQelTessFace** faces = support->GetAllFaces(count);
  for (int f = 0; f < count; ++f)
  {
    if (!faces[f])
      continue;
    for (int t = 0; t < faces[f]->GetNumberOfTriangles(); ++t)
      visit(faces[f], &faces[f]->GetTriangles()[t]);
  }
}

// Whether a triangle mark is the split number of a triangle the map has numbered: marks written by
// others after the numbering (a hole filled since) name no midpoints.
bool IsSplit(int mark, int splitTriangles)
{
  return mark >= 0 && mark < splitTriangles;
}

// Whether the triangle's three nodes exist with numbers the map has values for.
bool HasNodes(const VyrQelTessTriangle* t, int nodeCount)
{
  for (const VyrQelTessNode* node : t->nodes)
    if (!node || node->number < 0 || node->number >= nodeCount)
      return false;
  return true;
}

// The triangles of the ring of side k of t, t excluded, each with its side on the edge; the walk
// stops when it comes back, reaches no neighbour or meets a side number above 2.
template <class Visit>
bool WalkRing(VyrQelTessTriangle* t, int k, Visit visit)
{
  // On a border side there is no neighbour, so visit is not called and the result is false. On a
  // side shared by two triangles the ring is t, the other one, then t again: one visit, then true.
  // False can mean an open ring, a bad side number or a visitor that stopped the walk, so a caller
  // that must tell these apart has to record it in the visitor.
  VyrQelTessTriangle* member = t->neighbours[k];
  int side = t->GetEdge(k);
  // The guard ends a walk whose links circle without passing through t again; without it such a
  // ring would loop forever.
  for (int guard = 0; member && guard < 100000; ++guard)
  {
    if (member == t)
      return true;  // came back
    if (side < 0 || side > 2)
      return false;
    if (!visit(member, side))
      return false;
    VyrQelTessTriangle* next = member->neighbours[side];
    side = member->GetEdge(side);
    member = next;
  }
  return false;
}
}  // namespace

VyrQelTessSizeMap::VyrQelTessSizeMap(VyrQelTessSupport* support, double minSize, double meshSize,
                                     double absoluteSag, double proportionalSag)
  : VyrQelSizeMapAdaptor(support, minSize, meshSize), _absoluteSag(std::max(absoluteSag, 0.0)),
    _proportionalSag(std::max(proportionalSag, 0.0))
{
  // Negative sags were clamped to zero above, so zero is the one value that means no sag criterion
  // here and in GlobalInitialize.
  _sizeImposed = (_absoluteSag > 0.0 || _proportionalSag > 0.0) ? 1 : 0;
}

VyrQelTessSizeMap::~VyrQelTessSizeMap()
{
  Remove();
}

VyrBaseUnknown* VyrQelTessSizeMap::CreateItself() const
{
  return nullptr;
}

// Back to state 0. The split count has to be reset with the arrays because SplitAllEdges goes on
// numbering from it, and _logForm because the next values are written as plain sizes.
void VyrQelTessSizeMap::Remove()
{
  delete[] _values;
  delete[] _splitTable;
  delete[] _imposed;
  _values = nullptr;
  _splitTable = nullptr;
  _imposed = nullptr;
  _numberOfNodes = 0;
  _numberOfSplitTriangles = 0;
  _numberOfMidpoints = 0;
  _state = 0;
  _logForm = 0;
}

// Values are plain sizes in state 1 and natural logarithms once StoreSizes has run. This method
// and WriteValue hide the form, but not the layout: the index of a midpoint differs between the
// two states.
double VyrQelTessSizeMap::ReadValue(int index) const
{
  return _logForm ? std::exp(static_cast<double>(_values[index])) : _values[index];
}

void VyrQelTessSizeMap::WriteValue(int index, double size)
{
  _values[index] = static_cast<float>(_logForm ? std::log(size) : size);
}

// State 0 holds nothing, state 1 the starting and imposed sizes, state 2 the smoothed ones.
// Smoothing overwrites the values and drops the split table, so the only way from 2 back to 1 is
// to remove everything and start again. A call such as SetSizeOnFace after smoothing therefore
// begins from the sag sizes, and sizes imposed earlier are gone.
HRESULT VyrQelTessSizeMap::BuildUpToState(int state)
{
  if (_state == state)
    return S_OK;
  if (_state > state)
    Remove();
  if (state == 0)
    return S_OK;
  if (FAILED(GlobalInitialize()))
    return E_FAIL;
  if (state == 1)
    return S_OK;
  return GlobalSmooth();
}

// -- Initialisation -----------------------------------------------------------------------------------

HRESULT VyrQelTessSizeMap::GlobalInitialize()
{
  if (_state == 1)
    return S_OK;
  const double start = VyrQelTimer(1);
  if (!_support)
    return VYR_FAIL("no support");
  // The order is fixed: sides are matched by triangle number, and the value arrays can be sized
  // only when both counts are known, one value per node followed by one per distinct side.
  VYR_TRY(SplitAllEdges());
  VYR_TRY(BuildSplitEdges());
  const int n = _numberOfNodes + _numberOfMidpoints;
  _values = new (std::nothrow) float[static_cast<std::size_t>(std::max(n, 1))];
  _imposed = new (std::nothrow) int[static_cast<std::size_t>(std::max(n, 1))]();
  if (!_values || !_imposed)
    return VYR_FAIL("the values could not be allocated");
  // The mesh size is the ceiling of the starting sizes, since the sag pass below only lowers
  // values. Nodes and midpoints it does not reach keep this one.
  std::fill(_values, _values + n, static_cast<float>(_meshSize));
  if (VyrTrace* print = Print())
  {
    print->TraPrint("NbSplittedTri: %d\n", _numberOfSplitTriangles);
    print->TraPrint("NbSplittedEdg: %d\n", _numberOfMidpoints);
  }
  if ((_absoluteSag != 0.0 || _proportionalSag != 0.0) && FAILED(InitializeValueWithSag()))
    return VYR_FAIL("the values could not be set from the sag");
  _state = 1;
  if (VyrTrace* perfo = Perfo())
    perfo->TraPrint("Temps de GlobalInitialize de la map: %f\n", VyrQelTimer(1) - start);
  return S_OK;
}

// The number put in each mark is the triangle's row in _splitTable, three entries a row. Code that
// rewrites the marks afterwards cuts triangles off from their midpoint values; IsSplit catches
// only numbers out of range.
HRESULT VyrQelTessSizeMap::SplitAllEdges()
{
  _numberOfNodes = _support->GetNumberOfNodes();
  int next = _numberOfSplitTriangles;
  ForEachTriangle(_support, [&next](VyrQelTessFace*, VyrQelTessTriangle* triangle) { triangle->mark = next++; });
  _numberOfSplitTriangles = next;
  return S_OK;
}

// Gives each distinct edge one midpoint index, placed after the node indices. With 10 nodes,
// triangle 0 gets 10, 11 and 12 for its sides; if triangle 1 shares one of these edges it reuses
// that index and its two other sides get 13 and 14. Side k runs from node k to node (k + 1) % 3.
HRESULT VyrQelTessSizeMap::BuildSplitEdges()
{
  _splitTable = new (std::nothrow) int[static_cast<std::size_t>(3 * std::max(_numberOfSplitTriangles, 1))];
  if (!_splitTable)
    return E_OUTOFMEMORY;
  ForEachTriangle(_support, [this](VyrQelTessFace*, VyrQelTessTriangle* t) {
    const int s = t->mark;
    for (int k = 0; k < 3; ++k)
    {
      int shared = -1;
      WalkRing(t, k, [&](VyrQelTessTriangle* other, int otherSide) {
        // Rows are filled by rising number, so a higher-numbered triangle has no entry to offer
        // yet and the walk passes over it. The first lower-numbered one settles the index and ends
        // the walk.
        if (other->mark < 0 || other->mark > s)
          return true;
        // The midpoint of the lower-numbered triangle's side on this edge. Where the two run the edge
        // opposite ways that is its side ending at this node k; where they run it the same way (the
        // triangles have opposite orientations) the side ending there is another edge, so the side
        // the ring names is taken in either case.
        shared = _splitTable[3 * other->mark + otherSide];
        return false;
      });
      _splitTable[3 * s + k] = shared >= 0 ? shared : _numberOfNodes + _numberOfMidpoints++;
    }
  });
  return S_OK;
}

// Turns a curvature into the longest chord allowed on a circle of radius 1 / curvature. A
// curvature of zero or less counts as flat and gives size back unchanged.
double VyrQelTessSizeMap::ComputeSizeFromCurvature(double curvature, double size, double sag,
                                                   double proportionalSag) const
{
  if (curvature <= 0.0)
    return size;
  const double radius = 1.0 / curvature;
  double s = size;
  // A chord c whose arc rises by sag satisfies (c / 2)² = (2 * radius - sag) * sag. For radius 10
  // and sag 0.1 that gives 2 * sqrt(1.99), about 2.82. Where the radius does not exceed the sag, 2
  // * sag is used instead: it equals the formula at radius == sag and keeps the root away from a
  // negative argument for still smaller radii.
  if (sag > 0.0)
    s = radius > sag ? 2.0 * std::sqrt((2.0 * radius - sag) * sag) : 2.0 * sag;
  // Here the allowed rise is a fraction of the chord itself. Putting sag = p * c in the circle
  // relation gives c = 8 * radius * p / (4 * p² + 1); radius 10 and p = 0.1 give 8 / 1.04, about
  // 7.69. The smaller of the two criteria wins.
  if (proportionalSag > 0.0)
    return std::min(s, 8.0 * radius * proportionalSag / (4.0 * proportionalSag * proportionalSag + 1.0));
  return std::min(s, size);
}

HRESULT VyrQelTessSizeMap::InitializeValueWithSag()
{
  // Sizes of the current face's nodes, by node number. They are kept apart from _values because
  // the midpoints of a face must be derived from the curvatures of that face, not from the minimum
  // over all the faces meeting at a node.
  std::vector<float> work(static_cast<std::size_t>(std::max(_numberOfNodes, 1)));
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(_support->GetScale());
  int count = 0;
  VyrQelTessFace** faces = _support->GetAllFaces(count);
  for (int f = 0; f < count; ++f)
  {
    VyrQelTessFace* face = faces[f];
    if (!face)
      continue;
    for (int k = 0; k < face->GetNumberOfNodes(); ++k)
    {
      const VyrQelTessNode& node = face->GetNodes()[k];
      // Curvatures from this bound on, which follows the scale of the model, are treated as flat,
      // so such a node gets the mesh size instead of a tiny one. ImposeOnTriangle applies the same
      // cut.
      const double curvature = node.curvature >= 5.0 * scale ? 0.0 : node.curvature;
      if (node.number >= 0 && node.number < _numberOfNodes)
        work[static_cast<std::size_t>(node.number)] = static_cast<float>(
          std::max(_minSize, ComputeSizeFromCurvature(curvature, _meshSize, _absoluteSag, _proportionalSag)));
    }
    // A node number used by several faces ends with the smallest size any of them asks for.
    for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
      for (const VyrQelTessNode* node : face->GetTriangles()[t].nodes)
        if (node && node->number >= 0 && node->number < _numberOfNodes)
          _values[node->number] = std::min(_values[node->number], work[static_cast<std::size_t>(node->number)]);
    for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
    {
      VyrQelTessTriangle* triangle = &face->GetTriangles()[t];
      const int s = triangle->mark;
      if (!IsSplit(s, _numberOfSplitTriangles))
        continue;
      for (int k = 0; k < 3; ++k)
      {
        // Handled unless the ring comes back through lower-numbered triangles of the same face only.
        const bool cameBack = WalkRing(triangle, k, [&](VyrQelTessTriangle* other, int) {
          return other->face == face && other->mark < s;
        });
        if (cameBack && triangle->neighbours[k])
          continue;
        const VyrQelTessNode* a = triangle->nodes[k];
        const VyrQelTessNode* b = triangle->nodes[(k + 1) % 3];
        if (!a || !b || a->number < 0 || a->number >= _numberOfNodes || b->number < 0 || b->number >= _numberOfNodes)
          continue;
        // The midpoint takes the larger of the two end sizes in this face, so one sharply curved
        // end does not shrink the whole side. Between faces sharing the edge the minimum is kept,
        // as for nodes.
        const float v = std::max(work[static_cast<std::size_t>(a->number)], work[static_cast<std::size_t>(b->number)]);
        const int m = _splitTable[3 * s + k];
        _values[m] = std::min(_values[m], v);
      }
    }
  }
  return S_OK;
}

// -- Imposed sizes ----------------------------------------------------------------------------------------

HRESULT VyrQelTessSizeMap::ImposeOnTriangle(const VyrQelTessTriangle* triangle, double size, double sag,
                                            double proportionalSag, double minSize)
{
  // Nodes get the size reduced by their own curvature and held at minSize or above. The midpoints
  // get size as it stands, because curvature is carried by nodes only.
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(_support->GetScale());
  for (const VyrQelTessNode* node : triangle->nodes)
  {
    if (!node || node->number < 0 || node->number >= _numberOfNodes)
      continue;
    const double curvature = node->curvature >= 5.0 * scale ? 0.0 : node->curvature;
    StoreImposedValue(node->number, std::max(minSize, ComputeSizeFromCurvature(curvature, size, sag, proportionalSag)));
  }
  const int s = triangle->mark;
  if (s >= 0 && _splitTable && s < _numberOfSplitTriangles)
    for (int k = 0; k < 3; ++k)
      StoreImposedValue(_splitTable[3 * s + k], size);
  return S_OK;
}

// A negative minSize asks for the map's own minimum. The size is raised to the minimum before use,
// and a face with no triangles is accepted and changes nothing.
HRESULT VyrQelTessSizeMap::SetSizeOnFace(const VyrQelTessFace* face, double size, double sag,
                                         double proportionalSag, double minSize)
{
  if (!_support || !face)
    return VYR_FAIL("no support or no face");
  if (minSize < 0.0)
    minSize = _minSize;
  const double applied = std::max(size, minSize);
  if (FAILED(BuildUpToState(1)))
    return VYR_FAIL("the size map could not be initialised");
  if (face->GetNumberOfTriangles() == 0)
    return S_OK;
  if (!face->GetTriangles())
    return VYR_FAIL("the face has no triangles");
  for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
    ImposeOnTriangle(&face->GetTriangles()[t], applied, sag, proportionalSag, minSize);
  return S_OK;
}

HRESULT VyrQelTessSizeMap::SetSizeOnTria(const VyrQelTessTriangle* triangle, double size, double sag,
                                         double proportionalSag, double minSize)
{
  if (!_support || !triangle)
    return VYR_FAIL("no support or no triangle");
  if (minSize < 0.0)
    minSize = _minSize;
  const double applied = std::max(size, minSize);
  if (FAILED(BuildUpToState(1)))
    return VYR_FAIL("the size map could not be initialised");
  return ImposeOnTriangle(triangle, applied, sag, proportionalSag, minSize);
}

// The first imposed size replaces the computed one, even when it is larger; later ones can only
// lower it. From a starting value of 5, imposing 8 gives 8, then 3 gives 3, and then 6 leaves 3.
// Triangles that share a node thus agree on the smallest size whatever their order.
void VyrQelTessSizeMap::StoreImposedValue(int index, double size)
{
  if (!_values)
    return;
  int flag = -1;
  GetImposedSizeOnNode(index, flag);
  if (flag == 0)
    WriteValue(index, size);
  else
    WriteValue(index, std::min(ReadValue(index), size));
  SetImposedSizeOnNode(index, 1);
}

namespace
{
template <class Shape>
HRESULT SizeInShape(VyrQelTessSupport* support, const Shape& shape, double size, int nodeCount,
                    int splitTriangles, const int* splitTable, float* values, VyrQelSizeMapAdaptor& map)
{
  // The shape is tested against points moved by the support's transformation, so sphere and cuboid
  // are expressed in the placed space, not in that of the tess nodes. Without a transformation the
  // points are used as they are.
  const VyrMathTransformation* placement = support->GetTransformation();
  auto place = [placement](const double in[3], double out[3]) {
    if (placement)
      placement->ApplyToPoint(in, out);
    else
      std::copy(in, in + 3, out);
  };
  int count = 0;
  VyrQelTessFace** faces = support->GetAllFaces(count);
  for (int f = 0; f < count; ++f)
  {
    VyrQelTessFace* face = faces[f];
    if (!face)
      continue;
    for (int k = 0; k < face->GetNumberOfNodes(); ++k)
    {
      const VyrQelTessNode& node = face->GetNodes()[k];
      const double xyz[3] = {node.xyz[0], node.xyz[1], node.xyz[2]};
      double placed[3];
      place(xyz, placed);
      if (shape.IsContaining(placed))
        map.SetSizeOnNode(node.number, size);
    }
    for (int t = 0; t < face->GetNumberOfTriangles() && splitTable; ++t)
    {
      const VyrQelTessTriangle& triangle = face->GetTriangles()[t];
      if (!IsSplit(triangle.mark, splitTriangles))
        continue;
      for (int k = 0; k < 3; ++k)
      {
        const VyrQelTessNode* a = triangle.nodes[k];
        const VyrQelTessNode* b = triangle.nodes[(k + 1) % 3];
        if (!a || !b)
          continue;
        double middle[3];
        for (int c = 0; c < 3; ++c)
          middle[c] = static_cast<float>(0.5f * (a->xyz[c] + b->xyz[c]));
        double placed[3];
        place(middle, placed);
        if (shape.IsContaining(placed))
        {
          const int m = splitTable[3 * triangle.mark + k];
          // Midpoints are lowered directly in the array, without the imposed flag, so a shape
          // never raises a midpoint size. Meeting a shared side again from its second triangle
          // changes nothing.
          if (m >= nodeCount)
            values[m] = std::min(values[m], static_cast<float>(size));
        }
      }
    }
  }
  return S_OK;
}
}  // namespace

HRESULT VyrQelTessSizeMap::SetSizeOnSphere(const VyrQelMathSphere* sphere, double size)
{
  if (!sphere)
    return E_INVALIDARG;
  if (!_support)
    return VYR_FAIL("no support");
  // State 1 has to be reached before the members are passed on: it allocates the arrays and
  // guarantees plain sizes, which the helper compares with size directly.
  VYR_TRY(BuildUpToState(1));
  return SizeInShape(_support, *sphere, size, _numberOfNodes, _numberOfSplitTriangles, _splitTable, _values,
                     *this);
}

HRESULT VyrQelTessSizeMap::SetSizeOnCuboid(const VyrQelMathCuboid* cuboid, double size)
{
  if (!cuboid)
    return E_INVALIDARG;
  if (!_support)
    return VYR_FAIL("no support");
  VYR_TRY(BuildUpToState(1));
  return SizeInShape(_support, *cuboid, size, _numberOfNodes, _numberOfSplitTriangles, _splitTable, _values,
                     *this);
}

// -- Smoothing ---------------------------------------------------------------------------------------------

HRESULT VyrQelTessSizeMap::ComputeNbOfLinks(int*& starts)
{
  // Counts the links of the smoothing graph, whose vertices are the nodes and the midpoints. Each
  // link is counted at both ends. A lone triangle has 3 links from a midpoint to the opposite
  // node, 3 between midpoints and 6 along its sides, so starts[n] is 24. A second triangle on one
  // of its edges brings that to 44, as the shared edge is counted once.
  const int n = _numberOfNodes + _numberOfMidpoints;
  starts = new (std::nothrow) int[static_cast<std::size_t>(n + 1)]();
  if (!starts)
    return E_OUTOFMEMORY;
  auto link = [starts](int a, int b) {
    ++starts[a + 1];
    ++starts[b + 1];
  };
  ForEachTriangle(_support, [&](VyrQelTessFace*, VyrQelTessTriangle* t) {
    const int s = t->mark;
    if (!IsSplit(s, _numberOfSplitTriangles) || !HasNodes(t, _numberOfNodes))
      return;
    for (int k = 0; k < 3; ++k)
    {
      const int mk = _splitTable[3 * s + k];
      link(mk, t->nodes[(k + 2) % 3]->number);
      link(_splitTable[3 * s + (k + 1) % 3], _splitTable[3 * s + (k + 2) % 3]);
      // The two half-side links belong to the edge and not to the triangle, so only the
      // highest-numbered triangle of the ring adds them. On a border side nothing is visited and
      // the triangle itself qualifies.
      bool highest = true;
      WalkRing(t, k, [&](VyrQelTessTriangle* other, int) {
        highest = highest && other->mark < s;
        return true;
      });
      if (highest)
      {
        link(mk, t->nodes[k]->number);
        link(mk, t->nodes[(k + 1) % 3]->number);
      }
    }
  });
  // Running sums turn the counts into offsets: the links of vertex i then occupy starts[i] up to,
  // but not including, starts[i + 1].
  for (int i = 0; i < n; ++i)
    starts[i + 1] += starts[i];
  if (VyrTrace* print = Print())
    print->TraPrint("ntlink: %d\n", starts[n]);
  return S_OK;
}

HRESULT VyrQelTessSizeMap::BuildLinks(const int* starts, int*& targets, float*& lengths)
{
  // Must go through the triangles with exactly the same tests and links as ComputeNbOfLinks. A
  // link added here alone would write into the next vertex's range or past the end of the arrays.
  const int n = _numberOfNodes + _numberOfMidpoints;
  const int total = starts[n];
  targets = new (std::nothrow) int[static_cast<std::size_t>(std::max(total, 1))];
  lengths = new (std::nothrow) float[static_cast<std::size_t>(std::max(total, 1))];
  if (!targets || !lengths)
    return E_OUTOFMEMORY;
  // Next free slot of each vertex, moving from starts[i] towards starts[i + 1] as its links are
  // stored.
  std::vector<int> filled(starts, starts + n);
  auto link = [&](int a, int b, double length) {
    targets[filled[static_cast<std::size_t>(a)]] = b;
    lengths[filled[static_cast<std::size_t>(a)]++] = static_cast<float>(length);
    targets[filled[static_cast<std::size_t>(b)]] = a;
    lengths[filled[static_cast<std::size_t>(b)]++] = static_cast<float>(length);
  };
  ForEachTriangle(_support, [&](VyrQelTessFace*, VyrQelTessTriangle* t) {
    const int s = t->mark;
    if (!IsSplit(s, _numberOfSplitTriangles) || !HasNodes(t, _numberOfNodes))
      return;
    for (int k = 0; k < 3; ++k)
    {
      const VyrMathVector a = t->nodes[k]->Position();
      const VyrMathVector b = t->nodes[(k + 1) % 3]->Position();
      const VyrMathVector middle = 0.5 * (a + b);
      const int mk = _splitTable[3 * s + k];
      link(mk, t->nodes[(k + 2) % 3]->number, (t->nodes[(k + 2) % 3]->Position() - middle).Norm());
      // The segment joining the midpoints of the two other sides is parallel to side k and half as
      // long, so no further positions are needed.
      link(_splitTable[3 * s + (k + 1) % 3], _splitTable[3 * s + (k + 2) % 3], (b - a).Norm() * 0.5);
      bool highest = true;
      WalkRing(t, k, [&](VyrQelTessTriangle* other, int) {
        highest = highest && other->mark < s;
        return true;
      });
      if (highest)
      {
        const double half = (a - middle).Norm();
        link(mk, t->nodes[k]->number, half);
        link(mk, t->nodes[(k + 1) % 3]->number, half);
      }
    }
  });
  return S_OK;
}

// Enforces that along each link the larger size is at most the smaller plus _rate times the
// length. Sizes only go down and the smallest one stays put, so small sizes spread outwards
// through a list of vertices to recheck. A vertex whose size is lowered goes back on the list,
// because its neighbours may now be too large.
void VyrQelTessSizeMap::Smooth(const int* starts, const int* targets, const float* lengths)
{
  const int n = _numberOfNodes + _numberOfMidpoints;
  if (n <= 0)
    return;
  const auto [low, high] = std::minmax_element(_values, _values + n);
  if (std::fabs(static_cast<double>(*low) - static_cast<double>(*high)) < kEpsilon)
    return;
  const double g = _rate;
  // One array of indices read from one end and written from the other, pass after pass.
  std::vector<int> list(static_cast<std::size_t>(n));
  // Set while a vertex waits to be read. It also keeps a vertex from being written twice in one
  // pass, so a pass writes at most n entries and stays inside list.
  std::vector<unsigned short> inList(static_cast<std::size_t>(n), 1);
  for (int i = 0; i < n; ++i)
    list[static_cast<std::size_t>(i)] = i;
  int readFrom = n - 1;
  int readTo = 0;  // inclusive, in reading order
  bool downwards = true;
  int corrections = 0;
  for (int pass = 0; pass < 100000; ++pass)
  {
    int written = 0;
    int writeAt = downwards ? n - 1 : 0;
    const int step = downwards ? -1 : 1;
    // The pass writes into the array it reads from, starting at the same end on the first pass, so
    // its entries are copied out first.
    std::vector<int> reading;
    if (downwards)
      for (int i = readFrom; i >= readTo; --i)
        reading.push_back(list[static_cast<std::size_t>(i)]);
    else
      for (int i = readFrom; i <= readTo; ++i)
        reading.push_back(list[static_cast<std::size_t>(i)]);
    for (int u : reading)
    {
      inList[static_cast<std::size_t>(u)] = 0;
      for (int l = starts[u]; l < starts[u + 1]; ++l)
      {
        const int t = targets[l];
        // The neighbour is still to be read and will examine this same link from its side.
        if (inList[static_cast<std::size_t>(t)])
          continue;
        const double hu = _values[u];
        const double ht = _values[t];
        const int big = ht > hu ? t : u;
        const double hBig = std::max(hu, ht);
        const double hSmall = std::min(hu, ht);
        const double reach = g * lengths[l];
        if (hSmall + reach >= hBig)
          continue;
        // The larger size is set just under the bound, which keeps rounding to float from
        // reporting the same link again. With a smaller size of 1, a reach of 0.5 and a larger
        // size of 4, the 4 becomes 1.495. When the reach is negligible beside the size, the two
        // are simply made equal.
        _values[big] = static_cast<float>(hSmall * 1e-5 > reach ? hSmall : hSmall + 0.99 * reach);
        ++corrections;
        if (!inList[static_cast<std::size_t>(big)])
        {
          inList[static_cast<std::size_t>(big)] = 1;
          list[static_cast<std::size_t>(writeAt)] = big;
          writeAt += step;
          ++written;
        }
        // The size of u itself has dropped and u is back on the list, so its remaining links are
        // checked in the next pass with the new value.
        if (big == u)
          break;
      }
    }
    if (written == 0)
      break;
    // The next pass reads what this one wrote, from the last written back to the first.
    readFrom = writeAt - step;
    // The far end is where this pass began writing, which depends on the direction it had; it has
    // to be worked out before the direction flips.
    readTo = downwards ? n - 1 : 0;
    downwards = !downwards;
  }
  if (VyrTrace* print = Print())
    print->TraPrint("-----Nombre correc total: %d\n", corrections);
}

// Replaces the values by their logarithms in a layout that needs no split table: the nodes, then
// three entries per triangle. With 10 nodes, side 2 of triangle 1 is found at 10 + 3 * 1 + 2 = 15.
// A midpoint shared by two triangles is stored once for each. The logarithm requires sizes above
// zero.
HRESULT VyrQelTessSizeMap::StoreSizes()
{
  const int total = _numberOfNodes + 3 * _numberOfSplitTriangles;
  auto* stored = new (std::nothrow) float[static_cast<std::size_t>(std::max(total, 1))]();
  if (!stored)
    return E_FAIL;
  for (int i = 0; i < _numberOfNodes; ++i)
    stored[i] = std::log(_values[i]);
  ForEachTriangle(_support, [&](VyrQelTessFace*, VyrQelTessTriangle* t) {
    const int s = t->mark;
    if (!IsSplit(s, _numberOfSplitTriangles))
      return;
    for (int k = 0; k < 3; ++k)
      stored[_numberOfNodes + 3 * s + k] = std::log(_values[_splitTable[3 * s + k]]);
  });
  delete[] _values;
  _values = stored;
  _logForm = 1;
  return S_OK;
}

// Builds the links, smooths, then changes the layout. The link arrays serve only this call and are
// freed on success and failure alike.
HRESULT VyrQelTessSizeMap::GlobalSmooth()
{
  const double start = VyrQelTimer(1);
  if (!_support || !_splitTable)
    return E_FAIL;
  int* starts = nullptr;
  int* targets = nullptr;
  float* lengths = nullptr;
  HRESULT hr = ComputeNbOfLinks(starts);
  if (SUCCEEDED(hr))
    hr = BuildLinks(starts, targets, lengths);
  if (SUCCEEDED(hr))
  {
    Smooth(starts, targets, lengths);
    hr = StoreSizes();
  }
  delete[] starts;
  delete[] targets;
  delete[] lengths;
  if (FAILED(hr))
    return hr;
  // From here on midpoints are reached by triangle number, so the table is dropped only after
  // StoreSizes has read it. The state moves to 2 last, so a failure above leaves the map in state
  // 1.
  delete[] _splitTable;
  _splitTable = nullptr;
  if (VyrTrace* perfo = Perfo())
    perfo->TraPrint("Temps de GlobalSmooth de la map: %f\n", VyrQelTimer(1) - start);
  _state = 2;
  return S_OK;
}

// -- Queries -----------------------------------------------------------------------------------------------

HRESULT VyrQelTessSizeMap::UpdateMap(VyrBaseUnknown* object)
{
  // Brings the map to its smoothed state. Running out of memory for the links is also reported on
  // the object, with its name and the minimum size as parameters; other failures only come back as
  // the result.
  const HRESULT hr = BuildUpToState(2);
  if (hr == E_OUTOFMEMORY && object)
  {
    VyrQelError* error = new VyrQelError("SizeMapERR_0001", "VyrQelStudioError");
    error->SetInformationOnErrorType(2);
    char minimum[64];
    std::snprintf(minimum, sizeof(minimum), "%.3f", _minSize);
    error->SetNLSDiagnosticParams(2, VyrQelError::BuildNLSName(object), VyrUnicodeString(minimum));
    error->Register(object);
    error->Release();
  }
  return hr;
}

// Works in both built states. Before any value exists it succeeds and leaves the largest double in
// size, so a caller has to expect that number as the answer of an empty map.
HRESULT VyrQelTessSizeMap::GetMinSize(double& size)
{
  size = std::numeric_limits<double>::max();
  if (!_support)
    return E_FAIL;
  if (!_values)
    return S_OK;
  for (int i = 0; i < _numberOfNodes; ++i)
    size = std::min(size, ReadValue(i));
  // Midpoint values sit after the nodes: by split number once smoothed, through the split table
  // before, so that the reading stays inside the array in either state.
  ForEachTriangle(_support, [&](VyrQelTessFace*, VyrQelTessTriangle* t) {
    const int s = t->mark;
    if (s < 0 || s >= _numberOfSplitTriangles)
      return;
    for (int k = 0; k < 3; ++k)
    {
      const int index = _logForm ? _numberOfNodes + 3 * s + k : (_splitTable ? _splitTable[3 * s + k] : -1);
      if (index >= 0)
        size = std::min(size, ReadValue(index));
    }
  });
  return S_OK;
}

HRESULT VyrQelTessSizeMap::GetAbsoluteSag(double& sag)
{
  sag = _absoluteSag;
  return S_OK;
}

HRESULT VyrQelTessSizeMap::GetProportionalSag(double& sag)
{
  sag = _proportionalSag;
  return S_OK;
}
