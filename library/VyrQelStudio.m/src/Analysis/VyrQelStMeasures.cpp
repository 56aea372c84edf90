// Measures of a studio mesh that change nothing in it (beyond the quality flags of the host's
// elements): face, partition and studio quality, edge sizes, the sag between two nodes of a curve,
// short edges, elements too low or too narrow for the minimum size, face normals, quadrangle
// validity and the nodes that left their support.
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStTools.h"
#include "VyrQelStVisu.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cfloat>
#include <memory>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* kSeparator = "-----------------------\n";
// Tested with a strict greater-than in CheckQuadValidity, so a quadrangle at exactly 179.0 is
// still accepted; the same goes for the warp limit below.
constexpr double kMaxQuadAngle = 179.0;
constexpr double kMaxQuadWarp = 60.0;
// The factor multiplies the studio's tolerance when nodes are compared with their support: with a
// tolerance of 0.1, a node at distance 0.5 is left out and one at 0.6 is kept.
constexpr double kRelaxedDistanceRatio = 5.0;  // of the geometric tolerance
constexpr int kRelaxedColour = 248;

// The numbers are passed as plain int to VyrQelElementServices::SetQuality, so renumbering them
// changes what the host's elements receive.
enum HostQuality : int
{
  Good = 0,
  Poor = 1,
  Bad = 2,
};

// The pointer may be null when no trace is set up, so test it before printing.
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// Takes the length from the return value of Direction; the vector it fills is dropped.
double EdgeLength(const VyrQelStEdge* edge)
{
  double direction[3];
  return edge->Direction(direction);
}

// One bad result outweighs the warnings: _NbBad 1 with _NbWarning 3 gives Bad, while 0 with 3
// gives Poor.
int QualityFlag(const VyrQelStQEInfo& infos)
{
  if (infos._NbBad > 0)
    return Bad;
  if (infos._NbWarning > 0)
    return Poor;
  return Good;
}

void SetHostQuality(VyrQelStObject* face, int flag)
{
  // A face without an exported element has nothing to carry the flag and is passed over silently.
  if (auto* element = static_cast<VyrQelElement*>(face->GetExported()))
    VyrQelElementServices::SetQuality(element, flag);
}

// Rates the face alone; false when the evaluator gives no record.
bool RateAlone(VyrQelStQualityEvaluator& evaluator, VyrQelStObject* face, double& quality, int& flag)
{
  // The evaluator is shared by the faces of a pass, so it is initialised again for each one;
  // otherwise _Worst and the counters would also speak of the faces rated before.
  evaluator.Init();
  if (FAILED(evaluator.AddElement(face)) || FAILED(evaluator.Evaluate()))
    return false;
  const VyrQelStQEInfo* infos = evaluator.GetInfos();
  // An empty record counts as no rating. The caller's quality and flag are then left untouched, so
  // they must not be read when the result is false.
  if (!infos || infos->_NbElements == 0)
    return false;
  quality = infos->_Worst;
  flag = QualityFlag(*infos);
  return true;
}

// The active criteria that rate the element in the engine, with their value and limit.
HRESULT PrintActiveCriteria(VyrTrace* print, VyrIQelCriteriaSet* set, VyrQelGeometricalEngine* engine)
{
  const VyrIQelConnectivity* connectivity = engine->GetConnectivity();
  print->TraPut("\tActive criteria:\n");
  // Criteria are numbered from 1 to GetNumberOfCriteria() inclusive.
  for (int i = 1; i <= set->GetNumberOfCriteria(); ++i)
  {
    VyrIQelCriterion* criterion = set->GetCriterion(i);
    int active = 0;
    const VyrQelCriterionRecord* record = nullptr;
    // The order of these tests matters: GetActivity fills active before it is read, and GetRecord
    // fills record before it is tested. A criterion that fails one of them is skipped without
    // ending the list.
    if (!criterion || FAILED(set->GetActivity(criterion, active)) || !active ||
        FAILED(set->GetRecord(criterion, connectivity, record)) || !record || !criterion->IsAvailable(connectivity))
      continue;
    double value = 0.0;
    // A criterion that cannot be evaluated gets no row, and the remaining ones are still printed.
    if (FAILED(criterion->Evaluate(*engine, value)))
      continue;
    print->TraPrint("\t\t%-30s: %10.5f %10.5f\n", criterion->GetName(), value, record->FirstLimit);
  }
  print->TraPut(kSeparator);
  return S_OK;
}

