// Mesh analysis of a face partition or a studio: element counts and ratings, edge-size deviation
// (lambda), closeness of defects (delta), interior-angle deviation (omicron) and the mesh-flow key
// figures. The node regularity (sigma) lives in its own source.
#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPart_var.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMeshServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStStack.h"
#include "VyrQelStTools.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <cmath>
#include <memory>

namespace
{
// With a target of 10, a face passes while its smallest size is at least 7 and its largest at most
// 14; both limits themselves still pass.
constexpr double kSmallSizeRatio = 0.7;
constexpr double kLargeSizeRatio = 1.4;
// How far the flow figures search around an irregular node. A defect in layer k adds 1/k², so one
// in the fifth layer still adds 0.04.
constexpr int kFlowDeltaLayers = 5;

// The caller owns the stack. The result is empty for a null studio, a failed creation or a null
// stack, so it has to be tested before use.
std::unique_ptr<VyrQelStStack> MakeStack(VyrIQelStudio* studio)
{
  VyrQelStStack* stack = nullptr;
  if (!studio || FAILED(studio->CreateStack(stack)))
    return nullptr;
  return std::unique_ptr<VyrQelStStack>(stack);
}

// Direction has to be given a vector to fill; the vector is dropped and its return value serves as
// the length.
double EdgeLength(const VyrQelStEdge* edge)
{
  double direction[3];
  return edge->Direction(direction);
}

// The shape is read from the number of fathers alone, so a face with another count is neither
// triangle nor quadrangle, and the same goes for null.
bool IsTriangle(const VyrQelStObject* face) { return face && face->GetNbOfFathers() == 3; }
bool IsQuadrangle(const VyrQelStObject* face) { return face && face->GetNbOfFathers() == 4; }

// (r - 1)^2 with r the smaller over the larger of the length and the target.
double DeviationTerm(double length, double target)
{
  // Dividing the smaller by the larger makes the term symmetric: lengths 5 and 20 against a target
  // of 10 both give 0.5 and so 0.25. A zero length gives the full 1. The target has to be
  // positive.
  const double ratio = length <= target ? length / target : target / length;
  return (ratio - 1.0) * (ratio - 1.0);
}

// The face partition whose work point places a node for the size map: the partition itself, or
// its first son when that is a face partition.
VyrIQelStPartition* FacePartitionFor(VyrIQelStPartition* partition)
{
  if (!partition)
    return nullptr;
  if (partition->GetDimension() == 2)
    return partition;
  // A partition that is not a face is judged by its first son alone; a face partition further down
  // the list is not looked for.
  unsigned int n = 0;
  VyrIQelStPartition** sons = partition->GetSons(n);
  if (n > 0 && sons && sons[0] && sons[0]->GetDimension() == 2)
    return sons[0];
  return nullptr;
}

// The size map's size at a node, the node being placed on the face partition's surface first
// when its position is not a surface point. False when it cannot be read.
bool SizeAtNode(VyrIQelSizeMap* sizeMap, VyrQelStNode* node, VyrIQelStPartition* facePartition, double& size)
{
  // A node that already carries a surface point is measured there. Otherwise the partition's work
  // point is moved onto the node's coordinates and located on the support, which overwrites
  // whatever that shared point held before.
  VyrQelPointOnSupport* position = node ? node->GetPosition() : nullptr;
  if (!position)
    return false;
  VyrQelPointOnSupport* point = position;
  if (!position->Is2DPointOnSupport())
  {
    point = facePartition ? facePartition->GetWorkPoint() : nullptr;
    if (!point)
      return false;
    point->SetCoordinates(position->GetCoordinates());
    point->LocateOnSupport(nullptr, 1);
    // The cast below is unchecked, so a point that LocateOnSupport did not turn into a surface
    // point has to be turned away here.
    if (!point->Is2DPointOnSupport())
      return false;
  }
  return SUCCEEDED(sizeMap->GetSize(static_cast<const VyrQel2DPointOnSupport*>(point), size));
}

// The target size at an edge: the mesh size, or the geometric mean of the size map's sizes at its
// ends, the mesh size standing in for an end whose size cannot be read (so that an edge whose ends
// give no size keeps the mesh size as its target). False for an edge without its two nodes (skipped
// by the callers).
bool TargetAt(VyrQelStEdge* edge, double meshSize, VyrIQelSizeMap* sizeMap, VyrIQelStPartition* facePartition,
              double& target)
{
  // Set first, so that without a size map the mesh size is the answer, and the test for two nodes
  // is not reached.
  target = meshSize;
  if (!sizeMap)
    return true;
  if (!edge->GetFathers() || edge->GetNbOfFathers() < 2)
    return false;
  VyrQelStNode* first = edge->GetStartNode();
  VyrQelStNode* second = edge->GetEndNode();
  // Resolved once for both ends, since their positions may both need the work point. It may be
  // null, and then an end that is not a surface point falls back to the mesh size.
  VyrIQelStPartition* placing = FacePartitionFor(facePartition);
  double firstSize = 0.0;
  if (!SizeAtNode(sizeMap, first, placing, firstSize))
    firstSize = meshSize;
  double secondSize = 0.0;
  if (!SizeAtNode(sizeMap, second, placing, secondSize))
    secondSize = meshSize;
  // Sizes 4 and 9 give a target of 6, not the 6.5 of a plain average.
  target = std::sqrt(firstSize * secondSize);
  // True for a target too small to change 1.0, about 1e-16 and below. Replacing it keeps a
  // vanishing size out of the division in DeviationTerm.
  if (target + 1.0 == 1.0)
    target = meshSize;
  return true;
}

// Rates one face alone with the reused evaluator.
void RateFace(VyrQelStQualityEvaluator& evaluator, VyrQelStObject* face, int& bad, double& quality, double& second)
{
  // The results are zeroed first, so a face that cannot be rated comes back as not bad, with
  // quality and second value 0.
  bad = 0;
  quality = 0.0;
  second = 0.0;
  // The evaluator is reused from face to face; starting it anew leaves this face as the element
  // read at index 0 below.
  evaluator.Init();
  if (FAILED(evaluator.AddElement(face)) || FAILED(evaluator.Evaluate()))
    return;
  const VyrQelStQEInfo* infos = evaluator.GetInfos();
  bad = infos->_NbBad;
  if (infos->_NbElements > 0 && infos->_Elements)
  {
    quality = infos->_Elements[0]._Quality;
    second = infos->_Elements[0]._Second;
  }
}

// Running totals over the faces of an analysis. A higher quality value is the worse one, hence the
// maximum in `worst`.
struct FaceSums
{
  int trias = 0;
  int quads = 0;
  int bad = 0;
  int faces = 0;
  double worst = 0.0;
  double secondSum = 0.0;

