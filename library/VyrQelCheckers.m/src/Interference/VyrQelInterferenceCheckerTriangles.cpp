// The interference checker's element triangles: insertion and removal of an element's triangles in
// the search grid, the shared faces of solids, and the pair test that raises the elements' states.
#include "VyrQelInterferenceChecker.h"

#include "VyrIQelConnectivity.h"
#include "VyrMathTransformation.h"
#include "VyrQelBasicTria.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelGrid.h"
#include "VyrQelInterferencePointPool.h"
#include "VyrQelManagerBasicTria.h"
#include "VyrQelNode.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// The `GetPartWork` value that marks an element of a thickness solid. `InsertElement` keeps such
// an element on its full connectivity, and `CheckBasicTria` leaves out its pairs within one mesh
// part.
constexpr int kThicknessSolid = 3;
// Stands in for the count of drawn faces when an element is not a solid. As it exceeds 3, the
// two-common-nodes rule of `CheckBasicTria` cannot drop a pair with a surface element: 7 + 1 = 8,
// which is not below 4.
constexpr int kSurfaceVisibleFaces = 7;
// Fraction of the shortest node-to-node distance within which a drawn point is taken for a node: a
// shortest distance of 2.0 gives a tolerance of 2e-5.
constexpr double kMatchRatio = 1e-5;
// Floor for that distance when two successive nodes coincide. A tolerance of zero would refuse
// even an exact match, because the test in `MatchNodes` is a strict "less than".
constexpr double kMinReference = 2.220446049250313e-16;
constexpr float kFloatEpsilon = 1.1920929e-07f;
constexpr int kMaxSharedFaceNodes = 8;

int StateOf(const VyrQelElement* element)
{
  return VyrQelElementServices::GetInterference(element);
}

void SetState(VyrQelElement* element, int state)
{
  VyrQelElementServices::SetInterference(element, state);
}
}  // namespace

// -- Keys and neighbours -------------------------------------------------------------------------------

int VyrQelInterferenceChecker::Hkey(const VyrQelElement* element) const
{
  // -1 stands for "no bucket". Callers that index with the result must first make sure that there
  // is an element and that the buckets exist.
  if (!element || _triangleBuckets.empty())
    return -1;
  // The cast to unsigned keeps a negative tag from giving a negative index. With 100 buckets, tag
  // 103 goes to bucket 3. Removal looks in the bucket computed from the tag, so the tag and the
  // number of buckets must not change while the element's triangles are in the table.
  return static_cast<int>(static_cast<unsigned>(element->GetTag()) % _triangleBuckets.size());
}

int VyrQelInterferenceChecker::Hkey(int size, int count, VyrQelNode* const* nodes) const
{
  if (!nodes || size < 1 || count < 1)
    return -1;
  // A sum does not depend on the order of the nodes, so two solids that list their common face in
  // different orders reach the same bucket. The shift drops the low address bits, which alignment
  // leaves nearly constant: a sum of 0x1230 becomes 291, and with 100 buckets the key is 91.
  std::uint64_t sum = 0;
  for (int i = 0; i < count; ++i)
    sum += reinterpret_cast<std::uintptr_t>(nodes[i]);
  return static_cast<int>((sum >> 4) % static_cast<std::uint64_t>(size));
}

int VyrQelInterferenceChecker::GetCommonNodes(const VyrQelElement* a, const VyrQelElement* b) const
{
  // Nodes are compared by address, not by position, so two distinct nodes at the same place are
  // not common.
  if (!a || !b || !a->GetConnectivity() || !b->GetConnectivity())
    return 0;
  auto corners = [](const VyrQelElement* element) {
    const VyrIQelConnectivity* connectivity = element->GetConnectivity();
    // Nodes beyond the corners are left out, and the smaller of the two numbers keeps `GetNode`
    // within the element's own nodes.
    return std::min(element->GetNumberOfNodes(), connectivity->GetNumberOfCornerNodes());
  };
  const int cornersA = corners(a);
  const int cornersB = corners(b);
  int common = 0;
  // Counting stops at three because the pair test treats three and more alike; the result lies
  // between 0 and 3.
  for (int i = 0; i < cornersA && common < 3; ++i)
    for (int j = 0; j < cornersB; ++j)
      if (a->GetNode(i) == b->GetNode(j))
      {
        ++common;
        break;
      }
  return common;
}