// Shared by the partition and studio passes, so that both print the same block under different
// titles. Without a trace it does nothing.
void PrintQualityBlock(const char* title, int count, double sumOfSquares, double worst, double cpu)
{
  VyrTrace* print = Print();
  if (!print)
    return;
  // The root of the mean square, measured from zero: qualities 0.3 and 0.4 give sqrt(0.25 / 2),
  // about 0.3536. The test on count avoids a division by zero when no face could be rated.
  const double deviation = count > 0 ? std::sqrt(sumOfSquares / count) : 0.0;
  print->TraPut("\n");
  print->TraPut(title);
  print->TraPut(kSeparator);
  print->TraPrint("  - Number of computed: %8d\n", count);
  print->TraPrint("  - Standard deviation: %8.4f \n", deviation);
  print->TraPrint("  - Worst:              %8.4f \n", worst);
  print->TraPrint("  - CPU:                %8.4f ms.\n", cpu);
  print->TraPut(kSeparator);
}

// Running totals over rated faces. A larger quality is a worse one, so worst starts at 0.0 and can
// only rise; it stays 0.0 when nothing was rated.
struct QualitySums
{
  int count = 0;
  double sumOfSquares = 0.0;
  double worst = 0.0;

  // Rates one face, passes its flag to the host's element and adds its quality to the totals. A
  // face without partition, studio or rating changes neither the totals nor the count, so the mean
  // square is taken over rated faces alone.
  void Add(VyrQelStQualityEvaluator& evaluator, VyrQelStObject* face)
  {
    VyrIQelStPartition* partition = face->GetPartition();
    if (!partition || !partition->GetStudio())
      return;
    double quality = 0.0;
    int flag = Good;
    if (!RateAlone(evaluator, face, quality, flag))
      return;
    SetHostQuality(face, flag);
    if (quality > worst)
      worst = quality;
    sumOfSquares += quality * quality;
    ++count;
  }
};

// Records a too small face of a partition: the partition enters the list on its first one and its
// slot keeps the smallest value.
void RecordSmall(VyrIQelStPartition* partition, double value, bool& partitionListed,
                 VyrQelStListOfPartitions& partitions, double* worst)
{
  // The partition being visited is the last one in the list, hence the slot GetNumberOf() - 1.
  // This holds as long as the caller finishes one partition before starting the next and resets
  // partitionListed in between. When worst is given, it must have room for a slot per listed
  // partition. Values 0.4, 0.2 and 0.3 from one partition leave 0.2 in its slot.
  if (!partitionListed)
  {
    partitions.Add(partition);
    partitionListed = true;
    if (worst)
      worst[partitions.GetNumberOf() - 1] = value;
  }
  else if (worst && value < worst[partitions.GetNumberOf() - 1])
    worst[partitions.GetNumberOf() - 1] = value;
}

double SmallestSlot(const VyrQelStListOfPartitions& partitions, const double* worst)
{
  // With no array or no listed partition the result is 0.0, so a printed 0.0 can also mean that
  // nothing was recorded.
  if (!worst || partitions.GetNumberOf() == 0)
    return 0.0;
  double smallest = worst[0];
  for (int i = 1; i < partitions.GetNumberOf(); ++i)
    if (worst[i] < smallest)
      smallest = worst[i];
  return smallest;
}

// Accepts a node of the edge partition itself or of one of its fathers, such as an end vertex. The
// edge must not be null; a node without partition is refused.
bool BelongsTo(const VyrQelStNode* node, VyrIQelStPartition* edge)
{
  VyrIQelStPartition* own = node->GetPartition();
  return own == edge || (own && edge->IsAFather(own));
}
}  // namespace