  void Add(VyrQelStQualityEvaluator& evaluator, VyrQelStObject* face)
  {
    // A face of another shape raises neither count, yet it is rated and included in `faces` below.
    if (IsTriangle(face))
      ++trias;
    else if (IsQuadrangle(face))
      ++quads;
    int faceBad = 0;
    double quality = 0.0;
    double second = 0.0;
    RateFace(evaluator, face, faceBad, quality, second);
    bad += faceBad;
    if (quality > worst)
      worst = quality;
    secondSum += second;
    ++faces;
  }
};

// Totals over nodes, regular ones included, so that they dilute the mean. Irregularities 1, -1, 0
// and 2 give a sum of 6 over 4 nodes, and WriteAnalysis turns that into a regularity of about
// 1.22.
struct NodeSums
{
  double sum = 0.0;
  double weightedSum = 0.0;
  int count = 0;

  void Add(VyrQelStObject* object, bool weighted)
  {
    int irregularity = 0;
    int weight = 0;
    // No angle engine is passed, so the node's own angle computation is used.
    VyrQelStAnalyzeMesh::ComputeMeshRegularity(static_cast<VyrQelStNode*>(object), irregularity, nullptr,
                                               &weight);
    ++count;
    if (irregularity == 0)
      return;
    // Widened to double before multiplying, so the square cannot overflow an int. Squaring also
    // keeps surplus and missing faces from cancelling out.
    const double square = static_cast<double>(irregularity) * irregularity;
    sum += square;
    if (weighted && weight != 0)
      weightedSum += weight * square;
  }
};

// Totals for lambda as AnalyzeMesh and the flow figures build it: the deviation terms and the
// number of edges listed.
struct EdgeSums
{
  double terms = 0.0;
  int listed = 0;

