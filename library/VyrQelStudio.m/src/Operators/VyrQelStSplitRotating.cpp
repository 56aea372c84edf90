// Rotating-quad splits: irregular nodes of an all-quadrangle neighbourhood (three or five quads
// around a node) are treated by a split, and around five quads by a triangle move after it.
#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStMoveTriangle.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSplit.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr int kThreeQuadLevels[3] = {1, 2, 1};  // drop folded splits; strict, ordered regularity; filter
constexpr int kFiveQuadFlags[3] = {1, 0, 1};    // orientation on, regularity off, quality on
// The regularity measure may worsen by at most this much for a five-quad split to go ahead: from
// 2.0, an outcome of 3.0 passes and one of 3.5 is refused.
constexpr double kRegularityAllowance = 1.0;

struct FaceKinds
{
  int trias = 0;
  int quads = 0;
};

// The fathers of a face are its edges, so three of them make a triangle and four a quad. A face
// with another number of edges is counted in neither field, and an empty list gives 0 and 0.
FaceKinds CountKinds(const VyrQelStListOfObjects& faces)
{
  FaceKinds kinds;
  for (VyrQelStObject* face : faces)
  {
    const int edges = face->GetNbOfFathers();
    kinds.trias += edges == 3 ? 1 : 0;
    kinds.quads += edges == 4 ? 1 : 0;
  }
  return kinds;
}

// The quad's interior angle at `node`, or the largest double when it cannot be measured.
double AngleAt(VyrQelStObject* quad, VyrQelStNode* node)
{
  VyrIQelConnectivity* connectivity = quad->GetConnectivity();
  VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
  VyrQelStListOfObjects nodes(4);
  if (!engine || FAILED(static_cast<VyrQelStFace*>(quad)->LoadGE(engine, nodes)))
    return std::numeric_limits<double>::max();
  int count = 0;
  const double* angles = nullptr;
  // The place of the node in the loaded composition is also its index in the angles, so a node
  // outside the quad, or one beyond the returned count, has no angle to give.
  const int at = nodes.Find(node);
  if (at < 0 || FAILED(engine->GetNodesInteriorAngles(0, count, angles)) || !angles || at >= count)
    return std::numeric_limits<double>::max();
  return angles[at];
}

// A quad touches a curve when one of its edges belongs to a partition of dimension 1.
// SplitRotatingQuad5 keeps such quads out of its candidates.
bool OnBoundary(VyrQelStObject* quad)
{
  short n = 0;
  VyrQelStObject** edges = quad->GetFathers(n);
  for (int i = 0; edges && i < n; ++i)
  {
    VyrIQelStPartition* partition = edges[i]->GetPartition();
    if (partition && partition->GetDimension() == 1)
      return true;
  }
  return false;
}
}  // namespace

// Walks the nodes of the partition once and picks the split by the number of quads around the
// node: three go to SplitRotatingQuad3, five to SplitRotatingQuad5. `treated` counts the nodes
// handed to a split and `executed` adds up what the splits report, so a node whose split is
// refused raises only the first.
HRESULT VyrQelStSplit::SplitRotatingQuads(VyrIQelStPartition* partition, int& treated, int& executed,
                                          const VyrQelStQualityFilter* filter, int smoothing)
{
  treated = 0;
  executed = 0;
  if (!partition || !filter)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  const int dimension = partition->GetDimension();
  VyrQelStSplit split(studio, VyrQelStOperatorModeOptimization);
  VyrQelStQualityEvaluator evaluator(studio);
  if (VyrIQelCriteriaSet* set = studio->GetCriteriaSet())
    evaluator.SetCriteriaSet(set);

  VyrQelStListOfObjects faces(10);
  VyrQelStListOfObjects around(10);
  VyrQelStListOfObjects others(10);
  VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode);
  while (object)
  {
    // The next node is read before the faces around this one change, so the walk does not depend
    // on what the split does.
    VyrQelStObject* next = object->GetNext();
    VyrQelStNode* node = static_cast<VyrQelStNode*>(object);
    object = next;
    faces.Reset();
    node->GetLinkedFaces(faces, nullptr);
    const FaceKinds kinds = CountKinds(faces);
    // One triangle is enough to pass the node over, since both splits are meant for nodes with
    // quads only.
    if (kinds.trias > 0)
      continue;
    HRESULT result = S_OK;
    int done = 0;
    if (kinds.quads == 3)
    {
      if (dimension < 2)
        continue;
      ++treated;
      result = split.SplitRotatingQuad3(node, faces, kThreeQuadLevels, &evaluator, smoothing, done, filter);
    }
    else if (kinds.quads == 5)
    {
      ++treated;
      // Collects the nodes of the five quads without the centre, each once. Five quads closing
      // round a node give five neighbours and five opposite corners, so ten nodes are looked at
      // below.
      others.Reset();
      for (VyrQelStObject* face : faces)
      {
        VyrQelStListOfObjects composition(4);
        face->GetComposition(composition);
        for (VyrQelStObject* other : composition)
          if (other != node && !others.IsIn(other))
            others.Add(other);
      }
      bool nextToThree = false;
      for (VyrQelStNode* other : VyrTyped<VyrQelStNode>(others))
      {
        around.Reset();
        other->GetLinkedFaces(around, nullptr);
        const FaceKinds near = CountKinds(around);
        if (near.trias == 0 && near.quads == 3)
          nextToThree = true;
      }
      // A five-quad node that shares a quad with a three-quad node is left alone, and the count
      // raised above is taken back because no split was tried.
      if (nextToThree)
      {
        --treated;
        continue;
      }
      result = split.SplitRotatingQuad5(node, faces, kFiveQuadFlags, smoothing, done, filter);
    }
    else
    {
      continue;
    }
    if (FAILED(result))
      break;
    executed += done;
  }
  return S_OK;
}