void VyrQelInterferenceChecker::MatchNodes(const VyrQelElement* element, int nbPoints, const float* points,
                                           int* indices) const
{
  // Gives each point the index of the first node within tolerance, or -1. The tolerance follows
  // the element's size, so small elements do not have separate nodes merged.
  const int count = element->GetNumberOfNodes();
  double reference = -1.0;
  for (int i = 0; i < count; ++i)
  {
    const double* a = element->GetNode(i)->GetCoordinates();
    // The modulo closes the loop, so the last node is also measured against the first.
    const double* b = element->GetNode((i + 1) % count)->GetCoordinates();
    const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                               (a[2] - b[2]) * (a[2] - b[2]));
    // The negative start value means that nothing has been measured yet, so the first distance is
    // taken whatever it is.
    if (reference < 0.0 || d < reference)
      reference = d;
  }
  reference = std::max(reference, kMinReference);
  const double tolerance = kMatchRatio * reference;
  for (int p = 0; p < nbPoints; ++p)
  {
    indices[p] = -1;
    const float* point = points + 3 * p;
    for (int i = 0; i < count; ++i)
    {
      const double* xyz = element->GetNode(i)->GetCoordinates();
      double d2 = 0.0;
      for (int k = 0; k < 3; ++k)
      {
        // The drawn points are floats, so the node is narrowed to float before comparing. Near
        // 10000 this rounding can reach about 0.0005, far more than the tolerance of 1e-5 for a
        // shortest side of 1, and a point drawn exactly at a node would otherwise be missed.
        const double d = static_cast<double>(static_cast<float>(xyz[k])) - static_cast<double>(point[k]);
        d2 += d * d;
      }
      if (std::sqrt(d2) < tolerance)
      {
        indices[p] = i;
        break;
      }
    }
  }
}

// -- Insertion ---------------------------------------------------------------------------------------

const double* VyrQelInterferenceChecker::NodeCorner(VyrQelNode* node, int bucket, const VyrMathTransformation* placement)
{
  // The node's work pointer remembers the corner already chosen for it, so triangles of
  // neighbouring elements share one address. The pointer is returned without comparing placements,
  // which is why it has to be cleared when the node's elements are inserted anew.
  if (void* known = node->GetWorkPointer())
    return static_cast<const double*>(known);
  // Without a placement the corner is the node's own coordinate array, so the triangle's corner
  // follows the node when it moves. With a placement it is a transformed copy that stays where it
  // was computed.
  const double* corner = node->GetCoordinates();
  if (placement)
  {
    VyrQelInterferencePoint* point = _pointPool->Allocate();
    if (!point)
      return nullptr;
    placement->ApplyToPoint(node->GetCoordinates(), point->xyz);
    // A null element marks the point as belonging to a node. `RemoveElement` frees points by their
    // element, so this one outlives the element that first asked for it and stays valid for the
    // neighbours' triangles.
    point->element = nullptr;
    point->SetNext(_pointBuckets[static_cast<std::size_t>(bucket)]);
    _pointBuckets[static_cast<std::size_t>(bucket)] = point;
    corner = point->xyz;
  }
  node->SetWorkPointer(const_cast<double*>(corner));
  return corner;
}

int VyrQelInterferenceChecker::InsertTriangle(VyrQelElement* element, int bucket, const double* c0, const double* c1,
                                              const double* c2, int visibleFaces)
{
  // A null corner is how a failed point allocation in `NodeCorner` or `cornerOf` arrives here. The
  // result is 0 on success and 1 on failure.
  if (!c0 || !c1 || !c2)
    return 1;
  VyrQelBasicTria* triangle = _trianglePool->Allocate();
  if (!triangle)
    return 1;
  triangle->Initialize(c0, c1, c2, element, visibleFaces);
  // The triangle is linked at the head of the element's bucket, where `RemoveElement`,
  // `CheckElement` and `UpdateNewBox` look for it, and then entered in the grid under its box,
  // where the neighbour search finds it.
  triangle->SetNext(_triangleBuckets[static_cast<std::size_t>(bucket)]);
  _triangleBuckets[static_cast<std::size_t>(bucket)] = triangle;
  return _grid->InsertObject(triangle, triangle->GetBox()) == 0 ? 0 : 1;
}