  void Add(VyrQelStObject* object, double meshSize, VyrIQelSizeMap* sizeMap, VyrIQelStPartition* facePartition)
  {
    // Counted before the tests below, so an edge without a partition or a target enlarges the
    // divisor and adds no term. ComputeMeshLambda differs: it counts measured edges alone.
    ++listed;
    auto* edge = static_cast<VyrQelStEdge*>(object);
    if (!edge->GetPartition())
      return;
    double target = meshSize;
    // Without a given partition, the edge's own one places its nodes for the size map.
    if (!TargetAt(edge, meshSize, sizeMap, facePartition ? facePartition : edge->GetPartition(), target))
      return;
    terms += DeviationTerm(EdgeLength(edge), target);
  }
};

// Turns the sums into the reported figures. The divisor of the average is passed in because the
// two AnalyzeMesh overloads take their face count from different places. Figures without edges or
// nodes are left alone, so the caller has to clear them with ClearAnalysis first.
void WriteAnalysis(const FaceSums& faces, double averageDivisor, const EdgeSums& edges, const NodeSums& nodes,
                   int& nbTrias, int& nbQuads, int& nbBad, double& worst, double& average, double& regularity,
                   double& lambda, double* regularitySum, double* weightedRegularity, double* weightedSum)
{
  nbTrias = faces.trias;
  nbQuads = faces.quads;
  nbBad = faces.bad;
  worst = faces.worst;
  average = averageDivisor > 0.0 ? faces.secondSum / averageDivisor : 0.0;
  // An average of -1 tells a mesh without triangles and quadrangles apart from one whose average
  // is really 0.
  if (faces.trias == 0 && faces.quads == 0)
    average = -1.0;
  if (edges.listed > 0)
    lambda = std::sqrt(edges.terms / edges.listed);
  if (nodes.count > 0)
  {
    if (regularitySum)
      *regularitySum = nodes.sum;
    regularity = std::sqrt(nodes.sum / nodes.count);
    if (weightedSum)
      *weightedSum = nodes.weightedSum;
    // The weighted sum is divided by the plain node count, not by the sum of the weights.
    if (weightedRegularity)
      *weightedRegularity = std::sqrt(nodes.weightedSum / nodes.count);
  }
}

// Runs before any argument check in both overloads, so that the results are defined on every
// return. The three pointers are optional.
void ClearAnalysis(int& nbTrias, int& nbQuads, int& nbBad, double& worst, double& average, double& regularity,
                   double& lambda, double* regularitySum, double* weightedRegularity, double* weightedSum)
{
  nbTrias = nbQuads = nbBad = 0;
  worst = average = regularity = lambda = 0.0;
  if (regularitySum)
    *regularitySum = 0.0;
  if (weightedRegularity)
    *weightedRegularity = 0.0;
  if (weightedSum)
    *weightedSum = 0.0;
}

// Whether one of the node's elements is a triangle other than `except`; the first one found.
VyrQelStObject* TriangleAt(VyrQelStObject* node, const VyrQelStObject* except, VyrQelStListOfObjects& scratch)
{
  // Whatever the caller kept in `scratch` is lost here, so it must not be a list that is being
  // walked.
  scratch.Reset();
  node->GetAllElements(scratch);
  // The dimension is tested besides the father count, so an element that is not a face cannot pass
  // as a triangle.
  for (VyrQelStObject* element : scratch)
    if (element != except && element->GetDimension() == 2 && IsTriangle(element))
      return element;
  return nullptr;
}

// Too many and too few faces both count as irregular.
bool IsIrregular(VyrQelStObject* node)
{
  int irregularity = 0;
  VyrQelStAnalyzeMesh::ComputeMeshRegularity(static_cast<VyrQelStNode*>(node), irregularity);
  return irregularity != 0;
}

// The interior-angle term of each angle of a face; false when the face has no engine.
bool AddAngleTerms(VyrQelStObject* object, VyrQelStListOfObjects& scratch, double& sum, int& count)
{
  VyrIQelConnectivity* connectivity = object->GetConnectivity();
  VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
  if (!engine)
    return false;
  // LoadGE loads the face into the connectivity's engine, so the angles read below are valid for
  // this face only until another face is loaded.
  scratch.Reset();
  if (FAILED(static_cast<VyrQelStFace*>(object)->LoadGE(engine, scratch)))
    return false;
  int n = 0;
  const double* angles = nullptr;
  // Missing angles are not a failure: the face adds no term and the caller goes on.
  if (FAILED(engine->GetNodesInteriorAngles(0, n, angles)) || !angles)
    return true;
  for (int i = 0; i < n; ++i)
  {
    // The steps fold an angle into 0 to 90 degrees, 90 being ideal. An angle of 60 gives (1 -
    // 60/90)², about 0.11; 120 folds back to 60 and gives the same; 90 gives 0.
    double angle = angles[i];
    if (angle < 0.0)
      angle += 360.0;
    // A reflex angle gets the full term of 1. This has to come before the next fold, which would
    // turn 200 into -20 and give a term above 1.
    if (angle > 180.0)
      angle = 0.0;
    if (angle > 90.0)
      angle = 180.0 - angle;
    const double term = 1.0 - angle / 90.0;
    sum += term * term;
    ++count;
  }
  return true;
}

// The counts and shares of the mesh-flow figures over a set of faces.
struct FlowCounts
{
  int faces = 0;
  int trias = 0;
  int bad = 0;
  int poorSize = 0;
  int distorted = 0;
  int sharedTrias = 0;

