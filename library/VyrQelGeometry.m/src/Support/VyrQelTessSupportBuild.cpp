// Building the support: the transformation of its path, the tessellation through the provider, the
// repairs of each face, the stitching of faces, the genus and the grid, and the upkeep afterwards.
#include "VyrQelTessSupport.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrFatalError.h"
#include "VyrGeoFactory.h"
#include "VyrGiveUniqueAttributeKey.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTessProvider.h"
#include "VyrInstantiate.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrPvqBodyAnalyzer.h"
#include "VyrPvqTopTools.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelError.h"
#include "VyrQelGrid.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshOffset.h"
#include "VyrQelPath.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveByFaceNodesData.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace
{
// Takes a support from its definition to linked triangles, in an order that the build state
// enforces. SetSupport stores the definition and its transformation; SetParameters then
// tessellates through a provider, repairs each face, stitches the faces and computes the genus and
// grid. MergeNodes gives coincident copies of a node one number, and MergeEdges depends on those
// numbers to link triangles across faces. UpdateEdges closes the work, while SuppressFace is
// allowed only between the build and that step. Slots of suppressed faces stay null, so loops over
// the faces test each one.
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelGeomSupportGeneral";
constexpr double kGridMarginInSags = 2.0 * 100.0;  // the grid's box holds every triangle with this margin
constexpr double kGridCellRatio = 0.0078125;       // 1/128 of the box along each axis
constexpr int kGridMaximumCells = 2097152;         // 2^21

// The print channel when it is on, and the same channel whatever its state for the traces that the
// build always prints.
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

int EdgeTag(const VyrQelTessCurve* curve)
{
  // Used in traces only; 0 stands for a curve without an edge.
  return curve->GetEdge() ? static_cast<int>(curve->GetEdge()->GetTag()) : 0;
}

// The representative of a node merge map entry: v > 0 is a representative of number v, v < 0 links
// to position -v - 1.
int Representative(const int* map, int position)
{
  // In the map 1, 2, -1, 4, position 2 holds -1, which leads to position 0 and the answer 1. The
  // guard ends a walk that links would otherwise send round for ever.
  int value = map[position];
  for (int guard = 0; value < 0 && guard < 100000000; ++guard)
    value = map[-value - 1];
  return value;
}
}  // namespace

// -- Definition and transformation -------------------------------------------------------------------

HRESULT VyrQelTessSupport::SetSupport(VyrQelSupportDefinition* definition)
{
  // A support is defined once: a second call fails and keeps the first definition.
  if (!definition || _buildState != VyrQelTessBuildState::Empty)
    return E_FAIL;
  // The reference taken here is given back by the destructor.
  definition->AddRef();
  _definition = definition;
  BuildTransformation(definition->GetSupport());
  _buildState = VyrQelTessBuildState::Defined;
  return S_OK;
}

// Copies the path's placement with its inverse and sorts it into identity, translation or general.
// Without a path, the identity coefficients written by Reset stay in force.
void VyrQelTessSupport::BuildTransformation(VyrQelPath* path)
{
  if (!path)
    return;
  const VyrMathTransformation& placement = path->GetTransformation();
  // Any former pair goes first, so that a repeated call does not leak it.
  delete _transformation;
  delete _inverse;
  _transformation = new VyrMathTransformation(placement);
  _inverse = new VyrMathTransformation();
  placement.GetCoefficients(_coefficients);
  _indirect = 0;
  if (placement.IsIdentity())
    _transformationType = VyrQelTessTransformationType::Identity;
  else
  {
    // The comparison is exact, so a matrix that rounding has moved off the identity counts as
    // general.
    bool linearIdentity = true;
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column)
        linearIdentity = linearIdentity && placement.GetMatrixCoef(row, column) == (row == column ? 1.0 : 0.0);
    _transformationType =
      linearIdentity ? VyrQelTessTransformationType::Translation : VyrQelTessTransformationType::General;
    // A negative determinant means that the placement mirrors, which swaps left-handed and
    // right-handed order.
    _indirect = placement.Determinant() < 0.0 ? 1 : 0;
    *_inverse = placement.Inverse();
  }
  if (VyrTrace* print = Print())
    print->TraPrint("Type de transformation: %d\n", static_cast<int>(_transformationType));
}

// Answers -1.0 when there is no definition, body or factory to ask.
double VyrQelTessSupport::GetGeometricResolution() const
{
  VyrBody* body = _definition ? _definition->GetBody() : nullptr;
  VyrGeoFactory* factory = body ? body->GetFactory() : nullptr;
  return factory ? factory->GetResolution(0) : -1.0;
}

// -- The build ------------------------------------------------------------------------------------------

