// Free contours of a mesh: the boundary of the hole that a picked free edge or a line designates,
// with the islands inside it or the contour around it. The edge partitions still empty beside
// meshed areas are meshed first, so that every hole is closed by mesh edges.
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMath.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTessCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Passed to the polygon test of InsideCentres, where the points and the polygon are both centres
// of mesh objects.
constexpr double kInsideTolerance = 1e-6;

// Counts the sons of dimension 2. A null array or a null entry counts as nothing, so an edge with
// no face yields 0.
int FaceCount(const VyrQelStObject* edge)
{
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  int count = 0;
  for (int i = 0; sons && i < n; ++i)
    count += sons[i] && sons[i]->GetDimension() == 2;
  return count;
}

// The first son of dimension 2 in storage order, or null for an edge with no face; faceBoxInside
// relies on that null.
VyrQelStObject* FirstFace(const VyrQelStObject* edge)
{
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
    if (sons[i] && sons[i]->GetDimension() == 2)
      return sons[i];
  return nullptr;
}

// The number of domains the edge's partition bounds: face partitions for an edge partition,
// volume partitions for a face partition.
int DomainsBoundedBy(const VyrQelStObject* edge)
{
  VyrIQelStPartition* partition = edge->GetPartition();
  if (!partition)
    return 0;
  const int wanted = partition->GetDimension() + 1;
  unsigned int n = 0;
  VyrIQelStPartition** sons = partition->GetSons(n);
  int count = 0;
  for (unsigned int i = 0; sons && i < n; ++i)
    count += sons[i] && sons[i]->GetDimension() == wanted;
  return count;
}

// An edge is free when its faces number neither two nor as many as the domains its partition
// bounds. Between two face partitions with one meshed, 1 face against 2 domains is free. On the
// border of a single meshed domain, 1 against 1 is not. An edge just meshed beside one empty
// domain, 0 against 1, is free.
bool IsFreeEdge(const VyrQelStObject* edge)
{
  const int faces = FaceCount(edge);
  return faces != 2 && faces != DomainsBoundedBy(edge);
}

// The face partitions that an edge partition bounds, null entries left out, so callers can use the
// result unchecked.
std::vector<VyrIQelStPartition*> FaceSons(VyrIQelStPartition* partition)
{
  std::vector<VyrIQelStPartition*> sons;
  unsigned int n = 0;
  VyrIQelStPartition** all = partition->GetSons(n);
  for (unsigned int i = 0; all && i < n; ++i)
    if (all[i] && all[i]->GetDimension() == 2)
      sons.push_back(all[i]);
  return sons;
}

// Whether the infinite line crosses the box (slabs along the three axes).
bool Crosses(const VyrMathLine& line, const VyrMathBox& box)
{
  if (box.IsEmpty() || !line.IsValid())
    return false;
  const VyrMathPoint low = box.GetLow();
  const VyrMathPoint high = box.GetHigh();
  const VyrMathPoint& origin = line.GetOrigin();
  const VyrMathVector& direction = line.GetDirection();
  // The interval of line parameters inside all the slabs met so far. It starts unbounded on both
  // sides because the line has no ends, so a box behind the origin counts as well.
  double enter = -std::numeric_limits<double>::infinity();
  double leave = std::numeric_limits<double>::infinity();
  for (int k = 0; k < 3; ++k)
  {
    const double o = origin[k];
    const double d = direction[k];
    // A line parallel to this pair of planes cannot be divided by d. It lies between the planes
    // for its whole length, which leaves the interval as it is, or it misses the box.
    if (std::fabs(d) < 1e-300)
    {
      if (o < low[k] || o > high[k])
        return false;
      continue;
    }
    double a = (low[k] - o) / d;
    double b = (high[k] - o) / d;
    // A negative direction meets the high plane first. With low 0, high 2, origin 3 and direction
    // -1, a is 3 and b is 1, so they are swapped to keep a as the entry.
    if (a > b)
      std::swap(a, b);
    enter = std::max(enter, a);
    leave = std::min(leave, b);
  }
  // Equality counts as crossing, so a line that just touches an edge or a corner of the box is
  // accepted.
  return enter <= leave;
}