  // Adds one face to the counts. `scratch` receives the face's nodes and `sons` the neighbours of
  // one node; they have to be two lists, because the first is walked while the second is refilled.
  void Add(VyrQelStQualityEvaluator& evaluator, VyrQelStObject* face, double target, VyrQelStListOfObjects& scratch,
           VyrQelStListOfObjects& sons)
  {
    ++faces;
    const bool triangle = IsTriangle(face);
    if (triangle)
      ++trias;
    int faceBad = 0;
    double quality = 0.0;
    double second = 0.0;
    RateFace(evaluator, face, faceBad, quality, second);
    // Counts the face once however many defects the evaluator reports, unlike FaceSums, which adds
    // up the reported numbers.
    if (faceBad > 0)
      ++bad;
    VyrIQelConnectivity* connectivity = face->GetConnectivity();
    VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
    scratch.Reset();
    // A face that cannot be loaded stays in the counts of faces, triangles and bad faces, and so
    // in the divisor of the shares, but gets no size, distortion or neighbour test.
    if (!engine || FAILED(static_cast<VyrQelStFace*>(face)->LoadGE(engine, scratch)))
      return;
    // One count per face, even when it is both too small and too large.
    if (engine->GetSmallestSize() < kSmallSizeRatio * target || engine->GetLargestSize() > kLargeSizeRatio * target)
      ++poorSize;
    int n = 0;
    const double* angles = nullptr;
    if (SUCCEEDED(engine->GetNodesInteriorAngles(0, n, angles)) && angles)
    {
      // Angles from 30 to 90 degrees are accepted in a triangle and from 60 to 120 in a
      // quadrangle, limits included. They are compared unfolded, so a negative angle counts as
      // distorted.
      const double low = n == 3 ? 30.0 : 60.0;
      const double high = n == 3 ? 90.0 : 120.0;
      bool isDistorted = false;
      // With another number of angles the face is not counted as distorted.
      if (n == 3 || n == 4)
        for (int i = 0; i < n; ++i)
          if (angles[i] < low || angles[i] > high)
            isDistorted = true;
      if (isDistorted)
        ++distorted;
    }
    if (!triangle)
      return;
    // LoadGE has left the face's nodes in `scratch`. One common node is enough to share: two
    // triangles touching at a corner are both counted when each gets its turn.
    for (VyrQelStObject* node : scratch)
    {
      sons.Reset();
      node->GetAllSons(sons);
      bool shared = false;
      for (VyrQelStObject* son : sons)
        if (son != face && son->GetDimension() == 2 && IsTriangle(son))
          shared = true;
      if (shared)
      {
        ++sharedTrias;
        // Stops at the first shared node, so a triangle with neighbours at all three corners still
        // counts once.
        break;
      }
    }
  }
};

// Collects the faces VyrQelStComputeRotatingQuad lists for the node when one of its first two
// results is set. The other two results are not consulted.
void AddRotatingQuads(VyrQelStObject* node, VyrQelStListOfObjects& scratch, VyrQelStListOfObjects& rotating)
{
  int first = 0;
  int second = 0;
  int third = 0;
  int fourth = 0;
  scratch.Reset();
  VyrQelStComputeRotatingQuad(static_cast<VyrQelStNode*>(node), scratch, first, second, third, fourth, 0);
  if (first || second)
    for (VyrQelStObject* face : scratch)
      rotating.FindOrAdd(face);
}

// A percentage: 3 of 12 gives 25. An empty whole gives 0 instead of a division by zero.
float Share(int part, int whole) { return whole > 0 ? static_cast<float>(part) * 100.0f / whole : 0.0f; }

// The shares have different wholes. With 100 faces, 10 of them triangles, 4 shared triangles and 9
// rotating quads, the shared share is 40 of the triangles, the rotating share 10 of the quads and
// the irregular share 13 of all faces. The key strings have to be looked up exactly as spelled
// here.
void WriteFlowShares(const FlowCounts& counts, int rotatingQuads, VyrQelStAnalyzeMesh::IntFigures& ints,
                     VyrQelStAnalyzeMesh::DoubleFigures& doubles)
{
  // Everything that is not a triangle counts as a quad here, whatever its father count.
  const int quads = counts.faces - counts.trias;
  ints[VyrString("NbTria")] = counts.trias;
  ints[VyrString("NbQuad")] = quads;
  ints[VyrString("NbBad")] = counts.bad;
  doubles[VyrString("% Bad")] = Share(counts.bad, counts.faces);
  doubles[VyrString("% PoorSize")] = Share(counts.poorSize, counts.faces);
  doubles[VyrString("% Distorded")] = Share(counts.distorted, counts.faces);
  doubles[VyrString("% Tria")] = Share(counts.trias, counts.faces);
  doubles[VyrString("% SharedTria")] = Share(counts.sharedTrias, counts.trias);
  doubles[VyrString("% RotatingQuad")] = Share(rotatingQuads, quads);
  doubles[VyrString("% Irregular")] = Share(counts.sharedTrias + rotatingQuads, counts.faces);
}

// The criteria set of the studio's mesh, when the studio stands on a mesh part that has one.
void UseMeshCriteria(VyrIQelStudio* studio, VyrQelStQualityEvaluator& evaluator)
{
  // The handle is null when the studio's base is no mesh part; the evaluator then keeps the
  // criteria it already has.
  VyrIQelMeshPart_var part(studio->GetBase());
  if (!part)
    return;
  if (VyrIQelCriteriaSet* set = VyrQelMeshServices::GetCriteriaSet(part->GetMesh()))
    evaluator.SetCriteriaSet(set);
}
}  // namespace

