// The edges that cross a thin section: from one boundary curve of a strip to the other, where the
// surfaces beyond the two curves face each other like the two sides of a thin wall.
#include "VyrQelStSplitFaces.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// The second criterion measures the angle between wall normals, which is 180 degrees for parallel
// walls facing apart. The accepted range is therefore 135 to 180 degrees: normals at 150 degrees
// pass, at 120 they do not.
constexpr double kWallAngle = std::numbers::pi / 4.0;  // the walls face each other within 45 degrees
constexpr double kMinShapeFactor = 0.13;
constexpr double kMaxShapeFactor = 1.0;
constexpr double kDegrees = 180.0 / std::numbers::pi;

// A node counts when its support is less than two-dimensional, so one inside a surface does not. A
// null node does not count either.
bool OnBoundary(const VyrQelStNode* node) { return node && node->GetSupportDimension() < 2; }

// The faces of the edge and their partitions.
struct EdgeSurroundings
{
  VyrQelStListOfObjects faces{4};
  std::vector<VyrIQelStPartition*> partitions;

  explicit EdgeSurroundings(VyrQelStEdge* edge)
  {
    VyrQelStListOfObjects sons(4);
    edge->GetAllSons(sons);
    for (VyrQelStObject* son : sons)
      if (son && son->GetDimension() == 2)
      {
        faces.Add(son);
        Keep(son->GetPartition());
      }
  }
  void Keep(VyrIQelStPartition* partition)
  {
    // Each partition is kept once, compared by address. A null partition is kept like any other,
    // so if a face of the edge has none, other faces without one are not seen as beyond.
    for (VyrIQelStPartition* known : partitions)
      if (known == partition)
        return;
    partitions.push_back(partition);
  }
  bool Holds(VyrIQelStPartition* partition) const
  {
    for (VyrIQelStPartition* known : partitions)
      if (known == partition)
        return true;
    return false;
  }
  // The faces around the node that lie beyond the edge: not its faces, nor in their partitions.
  void FacesBeyond(VyrQelStNode* node, VyrQelStListOfObjects& beyond) const
  {
    beyond.Reset();
    VyrQelStListOfObjects sons(20);
    node->GetAllSons(sons);
    for (VyrQelStObject* son : sons)
      if (son && son->GetDimension() == 2 && !faces.IsIn(son) && !Holds(son->GetPartition()))
        beyond.Add(son);
  }
};

// One wall beyond an end node: a partition and the mean unit normal of its faces at the node.
struct Wall
{
  VyrIQelStPartition* partition;
  // Holds the running sum of the face normals while WallsAt collects them, and has unit length
  // only once it returns.
  VyrMathVector normal;
};

// Groups the faces beyond one end node by partition, so a surface that meets the node with several
// faces gives one wall. The list is empty when nothing lies beyond the node.
HRESULT WallsAt(const EdgeSurroundings& around, VyrQelStNode* node, std::vector<Wall>& walls)
{
  walls.clear();
  VyrQelStListOfObjects beyond(20);
  around.FacesBeyond(node, beyond);
  for (VyrQelStObject* face : beyond)
  {
    Wall* wall = nullptr;
    for (Wall& known : walls)
      if (known.partition == face->GetPartition())
        wall = &known;
    if (!wall)
    {
      walls.push_back({face->GetPartition(), VyrMathVector()});
      // The pointer is taken after the insertion, which may move the vector's contents, and is not
      // kept for the next face.
      wall = &walls.back();
    }
    VyrMathVector normal;
    VyrQelStudioOfMeshServices::ComputeNormal(face, normal);
    wall->normal = wall->normal + normal;
  }
  for (Wall& wall : walls)
    wall.normal.Normalize();
  return S_OK;
}

// Makes whichever of the two is still null and leaves the other alone. A new engine belongs to the
// caller, who must delete it; the criterion is not deleted by the callers.
HRESULT MakeShapeTools(VyrQelGeometricalEngine*& engine, VyrIQelCriterion*& criterion)
{
  VyrIQelConnectivity* tetrahedron = VyrQelConnectivityServices::GetConnectivity("TE4");
  if (!tetrahedron)
    return VYR_FAIL("no tetrahedron connectivity is registered");
  if (!criterion)
  {
    criterion = VyrQelCriterionServices::GetCriterion("ShapeFactor");
    if (!criterion || !criterion->IsAvailable(tetrahedron))
    {
      // Cleared so that a later call does not take an unsuitable criterion for a ready one.
      criterion = nullptr;
      return VYR_FAIL("no shape factor criterion is available for tetrahedra");
    }
  }
  if (!engine)
    engine = tetrahedron->CreateGeometricalEngine();
  return engine ? S_OK : E_FAIL;
}