// Rates one face and flags its host element, then prints the details when trace is set. The
// quality is 0.0 when the rating fails, but it is already valid when a failure comes from the
// printing part, so a failed result does not by itself mean that the face was not rated.
HRESULT VyrQelStComputeMeshQuality(VyrQelStFace* face, VyrIQelCriteriaSet* criteriaSet, double& quality,
                                   VyrQelStQualityEvaluator* evaluator, int trace)
{
  quality = 0.0;
  if (!face || !criteriaSet)
    return E_INVALIDARG;
  VyrIQelStPartition* partition = face->GetPartition();
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  if (!studio)
    return VYR_FAIL("the face has no partition or studio");
  std::unique_ptr<VyrQelStQualityEvaluator> own;
  // The criteria set given by the caller is installed only in an evaluator made here. An evaluator
  // passed in keeps the set it already has, and that set is also the one printed below.
  if (!evaluator)
  {
    // own keeps the temporary evaluator alive until the function returns, which the infos read
    // further down rely on.
    own = std::make_unique<VyrQelStQualityEvaluator>(studio);
    own->SetCriteriaSet(criteriaSet);
    evaluator = own.get();
  }
  evaluator->Init();
  evaluator->AddElement(face);
  evaluator->Evaluate();
  // A face the evaluator cannot take (no element type) has no rating: neither a quality nor a flag.
  const VyrQelStQEInfo* infos = evaluator->GetInfos();
  if (!infos || infos->_NbElements == 0)
    return VYR_FAIL("the evaluator gives no quality information");
  quality = infos->_Worst;
  SetHostQuality(face, QualityFlag(*infos));
  VyrTrace* print = Print();
  if (!trace || !print)
    return S_OK;

  print->TraPut("\n");
  print->TraPut("Face Quality\n");
  print->TraPut(kSeparator);
  if (infos->_NbElements == 0 || !infos->_Elements)
    return VYR_FAIL("the quality information holds no elements");
  // The evaluator was initialised and given this single face, so its element is the first one.
  const VyrQelStQEElement& element = infos->_Elements[0];
  const std::string name(element._Connectivity ? element._Connectivity->GetName() : "");
  print->TraPrint("Connec %s\n", name.c_str());
  print->TraPrint("\tBad:     %d\n", element._Bad);
  print->TraPrint("\tPoor:    %d\n", element._Warning);
  print->TraPrint("\tQuality: %10.5f\n", element._Quality);
  if (!element._Engine || !evaluator->GetCriteriaSet())
    return VYR_FAIL("the element has no geometric engine or the evaluator no criteria set");
  // Remembered so that the studio can be put back on the same partition after the criteria have
  // been printed.
  VyrIQelStPartition* previous = studio->GetCurrentPartition();
  // The support is switched only for an evaluator that works on the support, and only when the
  // face's partition is not already the current one.
  const bool switchSupport =
      evaluator->GetSupportMode() == VyrQelStQualityEvaluator::OnSupport && previous != partition;
  if (switchSupport)
    studio->ActivateSupport(partition);
  const HRESULT listed = PrintActiveCriteria(print, evaluator->GetCriteriaSet(), element._Engine);
  // Without a previous partition there is nothing to go back to. The status is held in listed so
  // that the support is restored before a failure is returned.
  if (switchSupport && previous)
    studio->ActivateSupport(previous);
  return listed;
}

HRESULT VyrQelStComputeMeshQuality(VyrIQelStPartition* partition, VyrIQelCriteriaSet* criteriaSet)
{
  if (!partition || !criteriaSet)
    return E_INVALIDARG;
  // A partition that is not a face is no error: the call succeeds and prints no block.
  if (partition->GetDimension() != 2)
    return S_OK;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  const double start = VyrQelTimer(false);
  // One evaluator serves the whole loop; each rating initialises it again.
  VyrQelStQualityEvaluator evaluator(studio);
  evaluator.SetCriteriaSet(criteriaSet);
  QualitySums sums;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    sums.Add(evaluator, face);
  PrintQualityBlock("Domain Quality\n", sums.count, sums.sumOfSquares, sums.worst, VyrQelTimer(false) - start);
  return S_OK;
}