HRESULT VyrQelTessSupport::SetParameters(double offset, double sag, double repairTolerance, int curvatureOption,
                                         double maximumStep, double angle)
{
  // One build per support: the state leaves Defined at the end, even after a failure, so a second
  // call is refused.
  if (!_definition || _buildState != VyrQelTessBuildState::Defined)
    return VYR_FAIL("the support is not defined, or is already built");
  VyrQelPath* path = _definition->GetSupport();
  VyrBody* body = _definition->GetBody();
  // Without a body in the definition, the last object of the path serves if it is one; the cast
  // gives null otherwise.
  if (!body && path)
    body = dynamic_cast<VyrBody*>(path->GetLastObject());
  _offset = offset;
  _repair = 1;
  if (!body)
    return VYR_FAIL("no body to tessellate");

  VyrGeoFactory* factory = body->GetFactory();
  const double resolution = factory ? factory->GetResolution(0) : 0.0;
  // The sag handed on is at least 1.1 times the resolution: with a resolution of 0.001 and a sag
  // of 0.0005 the provider gets 0.0011. _sag2 below keeps the sag as requested.
  const double effectiveSag = std::max(1.1 * resolution, sag);
  _factory = factory;
  if (_configuration)
    _configuration->Release();
  _configuration = VyrQelWdnServices::GetSoftwareConfiguration();
  // A step of 0 asks for the default. With an effective sag of 0.1 the default is 100, and a
  // requested step of 0.5 is raised to 1 by the floor of ten sags.
  const double step = maximumStep != 0.0 ? maximumStep : 1000.0 * effectiveSag;
  const double effectiveStep = std::max(10.0 * effectiveSag, step);
  _repairTolerance2 = repairTolerance * repairTolerance;
  _sag2 = sag * sag;
  if (factory)
    _scaleCategory = static_cast<VyrWdnScaleCategory>(factory->GetScaleCategory());

  // From here on a failure does not return at once: the later stages test hr, so that the error
  // report and the clean-up at the end are always reached.
  HRESULT hr = VyrInstantiate("VyrQelTessProviderPoly", _provider);
  if (FAILED(hr) || !_provider)
    hr = E_FAIL;

  int announcedFaces = 0;
  int announcedCurves = 0;
  if (SUCCEEDED(hr))
  {
    // The key must exist before any face or curve is stored, since SetDatum does nothing without
    // one and the lookups would then find nothing.
    _attributeKey = VyrGiveUniqueAttributeKey();
    const double start = VyrQelTimer(1);
    hr = _provider->Tessellate(this, effectiveSag, effectiveStep, angle, curvatureOption);
    if (SUCCEEDED(hr))
    {
      // After Tessellate the counts hold what the provider announces. They go back to zero because
      // AddTessFace and AddTessCurve count up again, and the difference shows what is missing.
      announcedFaces = _numberOfFaces;
      announcedCurves = _numberOfCurves;
      _numberOfFaces = 0;
      _numberOfCurves = 0;
      NoteChange();
      if (announcedCurves > 0)
      {
        _curves = new VyrQelTessCurve*[static_cast<std::size_t>(announcedCurves)]();
        _curvesCapacity = announcedCurves;
      }
      if (announcedFaces > 0)
      {
        // Sizes the faces array first, since _firstNodes takes its capacity. Six announced faces
        // give both arrays 16 slots, and AddFaces later grows them together.
        AddFaces(announcedFaces);
        _firstNodes = new int[static_cast<std::size_t>(_facesCapacity)]();
        hr = _provider->StoreFaces();
        if (SUCCEEDED(hr) && _numberOfFaces < announcedFaces)
        {
          if (VyrTrace* print = VyrQelTraceServices::_Print)
            print->TraPrint("*** Problem tessellation *** manque %d faces\n", announcedFaces - _numberOfFaces);
          hr = E_FAIL;
        }
        if (SUCCEEDED(hr))
        {
          // Each node starts as its own representative, with its position plus one: 1, 2, 3 and so
          // on. Counting from 1 leaves the sign free to mark links. The map can be made only now,
          // when the number of nodes is final.
          _nodeMergeMap = new int[static_cast<std::size_t>(std::max(_numberOfNodes, 1))];
          std::iota(_nodeMergeMap, _nodeMergeMap + _numberOfNodes, 1);
        }
      }
    }
    const double seconds = (VyrQelTimer(1) - start) / 1000.0;
    if (VyrTrace* perfo = Perfo())
      perfo->TraPrint("Temps de tesselation: %f\n", seconds);
    if (VyrTrace* print = Print())
      print->TraPrint("Temps de tesselation: %f\n", seconds);
  }

  for (int i = 0; SUCCEEDED(hr) && i < _numberOfFaces; ++i)
  {
    VyrQelTessFace* face = _faces[i];
    if (!face)
      continue;
    // The first repair comes before the adjacencies, so that these are computed for the triangles
    // that remain.
    _numberOfTriangles -= face->CheckAndRepair1();
    int freeSides = 0;
    hr = face->ComputeAdjacencies(freeSides);
    _boundarySize += freeSides;
    if (FAILED(hr))
      break;
    const int removed = face->CheckAndRepair2();
    _numberOfTriangles -= removed;
    // Each removed triangle is charged as three newly open sides. This is a running estimate,
    // which the count after the stitching replaces.
    _boundarySize += 3 * removed;
  }

  if (SUCCEEDED(hr) && announcedCurves > 0)
  {
    hr = _provider->StoreEdges();
    // Missing curves fail the build only in mode 0; in other modes it goes on with fewer.
    if (SUCCEEDED(hr) && _definition->GetMode() == 0 && _numberOfCurves < announcedCurves)
    {
      if (VyrTrace* print = VyrQelTraceServices::_Print)
        print->TraPrint("*** Problem tessellation *** manque %d edges\n", announcedCurves - _numberOfCurves);
      hr = E_FAIL;
    }
  }
  // Must come before MergeEdges, which recognises a shared side by equal node numbers on both
  // faces.
  if (SUCCEEDED(hr))
    hr = MergeNodes();

  if (SUCCEEDED(hr))
  {
    // The first repair runs again because merging and offsetting have changed the nodes since the
    // last check.
    for (int i = 0; i < _numberOfFaces; ++i)
      if (_faces[i])
        _numberOfTriangles -= _faces[i]->CheckAndRepair1();
    if (_numberOfFaces >= 2)
      MergeEdges(1);
    // The repairs change sides that the running count cannot follow: count what is left open.
    _boundarySize = CountFreeSides();
    if (VyrTrace* print = Print())
      print->TraPrint("Faces: %d Curves: %d Triangles: %d Nodes: %d\n", _numberOfFaces, _numberOfCurves,
                      _numberOfTriangles, _numberOfNodes);
  }
  else
  {
    // A failed build is reported on the last object of the path, or on none without a path.
    VyrQelError* error = new VyrQelError("SurfaceMeshERR_0006", "VyrQelMeshersError");
    error->SetInformationOnErrorType(1);
    error->Register(path ? path->GetLastObject() : nullptr);
    error->Release();
  }

  if (_provider)
    _provider->Release();
  _provider = nullptr;
  // The stitching frees them; a failed build may leave them.
  delete[] _nodeMergeMap;
  delete[] _firstNodes;
  _nodeMergeMap = nullptr;
  _firstNodes = nullptr;
  unsigned char exact = 0;
  // Taken after the repairs and the renumbering, because the genus is worked out from the final
  // counts of triangles and nodes.
  ComputeBodyGenus(_genus, exact);
  _exactTopology = exact;
  // A minimum of 0 asks for the grid on any body that is not of exact topology, unless its
  // computed genus is negative.
  SetActiveGridForPolyhedralBody(0);
  // Set whatever hr says, so callers must go by the returned result and not by the state.
  _buildState = VyrQelTessBuildState::Built;
  return hr;
}