int VyrQelInterferenceChecker::InsertElement(VyrQelElement* element, const VyrMathTransformation* placement)
{
  if (!element)
    return 1;
  // The state is cleared before the early return below, so an element left to the penetration
  // checker also starts from 0.
  SetState(element, 0);
  // Only the penetration checker's road goes without triangles; the other checks thickness solids
  // through them.
  if (ThePenetrationCheckerChecks())
    return 0;
  VyrIQelConnectivity* connectivity = element->GetConnectivity();
  if (!_grid || !_trianglePool || !_pointPool || _triangleBuckets.empty() || !connectivity)
    return 1;
  const int bucket = Hkey(element);

  // `AddSharedFaces` may add bits to the element's mask for this one drawing; the mask is kept
  // here so that it can be put back afterwards.
  const std::uint8_t mask = element->GetFaceMask();
  int registered = 0;
  if (!_sharedFaces.empty() && connectivity->GetDimension() == 3)
    AddSharedFaces(element, registered);

  // A curved element is drawn by its corners when asked; otherwise by all its nodes.
  VyrIQelConnectivity* drawn = connectivity;
  if (_linearizedCheck && VyrQelElementServices::GetPartWork(element) != kThicknessSolid &&
      connectivity->GetOrder() > 1 && connectivity->GetLinearConnectivity())
    drawn = connectivity->GetLinearConnectivity();
  VyrQelGeometricalEngine* engine = drawn->GetGeometricalEngine();
  if (!engine)
    return 1;
  const double* coordinates[VyrQelElement::kMaxNodes];
  // With a linear connectivity only its own number of nodes is read, so these nodes are taken to
  // be the first ones of the element.
  for (int i = 0; i < drawn->GetNumberOfNodes(); ++i)
    coordinates[i] = element->GetNode(i)->GetCoordinates();
  HRESULT drawnResult = engine->Init(coordinates);
  if (SUCCEEDED(drawnResult))
    drawnResult = drawn->Tessellate(*engine, 1.0, _tessellation, element->GetFaceMask());
  // The mask goes back before the result is tested, so a failed tessellation does not leave shared
  // faces marked as hidden on the element.
  if (registered > 0)
    element->SetFaceMask(mask);
  if (FAILED(drawnResult))
    return 1;

  const int nbPoints = _tessellation.GetNumberOfPoints();
  // An empty drawing is a success: the element is registered without triangles.
  if (nbPoints < 1)
    return 0;
  _pointNodes.assign(static_cast<std::size_t>(nbPoints), -1);
  MatchNodes(element, nbPoints, _tessellation.points.data(), _pointNodes.data());
  // For a solid this counts the facets actually drawn, so hidden faces lower it. Two solids that
  // draw one triangle each add up to 2, and `CheckBasicTria` then skips them if they share two
  // nodes.
  const int visibleFaces = connectivity->GetDimension() != 3
                             ? kSurfaceVisibleFaces
                             : _tessellation.GetNumberOfTriangles() + _tessellation.GetNumberOfPolygons();

  // A point that matches no node is the element's own: a polygon's centre, or a triangle corner of a
  // curved drawing.
  auto cornerOf = [&](int point) -> const double* {
    const int node = _pointNodes[static_cast<std::size_t>(point)];
    if (node >= 0)
      return NodeCorner(element->GetNode(node), bucket, placement);
    VyrQelInterferencePoint* own = _pointPool->Allocate();
    if (!own)
      return nullptr;
    const float* xyz = _tessellation.points.data() + 3 * point;
    const double at[3] = {double(xyz[0]), double(xyz[1]), double(xyz[2])};
    if (placement)
      placement->ApplyToPoint(at, own->xyz);
    else
      std::copy(at, at + 3, own->xyz);
    // Naming the element makes this point the element's own, so that `RemoveElement` frees it
    // together with the triangles.
    own->element = element;
    own->SetNext(_pointBuckets[static_cast<std::size_t>(bucket)]);
    _pointBuckets[static_cast<std::size_t>(bucket)] = own;
    return own->xyz;
  };

  for (int t = 0; t < _tessellation.GetNumberOfTriangles(); ++t)
  {
    const int* corners = _tessellation.triangles.data() + 3 * t;
    const double* c0 = cornerOf(corners[0]);
    const double* c1 = cornerOf(corners[1]);
    const double* c2 = cornerOf(corners[2]);
    if (InsertTriangle(element, bucket, c0, c1, c2, visibleFaces))
      return 1;
  }
  int offset = 0;
  for (int p = 0; p < _tessellation.GetNumberOfPolygons(); ++p)
  {
    const int size = _tessellation.polygonSizes[static_cast<std::size_t>(p)];
    const int* points = _tessellation.polygons.data() + offset;
    // The offset moves on before the size test, so a polygon that is skipped still has its points
    // passed over.
    offset += size;
    if (size < 3)
      continue;
    // The polygon is cut into a fan around its first point. That corner is fetched once, so a
    // centre that is no node takes a single point from the pool for the whole fan.
    const double* centre = cornerOf(points[0]);
    // A list of n points gives n - 2 triangles: with size 6, k runs from 1 to 4 and joins the
    // centre to points 1-2, 2-3, 3-4 and 4-5.
    for (int k = 1; k + 1 < size; ++k)
      if (InsertTriangle(element, bucket, centre, cornerOf(points[k]), cornerOf(points[k + 1]), visibleFaces))
        return 1;
  }
  return 0;
}