HRESULT VyrQelStComputeMeshQuality(VyrIQelStudio* studio, VyrIQelCriteriaSet* criteriaSet)
{
  if (!studio || !criteriaSet)
    return E_INVALIDARG;
  const double start = VyrQelTimer(false);
  VyrQelStQualityEvaluator evaluator(studio);
  evaluator.SetCriteriaSet(criteriaSet);
  // A single set of totals spans the partitions, so the deviation weighs each rated face equally,
  // whatever the size of its partition, and is not a mean of partition results.
  QualitySums sums;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      sums.Add(evaluator, face);
  PrintQualityBlock("Mesh Quality\n", sums.count, sums.sumOfSquares, sums.worst, VyrQelTimer(false) - start);
  return S_OK;
}

HRESULT VyrQelStComputeSizes(VyrQelStListOfPartitions& partitions, double& mean, double& minimum, double& maximum)
{
  mean = minimum = maximum = 0.0;
  // An empty list is an invalid argument, whereas listed partitions without edges succeed with the
  // three sizes at 0.0.
  if (partitions.GetNumberOf() == 0)
    return E_INVALIDARG;
  double sum = 0.0;
  int count = 0;
  // A null entry in the list yields no first edge and is skipped.
  for (VyrIQelStPartition* partition : partitions)
    for (VyrQelStObject* edge = partition ? partition->GetFirst(VyrQelStTypeEdge) : nullptr; edge;
         edge = edge->GetNext())
    {
      const double length = EdgeLength(static_cast<VyrQelStEdge*>(edge));
      // The first edge sets both bounds. From then on minimum <= maximum holds, so a length cannot
      // be outside both and the else-if chain is enough. Lengths 3, 1 and 5 give minimum 1,
      // maximum 5 and mean 3.
      if (count == 0)
        minimum = maximum = length;
      else if (length < minimum)
        minimum = length;
      else if (length > maximum)
        maximum = length;
      sum += length;
      ++count;
    }
  mean = count > 0 ? sum / count : 0.0;
  return S_OK;
}

// Measures the sag of the edge partition's curve between two nodes. S_OK means that relativeSag
// was computed; S_FALSE means that sag is set but the nodes are too close for a ratio, which then
// stays 0.0. Callers that need the ratio must tell the two apart, as both count as success.
HRESULT VyrQelStComputeSagBetween(VyrIQelStPartition* edgePartition, VyrQelStNode* first, VyrQelStNode* second,
                                  double& sag, double& relativeSag)
{
  sag = relativeSag = 0.0;
  if (!edgePartition || !first || !second || edgePartition->GetDimension() != 1)
    return E_INVALIDARG;
  VyrQelStNode* ends[2] = {first, second};
  // Both ends are checked before anything is measured, so the code below can use their partitions
  // and positions without testing them again.
  for (VyrQelStNode* node : ends)
    if (!BelongsTo(node, edgePartition) || !node->GetPosition())
      return VYR_FAIL("an end node is not on the edge or has no position");

  // A node of an end vertex is measured at the matching end of the curve. This is a measure: the
  // vertex node keeps its own position, which the meshing of its other edges still needs.
  const int orientations[2] = {-1, 1};
  // The measure starts from the nodes' own positions, and placed owns the clones that may replace
  // them. It must live until ComputeDistance has run, since measured holds plain pointers to these
  // clones.
  const VyrQelPointOnSupport* measured[2] = {first->GetPosition(), second->GetPosition()};
  std::unique_ptr<VyrQelPointOnSupport> placed[2];
  for (int i = 0; i < 2; ++i)
  {
    VyrIQelStPartition* own = ends[i]->GetPartition();
    // A node lying on the curve already has a usable position; only a node of a partition of
    // dimension 0 has to be placed at an end. The first node is placed with orientation -1 and the
    // second with 1, so the order of the arguments matters for vertex nodes.
    if (own == edgePartition || own->GetDimension() != 0)
      continue;
    const VyrQelPointOnSupport* work = edgePartition->GetWorkPoint();
    if (!work)
      continue;
    // A clone is moved because the work point belongs to the partition and the two ends need
    // separate points.
    placed[i].reset(work->Clone());
    // If the point cannot be cloned or placed at the boundary, the vertex node's own position
    // remains the one measured.
    if (placed[i] && placed[i]->SetBoundaryPosition(ends[i]->GetPosition(), orientations[i]))
      measured[i] = placed[i].get();
  }

  double distance = 0.0;
  VYR_TRY(measured[0]->ComputeDistance(measured[1], distance, &sag));
  VyrIQelStudio* studio = edgePartition->GetStudio();
  // Without a studio the minimum size counts as 0.0, and any positive distance passes the test
  // below.
  const double minSize = studio ? studio->GetMinMeshSize(1) : 0.0;
  const VyrMathVector chord(second->GetCoordinates()[0] - first->GetCoordinates()[0],
                            second->GetCoordinates()[1] - first->GetCoordinates()[1],
                            second->GetCoordinates()[2] - first->GetCoordinates()[2]);
  // The chord joins the coordinates of the nodes themselves, not those of the points placed on the
  // curve.
  const double straight = chord.Norm();
  // The ratio needs a distance of more than twice the minimum size and a chord that can be divided
  // by. With a minimum size of 0.5, a distance of 4.1, a chord of 4 and a sag of 0.2, the relative
  // sag is 0.05; at a distance of 1.0 it is not computed.
  if (distance > 2.0 * minSize && straight > DBL_EPSILON)
  {
    relativeSag = sag / straight;
    return S_OK;
  }
  return S_FALSE;
}