// -- Stitching ---------------------------------------------------------------------------------------------

HRESULT VyrQelTessSupport::MergeNodes()
{
  // Usable only while SetParameters holds the provider, the map and the first nodes. It frees the
  // two arrays itself once the nodes are renumbered.
  if (!_provider)
    return VYR_FAIL("no tessellation provider");
  if (_numberOfFaces > 0 && (!_nodeMergeMap || !_firstNodes))
    return VYR_FAIL("the faces have no node merge map or first nodes");
  VyrTrace* print = Print();

  for (int c = 0; c < _numberOfCurves; ++c)
  {
    VyrQelTessCurve* curve = _curves[c];
    // A curve with one definition bounds a single face, so there is nothing to join.
    if (!curve || !curve->GetEdge() || curve->GetNumberOfDefinition() < 2)
      continue;
    // A definition counts when its face has a CAD face of its own with a datum.
    auto select = [this](VyrQelTessCurveByFaceNodesData* data, int& base) {
      if (!data || !data->face || !data->face->HasCadFace())
        return false;
      const int position = GetDatum(data->face->GetFace(false));
      if (position < 0 || position >= _numberOfFaces)
        return false;
      base = _firstNodes[position];
      return true;
    };
    // The other definitions are each compared with the first, so three faces along one edge are
    // all joined through it.
    VyrQelTessCurveByFaceNodesData* first = curve->GetDefinition(0);
    int baseA = 0;
    if (!select(first, baseA))
      continue;
    for (int k = 1; k < curve->GetNumberOfDefinition(); ++k)
    {
      VyrQelTessCurveByFaceNodesData* other = curve->GetDefinition(k);
      int baseB = 0;
      if (!select(other, baseB))
        continue;
      const int countA = first->count;
      const int countB = other->count;
      if (countA < 2 || countB < 2)
      {
        if (print)
          print->TraPrint("*** Pb edge %d: moins de 2 points *** %d %d\n", EdgeTag(curve), countA, countB);
        continue;
      }
      int lastI = -1;
      int lastJ = -1;
      const VyrQelTessNode* nodesA = first->face->GetNodes();
      const VyrQelTessNode* nodesB = other->face->GetNodes();
      for (int i = 0; i < countA; ++i)
      {
        const VyrQelTessNode& a = nodesA[first->nodes[i]];
        // The search resumes after the last match, so both lists must run along the edge in the
        // same direction. A point without a partner leaves lastJ alone, and the next point
        // searches from the same place.
        for (int j = lastJ + 1; j < countB; ++j)
        {
          const VyrQelTessNode& b = nodesB[other->nodes[j]];
          // Points match only when all three coordinates are equal, with no tolerance, so
          // neighbouring faces must carry the same values along their edge.
          if (a.xyz[0] != b.xyz[0] || a.xyz[1] != b.xyz[1] || a.xyz[2] != b.xyz[2])
            continue;
          const int positionA = baseA + first->face->GetTarget(first->nodes[i]);
          const int positionB = baseB + other->face->GetTarget(other->nodes[j]);
          const int representativeA = Representative(_nodeMergeMap, positionA);
          const int representativeB = Representative(_nodeMergeMap, positionB);
          if (representativeA != representativeB)
          {
            const int smaller = std::min(representativeA, representativeB);
            const int larger = std::max(representativeA, representativeB);
            // The larger number is linked to the smaller. For representatives 3 and 7, position 6
            // receives -3, which leads to position 2, where 3 stands. The renumbering relies on
            // links that point to lower positions.
            _nodeMergeMap[larger - 1] = -smaller;
          }
          // A skipped point on either side is only traced; the points that do match are still
          // merged.
          if (i > lastI + 1 || j > lastJ + 1)
          {
            if (print && lastI < 0)
              print->TraPrint("*** Pb edge %d: point avant le 1er vertex *** %d %d\n", EdgeTag(curve), countA,
                              countB);
            else if (print)
              print->TraPrint("*** Pb edge %d: fente ***\n", EdgeTag(curve));
          }
          lastI = i;
          lastJ = j;
          break;
        }
      }
      if (print && (lastI != countA - 1 || lastJ != countB - 1))
        print->TraPrint("*** Pb edge %d: point apres le 2eme vertex *** %d %d\n", EdgeTag(curve), countA, countB);
    }
  }

  if (_numberOfFaces == 0)
    return S_OK;

  // Renumber: links always point to smaller positions, so one pass in position order does it.
  int count = 0;
  for (int f = 0; f < _numberOfFaces; ++f)
  {
    VyrQelTessFace* face = _faces[f];
    if (!face)
      continue;
    VyrQelTessNode* nodes = face->GetNodes();
    for (int k = 0; k < face->GetNumberOfNodes(); ++k)
    {
      const int position = _firstNodes[f] + k;
      // The map 1, 2, -1, 4 gives the four positions the numbers 0, 1, 0 and 2, and the count
      // becomes 3. New numbers start at 0 and leave no gaps.
      if (_nodeMergeMap[position] > 0)
      {
        nodes[k].number = count;
        // The new number replaces the old entry, so that a later position linked here picks it up.
        // It is not negative, so Representative stops on it.
        _nodeMergeMap[position] = count;
        ++count;
      }
      else
        nodes[k].number = Representative(_nodeMergeMap, position);
    }
  }
  NoteChange();
  // The count of node copies is kept for the test below, since _numberOfNodes now means distinct
  // nodes.
  const int copies = _numberOfNodes;
  _numberOfNodes = count;
  delete[] _nodeMergeMap;
  delete[] _firstNodes;
  _nodeMergeMap = nullptr;
  _firstNodes = nullptr;

  HRESULT hr = S_OK;
  if (_offset != 0.0 && copies > 0)
  {
    // Every copy of a node moves by one common displacement, so that the copies stay one point.
    std::vector<double> products(static_cast<std::size_t>(6 * count), 0.0);
    std::vector<VyrMathVector> sums(static_cast<std::size_t>(count));
    std::vector<int> copiesOf(static_cast<std::size_t>(count), 0);
    for (int f = 0; f < _numberOfFaces; ++f)
    {
      if (!_faces[f])
        continue;
      const VyrQelTessNode* nodes = _faces[f]->GetNodes();
      for (int k = 0; k < _faces[f]->GetNumberOfNodes(); ++k)
      {
        const std::size_t n = static_cast<std::size_t>(nodes[k].number);
        const VyrMathVector normal = nodes[k].Normal();
        // Six sums per node hold the distinct terms of the symmetric matrix of normal products, in
        // the order xx, xy, yy, xz, yz, zz.
        double* p = &products[6 * n];
        p[0] += normal[0] * normal[0];
        p[1] += normal[0] * normal[1];
        p[2] += normal[1] * normal[1];
        p[3] += normal[0] * normal[2];
        p[4] += normal[1] * normal[2];
        p[5] += normal[2] * normal[2];
        sums[n] += normal;
        ++copiesOf[n];
      }
    }
    std::vector<VyrMathVector> displacements(static_cast<std::size_t>(count));
    std::vector<char> solved(static_cast<std::size_t>(count), 0);
    for (int f = 0; f < _numberOfFaces; ++f)
    {
      VyrQelTessFace* face = _faces[f];
      if (!face)
        continue;
      VyrQelTessNode* nodes = face->GetNodes();
      for (int k = 0; k < face->GetNumberOfNodes(); ++k)
      {
        const std::size_t n = static_cast<std::size_t>(nodes[k].number);
        // A node with one copy has one normal and simply moves along it.
        if (copiesOf[n] <= 1)
        {
          nodes[k].SetPosition(nodes[k].Position() + _offset * nodes[k].Normal());
          continue;
        }
        if (!solved[n])
        {
          // Solves for the vector that advances by one along every normal of the node, then scales
          // it by the offset. With normals along x, y and z the matrix is the identity and the
          // right side is 1, 1, 1, so an offset of 2 moves the node by 2, 2, 2, and each of the
          // three faces by 2.
          const double* p = &products[6 * n];
          double matrix[3][3] = {{p[0], p[1], p[3]}, {p[1], p[2], p[4]}, {p[3], p[4], p[5]}};
          double rhs[3] = {sums[n][0], sums[n][1], sums[n][2]};
          double solution[3] = {0.0, 0.0, 0.0};
          if (SUCCEEDED(VyrQelMeshOffset::SolveSystem(matrix, rhs, solution)))
            displacements[n] = _offset * VyrMathVector(solution);
          // Marked even when the system has no solution, so that it is not tried again and every
          // copy takes the same displacement.
          solved[n] = 1;
        }
        nodes[k].SetPosition(nodes[k].Position() + displacements[n]);
      }
      NoteChange();
      // A failed check is remembered, but the loop goes on, so that all faces are moved and none
      // is left behind.
      if (FAILED(face->Check(2)))
        hr = E_FAIL;
    }
  }

  // Comes last, because the nodes that the curves run through may just have moved.
  for (int c = 0; c < _numberOfCurves; ++c)
    if (_curves[c])
      _curves[c]->ComputeCoordinates();
  return hr;
}