// Measured from the object's centre, not from its closest point, so a long edge that passes near
// the line can still rank as far.
double DistanceToLine(const VyrMathLine& line, const VyrQelStObject* object)
{
  double centre[3];
  object->GetCenter(centre);
  return line.DistanceTo(VyrMathPoint(centre));
}

// Covers the objects of the half-open range from..to, the form in which the curves are delimited
// by starts. Null entries are skipped.
VyrMathBox BoxOf(const VyrQelStListOfObjects& objects, int from, int to)
{
  VyrMathBox box;
  for (int i = from; i < to; ++i)
    if (objects[i])
    {
      double low[3];
      double high[3];
      objects[i]->GetBox(low, high);
      box.AddInside(low);
      box.AddInside(high);
    }
  return box;
}

// Whether the point lies inside the polygon of the objects' centres.
bool InsideCentres(const double point[3], const VyrQelStListOfObjects& objects, int from, int to)
{
  const int n = to - from;
  // Fewer than three centres span no polygon, so nothing is inside.
  if (n < 3)
    return false;
  // Flat x, y, z triples, the layout in which the polygon is passed to both VyrQelMath calls.
  std::vector<double> polygon(static_cast<std::size_t>(3 * n));
  for (int i = 0; i < n; ++i)
    objects[from + i]->GetCenter(&polygon[static_cast<std::size_t>(3 * i)]);
  double normal[3];
  // The inside test needs the polygon's normal. When none can be computed, the point is reported
  // as outside, and the same goes for a failed inside test below.
  if (FAILED(VyrQelMath::AverageNormal(n, polygon.data(), normal)))
    return false;
  int inside = 0;
  return SUCCEEDED(VyrQelMath::IsInsidePolygon(point, normal, kInsideTolerance, n, polygon.data(), inside)) &&
         inside > 0;
}

// Meshes the edge partitions still unmeshed that bound a meshed domain, or an empty domain beside
// one, with the element size; they are exported together.
void CloseHoles(VyrIQelStudio* studio, double size)
{
  // Gathered over the whole walk so that one Export covers all the partitions meshed here.
  VyrQelStListOfPartitions meshed;
  for (VyrIQelStPartition* edge = studio->GetFirstPartition(); edge; edge = edge->GetNext())
  {
    if (edge->GetDimension() != 1 || edge->GetMeshState() == VyrQelStMeshMeshed)
      continue;
    const std::vector<VyrIQelStPartition*> domains = FaceSons(edge);
    // First reason to mesh: a face partition beside this edge partition already holds some mesh.
    bool wanted = false;
    for (VyrIQelStPartition* domain : domains)
      wanted = wanted || !domain->IsEmpty();
    // Second reason, tried only when all the domains beside it are empty: another edge partition
    // round one of them has a meshed son, so the empty domain is a hole next to a mesh. The break
    // leaves the inner loop and the test on wanted ends the outer one.
    for (std::size_t i = 0; !wanted && i < domains.size(); ++i)
    {
      VyrQelStListOfPartitions boundary;
      domains[i]->GetAllFathers(boundary);
      for (VyrIQelStPartition* other : boundary)
      {
        VyrQelStListOfPartitions sons;
        if (other->GetDimension() == 1 && SUCCEEDED(other->GetMeshedSons(sons)) && sons.GetNumberOf() > 0)
        {
          wanted = true;
          break;
        }
      }
    }
    if (!wanted)
      continue;
    VyrQelStIsoDistribution distribution;
    distribution.Size = size;
    // The condition of the active spec is applied just to an edge partition without mesh; one that
    // is partly meshed is completed with the element size.
    const bool empty = edge->GetMeshState() == VyrQelStMeshEmpty || edge->IsEmpty();
    if (VyrIQelStSpec* spec = edge->GetActiveSpec(); spec && empty)
    {
      VyrQelStSpecCondition condition;
      condition.Initialize();
      if (SUCCEEDED(spec->ComputeMeshCondition(edge, condition)) && condition.Kind == VyrQelStConditionExclusive)
      {
        // An exclusive condition imposes a number of elements, so the count replaces the size,
        // which is zeroed.
        distribution.Size = 0.0;
        distribution.NbEdges = condition.NbElements;
      }
    }
    int minimum = 0;
    VyrQelStMesher1D::ComputeMinMeshEdge(edge, minimum);
    // The minimum is for the whole partition, so the edges already there are deducted. A minimum
    // of 3 with 1 edge present asks for 2 more; a minimum of 1 with 4 present gives -3, raised to
    // 0.
    distribution.MinNbEdges = std::max(0, minimum - edge->GetNumberOf(VyrQelStTypeEdge));
    // A partition that cannot be meshed is left out of the export and does not stop the others.
    if (SUCCEEDED(VyrQelStMesher1D::Mesh(edge, distribution, 1)))
      meshed.Add(edge);
  }
  if (meshed.GetNumberOf() > 0)
    studio->Export(meshed, 1);
}
}  // namespace