HRESULT VyrQelStEdgesBelowLength(VyrIQelStudio* studio, double length, int& count)
{
  count = 0;
  // Written as a negated comparison so that a NaN length is refused along with zero and negative
  // ones.
  if (!studio || !(length > 0.0))
    return E_INVALIDARG;
  // The comparison is strict: an edge exactly as long as the limit is not counted.
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
      if (EdgeLength(static_cast<VyrQelStEdge*>(edge)) < length)
        ++count;
  return S_OK;
}

// Lists the faces whose height is under the minimum mesh size, with their partitions. worstHeights
// may be null; otherwise slot i belongs to the i-th listed partition, and slots past the last
// listed one are not written.
HRESULT VyrQelStBadHeightElements(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions,
                                  VyrQelStListOfObjects& faces, double* worstHeights)
{
  if (!studio)
    return E_UNEXPECTED;
  partitions.Reset();
  faces.Reset();
  const double threshold = studio->GetMinMeshSize(1);
  VyrQelStListOfObjects nodes(10);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    bool listed = false;
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      VyrIQelConnectivity* connectivity = face->GetConnectivity();
      VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
      // A face without an engine ends the whole search, and the two lists then hold what was found
      // before it.
      if (!engine)
        return E_UNEXPECTED;
      nodes.Reset();
      // Faces with the same connectivity go through the same engine, so the height has to be read
      // before the next face is loaded.
      VYR_TRY(static_cast<VyrQelStFace*>(face)->LoadGE(engine, nodes));
      const double height = engine->GetHeight();
      // A height equal to the threshold is accepted.
      if (height >= threshold)
        continue;
      faces.Add(face);
      RecordSmall(partition, height, listed, partitions, worstHeights);
    }
  }
  if (VyrTrace* print = Print())
    print->TraPrint("VyrQelStBadHeightElements MinSize: %f  Nb Small Partitions: %d Worst Height: %f \n", threshold,
                    partitions.GetNumberOf(), SmallestSlot(partitions, worstHeights));
  return S_OK;
}