// Links open sides of triangles that share the same two node numbers. Open sides wait in chains,
// one chain per lower node number; a side that finds its pair there is linked to it, and any other
// joins the chain. Sides that already have a neighbour within their face are left alone.
HRESULT VyrQelTessSupport::MergeEdges(int verbose)
{
  if (_numberOfFaces < 2)
    return S_OK;
  VyrTrace* print = verbose ? VyrQelTraceServices::_Print : nullptr;
  if (print && !print->IsActive())
    print = nullptr;

  // One open side awaiting its partner. The index next continues the chain, high is the larger
  // node number, and sign is 1 when the side runs from low to high, -1 when it runs back, and 0
  // once it has been linked.
  struct Record
  {
    int next;
    int high;
    VyrQelTessTriangle* triangle;
    int side;
    int sign;
  };
  // Indexed by the lower node number, with -1 for an empty chain. Chains use indices, since
  // records may move when the vector grows.
  std::vector<int> heads(static_cast<std::size_t>(std::max(_numberOfNodes, 1)), -1);
  std::vector<Record> records;
  records.reserve(static_cast<std::size_t>(std::max(_boundarySize, 0)));
  int linked = 0;
  for (int f = 0; f < _numberOfFaces; ++f)
  {
    VyrQelTessFace* face = _faces[f];
    if (!face)
      continue;
    VyrQelTessTriangle* triangles = face->GetTriangles();
    for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
    {
      VyrQelTessTriangle* triangle = &triangles[t];
      for (int e = 0; e < 3; ++e)
      {
        if (triangle->neighbours[e] || !triangle->nodes[e] || !triangle->nodes[(e + 1) % 3])
          continue;
        const int a = triangle->nodes[e]->number;
        const int b = triangle->nodes[(e + 1) % 3]->number;
        const int low = std::min(a, b);
        const int high = std::max(a, b);
        const int sign = a <= b ? 1 : -1;
        if (low < 0 || static_cast<std::size_t>(high) >= heads.size())
          continue;
        int found = -1;
        for (int r = heads[static_cast<std::size_t>(low)]; r >= 0; r = records[static_cast<std::size_t>(r)].next)
          if (records[static_cast<std::size_t>(r)].high == high)
          {
            found = r;
            break;
          }
        if (found < 0)
        {
          // The first triangle on this pair of nodes only leaves a record, placed at the head of
          // its chain.
          records.push_back({heads[static_cast<std::size_t>(low)], high, triangle, e, sign});
          heads[static_cast<std::size_t>(low)] = static_cast<int>(records.size()) - 1;
          continue;
        }
        Record& record = records[static_cast<std::size_t>(found)];
        // The two checks below apply only where GetFace(true) yields null; other faces are linked
        // without them, even a third triangle on one side.
        if (!face->GetFace(true))
        {
          // The side already joins two triangles, so a third is traced and left open.
          if (record.sign == 0)
          {
            if (print)
            {
              const VyrMathVector middle =
                0.5 * (triangle->nodes[e]->Position() + triangle->nodes[(e + 1) % 3]->Position());
              print->TraPrint("*** Pb (MergeEdges) edge non manifold: %f %f %f***\n", middle[0], middle[1],
                              middle[2]);
            }
            continue;
          }
          // Neighbours of the same orientation run their common side in opposite directions: 4 to
          // 9 gives 1, and 9 to 4 gives -1. Equal signs mean that the faces disagree, and the side
          // stays open.
          if (sign * record.sign > 0)
          {
            if (print)
              print->TraPrint("*** Pb (MergeEdges) face orientation: 0 and 0 ***\n");
            continue;
          }
        }
        triangle->AddInAdjacency(e, record.triangle, record.side);
        // The first link closes two open sides, while a further triangle on the same side closes
        // only its own.
        linked += record.sign != 0 ? 2 : 1;
        record.sign = 0;
      }
    }
  }
  _boundarySize -= linked;
  return S_OK;
}