unsigned int TagOf(VyrIQelStPartition* partition) { return partition ? partition->GetTag() : 0; }
}  // namespace

// Accepts a face partition, or an edge partition made of exactly one mesh edge. No edges, or an
// edge partition with several, gives S_FALSE and an empty result, as does a search that accepts
// nothing.
HRESULT VyrQelStSplitFaces::IdentifyEdgesOnThinSection(VyrIQelStPartition* partition, VyrQelStListOfObjects& edges)
{
  edges.Reset();
  if (!partition)
    return E_INVALIDARG;
  const int dimension = partition->GetDimension();
  if (dimension != 1 && dimension != 2)
    return VYR_FAIL("the partition is neither an edge nor a face");
  if (!partition->GetStudio())
    return E_UNEXPECTED;
  VyrQelStListOfObjects all(20);
  partition->GetComposition(VyrQelStTypeEdge, all);
  const int n = all.GetNumberOf();
  if (n == 0 || (dimension == 1 && n != 1))
    return S_FALSE;
  return IdentifyEdgesOnThinSectionInternal(all, edges, false);
}

// Sorts each edge into accepted, refused or doubtful, then takes in doubtful ones beside accepted
// ones. The tests run in order: not frozen, both ends on a boundary, swappable if on a face, walls
// facing, shape factor. Studio and dimension are read from the first edge and used for all, so the
// edges should come from one partition. found is cleared before edges is read, so they must be two
// different lists.
HRESULT VyrQelStSplitFaces::IdentifyEdgesOnThinSectionInternal(VyrQelStListOfObjects& edges,
                                                              VyrQelStListOfObjects& found, bool trace)
{
  found.Reset();
  if (edges.GetNumberOf() == 0)
    return E_INVALIDARG;
  VyrQelStObject* first = edges[0];
  VyrIQelStPartition* partition = first ? first->GetPartition() : nullptr;
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  const int dimension = partition ? partition->GetDimension() : -1;
  if (!studio || (dimension != 1 && dimension != 2))
    return VYR_FAIL("the first edge has no studio or is on neither an edge nor a face");
  VyrQelStSwap swap(studio, VyrQelStOperatorModeOptimization);
  VyrQelGeometricalEngine* made = nullptr;
  VyrIQelCriterion* criterion = nullptr;
  // Without the shape tools the wall criterion decides alone, and an edge that fails it is refused
  // instead of being kept as doubtful.
  const bool third = SUCCEEDED(MakeShapeTools(made, criterion));
  // Owns the engine, so that each way out of the function releases it.
  std::unique_ptr<VyrQelGeometricalEngine> engine(made);
  VyrTrace* print = VyrQelTraceServices::_Print;

  VyrQelStListOfObjects candidates(10);
  for (VyrQelStObject* object : edges)
  {
    if (!object || object->GetDimension() != 1)
      continue;
    auto* edge = static_cast<VyrQelStEdge*>(object);
    const unsigned int tag = edge->GetInternalTag();
    if (edge->IsFrozen())
    {
      if (trace)
        print->TraPrint("Thin section: edge %u is frozen\n", tag);
      continue;
    }
    VyrQelStNode* start = edge->GetStartNode();
    VyrQelStNode* end = edge->GetEndNode();
    if (!OnBoundary(start) || !OnBoundary(end))
    {
      if (trace)
        print->TraPrint("Thin section: edge %u has a node inside a surface\n", tag);
      continue;
    }
    if (dimension == 2)
    {
      swap.SetObject(edge);
      if (swap.TopologicalStatus() < VyrQelStOpTopologicallyValid)
      {
        if (trace)
          print->TraPrint("Thin section: edge %u cannot be swapped\n", tag);
        continue;
      }
      const VyrQelStSwap::OpInfos& infos = swap.GetInfos();
      // When a _Diagonal node of the swap lies inside a surface, the edge is neither accepted nor
      // refused: it skips both criteria and waits for the sweeps.
      if (!OnBoundary(infos._Diagonal[0]) || !OnBoundary(infos._Diagonal[1]))
      {
        candidates.Add(edge);
        continue;
      }
    }

    bool secondValid = false;
    const bool second =
        CheckSecondGeometricalCriterion(edge, std::numbers::pi - kWallAngle, std::numbers::pi, secondValid, trace) ==
            S_OK &&
        secondValid;
    bool accepted = false;
    bool thirdValid = false;
    if (!third)
      accepted = second;
    else if (second)
    {
      // The criterion takes a reference to the pointer, so it gets a copy. Engine and criterion
      // both exist here, and the call does not replace them.
      VyrQelGeometricalEngine* current = engine.get();
      accepted = CheckThirdGeometricalCriterion(edge, kMinShapeFactor, kMaxShapeFactor, thirdValid, current,
                                                criterion, trace) == S_OK &&
                 thirdValid;
    }
    else
    {
      // Run for its printed values alone; the edge stays doubtful whatever the outcome.
      if (trace)
      {
        VyrQelGeometricalEngine* current = engine.get();
        CheckThirdGeometricalCriterion(edge, kMinShapeFactor, kMaxShapeFactor, thirdValid, current, criterion, trace);
      }
      candidates.Add(edge);
      continue;
    }
    // A refusal here is final, as the edge does not join the candidates and no sweep can bring it
    // back.
    if (!accepted)
    {
      if (trace)
        print->TraPrint("Thin section: edge %u refused by the geometric criteria\n", tag);
      continue;
    }
    found.Add(edge);
    if (trace)
      print->TraPrint("Thin section: edge %u accepted (topology 1, walls %d, shape %d)\n", tag, second ? 1 : 0,
                      thirdValid ? 1 : 0);
  }
  engine.reset();

  // The sweeps need an accepted edge to spread from, so doubtful edges alone give no result.
  if (found.GetNumberOf() == 0)
    return S_FALSE;
  if (candidates.GetNumberOf() == 0)
    return S_OK;

  // Doubtful edges next to accepted ones are taken too, sweep after sweep.
  VyrQelStListOfObjects faces(20);
  // Gathers the faces of the accepted edges. A doubtful edge counts as a neighbour when one of its
  // own faces is among them.
  for (VyrQelStObject* edge : found)
  {
    VyrQelStListOfObjects sons(4);
    edge->GetAllSons(sons);
    for (VyrQelStObject* son : sons)
      if (son->GetDimension() == 2)
        faces.FindOrAdd(son);
  }
  // Two sweeps for a face, one for an edge. Faces of a newly taken edge count at once, so order
  // matters: with candidates c1, c2, c3, where c2 touches an accepted edge and the others touch
  // only c2, the first sweep takes c2 and c3 and the second takes c1.
  for (int sweep = 0; sweep < dimension; ++sweep)
  {
    int accepted = 0;
    for (int i = 0; i < candidates.GetNumberOf();)
    {
      VyrQelStObject* candidate = candidates[i];
      VyrQelStListOfObjects sons(4);
      candidate->GetAllSons(sons);
      bool touches = false;
      for (VyrQelStObject* son : sons)
        touches = touches || (son->GetDimension() == 2 && faces.IsIn(son));
      if (!touches)
      {
        ++i;
        continue;
      }
      found.Add(candidate);
      // The next candidate moves into place i, so the index does not advance here; doing so would
      // skip one.
      candidates.Remove(candidate);
      ++accepted;
      for (VyrQelStObject* son : sons)
        if (son->GetDimension() == 2)
          faces.FindOrAdd(son);
    }
    if (accepted == 0)
      break;
  }
  return S_OK;
}