VyrQelStAnalyzeMesh::VyrQelStAnalyzeMesh(VyrIQelStudio* studio) : _Studio(studio)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStAnalyzeMesh");
}

VyrQelStAnalyzeMesh::~VyrQelStAnalyzeMesh() { VyrQelTraceServices::RegisterObject(2, this, "VyrQelStAnalyzeMesh"); }

// Rates the partition's faces, then gathers its edges and nodes through one stack. The results
// stay cleared until WriteAnalysis at the end, so a failure on the way leaves no half-filled
// figures.
HRESULT VyrQelStAnalyzeMesh::AnalyzeMesh(VyrIQelStPartition* partition, int& nbTrias, int& nbQuads, int& nbBad,
                                         double& worst, double& average, double& regularity, double& lambda,
                                         double* regularitySum, double* weightedRegularity, double* weightedSum)
{
  ClearAnalysis(nbTrias, nbQuads, nbBad, worst, average, regularity, lambda, regularitySum, weightedRegularity,
                weightedSum);
  if (!partition)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  const double meshSize = studio->GetMeshSize();
  VyrIQelSizeMap* sizeMap = studio->GetSizeMap();

  VyrQelStQualityEvaluator evaluator(studio);
  FaceSums faces;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    faces.Add(evaluator, face);

  std::unique_ptr<VyrQelStStack> stack = MakeStack(studio);
  if (!stack)
    return VYR_FAIL("the studio does not create a stack");
  EdgeSums edges;
  VYR_TRY(partition->GetAllComposition(VyrQelStTypeEdge, *stack));
  int n = 0;
  VyrQelStObject** table = stack->GetTable(n);
  for (int i = 0; i < n; ++i)
    if (table[i])
      edges.Add(table[i], meshSize, sizeMap, partition);

  // The stack is reused for the nodes. Edges left in it would be cast to nodes by NodeSums::Add.
  stack->Reset();
  NodeSums nodes;
  VYR_TRY(partition->GetAllComposition(VyrQelStTypeNode, *stack));
  // The table is fetched again because the stack has been refilled since the last call.
  table = stack->GetTable(n);
  for (int i = 0; i < n; ++i)
    if (table[i])
      nodes.Add(table[i], weightedSum || weightedRegularity);

  WriteAnalysis(faces, partition->GetNumberOf(VyrQelStTypeFace), edges, nodes, nbTrias, nbQuads, nbBad, worst,
                average, regularity, lambda, regularitySum, weightedRegularity, weightedSum);
  return S_OK;
}

// Adds up all partitions before any root is taken, so a large partition weighs more than a small
// one. Each partition contributes its own composition, where the other overload asks for the full
// one.
HRESULT VyrQelStAnalyzeMesh::AnalyzeMesh(VyrIQelStudio* studio, int& nbTrias, int& nbQuads, int& nbBad,
                                         double& worst, double& average, double& regularity, double& lambda,
                                         double* regularitySum, double* weightedRegularity, double* weightedSum)
{
  ClearAnalysis(nbTrias, nbQuads, nbBad, worst, average, regularity, lambda, regularitySum, weightedRegularity,
                weightedSum);
  if (!studio)
    return E_INVALIDARG;
  const double meshSize = studio->GetMeshSize();
  VyrIQelSizeMap* sizeMap = studio->GetSizeMap();

  VyrQelStQualityEvaluator evaluator(studio);
  FaceSums faces;
  EdgeSums edges;
  NodeSums nodes;
  VyrQelStListOfObjects objects(100);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    objects.Reset();
    partition->GetComposition(VyrQelStTypeFace, objects);
    for (VyrQelStObject* face : objects)
      faces.Add(evaluator, face);
  }
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    objects.Reset();
    partition->GetComposition(VyrQelStTypeEdge, objects);
    for (VyrQelStObject* edge : objects)
      edges.Add(edge, meshSize, sizeMap, nullptr);
  }
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    objects.Reset();
    partition->GetComposition(VyrQelStTypeNode, objects);
    for (VyrQelStObject* node : objects)
      nodes.Add(node, weightedSum || weightedRegularity);
  }
  // The divisor of the average is the number of faces actually rated.
  WriteAnalysis(faces, faces.faces, edges, nodes, nbTrias, nbQuads, nbBad, worst, average, regularity, lambda,
                regularitySum, weightedRegularity, weightedSum);
  return S_OK;
}