// Tries the split of each face with the node as splitter, keeps the valid one with the lowest
// regularity value, then sets that face again and executes it. Returns S_FALSE with `executed` at
// 0 when there is no face or no valid split.
HRESULT VyrQelStSplit::SplitRotatingQuad3(VyrQelStNode* node, VyrQelStListOfObjects& faces, const int levels[3],
                                          VyrQelStQualityEvaluator* evaluator, int smoothing, int& executed,
                                          const VyrQelStQualityFilter* filter)
{
  executed = 0;
  if (!node || !evaluator)
    return E_INVALIDARG;
  const int count = faces.GetNumberOf();
  if (count == 0)
    return S_FALSE;
  // A face whose evaluation fails keeps 1.0, so that it still has a value to be sorted by.
  std::vector<double> values(static_cast<std::size_t>(count), 1.0);
  for (int i = 0; i < count; ++i)
    if (SUCCEEDED(evaluator->Init()) && SUCCEEDED(evaluator->AddElement(faces[i])) &&
        SUCCEEDED(evaluator->Evaluate()))
      values[static_cast<std::size_t>(i)] = evaluator->GetInfos()->_Worst;
  VyrQelStListOfObjects ordered(10);
  ordered.Add(faces);
  VYR_TRY(ordered.Sort(count, values.data()));
  ordered.Invert();

  VyrQelStFace* best = nullptr;
  double bestRegularity = std::numeric_limits<double>::max();
  for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(ordered))
  {
    SetObject(face);
    SetSpliter(node);
    if (TopologicalStatus() < VyrQelStOpTopologicallyValid ||
        GeometricalStatus(levels, filter, smoothing) != VyrQelStOpValid)
      continue;
    // The comparison is strict, so among faces of equal regularity the first in the sorted order
    // wins.
    if (_Infos._Regularity < bestRegularity)
    {
      bestRegularity = _Infos._Regularity;
      best = face;
    }
  }
  if (!best)
    return S_FALSE;
  // The operator still holds the last face tried, not the best one. Both statuses must be computed
  // again, because Execute works from the state they leave.
  SetObject(best);
  SetSpliter(node);
  if (TopologicalStatus() < VyrQelStOpTopologicallyValid ||
      GeometricalStatus(levels, filter, smoothing) < VyrQelStOpValid)
    return S_FALSE;
  return Execute(executed, nullptr);
}