// -- Removal -----------------------------------------------------------------------------------------

void VyrQelInterferenceChecker::LowerCounter(int state)
{
  // State 1 is counted as an interference, 2 as a penetration and 3 as an intersection; state 0
  // has no counter, so lowering it changes nothing.
  if (state == 1)
    --_nbInterferences;
  else if (state == 2)
    --_nbPenetrations;
  else if (state == 3)
    --_nbIntersections;
}

int VyrQelInterferenceChecker::RemoveElement(VyrQelElement* element)
{
  if (!element)
    return -1;
  // The counter is chosen by the current state, so this must come before the state is cleared.
  LowerCounter(StateOf(element));
  SetState(element, 0);
  if (ThePenetrationCheckerChecks())
    return 0;
  if (!_trianglePool || !_pointPool || _triangleBuckets.empty() || !_grid)
    return -1;
  const std::size_t bucket = static_cast<std::size_t>(Hkey(element));
  int result = 0;
  VyrQelBasicTria* previous = nullptr;
  for (VyrQelBasicTria* triangle = _triangleBuckets[bucket]; triangle;)
  {
    // The successor is read before the triangle goes back to the pool, after which its link may no
    // longer be used.
    VyrQelBasicTria* next = triangle->GetNext();
    // Tags that differ by a multiple of the bucket count share a bucket, so triangles of other
    // elements are stepped over and become the link to repair.
    if (triangle->GetElement() != element)
    {
      previous = triangle;
      triangle = next;
      continue;
    }
    result = _grid->RemoveObject(triangle, triangle->GetBox());
    if (result != 0)
      break;
    if (previous)
      previous->SetNext(next);
    else
      _triangleBuckets[bucket] = next;
    _trianglePool->Free(triangle);
    triangle = next;
  }
  VyrQelInterferencePoint* before = nullptr;
  for (VyrQelInterferencePoint* point = _pointBuckets[bucket]; point;)
  {
    VyrQelInterferencePoint* next = point->GetNext();
    // Points made for nodes carry a null element and are therefore left in place, since other
    // elements' triangles may still use them.
    if (point->element == element)
    {
      if (before)
        before->SetNext(next);
      else
        _pointBuckets[bucket] = next;
      point->element = nullptr;
      _pointPool->Free(point);
    }
    else
      before = point;
    point = next;
  }
  // The next insertion must work out the corners afresh; a remembered copy would keep the position
  // the node had before it moved.
  ResetElementNodesWorkData(element);
  return result;
}

void VyrQelInterferenceChecker::ResetElementNodesWorkData(VyrQelElement* element)
{
  // Other triangles at these nodes keep the corner addresses they already hold. Under a placement,
  // the next insertion that meets such a node makes a new copy.
  for (int i = 0; i < element->GetNumberOfNodes(); ++i)
    element->GetNode(i)->SetWorkPointer(nullptr);
}

// -- Shared faces ------------------------------------------------------------------------------------