// Measures the listed edges, and is the overload the other two end in. The limits are strict, so a
// length equal to `minSize` or `maxSize` is in neither count. Lengths 5 and 10 against a target of
// 10 give a mean of 7.5 and a lambda of about 0.35.
HRESULT VyrQelStAnalyzeMesh::ComputeMeshLambda(VyrQelStListOfObjects& edges, double meshSize, double minSize,
                                               double maxSize, int& nbEdges, int& nbBelow, int& nbAbove,
                                               double& meanLength, double& lambda, VyrIQelSizeMap* sizeMap)
{
  nbEdges = nbBelow = nbAbove = 0;
  meanLength = lambda = 0.0;
  // Written as a negation so that a NaN is refused along with zero and negative sizes.
  if (!(meshSize > 0.0))
    return E_INVALIDARG;
  double lengths = 0.0;
  double terms = 0.0;
  for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(edges))
  {
    if (!edge || !edge->GetPartition())
      continue;
    double target = meshSize;
    if (!TargetAt(edge, meshSize, sizeMap, edge->GetPartition(), target))
      continue;
    const double length = EdgeLength(edge);
    ++nbEdges;
    if (length < minSize)
      ++nbBelow;
    if (length > maxSize)
      ++nbAbove;
    lengths += length;
    terms += DeviationTerm(length, target);
  }
  // S_FALSE is still a success code: the figures are zero because no edge could be measured.
  if (nbEdges == 0)
    return S_FALSE;
  meanLength = lengths / nbEdges;
  lambda = std::sqrt(terms / nbEdges);
  return S_OK;
}

HRESULT VyrQelStAnalyzeMesh::ComputeMeshLambda(VyrIQelStPartition* partition, double meshSize, double minSize,
                                               double maxSize, int& nbEdges, int& nbBelow, int& nbAbove,
                                               double& meanLength, double& lambda, VyrIQelSizeMap* sizeMap)
{
  nbEdges = nbBelow = nbAbove = 0;
  meanLength = lambda = 0.0;
  if (!partition)
    return E_INVALIDARG;
  VyrQelStListOfObjects edges(100);
  VYR_TRY(partition->GetComposition(VyrQelStTypeEdge, edges));
  // The S_FALSE of a partition without measurable edges is passed on unchanged.
  return ComputeMeshLambda(edges, meshSize, minSize, maxSize, nbEdges, nbBelow, nbAbove, meanLength, lambda,
                           sizeMap);
}

HRESULT VyrQelStAnalyzeMesh::ComputeMeshLambda(VyrIQelStudio* studio, double meshSize, double minSize,
                                               double maxSize, int& nbEdges, int& nbBelow, int& nbAbove,
                                               double& meanLength, double& lambda, VyrIQelSizeMap* sizeMap)
{
  nbEdges = nbBelow = nbAbove = 0;
  meanLength = lambda = 0.0;
  if (!studio)
    return E_INVALIDARG;
  double lengths = 0.0;
  double squares = 0.0;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    int count = 0;
    int below = 0;
    int above = 0;
    double mean = 0.0;
    double partial = 0.0;
    const HRESULT measured =
        ComputeMeshLambda(partition, meshSize, minSize, maxSize, count, below, above, mean, partial, sizeMap);
    // S_FALSE passes this test, and such a partition adds zeros. On a real failure the counts
    // gathered so far stay in the results while the mean and lambda are still 0.
    if (FAILED(measured))
      return measured;
    nbEdges += count;
    nbBelow += below;
    nbAbove += above;
    lengths += count * mean;
    // Undoes the partition's root and mean to get its sum of terms back. Ten edges at 0.3 and
    // thirty at 0.1 give 0.9 + 0.3 over 40, about 0.17, where averaging the two lambdas would give
    // 0.2.
    squares += count * partial * partial;
  }
  if (nbEdges == 0)
    return S_FALSE;
  meanLength = lengths / nbEdges;
  lambda = std::sqrt(squares / nbEdges);
  return S_OK;
}