// Looks for one wall at each end of the edge whose normals make an angle within the range, in
// radians. Returns S_OK for a pair and 1 for none. valid starts as true and stays so on invalid
// arguments, so the caller must test the return value as well.
HRESULT VyrQelStSplitFaces::CheckSecondGeometricalCriterion(VyrQelStEdge* edge, double minAngle, double maxAngle,
                                                            bool& valid, bool trace)
{
  valid = true;
  if (!edge || !edge->GetStartNode() || !edge->GetEndNode())
    return E_INVALIDARG;
  const EdgeSurroundings around(edge);
  std::vector<Wall> walls[2];
  VyrQelStNode* ends[2] = {edge->GetStartNode(), edge->GetEndNode()};
  for (int k = 0; k < 2; ++k)
  {
    VYR_TRY(WallsAt(around, ends[k], walls[k]));
    // With nothing beyond one end there is no wall to face, and the edge cannot cross a thin
    // section.
    if (walls[k].empty())
    {
      valid = false;
      return 1;
    }
  }
  bool pair = false;
  for (const Wall& p : walls[0])
    for (const Wall& q : walls[1])
    {
      // The same surface reached from both ends is one wall, not two.
      if (q.partition == p.partition)
        continue;
      const double angle = p.normal.GetAngleTo(q.normal);
      // An angle of exactly 0 is refused even if the range starts at 0.
      const bool inRange = angle != 0.0 && angle >= minAngle && angle <= maxAngle;
      if (trace)
        VyrQelTraceServices::_Print->TraPrint("Thin section: walls %u and %u at %.2f degrees, range [%.2f, %.2f]: %s\n",
                                              TagOf(p.partition), TagOf(q.partition), angle * kDegrees,
                                              minAngle * kDegrees, maxAngle * kDegrees, inRange ? "valid" : "not valid");
      if (inRange)
      {
        pair = true;
        // One pair is enough, but with tracing on the remaining pairs are still measured and
        // printed.
        if (!trace)
          return S_OK;
      }
    }
  valid = pair;
  return valid ? S_OK : 1;
}