HRESULT VyrQelInterferenceChecker::AddSharedFaces(VyrQelElement* element, int& count)
{
  count = 0;
  if (!element)
    return E_INVALIDARG;
  if (_sharedFaces.empty())
    return S_OK;
  const VyrIQelConnectivity* connectivity = element->GetConnectivity();
  if (!connectivity)
    return VYR_FAIL("the element has no connectivity");
  if (connectivity->GetDimension() != 3)
    return S_OK;
  // In mode 1 only thickness solids take part; the faces of other solids are neither recorded nor
  // hidden.
  if (_sharedFaceMode == 1 && VyrQelElementServices::GetPartWork(element) != kThicknessSolid)
    return S_OK;
  if (!_sharedFacePool || !element->GetNodes())
    return VYR_FAIL("no pool of shared faces or the element has no nodes");
  const int* kinds = connectivity->GetNodeKinds();
  // The host's mask marks hidden faces; a face met again here is hidden from this element's drawing.
  std::uint8_t mask = element->GetFaceMask();
  // The mask has eight bits, one for each face, hence the limit of 8.
  for (int f = 0; f < connectivity->GetNumberOfFaces() && f < 8; ++f)
  {
    // Faces that are already hidden are not recorded either, so they cannot hide a neighbour's
    // face.
    if (element->GetFaceMask() & (1u << f))
      continue;
    int size = 0;
    const int* local = nullptr;
    if (FAILED(connectivity->GetFaceNodes(f, size, local)))
      continue;
    if (size > kMaxSharedFaceNodes)
      break;
    VyrQelNode* corners[kMaxSharedFaceNodes];
    int nbCorners = 0;
    // Nodes of kind 1 are left out of both the key and the comparison.
    for (int i = 0; i < size; ++i)
      if (kinds[local[i]] != 1)
        corners[nbCorners++] = element->GetNode(local[i]);
    const int key = Hkey(static_cast<int>(_sharedFaces.size()), nbCorners, corners);
    // No key means that no node was left to identify the face; it stays visible and unrecorded.
    if (key < 0)
      continue;
    std::vector<SharedFace>& bucket = _sharedFaces[static_cast<std::size_t>(key)];
    bool known = false;
    // Different faces can fall into one bucket, so an equal key is not enough: the node count and
    // then the nodes themselves decide.
    for (const SharedFace& face : bucket)
    {
      if (face.count != nbCorners)
        continue;
      bool same = true;
      // With equal counts and distinct nodes, finding each recorded node among the corners proves
      // that the sets are equal. The order is ignored because two neighbours may run round their
      // common face differently.
      for (int i = 0; i < face.count && same; ++i)
        same = std::find(corners, corners + nbCorners, face.nodes[i]) != corners + nbCorners;
      if (same)
      {
        known = true;
        break;
      }
    }
    // The first element that presents a face draws it; any later one leaves it out, so that a free
    // face common to two elements is drawn once and a face of one element is drawn at all.
    if (known)
    {
      // For f = 2 this adds the value 4 to the mask. The bits gather in a local copy and reach the
      // element after the loop.
      mask = static_cast<std::uint8_t>(mask | (1u << f));
      ++count;
      continue;
    }
    SharedFace face;
    std::copy(corners, corners + nbCorners, face.nodes);
    face.count = nbCorners;
    bucket.insert(bucket.begin(), face);
  }
  if (count > 0)
    element->SetFaceMask(mask);
  return S_OK;
}

// -- Pair test ---------------------------------------------------------------------------------------