HRESULT VyrQelStudioOfMeshServices::FindContour(VyrIQelStudio* studio, VyrQelFEEntities* picked,
                                                VyrQelListOfFEEntities*& contour, double size)
{
  // Cleared before the checks, so a refused call leaves the caller with null and not with an old
  // pointer.
  contour = nullptr;
  if (!studio || !picked || picked->GetType() != VyrQelFEEntityType::Edges || picked->GetNumberOfEntities() != 1)
    return E_INVALIDARG;
  VyrQelStudioBase* implementation = studio->GetImplementation();
  // The cast gives null when the studio's implementation is of another kind; the lookup below then
  // yields no edge and the call fails.
  auto* mesh = dynamic_cast<VyrQelStudioOfMesh*>(implementation);
  if (implementation)
    implementation->Release();  // borrowed: the caller holds the studio
  // The picked edge is identified by its element and its local number there, and has to be
  // translated into the studio's own edge object.
  const VyrQelEdge& record = picked->GetEdges()[0];
  VyrQelStEdge* edge = mesh ? mesh->FindStEdge(record.GetElement(), record.GetLocalNumber()) : nullptr;
  if (!edge)
    return VYR_FAIL("the picked edge is not in the studio");
  // Zero or a negative size stands for the studio's mesh size. The shared overload refuses such a
  // size, so it is replaced first.
  if (size <= 0.0)
    size = studio->GetMeshSize();
  return FindContour(studio, edge, nullptr, size, contour);
}

HRESULT VyrQelStudioOfMeshServices::FindContour(VyrIQelStudio* studio, const VyrMathLine* line,
                                                VyrQelListOfFEEntities*& contour, double size)
{
  contour = nullptr;
  if (!studio || !line)
    return E_INVALIDARG;
  if (size <= 0.0)
    size = studio->GetMeshSize();
  const HRESULT found = FindContour(studio, nullptr, line, size, contour);
  // Turns every success code into S_OK, so a mesh with no free edge shows here as an empty list.
  // The overload for a picked edge passes S_FALSE on instead.
  return FAILED(found) ? found : S_OK;
}

HRESULT VyrQelStudioOfMeshServices::FindContour(VyrIQelStudio* studio, VyrQelStEdge* edge, const VyrMathLine* line,
                                                double size, VyrQelListOfFEEntities*& contour)
{
  // Exactly one of edge and line must be given: the comparison is true when both are set and when
  // both are null.
  if (!studio || size <= 0.0 || (edge != nullptr) == (line != nullptr))
    return E_INVALIDARG;
  // The list is in the caller's pointer from here on, so the pointer is also set when a later step
  // fails.
  contour = new (std::nothrow) VyrQelListOfFEEntities();
  if (!contour)
    return E_OUTOFMEMORY;
  VyrQelStListOfObjects objects(64);
  VYR_TRY(GetEdgesOfContour(studio, edge, line, size, objects));
  if (objects.GetNumberOf() == 0)
    return S_FALSE;
  // Stays true only if every object lies on an edge partition flagged as a topology hole. One
  // object on a face partition, on a vertex partition or on none is enough to accept the contour.
  // The empty list, which would pass as a hole, has already returned.
  bool topologyHole = true;
  for (VyrQelStObject* object : objects)
  {
    VyrIQelStPartition* partition = object ? object->GetPartition() : nullptr;
    topologyHole = topologyHole && partition && partition->GetDimension() == 1 && partition->IsTopologyHole();
  }
  if (topologyHole)
    return VYR_FAIL("the contour found is a hole of the topology");
  return StObjectsList2FEEntitiesList(studio, objects, *contour, 1);
}