// Counts the empty neighbour slots, so a side shared by two linked triangles adds nothing and an
// isolated triangle adds three.
int VyrQelTessSupport::CountFreeSides() const
{
  int count = 0;
  for (int f = 0; f < _numberOfFaces; ++f)
  {
    if (!_faces[f])
      continue;
    const VyrQelTessTriangle* triangles = _faces[f]->GetTriangles();
    for (int t = 0; t < _faces[f]->GetNumberOfTriangles(); ++t)
      for (const VyrQelTessTriangle* neighbour : triangles[t].neighbours)
        if (!neighbour)
          ++count;
  }
  return count;
}

// Marks nodes by their global number, so that a node with copies in several faces counts once.
// Nodes that no triangle uses are left out.
int VyrQelTessSupport::CountUsedNodes() const
{
  std::vector<char> used(static_cast<std::size_t>(std::max(_numberOfNodes, 0)), 0);
  int count = 0;
  for (int f = 0; f < _numberOfFaces; ++f)
  {
    if (!_faces[f])
      continue;
    const VyrQelTessTriangle* triangles = _faces[f]->GetTriangles();
    for (int t = 0; t < _faces[f]->GetNumberOfTriangles(); ++t)
      for (const VyrQelTessNode* node : triangles[t].nodes)
        if (node && node->number >= 0 && node->number < _numberOfNodes && !used[static_cast<std::size_t>(node->number)])
        {
          used[static_cast<std::size_t>(node->number)] = 1;
          ++count;
        }
  }
  return count;
}