// Each end needs at least one triangle beyond it whose shape factor lies within the bounds, so an
// end with only quadrangles beyond fails. As in the second criterion, valid stays true on invalid
// arguments and must be read together with the return value.
HRESULT VyrQelStSplitFaces::CheckThirdGeometricalCriterion(VyrQelStEdge* edge, double minimum, double maximum,
                                                           bool& valid, VyrQelGeometricalEngine*& engine,
                                                           VyrIQelCriterion*& criterion, bool trace)
{
  valid = true;
  if (!edge)
    return E_INVALIDARG;
  VyrQelStNode* ends[2] = {edge->GetStartNode(), edge->GetEndNode()};
  if (!ends[0] || !ends[1] || !ends[0]->GetCoordinates() || !ends[1]->GetCoordinates())
    return E_INVALIDARG;
  const VyrMathVector middle =
      (VyrMathVector(ends[0]->GetCoordinates()) + VyrMathVector(ends[1]->GetCoordinates())) * 0.5;
  double m[3] = {0.0, 0.0, 0.0};
  middle.GetCoord(m);
  // Tools made here are handed back through the references, and the caller must delete the engine.
  if ((!engine || !criterion) && FAILED(MakeShapeTools(engine, criterion)))
    return VYR_FAIL("the shape engine and criterion cannot be made");

  const EdgeSurroundings around(edge);
  VyrQelStListOfObjects beyond(20);
  VyrQelStListOfObjects nodes(4);
  for (int k = 0; k < 2; ++k)
  {
    VyrQelStNode* other = ends[1 - k];
    around.FacesBeyond(ends[k], beyond);
    bool passed = false;
    for (VyrQelStObject* face : beyond)
    {
      nodes.Reset();
      if (face->GetNbOfFathers() != 3 || FAILED(face->GetComposition(nodes)) || nodes.GetNumberOf() != 3)
        continue;
      const double* t[3] = {static_cast<VyrQelStNode*>(nodes[0])->GetCoordinates(),
                            static_cast<VyrQelStNode*>(nodes[1])->GetCoordinates(),
                            static_cast<VyrQelStNode*>(nodes[2])->GetCoordinates()};
      // The first four points are the middle of the edge and the triangle's corners; the last four
      // are the opposite end of the edge with the same corners.
      const double* points[8] = {m, t[0], t[1], t[2], other->GetCoordinates(), t[0], t[1], t[2]};
      double value = 0.0;
      // A failed evaluation leaves the value at 0 and counts as out of range, whatever the bounds.
      const bool evaluated = SUCCEEDED(engine->Init(points)) && SUCCEEDED(criterion->Evaluate(*engine, value));
      const bool inRange = evaluated && value >= minimum && value <= maximum;
      if (trace)
        VyrQelTraceServices::_Print->TraPrint("Thin section: face %u shape factor %.3f, range [%.3f, %.3f]: %s\n",
                                              face->GetInternalTag(), value, minimum, maximum,
                                              inRange ? "valid" : "not valid");
      if (inRange)
      {
        passed = true;
        if (!trace)
          break;
      }
    }
    if (!passed)
    {
      valid = false;
      // One failed end settles the answer. With tracing on, the other end is still examined for
      // its printout, and valid stays false.
      if (!trace)
        return 1;
    }
  }
  return valid ? S_OK : 1;
}