HRESULT VyrQelStudioOfMeshServices::GetEdgesOfContour(VyrIQelStudio* studio, VyrQelStEdge* edge,
                                                      const VyrMathLine* line, double size,
                                                      VyrQelStListOfObjects& objects)
{
  if (!studio || size <= 0.0 || (edge != nullptr) == (line != nullptr))
    return E_INVALIDARG;
  objects.Reset();
  // Must come before the candidates are collected: the edges it creates are what closes a hole
  // whose border was partly unmeshed.
  CloseHoles(studio, size);

  VyrQelStListOfObjects candidates(64);
  // Remembered for the search by line, which may set the outer boundary aside only when the studio
  // has no edge partitions.
  bool edgePartitions = false;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    edgePartitions = edgePartitions || partition->GetDimension() == 1;
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeEdge); object; object = object->GetNext())
      if (IsFreeEdge(object))
        candidates.Add(object);
  }
  // A mesh without free edges is a success with an empty list, unlike the E_FAIL at the end, which
  // means that free edges exist but none was selected.
  if (candidates.GetNumberOf() == 0)
    return S_OK;
  int count = 0;
  int* owned = nullptr;
  // Sorts the candidates into successive curves. Curve c occupies the positions starts[c] up to
  // but not including starts[c + 1], so starts is read up to index count.
  VyrQelStSortObjectsByCurves(studio, candidates, count, owned, nullptr);
  const std::unique_ptr<int[]> starts(owned);
  if (count == 0 || !starts)
    return VYR_FAIL("the candidate edges sort into no curves");

  // Index of the selected curve; -1 means none and leads to E_FAIL at the end.
  int chosen = -1;
  if (edge)
  {
    // A picked edge must have exactly one face. Otherwise no curve is chosen, even if the edge is
    // among the candidates.
    if (FaceCount(edge) == 1)
      for (int c = 0; c < count && chosen < 0; ++c)
        for (int i = starts[c]; i < starts[c + 1]; ++i)
          if (candidates[i] == edge)
          {
            chosen = c;
            break;
          }
  }
  else
  {
    // Without edge partitions, the longest curve is the outer boundary of the mesh.
    int outer = -1;
    if (!edgePartitions)
    {
      double longest = -1.0;
      for (int c = 0; c < count; ++c)
      {
        double length = 0.0;
        for (int i = starts[c]; i < starts[c + 1]; ++i)
        {
          double direction[3];
          // Direction also returns the edge's length, which is what is summed here; the vector
          // itself is not used. The cast holds because the candidates were taken from the
          // partitions' lists of edges.
          length += static_cast<VyrQelStEdge*>(candidates[i])->Direction(direction);
        }
        if (length > longest)
        {
          longest = length;
          outer = c;
        }
      }
    }
    // Compared across all the curves: the box test discards those the line does not cross, then
    // the curve owning the edge centre nearest to the line wins. With centres at 2 and 5 on one
    // curve and at 3 on another, the first is chosen.
    double nearest = std::numeric_limits<double>::max();
    for (int c = 0; c < count; ++c)
    {
      if (c == outer || !Crosses(*line, BoxOf(candidates, starts[c], starts[c + 1])))
        continue;
      for (int i = starts[c]; i < starts[c + 1]; ++i)
      {
        const double distance = DistanceToLine(*line, candidates[i]);
        if (distance < nearest)
        {
          nearest = distance;
          chosen = c;
        }
      }
    }
  }
  if (chosen >= 0)
    objects.Add(candidates, starts[chosen], starts[chosen + 1] - starts[chosen]);
  // With a single curve there is no island or surrounding contour to look for.
  if (count > 1 && objects.GetNumberOf() > 0)
    VYR_TRY(AddEdgesOfContour(objects, candidates, count, starts.get()));

  // An edge of a partition meshed just now, with no face beside it yet, stands by its nodes.
  VyrQelStListOfObjects loose(8);
  // Walks backwards because removing an entry shifts those behind it.
  for (int i = objects.GetNumberOf() - 1; i >= 0; --i)
    if (objects[i] && objects[i]->GetDimension() == 1 && FaceCount(objects[i]) == 0)
    {
      VyrQelStListOfObjects ends(2);
      objects[i]->GetComposition(ends);
      loose.Add(ends);
      objects.Remove(objects[i]);
    }
  // Neighbouring loose edges share a node, which would otherwise be listed twice.
  loose.RemoveDuplicates();
  objects.Add(loose);
  return objects.GetNumberOf() == 0 ? E_FAIL : S_OK;
}