// -- Genus and grid ------------------------------------------------------------------------------------------

int VyrQelTessSupport::GetBodyGenus(unsigned char& exactTopology)
{
  // Reset leaves -1, so the first request computes the value and later ones reuse it.
  if (_genus < 0)
  {
    unsigned char exact = 0;
    ComputeBodyGenus(_genus, exact);
    _exactTopology = exact;
  }
  exactTopology = _exactTopology;
  return _genus;
}

// The mesh genus comes from the counts alone: a tetrahedron with 4 triangles and 4 nodes gives (2
// - 4 + 2) / 2 = 0, and a torus with 18 triangles and 9 nodes gives (9 - 9 + 2) / 2 = 1. The
// relation holds only for a closed, stitched mesh, so open sides or unmerged nodes distort it.
void VyrQelTessSupport::ComputeBodyGenus(int& genus, unsigned char& exactTopology)
{
  genus = 0;
  VyrBody* body = _definition ? _definition->GetBody() : nullptr;
  if (!body)
    return;
  int lowest = 0;
  int highest = 0;
  int domains = 0;
  VyrQelWdnServices::GetDimensions(body, lowest, highest, domains);
  // A body without volume gets genus 0. The exactTopology argument is not written on this path, so
  // callers must set it beforehand.
  if (highest < 3)
    return;
  // Euler's relation for a closed triangle mesh: V - E + F = 2 - 2g with E = 3F / 2. V counts the
  // nodes that triangles use: a tessellation may leave a node of no triangle, at a pole.
  const int meshGenus = (_numberOfTriangles / 2 - CountUsedNodes() + 2) / 2;
  if (VyrTrace* print = Print())
    print->TraPrint("Body Genus: %d\n", meshGenus);
  genus = meshGenus;
  exactTopology = VyrPvqTopTools::IsAWdnExactTopology(body) ? 1 : 0;
  VyrGeoFactory* factory = body->GetFactory();
  if (!exactTopology || !factory)
    return;
  // An exact topology has its own genus, from the modeller's count of its cells.
  std::unique_ptr<VyrPvqBodyAnalyzer> analyzer(VyrPvqCreateBodyAnalyzer(factory, _configuration, {body}));
  if (!analyzer)
    return;
  int bodyGenus = 0;
  const int failed = analyzer->ComputeGenus(1, bodyGenus) != 0 ? 1 : 0;
  if (VyrTrace* print = Print())
    print->TraPrint("Body Genus: %d (%d)\n", bodyGenus, failed);
  // When the analysis fails, the count from the mesh stands in.
  genus = failed ? meshGenus : bodyGenus;
}