// Looks for faces squeezed between a boundary side and another boundary node. It fills the lists
// and the optional array as the height search does, but measures distances from nodes to sides
// instead of asking the engine.
HRESULT VyrQelStBadWidthElements(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions,
                                 VyrQelStListOfObjects& faces, double* worstWidths)
{
  if (!studio)
    return E_INVALIDARG;
  partitions.Reset();
  faces.Reset();
  const double threshold = studio->GetMinMeshSize(1);
  VyrQelStListOfObjects nodes(10);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    bool listed = false;
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      nodes.Reset();
      face->GetComposition(nodes);
      short n = 0;
      VyrQelStObject** sides = face->GetFathers(n);
      bool stop = false;
      for (int i = 0; sides && i < n && !stop; ++i)
      {
        VyrQelStObject* edge = sides[i];
        // A side whose support has dimension 2 or more lies inside a face partition, where nodes
        // can still move; only sides on curves or vertices are measured.
        if (edge->GetSupportDimension() >= 2)
          continue;
        if (edge->GetNbOfFathers() != 2)
          break;
        auto* a = static_cast<VyrQelStNode*>(edge->GetFathers()[0]);
        auto* b = static_cast<VyrQelStNode*>(edge->GetFathers()[1]);
        for (VyrQelStNode* object : VyrTyped<VyrQelStNode>(nodes))
        {
          // The ends of the side are at no distance from it, and nodes inside a surface are left
          // out for the same reason as inner sides.
          if (object == a || object == b || object->GetSupportDimension() >= 2)
            continue;
          double t = 0.0;
          double u = 0.0;
          double foot[3];
          double squareDistance = 0.0;
          VyrQelMath::ProjectPointOnSegment(a->GetCoordinates(), b->GetCoordinates(),
                                            object->GetCoordinates(), 0.0, t, u, foot, squareDistance);
          if (!(t > 0.0))
            continue;
          // The projection gives a squared distance while the threshold is a length: 0.04 becomes
          // a width of 0.2, which is too narrow for a minimum size of 0.25.
          const double width = std::sqrt(squareDistance);
          if (width >= threshold)
            continue;
          // One face can fail for several pairs of side and node. It is listed once, yet each of
          // its widths still goes to RecordSmall so that the slot ends with the smallest.
          if (!faces.IsIn(face))
            faces.Add(face);
          RecordSmall(partition, width, listed, partitions, worstWidths);
        }
      }
    }
  }
  if (VyrTrace* print = Print())
    print->TraPrint("VyrQelStBadWidthElements MinSize: %f  Nb Small Width Partitions: %d Worst Width: %f \n",
                    threshold, partitions.GetNumberOf(), SmallestSlot(partitions, worstWidths));
  return S_OK;
}

// Gives the face's main normal, normalised. The output is set to zero first, so a caller does not
// find an old direction there after an early failure.
HRESULT VyrQelStGetFaceNormal(VyrQelStFace* face, VyrMathVector& normal)
{
  normal = VyrMathVector(0.0, 0.0, 0.0);
  if (!face)
    return E_INVALIDARG;
  VyrIQelConnectivity* connectivity = face->GetConnectivity();
  VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
  if (!engine)
    return VYR_FAIL("the face's connectivity has no geometric engine");
  VyrQelStListOfObjects nodes(10);
  // The engine comes from the connectivity, not from the face, so this face has to be loaded into
  // it before the normal is asked for.
  face->LoadGE(engine, nodes);
  if (!engine->IsLoaded())
    return VYR_FAIL("the face's geometry is not loaded");
  double main[3] = {0.0, 0.0, 0.0};
  VYR_TRY(engine->GetMainNormal(main));
  normal = VyrMathVector(main[0], main[1], main[2]);
  VyrQelMath::Normalize(normal);
  return S_OK;
}

// Expects an engine already loaded with the quadrangle. The verdict is in invalid, and the return
// value is S_OK for a refused quadrangle too.
HRESULT CheckQuadValidity(VyrQelGeometricalEngine* quadrangle, unsigned char& invalid)
{
  invalid = 0;
  if (!quadrangle)
    return E_INVALIDARG;
  VyrIQelCriterion* maxAngle = VyrQelCriterionServices::GetCriterion("MaxAngle");
  VyrIQelCriterion* warpAngle = VyrQelCriterionServices::GetCriterion("WarpAngle");
  if (!maxAngle || !warpAngle)
    return E_UNEXPECTED;
  double angle = 0.0;
  double warp = 0.0;
  maxAngle->Evaluate(*quadrangle, angle);
  // The warp is evaluated only when the angle passes, so a refusal for an angle of 179.5 is traced
  // with a warp of 0.0. An angle of 120 with a warp of 65 is refused by the second test.
  if (angle > kMaxQuadAngle)
    invalid = 1;
  else
  {
    warpAngle->Evaluate(*quadrangle, warp);
    if (warp > kMaxQuadWarp)
      invalid = 1;
  }
  if (invalid)
    if (VyrTrace* print = Print())
      print->TraPrint("Invalid quad detected: Max.Angle= %f WarpAngle= %f\n", angle, warp);
  return S_OK;
}