HRESULT VyrQelStudioOfMeshServices::AddEdgesOfContour(VyrQelStListOfObjects& contour,
                                                      const VyrQelStListOfObjects& candidates, int count,
                                                      const int* starts)
{
  if (contour.GetNumberOf() == 0)
    return S_FALSE;

  // A contour round one empty domain is that domain's whole boundary.
  VyrIQelStPartition* emptyDomain = nullptr;
  bool sameDomain = false;
  for (VyrQelStObject* edge : contour)
  {
    VyrIQelStPartition* partition = edge ? edge->GetPartition() : nullptr;
    if (!partition || partition->GetDimension() == 2)
      break;
    VyrIQelStPartition* found = nullptr;
    // Takes the first face partition beside the edge that has no mesh; null if each of them holds
    // some.
    for (VyrIQelStPartition* domain : FaceSons(partition))
      if (domain->GetMeshState() == VyrQelStMeshEmpty)
      {
        found = domain;
        break;
      }
    if (!emptyDomain && !sameDomain)
    {
      emptyDomain = found;
      sameDomain = found != nullptr;
    }
    else if (found != emptyDomain)
      sameDomain = false;
  }
  if (sameDomain && emptyDomain)
    if (auto* surface = dynamic_cast<VyrQelExtIStPartition2D*>(emptyDomain->GetImpl()))
    {
      // The boundary composition brings the edges of all the domain's loops at once, islands
      // included, so it replaces the contour and the search by boxes is skipped. Just the edges
      // are needed, hence the loop offsets are freed at once. If it fails, the contour is
      // untouched and the search below takes over.
      VyrQelStListOfObjects boundary(contour.GetNumberOf());
      int loops = 0;
      int* loopStarts = nullptr;
      const HRESULT composed = surface->ComputeBoundaryComposition(VyrQelStTypeEdge, boundary, loops, loopStarts);
      delete[] loopStarts;
      if (SUCCEEDED(composed))
      {
        contour = boundary;
        return S_OK;
      }
    }

  // The curves inside the contour's box and those around it, kept outermost and innermost.
  const VyrMathBox own = BoxOf(contour, 0, contour.GetNumberOf());
  std::vector<int> inner;
  std::vector<int> outer;
  // Filled curve by curve in the loop below. The keep step reads only the box of the current curve
  // and those of curves already kept, so each is computed before use.
  std::vector<VyrMathBox> boxes(static_cast<std::size_t>(count));
  // Curve c is not kept when a kept one wins over it (`wins(the kept box, its box)`); otherwise it
  // takes the place of every kept one it wins over (at the first one's rank), or joins them when
  // it wins over none.
  const auto keep = [&boxes](std::vector<int>& kept, int c, auto wins) {
    const VyrMathBox& box = boxes[static_cast<std::size_t>(c)];
    // The first pass changes nothing: it only finds out whether c loses to a kept curve. When two
    // boxes win over each other, c does not lose and takes the other's place.
    for (int k : kept)
      if (!wins(box, boxes[static_cast<std::size_t>(k)]) && wins(boxes[static_cast<std::size_t>(k)], box))
        return;
    // With A, B, C kept and a new D that wins over A and C, D takes A's place, B stays and C is
    // dropped, which leaves D, B.
    std::vector<int> left;
    bool placed = false;
    for (int k : kept)
      if (!wins(box, boxes[static_cast<std::size_t>(k)]))
        left.push_back(k);
      else if (!placed)
      {
        left.push_back(c);
        placed = true;
      }
    if (!placed)
      left.push_back(c);
    kept.swap(left);
  };
  const auto encloses = [](const VyrMathBox& a, const VyrMathBox& b) { return a.IsContaining(b); };
  const auto inside = [](const VyrMathBox& a, const VyrMathBox& b) { return b.IsContaining(a); };
  for (int c = 0; c < count; ++c)
  {
    boxes[static_cast<std::size_t>(c)] = BoxOf(candidates, starts[c], starts[c + 1]);
    // Curves are added to the contour whole, so its first edge is enough to tell whether a curve
    // is already part of it.
    if (starts[c + 1] <= starts[c] || contour.IsIn(candidates[starts[c]]))
      continue;
    const VyrMathBox& box = boxes[static_cast<std::size_t>(c)];
    // A curve whose box equals the contour's can enter both lists. The side of its faces settles
    // it later, since islands and surrounding contours need opposite answers.
    if (own.IsContaining(box))
      keep(inner, c, encloses);  // the outermost inside the contour
    if (box.IsContaining(own))
      keep(outer, c, inside);  // the innermost around it
  }
  inner.erase(std::unique(inner.begin(), inner.end()), inner.end());
  outer.erase(std::unique(outer.begin(), outer.end()), outer.end());

  // Tells on which side of a curve the mesh lies, from the first face of its first edge. For an
  // island over 2..4, a face over 2..3 fits in the box, so the mesh is inside. For a hole over
  // 0..10, a face over -1..0 does not, so the mesh is outside.
  const auto faceBoxInside = [&](int c) {
    VyrQelStObject* face = FirstFace(candidates[starts[c]]);
    if (!face)
      return false;
    double low[3];
    double high[3];
    face->GetBox(low, high);
    VyrMathBox faceBox;
    faceBox.AddInside(low);
    faceBox.AddInside(high);
    return boxes[static_cast<std::size_t>(c)].IsContaining(faceBox);
  };
  std::vector<int> islands;
  // Box containment alone would admit a curve lying in the notch of an L-shaped contour, so the
  // centre of the curve's first edge must also be inside the contour's polygon.
  for (int c : inner)
  {
    double centre[3];
    candidates[starts[c]]->GetCenter(centre);
    if (faceBoxInside(c) && InsideCentres(centre, contour, 0, contour.GetNumberOf()))
      islands.push_back(c);
  }
  std::vector<int> around;
  // The mirror test: the mesh lies outside the curve, and the contour's first edge is inside the
  // curve's polygon.
  for (int c : outer)
  {
    double centre[3];
    contour[0]->GetCenter(centre);
    if (!faceBoxInside(c) && InsideCentres(centre, candidates, starts[c], starts[c + 1]))
      around.push_back(c);
  }

  if (!islands.empty())
  {
    // All the islands are joined to the contour, which is then taken as the outer border, so no
    // contour around it is sought.
    for (int c : islands)
      contour.Add(candidates, starts[c], starts[c + 1] - starts[c]);
    return S_OK;
  }
  // With no islands and one contour around it, the selected curve is itself an island. The
  // surrounding contour joins it and the search runs again for the other islands. Each call adds a
  // curve that was not yet in the contour, so the recursion ends after at most count additions.
  if (around.size() == 1)
  {
    const int c = around[0];
    contour.Add(candidates, starts[c], starts[c + 1] - starts[c]);
    return AddEdgesOfContour(contour, candidates, count, starts);
  }
  // With nothing around, the contour stands as it is. With several contours around it, the choice
  // is ambiguous and the call fails.
  return around.empty() ? S_OK : E_FAIL;
}