// Turns the grid on only for a body that is not of exact topology and whose genus reaches the
// minimum. It reports true without further checks if the grid is already active.
bool VyrQelTessSupport::SetActiveGridForPolyhedralBody(int minimumGenus)
{
  if (IsGridActive())
    return true;
  VyrBody* body = _definition ? _definition->GetBody() : nullptr;
  if (!body || VyrPvqTopTools::IsAWdnExactTopology(body))
    return false;
  unsigned char exact = 0;
  if (GetBodyGenus(exact) < minimumGenus)
    return false;
  SetGridActive();
  return true;
}

void VyrQelTessSupport::SetGridActive()
{
  if (!_grid)
    CreateGrid();
  // CreateGrid may end without a grid, so the flag is raised only when one exists.
  if (_grid)
    _gridActive = 1;
}

// Builds the grid anew from the current node positions and files each triangle under its own box.
// The grid keeps pointers to the triangles, so it must not outlive them.
HRESULT VyrQelTessSupport::CreateGrid()
{
  delete _grid;
  _grid = nullptr;
  VyrMathBox box = Get3DBoundingBox(0);
  // With a sag of 0.1 the margin is 200 times that, or 20. It also gives a flat box some
  // thickness, so that no cell has a size of zero when the sag is positive.
  box.Inflate(kGridMarginInSags * std::sqrt(_sag2));
  if (box.IsEmpty())
    return E_FAIL;
  double limits[6];
  // The arguments are interleaved so that limits holds the three minima first and then the three
  // maxima, the layout that the triangle boxes use too.
  box.GetLimits(limits[0], limits[3], limits[1], limits[4], limits[2], limits[5]);
  double sizes[3];
  // A box 256 long on one axis is cut into cells of length 2 along it.
  for (int k = 0; k < 3; ++k)
    sizes[k] = (limits[k + 3] - limits[k]) * kGridCellRatio;
  _grid = new VyrQelGrid(limits, sizes, kGridMaximumCells);
  for (int f = 0; f < _numberOfFaces; ++f)
  {
    VyrQelTessFace* face = _faces[f];
    if (!face)
      continue;
    VyrQelTessTriangle* triangles = face->GetTriangles();
    for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
    {
      float triangleBox[6];
      if (!triangles[t].nodes[0] || !triangles[t].nodes[1] || !triangles[t].nodes[2])
        continue;
      for (int k = 0; k < 3; ++k)
      {
        triangleBox[k] = std::min({triangles[t].nodes[0]->xyz[k], triangles[t].nodes[1]->xyz[k],
                                   triangles[t].nodes[2]->xyz[k]});
        triangleBox[k + 3] = std::max({triangles[t].nodes[0]->xyz[k], triangles[t].nodes[1]->xyz[k],
                                       triangles[t].nodes[2]->xyz[k]});
      }
      _grid->InsertObject(&triangles[t], triangleBox);
      _grid->SetNotEmpty();
    }
  }
  // An empty grid is dropped, yet the result is still S_OK, so callers must test _grid itself.
  if (_grid->IsEmpty())
  {
    delete _grid;
    _grid = nullptr;
  }
  return S_OK;
}

// -- Upkeep --------------------------------------------------------------------------------------------------