// The list is both input and output: it comes in with the nodes to check and goes out with those
// too far from their support. The three statistics cover the latter alone.
HRESULT VyrQelStCheckNodesPosition(VyrIQelStudio* studio, VyrQelStListOfObjects& nodes, double& maximum,
                                   double& minimum, double& mean)
{
  maximum = minimum = mean = 0.0;
  if (!studio)
    return E_INVALIDARG;
  const double tolerance = studio->GetGeometricTolerance();
  // The added one keeps the initial size above zero for an empty input.
  VyrQelStListOfObjects kept(nodes.GetNumberOf() + 1);
  double sum = 0.0;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    VyrIQelStPartition* support = node ? studio->GetSupport(node) : nullptr;
    if (!support)
      continue;
    if (!support->GetStudio())
      return E_UNEXPECTED;
    studio->ActivateSupport(support);
    VyrQelPointOnSupport* work = support->GetWorkPoint();
    VyrQelPointOnSupport* position = node->GetPosition();
    if (!work || !position)
      continue;
    // On a surface the node's location is copied to the work point before the coordinates, so both
    // are in place when LocateOnSupport is called.
    if (work->GetSupportDimension() == 2)
      work->CopyLocation(position, 0);
    // The search runs on the support's work point, which leaves the node's own position where it
    // is.
    work->SetCoordinates(position->GetCoordinates());
    double distance = 0.0;
    if (FAILED(work->LocateOnSupport(&distance, 1)))
      continue;
    // Nodes within the relaxed tolerance are dropped here; the negated comparison drops a NaN
    // distance too.
    if (!(distance > kRelaxedDistanceRatio * tolerance))
      continue;
    // The empty list marks the first distance kept, which sets both bounds, so this test must come
    // before the node is added.
    if (kept.GetNumberOf() == 0)
      minimum = maximum = distance;
    else if (distance < minimum)
      minimum = distance;
    else if (distance > maximum)
      maximum = distance;
    sum += distance;
    kept.Add(node);
  }
  mean = kept.GetNumberOf() > 0 ? sum / kept.GetNumberOf() : 0.0;
  nodes = kept;
  return S_OK;
}

// Gathers the modified nodes that are not frozen, lets the other overload reduce them to those
// away from their support, then shows and prints the result.
HRESULT VyrQelStCheckNodesPosition(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  VyrTrace* print = Print();
  VyrQelStListOfObjects relaxed(100);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      auto* node = static_cast<VyrQelStNode*>(object);
      if (VyrQelPointOnSupport* position = node->GetPosition())
        if (position->CheckSupport(studio->GetGeomSupport()) != 0)
        {
          if (print)
            print->TraPut("!!! Invalid position found !!!");
          node->Dump();
        }
      if (!node->IsFrozen() && node->IsModified())
        relaxed.Add(node);
    }
  double maximum = 0.0;
  double minimum = 0.0;
  double mean = 0.0;
  // From here relaxed holds only the nodes beyond the tolerance, so the colouring, the count and
  // the percentage below concern these and not every modified node.
  VYR_TRY(VyrQelStCheckNodesPosition(studio, relaxed, maximum, minimum, mean));
  if (VyrQelStVisu* visu = studio->GetVisu())
    for (VyrQelStObject* node : relaxed)
      visu->ShowObject(node, kRelaxedColour, -1, 0, 0);
  if (!print)
    return S_OK;
  const int nbNodes = static_cast<int>(studio->GetNumberOf(VyrQelStTypeNode));
  // The share is taken over the nodes of the whole studio: 5 nodes out of 200 print as 2.50 %.
  const float share = nbNodes > 0 ? static_cast<float>(relaxed.GetNumberOf()) * 100.0f / nbNodes : 0.0f;
  print->TraPut("\n");
  print->TraPut("Nodes distance to support\n");
  print->TraPut(kSeparator);
  print->TraPrint("  nb relaxed nodes = %8d  ( %6.2f %% nodes )\n", relaxed.GetNumberOf(), share);
  // With no node kept the three distances are just their initial zeros, so they are not printed.
  if (relaxed.GetNumberOf() > 0)
  {
    print->TraPrint("  min displacement = %f\n", minimum);
    print->TraPrint("  max displacement = %f\n", maximum);
    print->TraPrint("  mid displacement = %f\n", mean);
  }
  return S_OK;
}