void VyrQelInterferenceChecker::CheckBasicTria(VyrQelBasicTria* triangle)
{
  if (!triangle || !_grid)
    return;
  VyrQelElement* a = triangle->GetElement();
  VyrQelElement* firstA = nullptr;
  VyrQelElement** shellsA = &firstA;
  // A count of 0 means that the element has no shells standing behind it; the shell rules below
  // then depend on the other element.
  const int countA = GetShellElements(a, shellsA);
  const bool thicknessA = VyrQelElementServices::GetPartWork(a) == kThicknessSolid;

  static const VyrSwitch epsilonSwitch("VyrQelInterferenceCheckEpsilon");
  const float epsilon = epsilonSwitch.IsOn() ? kFloatEpsilon : static_cast<float>(_epsilon);
  // The box grows by this margin on every side so that the grid also returns triangles that do not
  // touch but lie within the clearance. A clearance of 0.5 and an epsilon of 0.001 widen it by
  // 0.501.
  const float margin = static_cast<float>(_clearance) + epsilon;
  const float* box = triangle->GetBox();
  double search[6];
  for (int k = 0; k < 3; ++k)
  {
    search[k] = static_cast<double>(box[k] - margin);
    search[k + 3] = static_cast<double>(box[k + 3] + margin);
  }
  int count = 0;
  VyrQelBasicTria** candidates = nullptr;
  // The grid owns the result array and reuses it for the next search, so nothing inside the loop
  // below may search the grid.
  _grid->GetNeighborBasicTrias(search, count, candidates);
  for (int c = 0; c < count; ++c)
  {
    VyrQelBasicTria* other = candidates[c];
    VyrQelElement* b = other ? other->GetElement() : nullptr;
    // State 3 is the highest, so a pair in which both elements have reached it has nothing left to
    // gain from the costlier triangle test.
    if (!b || b == a || (StateOf(a) == 3 && StateOf(b) == 3))
      continue;
    // Contacts inside one part of a thickness solid are ignored, except for parts listed in
    // `_importParts`.
    if (thicknessA && a->GetMeshPart() == b->GetMeshPart() && !_importParts.Locate(a->GetMeshPart()))
      continue;
    VyrQelElement* firstB = nullptr;
    VyrQelElement** shellsB = &firstB;
    int countB = GetShellElements(b, shellsB);
    int nA = countA;
    bool selfA = false;
    bool selfB = false;
    if (nA == 0 && countB != 0)
    {
      // When just one element has shells, the other must be a solid and then acts as its own
      // single shell; a surface element gives no pair here.
      if (VyrQelElementServices::GetElementDimension(a) != 3)
        continue;
      firstA = a;
      shellsA = &firstA;
      nA = 1;
      selfA = true;
    }
    else if (nA != 0 && countB == 0)
    {
      if (VyrQelElementServices::GetElementDimension(b) != 3)
        continue;
      firstB = b;
      shellsB = &firstB;
      countB = 1;
      selfB = true;
    }
    const int common = GetCommonNodes(a, b);
    // Three common nodes mean neighbours across a face, which meet by construction. With two
    // common nodes the pair is tested only if enough faces are visible: 1 + 2 = 3 is skipped,
    // while 7 + 1 = 8 is tested.
    if (common >= 3 || (common == 2 && triangle->GetNbVisibleFaces() + other->GetNbVisibleFaces() < 4))
      continue;
    const int found = triangle->InterBasicTria(other, _clearance, common);
    if (found == 0)
      continue;
    // A result of 2 becomes state 3 and any other hit becomes state 1. State 2 does not arise from
    // a single pair; it is given to shells below.
    const int state = found == 2 ? 3 : 1;

    if (nA != 0 && countB != 0)
    {
      // Thickness solids that meet: their shells penetrate each other.
      if (state != 3)
        continue;
      struct Side
      {
        VyrQelElement* element;
        bool self;
        VyrQelElement** shells;
        int count;
      };
      const Side sides[2] = {{a, selfA, shellsA, nA}, {b, selfB, shellsB, countB}};
      for (const Side& side : sides)
      {
        // Read before `SetState`, which would otherwise hide the state the element came with.
        const int before = StateOf(side.element);
        if (before >= 3)
          continue;
        // An element acting as its own shell is not raised to 3: the loop below would then find it
        // at 2 or more and pass over it without counting the penetration.
        if (!side.self)
          SetState(side.element, 3);
        for (int s = 0; s < side.count; ++s)
        {
          VyrQelElement* shell = side.shells[s];
          // A shell can stand behind several elements or be met through several triangles; the
          // test on its state keeps it from being counted twice.
          if (!shell || StateOf(shell) >= 2)
            continue;
          SetState(shell, 2);
          ++_nbPenetrations;
          if (before == 1)
            --_nbInterferences;
        }
      }
      continue;
    }

    for (VyrQelElement* side : {a, b})
    {
      const int before = StateOf(side);
      // States only rise here, so the worst finding wins whatever the order of the candidates, and
      // meeting the same pair again changes no counter.
      if (before >= state)
        continue;
      // The counters follow the move from one state to another: from 1 to 3, the interferences go
      // down by one here and the intersections go up by one below.
      if (before == 0 && state == 1)
        ++_nbInterferences;
      else if (before == 1 && state >= 2)
        --_nbInterferences;
      else if (before == 2 && state == 3)
        --_nbPenetrations;
      if (state == 3)
        ++_nbIntersections;
      SetState(side, state);
    }
  }
}

void VyrQelInterferenceChecker::CheckElement(VyrQelElement* element)
{
  if (!element || _triangleBuckets.empty())
    return;
  SetState(element, 0);
  // The bucket may also hold triangles of other elements, hence the comparison. `CheckBasicTria`
  // changes states and counters but not the bucket's links, so the walk stays valid.
  for (VyrQelBasicTria* triangle = _triangleBuckets[static_cast<std::size_t>(Hkey(element))]; triangle;
       triangle = triangle->GetNext())
    if (triangle->GetElement() == element)
      CheckBasicTria(triangle);
}