// Takes each defect node as a seed and looks for the nearest other defect within `nbLayers`
// layers. Mode 0 seeds on irregular nodes, other modes on nodes with a triangle. A hit in layer k
// adds 1/k², no hit adds 0. Two seeds with hits in layers 1 and 2 give the root of 1.25 / 2, about
// 0.79.
HRESULT VyrQelStAnalyzeMesh::ComputeDelta(VyrIQelStudio* studio, VyrIQelStPartition* partition, int nbLayers,
                                          double& delta, int mode)
{
  delta = 0.0;
  if (!studio || nbLayers < 1)
    return E_INVALIDARG;

  // The seeds, and with a partition the nodes already found as a layer defect.
  VyrQelStListOfObjects seeds(100);
  std::unique_ptr<VyrQelStStack> done;
  if (partition)
  {
    std::unique_ptr<VyrQelStStack> all = MakeStack(studio);
    done = MakeStack(studio);
    if (!all || !done)
      return VYR_FAIL("the studio does not create the stacks");
    VYR_TRY(partition->GetAllComposition(VyrQelStTypeNode, *all));
    VYR_TRY(seeds.Add(*all));
  }
  else
  {
    for (VyrIQelStPartition* each = studio->GetFirstPartition(); each; each = each->GetNext())
      for (VyrQelStObject* node = each->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
        VYR_TRY(seeds.Add(node));
  }

  VyrQelStListOfObjects layers(100);
  VyrQelStListOfObjects scratch(20);
  // Layer k runs from starts[k] to starts[k + 1], so the last layer reads index nbLayers + 1 and
  // the table needs two entries more than there are layers.
  std::vector<int> starts(static_cast<std::size_t>(nbLayers) + 2, 0);
  double sum = 0.0;
  int defects = 0;
  for (VyrQelStObject* seed : seeds)
  {
    // With a partition, a node already found as some seed's neighbour does not become a seed
    // itself. Over a whole studio there is no such list, and both nodes of a pair are seeds.
    if (!seed || (done && done->IsIn(seed)))
      continue;
    VyrQelStObject* seedTriangle = nullptr;
    if (mode == 0)
    {
      if (!IsIrregular(seed))
        continue;
    }
    else
    {
      seedTriangle = TriangleAt(seed, nullptr, scratch);
      if (!seedTriangle)
        continue;
    }
    // Counted before the layers are read, so a seed whose layers cannot be read still enters the
    // divisor.
    ++defects;

    layers.Reset();
    if (FAILED(seed->GetLayerNodes(nbLayers, layers, partition, partition ? 1 : 0, starts.data())))
      continue;
    bool found = false;
    // Goes from the nearest layer outwards and stops both loops at the first hit, so a seed adds
    // at most one term.
    for (int k = 1; k <= nbLayers && !found; ++k)
      for (int i = starts[k]; i < starts[k + 1] && i < layers.GetNumberOf() && !found; ++i)
      {
        VyrQelStObject* node = layers[i];
        if (!node || node == seed)
          continue;
        bool defect = false;
        if (mode == 0)
          defect = IsIrregular(node);
        // From mode 2 on, a node on a support below dimension 2, such as a curve, counts as a
        // defect too.
        if (!defect && mode >= 2)
          defect = node->GetSupportDimension() < 2;
        // The seed's own triangle is left out; otherwise its other corners would report it as a
        // neighbouring defect in the first layer.
        if (!defect && mode >= 1)
          defect = TriangleAt(node, seedTriangle, scratch) != nullptr;
        if (!defect)
          continue;
        sum += 1.0 / (static_cast<double>(k) * k);
        found = true;
        if (done)
          done->PushTop(node);
      }
  }
  delta = defects > 0 ? std::sqrt(sum / defects) : 0.0;
  return S_OK;
}

HRESULT VyrQelStAnalyzeMesh::ComputeOmicron(VyrIQelStudio* studio, VyrIQelStPartition* partition, double& omicron)
{
  omicron = 0.0;
  if (!studio)
    return E_INVALIDARG;
  VyrQelStListOfObjects faces(100);
  VyrQelStListOfObjects scratch(10);
  double sum = 0.0;
  int count = 0;
  // With a partition the loop body runs once; without one it walks the studio's partitions.
  for (VyrIQelStPartition* each = partition ? partition : studio->GetFirstPartition(); each;
       each = partition ? nullptr : each->GetNext())
  {
    faces.Reset();
    each->GetComposition(VyrQelStTypeFace, faces);
    for (VyrQelStObject* face : faces)
      if (!AddAngleTerms(face, scratch, sum, count))
      {
        // On this error the result is the bare sum so far, not a root mean, and is not comparable
        // with a successful one.
        omicron = sum;
        return E_UNEXPECTED;
      }
  }
  omicron = count > 0 ? std::sqrt(sum / count) : 0.0;
  return S_OK;
}

// Collects the face counts first, then the rotating quads, and writes to the maps only once there
// is a face to report. The deviation measures follow from their own passes over the studio.
HRESULT VyrQelStAnalyzeMesh::ComputeMeshFlowKPIs(VyrIQelStudio* studio, IntFigures& counts, DoubleFigures& ratios,
                                                 double targetSize)
{
  if (!studio)
    return E_INVALIDARG;
  // A target of zero or less means the studio's mesh size.
  const double target = targetSize > 0.0 ? targetSize : studio->GetMeshSize();
  VyrQelStQualityEvaluator evaluator(studio);
  UseMeshCriteria(studio, evaluator);

  FlowCounts flow;
  VyrQelStListOfObjects objects(100);
  VyrQelStListOfObjects scratch(10);
  VyrQelStListOfObjects sons(20);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    objects.Reset();
    partition->GetComposition(VyrQelStTypeFace, objects);
    for (VyrQelStObject* face : objects)
      flow.Add(evaluator, face, target, scratch, sons);
  }
  // One list for the whole studio, so a quad reached from nodes of different partitions is counted
  // once.
  VyrQelStListOfObjects rotating(20);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      AddRotatingQuads(node, scratch, rotating);
  if (flow.faces == 0)
    return S_FALSE;

  counts[VyrString("NbNode")] = static_cast<std::int32_t>(studio->GetNumberOf(VyrQelStTypeNode));
  counts[VyrString("NbEdge")] = static_cast<std::int32_t>(studio->GetNumberOf(VyrQelStTypeEdge));
  counts[VyrString("NbElem")] = static_cast<std::int32_t>(studio->GetNumberOf(VyrQelStTypeFace));
  WriteFlowShares(flow, rotating.GetNumberOf(), counts, ratios);

  double sigma = 0.0;
  ComputeMeshRegularity(studio, sigma);
  ratios[VyrString("Sigma")] = sigma;
  EdgeSums edges;
  // DeviationTerm divides by the target, so without a positive one lambda is reported as 0. No
  // size map is passed: the edges are held against this one target.
  if (target > 0.0)
    for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    {
      objects.Reset();
      partition->GetComposition(VyrQelStTypeEdge, objects);
      for (VyrQelStObject* edge : objects)
        edges.Add(edge, target, nullptr, nullptr);
    }
  ratios[VyrString("Lambda")] = edges.listed > 0 ? std::sqrt(edges.terms / edges.listed) : 0.0;
  double delta = 0.0;
  ComputeDelta(studio, nullptr, kFlowDeltaLayers, delta, 0);
  ratios[VyrString("Delta")] = delta;
  double omicron = 0.0;
  ComputeOmicron(studio, nullptr, omicron);
  ratios[VyrString("Omicron")] = omicron;
  return S_OK;
}