// Around a five-quad node, splits a quad and then moves the resulting triangle that does not touch
// the node. The first candidate for which both steps succeed ends the search. A split whose
// triangle cannot be moved is undone by a merge before the next quad is tried.
HRESULT VyrQelStSplit::SplitRotatingQuad5(VyrQelStNode* node, VyrQelStListOfObjects& faces, const int* flags,
                                          int smoothing, int& executed, const VyrQelStQualityFilter* filter)
{
  executed = 0;
  if (!_Studio || !node || faces.GetNumberOf() == 0 || !flags)
    return E_INVALIDARG;
  std::vector<VyrQelStObject*> candidates;
  std::vector<double> angles;
  for (VyrQelStObject* face : faces)
  {
    if (face->GetNbOfFathers() != 4 || OnBoundary(face))
      continue;
    candidates.push_back(face);
    angles.push_back(AngleAt(face, node));
  }
  if (candidates.empty())
    return S_FALSE;
  std::vector<std::size_t> order(candidates.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  // Indices are sorted rather than the two arrays, so faces and angles stay paired. The quad with
  // the smallest angle at the node comes first, quads that could not be measured come last, and
  // equal angles keep the order of the faces.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return angles[a] < angles[b]; });

  VyrQelStMoveTriangle move(_Studio);
  VyrQelStMerge merge(_Studio, VyrQelStOperatorModeOptimization);
  for (std::size_t index : order)
  {
    VyrQelStFace* quad = static_cast<VyrQelStFace*>(candidates[index]);
    // The split cuts off the corner at the node: its splitter is the far end of the first edge
    // of the quad that has the node at one end.
    VyrQelStNode* splitter = nullptr;
    short n = 0;
    VyrQelStObject** edges = quad->GetFathers(n);
    for (int i = 0; edges && i < n && !splitter; ++i)
    {
      VyrQelStEdge* edge = static_cast<VyrQelStEdge*>(edges[i]);
      if (edge->GetStartNode() == node)
        splitter = edge->GetEndNode();
      else if (edge->GetEndNode() == node)
        splitter = edge->GetStartNode();
    }
    if (!splitter)
      continue;
    SetObject(quad);
    SetSpliter(splitter);
    if (TopologicalStatus() < VyrQelStOpTopologicallyValid ||
        GeometricalStatus(static_cast<unsigned char>(flags[1]), static_cast<unsigned char>(flags[0]),
                          static_cast<unsigned char>(flags[2]), filter, smoothing) != VyrQelStOpValid)
      continue;

    // Negative values mean "not measured". Without both evaluators, or when a load fails, one of
    // them stays at -1 and the candidate is skipped before anything is changed.
    double before = -1.0;
    double after = -1.0;
    if (_ShapeEvaluator && SUCCEEDED(LoadInitial(_ShapeEvaluator.get(), 1)))
      RegularityMeasure(_ShapeEvaluator.get(), before);
    // Clears the record of what is loaded before the split state is loaded for the second measure.
    _LoadedDiagonal = _LoadedWithNeighbours = -1;
    if (_Evaluator && SUCCEEDED(LoadSimulate(_Evaluator.get(), _Infos._Diagonal, 1)))
      RegularityMeasure(_Evaluator.get(), after);
    if (before < 0.0 || after < 0.0 || after > before + kRegularityAllowance)
      continue;
    // The regularity simulation replaced any smoothing of the check: the split keeps the nodes.
    _Infos._NodesMoved = 0;
    int count = 0;
    VYR_TRY(Execute(count, nullptr));
    if (!count)
      continue;

    VyrQelStFace* away = nullptr;
    // The diagonal leaves the node on one side only, so one of the two new triangles has the node
    // and the other, the one wanted here, has not.
    for (VyrQelStFace* triangle : _Infos._NewTriangles)
    {
      VyrQelStListOfObjects nodes(3);
      if (!away && triangle && SUCCEEDED(triangle->GetComposition(nodes)) && !nodes.IsIn(node))
        away = triangle;
    }
    if (away)
    {
      move.SetFace(away);
      int moved = 0;
      if (move.GeometricalStatus(2, 1, 1, filter, 1) == VyrQelStOpValid && SUCCEEDED(move.Execute(moved, nullptr)) &&
          moved)
      {
        // `executed` is set only here, once the triangle has really moved. A split that is taken
        // back is therefore not counted.
        executed = moved;
        return S_OK;
      }
    }
    // The triangle stays where it is: the split is taken back by merging its two triangles.
    VyrQelStFace* first = _Infos._NewTriangles[0];
    VyrQelStFace* second = _Infos._NewTriangles[1];
    VyrQelStEdge* common = first && second ? first->GetCommonEdge(second, nullptr) : nullptr;
    if (!common)
      return executed ? S_OK : S_FALSE;
    // The edge shared by the two triangles is the diagonal just made, and merging across it closes
    // the pair into a quad again. The loop then goes on with the other candidates and does not
    // return to this quad.
    merge.SetObject(common);
    int merged = 0;
    merge.Execute(merged, nullptr);
  }
  return executed ? S_OK : S_FALSE;
}