void VyrQelTessSupport::SuppressFace(VyrQelTessFace* face)
{
  // Allowed only while the state is Built; the face is deleted at the end, so the caller's pointer
  // is dead afterwards.
  if (!face || _buildState != VyrQelTessBuildState::Built)
    VyrFatalErrorSimple("Face && _State == 1", kSource, __LINE__);
  face->Suppress();
  int position = -1;
  if (face->HasCadFace() && face->GetFace(false))
  {
    VyrFace* cadFace = face->GetFace(false);
    position = GetDatum(cadFace);
    if (position < 0)
      VyrFatalErrorSimple("pos >= 0", kSource, __LINE__);
    // The datum was read first, since it gives the slot to empty further down.
    RemoveDatum(cadFace);
    VyrListPtrVyrCell edges;
    cadFace->GetBorderCells(1, edges);
    for (VyrCell* edge : edges)
    {
      // Border edges without a datum have no curve here and are passed over. The others must drop
      // the face, or their curves would refer to a deleted one.
      const int datum = GetDatum(edge);
      if (datum < 0)
        continue;
      if (datum >= _numberOfCurves || !_curves[datum])
        VyrFatalErrorSimple("curve", kSource, __LINE__);
      _curves[datum]->SuppressFace(face);
    }
  }
  else
  {
    // A face without a CAD face carries no datum, so its slot has to be searched for.
    for (int i = _numberOfFaces - 1; i >= 0 && position < 0; --i)
      if (_faces[i] == face)
        position = i;
  }
  // The slot is emptied and the later faces are not moved up, because their datums are positions
  // in this array.
  if (position >= 0 && position < _numberOfFaces)
    _faces[position] = nullptr;
  NoteChange();
  // The triangles must leave the grid before the face is deleted with them. Their boxes are
  // computed as in CreateGrid, so the nodes must not have moved since, or the removal would look
  // in other cells.
  if (_grid)
  {
    VyrQelTessTriangle* triangles = face->GetTriangles();
    for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
    {
      if (!triangles[t].nodes[0] || !triangles[t].nodes[1] || !triangles[t].nodes[2])
        continue;
      float triangleBox[6];
      for (int k = 0; k < 3; ++k)
      {
        triangleBox[k] = std::min({triangles[t].nodes[0]->xyz[k], triangles[t].nodes[1]->xyz[k],
                                   triangles[t].nodes[2]->xyz[k]});
        triangleBox[k + 3] = std::max({triangles[t].nodes[0]->xyz[k], triangles[t].nodes[1]->xyz[k],
                                       triangles[t].nodes[2]->xyz[k]});
      }
      _grid->RemoveObject(&triangles[t], triangleBox);
    }
  }
  delete face;
}

// Runs once after the build: the curves are updated first, then the faces release their
// node-to-triangle data. The state becomes Finished, after which SuppressFace is a fatal error.
void VyrQelTessSupport::UpdateEdges()
{
  if (_buildState != VyrQelTessBuildState::Built)
    return;
  for (int c = 0; c < _numberOfCurves; ++c)
    if (_curves[c])
      _curves[c]->Update();
  for (int f = 0; f < _numberOfFaces; ++f)
    if (_faces[f])
      _faces[f]->ReleaseNodesToTrias();
  _buildState = VyrQelTessBuildState::Finished;
}

// Writes the support into the part's mesh as three-node elements in a new domain. It returns
// nothing, so a missing connectivity, mesh or domain ends it silently.
void VyrQelTessSupport::StoreAsMesh(VyrIQelMeshPart* meshPart)
{
  if (!meshPart)
    VyrFatalErrorSimple("MeshPart", kSource, __LINE__);
  VyrIQelConnectivity* connectivity = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrIQelMesh* mesh = meshPart->GetMesh();
  if (!connectivity || !mesh)
    return;
  VyrQelMeshDomain* domain = nullptr;
  if (FAILED(mesh->CreateDomain(meshPart, domain)) || !domain)
    return;

  // One mesh node per global number, at the nodes' stored coordinates (in the body's frame).
  std::vector<VyrMathVector> positions(static_cast<std::size_t>(_numberOfNodes));
  for (int f = 0; f < _numberOfFaces; ++f)
  {
    if (!_faces[f])
      continue;
    // Copies of a node share a number, and the last one read sets the position.
    const VyrQelTessNode* nodes = _faces[f]->GetNodes();
    for (int k = 0; k < _faces[f]->GetNumberOfNodes(); ++k)
      if (nodes[k].number >= 0 && nodes[k].number < _numberOfNodes)
        positions[static_cast<std::size_t>(nodes[k].number)] = nodes[k].Position();
  }
  std::vector<VyrQelNode*> handles(static_cast<std::size_t>(_numberOfNodes), nullptr);
  bool failed = false;
  // A node is created for each number, even one that no triangle uses. The first failure stops
  // this loop and the next, and what was created by then stays in the mesh.
  for (int n = 0; n < _numberOfNodes && !failed; ++n)
    failed = FAILED(mesh->CreateNode(meshPart, positions[static_cast<std::size_t>(n)].Data(),
                                     handles[static_cast<std::size_t>(n)]));
  for (int f = 0; f < _numberOfFaces && !failed; ++f)
  {
    if (!_faces[f])
      continue;
    const VyrQelTessTriangle* triangles = _faces[f]->GetTriangles();
    for (int t = 0; t < _faces[f]->GetNumberOfTriangles() && !failed; ++t)
    {
      // Corners are looked up by global number, so triangles on both sides of a stitched edge
      // share the same mesh nodes.
      VyrQelNode* corners[3];
      for (int k = 0; k < 3; ++k)
        corners[k] = triangles[t].nodes[k] ? handles[static_cast<std::size_t>(triangles[t].nodes[k]->number)]
                                           : nullptr;
      VyrQelElement* element = nullptr;
      failed = FAILED(mesh->CreateElement(domain, connectivity, 3, corners, element));
    }
  }
  // Reached after a failure too, so the reference to the domain is given back either way.
  domain->Release();
}