// The same figures for a chosen set of faces, with nodes and edges taken from the fathers of those
// faces. Regularity is still worked out per node without regard to the list, so faces outside it
// can influence sigma.
HRESULT VyrQelStAnalyzeMesh::ComputeMeshFlowKPIs(VyrQelStListOfObjects& faces, IntFigures& counts,
                                                 DoubleFigures& ratios, double targetSize)
{
  if (faces.GetNumberOf() == 0)
    return E_INVALIDARG;
  // The first face decides the studio for the whole list; a null first entry fails the call even
  // when later entries are valid.
  VyrIQelStPartition* first = faces[0] ? faces[0]->GetPartition() : nullptr;
  VyrIQelStudio* studio = first ? first->GetStudio() : nullptr;
  if (!studio)
    return VYR_FAIL("the first face has no partition or studio");
  const double target = targetSize > 0.0 ? targetSize : studio->GetMeshSize();
  VyrQelStQualityEvaluator evaluator(studio);
  UseMeshCriteria(studio, evaluator);

  FlowCounts flow;
  VyrQelStListOfObjects scratch(10);
  VyrQelStListOfObjects sons(20);
  for (VyrQelStObject* face : faces)
    if (face)
      flow.Add(evaluator, face, target, scratch, sons);

  VyrQelStListOfObjects fathers(100);
  VYR_TRY(faces.GetAllFathers(fathers));
  // The fathers come as one mixed list; it is copied twice because filtering by dimension changes
  // the list itself.
  VyrQelStListOfObjects nodes(fathers);
  nodes.FilterDimension(0);
  VyrQelStListOfObjects edgeList(fathers);
  edgeList.FilterDimension(1);
  VyrQelStListOfObjects rotating(20);
  for (VyrQelStObject* node : nodes)
    AddRotatingQuads(node, scratch, rotating);
  if (flow.faces == 0)
    return S_FALSE;

  counts[VyrString("NbNode")] = nodes.GetNumberOf();
  counts[VyrString("NbEdge")] = edgeList.GetNumberOf();
  counts[VyrString("NbElem")] = faces.GetNumberOf();
  WriteFlowShares(flow, rotating.GetNumberOf(), counts, ratios);

  NodeSums sigma;
  for (VyrQelStObject* node : nodes)
    sigma.Add(node, false);
  ratios[VyrString("Sigma")] = sigma.count > 0 ? std::sqrt(sigma.sum / sigma.count) : 0.0;
  EdgeSums edges;
  if (target > 0.0)
    for (VyrQelStObject* edge : edgeList)
      edges.Add(edge, target, nullptr, nullptr);
  ratios[VyrString("Lambda")] = edges.listed > 0 ? std::sqrt(edges.terms / edges.listed) : 0.0;
  // Delta is not computed for a set of faces; the key is still written, so readers find it in both
  // variants.
  ratios[VyrString("Delta")] = 0.0;
  double sum = 0.0;
  int count = 0;
  for (VyrQelStObject* face : faces)
    if (face && !AddAngleTerms(face, scratch, sum, count))
    {
      // The figures written above stay in the maps although the call fails, and this entry holds
      // the bare sum.
      ratios[VyrString("Omicron")] = sum;
      return E_UNEXPECTED;
    }
  ratios[VyrString("Omicron")] = count > 0 ? std::sqrt(sum / count) : 0.0;
  return S_OK;
}