// Works on the contours of all the studio's elements, given as rings of nodes, and returns the
// whole ring that the edge or the line designates. Unlike the edge search, it meshes nothing and
// adds no islands.
HRESULT VyrQelStudioOfMeshServices::GetNodesOfContour(VyrIQelStudio* studio, VyrQelStEdge* edge,
                                                      const VyrMathLine* line, VyrQelStListOfObjects& nodes)
{
  if (!studio || (edge != nullptr) == (line != nullptr))
    return E_INVALIDARG;
  nodes.Reset();
  VyrQelStListOfObjects elements(64);
  studio->GetAllElements(elements);
  VyrQelStListOfObjects contours(64);
  int count = 0;
  int* owned = nullptr;
  const HRESULT computed = VyrQelStComputeContours(studio, elements, contours, count, owned, 0, 0);
  // Takes ownership before the result is tested, so the array is also freed on the early return.
  const std::unique_ptr<int[]> starts(owned);
  VYR_TRY(computed);
  if (count == 0 || !starts)
    return S_OK;

  if (edge)
  {
    if (FaceCount(edge) != 1)
      return VYR_FAIL("the edge does not bound exactly one face");
    for (int c = 0; c < count && nodes.GetNumberOf() == 0; ++c)
    {
      const int n = starts[c + 1] - starts[c];
      for (int i = 0; i < n; ++i)
      {
        VyrQelStObject* a = contours[starts[c] + i];
        // The modulo closes the ring: with n = 4, node 3 is paired with node 0.
        VyrQelStObject* b = contours[starts[c] + (i + 1) % n];
        // The picked edge is on this contour when both of two successive nodes are its fathers.
        // The filled node list then also stops the outer loop.
        if (edge->IsAFather(a) && edge->IsAFather(b))
        {
          nodes.Add(contours, starts[c], n);
          break;
        }
      }
    }
  }
  else
  {
    // Each contour's nearest node to the line and its length; the longest is the outer boundary.
    std::vector<double> nearest(static_cast<std::size_t>(count), std::numeric_limits<double>::max());
    std::vector<double> length(static_cast<std::size_t>(count), 0.0);
    int longest = 0;
    for (int c = 0; c < count; ++c)
    {
      const int n = starts[c + 1] - starts[c];
      for (int i = 0; i < n; ++i)
      {
        VyrQelStObject* a = contours[starts[c] + i];
        VyrQelStObject* b = contours[starts[c] + (i + 1) % n];
        nearest[static_cast<std::size_t>(c)] = std::min(nearest[static_cast<std::size_t>(c)], DistanceToLine(*line, a));
        double pa[3];
        double pb[3];
        a->GetCenter(pa);
        b->GetCenter(pb);
        length[static_cast<std::size_t>(c)] += VyrMathPoint(pa).DistanceTo(VyrMathPoint(pb));
      }
      if (length[static_cast<std::size_t>(c)] > length[static_cast<std::size_t>(longest)])
        longest = c;
    }
    // The longest contour is never a candidate, so a mesh with just one contour ends in E_FAIL for
    // a line.
    std::vector<int> order;
    for (int c = 0; c < count; ++c)
      if (c != longest)
        order.push_back(c);
    // Nearest contours come first; the stable sort keeps equally distant ones in contour order, so
    // the result is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return nearest[static_cast<std::size_t>(a)] < nearest[static_cast<std::size_t>(b)];
    });
    for (int c : order)
    {
      // The first node is added again at the end so that the curve built on the list is closed,
      // hence the extra place.
      VyrQelStListOfObjects loop(starts[c + 1] - starts[c] + 1);
      loop.Add(contours, starts[c], starts[c + 1] - starts[c]);
      loop.Add(contours[starts[c]]);
      VyrQelTessCurve* curve = nullptr;
      // A contour on which no curve can be built is skipped and the next nearest one is tried.
      if (FAILED(VyrQelExtIStPartition1D::BuildGeometry(loop, curve)) || !curve)
        continue;
      VyrMathBox box;
      for (int i = 0; i < curve->GetNumberOfPoints(); ++i)
      {
        double point[3];
        curve->GetCoordinatesAt(i, point);
        box.AddInside(point);
      }
      curve->Release();
      // The first contour in order of distance whose curve's box the line crosses is taken, so a
      // nearer one that the line misses does not hide it.
      if (Crosses(*line, box))
      {
        nodes.Add(contours, starts[c], starts[c + 1] - starts[c]);
        break;
      }
    }
  }
  return nodes.GetNumberOf() == 0 ? E_FAIL : S_OK;
}
