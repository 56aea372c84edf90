// How well the faces of a studio follow their support, the split and swap passes that improve it,
// and one criterion per face partition with its sorted statistics.
#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTools.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>

namespace
{
// Rates how closely mesh faces follow their support, runs the split and swap passes meant to
// improve that, and rates whole face partitions by one criterion at a time. The face criteria
// share one path: the face is loaded into its connectivity's engine, which gives the mesh normal,
// and the partition's work point gives the support normal or distance. Engine and work point are
// shared, so values needed later must be copied before the next face is loaded. The studio
// functions gather the single values and write them to the trace channels.
constexpr double kSmallestMeasure = DBL_EPSILON * DBL_EPSILON;
// Reported as the smallest angle of a partition for which no angle was found.
constexpr double kNoAngle = 360.0;
constexpr const char* kSeparator = "-----------------------\n";

// The support normal at a node's position, through the partition's work point.
HRESULT SupportNormalAtNode(VyrQelPointOnSupport* work, const VyrQelStNode* node, double normal[3])
{
  VyrQelPointOnSupport* position = node->GetPosition();
  if (!position)
    return E_FAIL;
  // A position on a surface can be copied whole. Any other kind lacks a place on this surface, so
  // just its coordinates are used and the point is located on the support again.
  if (position->Is2DPointOnSupport())
    VYR_TRY(work->Copy(position));
  else
  {
    work->CopyLocation(position, 0);
    work->SetCoordinates(position->GetCoordinates());
    work->LocateOnSupport(nullptr, 1);
  }
  return work->EvalDirection(normal);
}

// Moves the shared work point to the face, so a normal or position read from it earlier must have
// been used or copied already.
HRESULT SupportNormalAtCentre(VyrQelPointOnSupport* work, const VyrQelStFace* face, double normal[3])
{
  if (!face->ComputePosition(work, 0))
    return E_FAIL;
  return work->EvalDirection(normal);
}

// The face loaded in its connectivity's shared engine, its unit normal and its work point.
struct LoadedFace
{
  // All three pointers are borrowed. The normal points into the engine and changes when another
  // face is loaded there.
  VyrQelGeometricalEngine* engine = nullptr;
  const double* normal = nullptr;
  VyrQelPointOnSupport* work = nullptr;

  // Must succeed before any member is used. On success the engine holds the face, and the
  // partition's support is active with its work point ready.
  HRESULT Load(VyrQelStFace* face, VyrQelStListOfObjects& nodes)
  {
    VyrIQelConnectivity* connectivity = face->GetConnectivity();
    engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
    if (!engine)
      return E_UNEXPECTED;
    nodes.Reset();
    face->LoadGE(engine, nodes);
    if (!engine->IsLoaded())
      return E_UNEXPECTED;
    normal = engine->GetNormals(1);
    const double* areas = engine->GetMainAreas();
    // A face collapsed to a line or a point has no usable direction, and comparing it with the
    // support would mean nothing.
    if (!normal || VyrMathVector(normal).Norm() < kSmallestMeasure || !areas ||
        areas[0] < kSmallestMeasure)
      return VYR_FAIL("the face has no normal or no area");
    VyrIQelStPartition* partition = face->GetPartition();
    VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
    if (!studio)
      return VYR_FAIL("the face has no partition or studio");
    // Done before the work point is fetched, since the callers evaluate the support through that
    // point.
    studio->ActivateSupport(partition);
    work = partition->GetWorkPoint();
    return work ? S_OK : E_OUTOFMEMORY;
  }
};

// Mean deviation between the face normal and the support normals at its nodes. Each node adds 0
// when the normals agree, 0.5 at a right angle and 1 when they are opposed.
HRESULT NodeNormalsValue(VyrQelStFace* face, VyrQelStListOfObjects& nodes, double& value)
{
  LoadedFace loaded;
  VYR_TRY(loaded.Load(face, nodes));
  const double faceNormal[3] = {loaded.normal[0], loaded.normal[1], loaded.normal[2]};
  double sum = 0.0;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    double support[3] = {0.0, 0.0, 0.0};
    // A node without a position adds nothing to the sum but still counts in the divisor. One right
    // angle among four nodes gives 0.5 / 4 = 0.125.
    if (!node->GetPosition())
      continue;
    VYR_TRY(SupportNormalAtNode(loaded.work, node, support));
    sum += 0.5 - 0.5 * VyrMathVector(faceNormal).Dot(support);
  }
  value = nodes.GetNumberOf() > 0 ? sum / nodes.GetNumberOf() : 0.0;
  return S_OK;
}

// Compares how much the mesh bends across each edge with how much the support bends between the
// same two faces. If the mesh is flat there (1.0) and the support turns by 60 degrees (0.5), the
// edge adds 0.5 * 0.5 = 0.25.
HRESULT EdgeNormalsValue(VyrQelStFace* face, VyrQelStListOfObjects& nodes, double& value)
{
  LoadedFace loaded;
  VYR_TRY(loaded.Load(face, nodes));
  // A copy is needed: a neighbour of the same connectivity is loaded into the same engine and
  // overwrites the normal there.
  const double own[3] = {loaded.normal[0], loaded.normal[1], loaded.normal[2]};
  double ownSupport[3] = {0.0, 0.0, 0.0};
  // Evaluated before the loop, because the neighbours may use the same work point.
  VYR_TRY(SupportNormalAtCentre(loaded.work, face, ownSupport));
  double sum = 0.0;
  int counted = 0;
  VyrQelStListOfObjects otherNodes(10);
  short n = 0;
  VyrQelStObject** sides = face->GetFathers(n);
  for (int i = 0; sides && i < n; ++i)
  {
    // Without exactly one neighbour across the edge there is no bend to compare. Such edges are
    // left out of the mean as well.
    if (sides[i]->GetNbOfSons() != 2)
      continue;
    short m = 0;
    VyrQelStObject** faces = sides[i]->GetSons(m);
    auto* other = static_cast<VyrQelStFace*>(faces[0] == face ? faces[1] : faces[0]);
    LoadedFace neighbour;
    VYR_TRY(neighbour.Load(other, otherNodes));
    double otherSupport[3] = {0.0, 0.0, 0.0};
    VYR_TRY(SupportNormalAtCentre(neighbour.work, other, otherSupport));
    sum += 0.5 *
           std::fabs(VyrMathVector(own).Dot(neighbour.normal) - VyrMathVector(ownSupport).Dot(otherSupport));
    ++counted;
  }
  // A face with no usable neighbour rates as 0, that is, as following its support.
  value = counted > 0 ? sum / counted : 0.0;
  return S_OK;
}

// The same scale from 0 to 1 as for the nodes, but with a single comparison at the centre of the
// face.
HRESULT CentreNormalValue(VyrQelStFace* face, VyrQelStListOfObjects& nodes, double& value)
{
  LoadedFace loaded;
  VYR_TRY(loaded.Load(face, nodes));
  const double own[3] = {loaded.normal[0], loaded.normal[1], loaded.normal[2]};
  double support[3] = {0.0, 0.0, 0.0};
  VYR_TRY(SupportNormalAtCentre(loaded.work, face, support));
  value = 0.5 - 0.5 * VyrMathVector(own).Dot(support);
  return S_OK;
}

// This value is a length, the distance from the face's centre to the support, so unlike the normal
// criteria it is not bound to the range 0 to 1.
HRESULT CentreDistanceValue(VyrQelStFace* face, VyrQelStListOfObjects& nodes, double& value)
{
  LoadedFace loaded;
  VYR_TRY(loaded.Load(face, nodes));
  if (!face->ComputePosition(loaded.work, 0))
    return E_FAIL;
  double distance = 0.0;
  VYR_TRY(loaded.work->LocateOnSupport(&distance, 1));
  value = distance;
  return S_OK;
}

// Rates a quadrilateral by the better of its two cuts into triangles, so a high value means that
// it folds against the support whichever diagonal is used.
HRESULT QuadFoldValue(VyrQelStFace* face, VyrQelStListOfObjects& nodes, double& value)
{
  LoadedFace loaded;
  VYR_TRY(loaded.Load(face, nodes));
  // Faces that do not have four nodes keep the 0 set by the caller.
  if (loaded.engine->GetNumberOfNodes() != 4)
    return S_OK;
  double support[3] = {0.0, 0.0, 0.0};
  VYR_TRY(SupportNormalAtCentre(loaded.work, face, support));
  VyrIQelConnectivity* tr3 = VyrQelConnectivityServices::GetConnectivity("TR3");
  // The triangles get an engine of their own, so the corner pointers taken from the loaded
  // quadrilateral stay valid.
  std::unique_ptr<VyrQelGeometricalEngine> triangle(tr3 ? tr3->CreateGeometricalEngine() : nullptr);
  if (!triangle)
    return E_FAIL;
  const double* corners[4] = {loaded.engine->GetCoordinates(0), loaded.engine->GetCoordinates(1),
                              loaded.engine->GetCoordinates(2), loaded.engine->GetCoordinates(3)};
  // The first pair cuts along the diagonal 0-2, the second along 1-3. The triangles keep the
  // turning sense of the quadrilateral, so their normals can be compared with the support without
  // a change of sign.
  const int splits[2][2][3] = {{{0, 1, 2}, {2, 3, 0}}, {{0, 1, 3}, {1, 2, 3}}};
  double best = 1.0;
  for (const auto& split : splits)
  {
    double smallest = 1.0;
    for (const auto& tria : split)
    {
      const double* points[3] = {corners[tria[0]], corners[tria[1]], corners[tria[2]]};
      const double* normal = SUCCEEDED(triangle->Init(points)) ? triangle->GetNormals(1) : nullptr;
      // A triangle without a normal counts as fully reversed, which gives its cut the worst value,
      // 1.
      smallest = std::min(smallest, normal ? VyrMathVector(normal).Dot(support) : -1.0);
    }
    // Each cut is as good as its worse triangle. With products 0.9 and 0.2 for one cut and 0.8 and
    // 0.6 for the other, the values are 0.4 and 0.2, and the face gets 0.2.
    best = std::min(best, 0.5 - 0.5 * smallest);
  }
  value = best;
  return S_OK;
}

const char* CriterionName(VyrQelStudioPartitionCriterion kind)
{
  switch (kind)
  {
  case VyrQelStudioPartitionShapeFactor:
    return "Shape Factor";
  case VyrQelStudioPartitionSmallHeight:
    return "Min Lenght";
  case VyrQelStudioPartitionSmallestContourAngle:
    return "Min Angle";
  case VyrQelStudioPartitionSmallWidth:
    return "Min Width";
  case VyrQelStudioPartitionRegularity:
    return "Regularity";
  case VyrQelStudioPartitionRegularity2:
    return "Regularity All Nodes";
  }
  return "Unknown";
}
}  // namespace

HRESULT VyrQelStFollowUpComputeCriterion(VyrQelStFace* face, VyrQelStFollowUpCriterion kind, double& value)
{
  // Set before anything can fail or return early, so the caller finds a defined value in each
  // case.
  value = 0.0;
  if (!face)
    return E_INVALIDARG;
  VyrQelStListOfObjects nodes(10);
  switch (kind)
  {
  case VyrQelStFollowUpNodeNormals:
    return NodeNormalsValue(face, nodes, value);
  case VyrQelStFollowUpEdgeNormals:
    return EdgeNormalsValue(face, nodes, value);
  case VyrQelStFollowUpCentreNormal:
    return CentreNormalValue(face, nodes, value);
  case VyrQelStFollowUpCentreDistance:
    return CentreDistanceValue(face, nodes, value);
  case VyrQelStFollowUpQuadFold:
    return QuadFoldValue(face, nodes, value);
  }
  // A kind outside the list is not rejected: the face is loaded, which can fail, and the value
  // stays 0.
  LoadedFace loaded;
  VYR_TRY(loaded.Load(face, nodes));
  return S_OK;
}

// Combines the values of all faces into a root mean square, a smallest and a largest value. Faces
// whose criterion fails are skipped without a message and are missing from the count.
HRESULT VyrQelStFollowUpComputeCriterion(VyrIQelStudio* studio, VyrQelStFollowUpCriterion kind, double& rms,
                                         double& smallest, double& worst)
{
  rms = smallest = worst = 0.0;
  if (!studio)
    return E_INVALIDARG;
  // Start value of the minimum, and also what is returned when no face could be computed.
  smallest = 1.0;
  double sum = 0.0;
  int count = 0;
  VyrQelStFace* worstFace = nullptr;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      double value = 0.0;
      if (FAILED(VyrQelStFollowUpComputeCriterion(static_cast<VyrQelStFace*>(face), kind, value)))
        continue;
      sum += value * value;
      if (value < smallest)
        smallest = value;
      // Being strict, this leaves the worst face null when no value is above 0, and the trace then
      // has no face to describe.
      if (value > worst)
      {
        worst = value;
        worstFace = static_cast<VyrQelStFace*>(face);
      }
      ++count;
    }
  // Measured from zero and not from the mean, since zero is the ideal value. Values of 0.3 and 0.4
  // give the root of 0.25 / 2, about 0.354.
  rms = count > 0 ? std::sqrt(sum / count) : 0.0;

  if (VyrTrace* print = VyrQelTraceServices::_Print)
  {
    print->TraPut("\n");
    print->TraPut("Mesh FollowUp\n");
    print->TraPut(kSeparator);
    print->TraPrint("  - Number of computed: %8d\n", count);
    print->TraPrint("  - Standard deviation: %8.4f \n", rms);
    print->TraPrint("  - Worst:              %8.4f \n", worst);
    if (worstFace)
    {
      // Just an exported face has an element, through which the name of its mesh part is found.
      if (worstFace->IsExported())
        if (auto* element = static_cast<VyrQelElement*>(worstFace->GetExported()))
        {
          const std::string name = VyrQelError::BuildNLSName(element->GetMeshPart()).ConvertToChar();
          print->TraPrint("  - WorstMeshPart:        %s \n", name.c_str());
        }
      print->TraPut("  - WorstFace:               \n");
      worstFace->Dump();
    }
    print->TraPut(kSeparator);
  }
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (stats && stats->IsActive())
  {
    stats->AddColumnAttrValue("GEOMETRY_FOLLOWING", 1, "Nb Values", count, "SUM", "", 1, false);
    stats->AddColumnAttrValue("GEOMETRY_FOLLOWING", 2, "Standard deviation", rms, "AVERAGE", "", 1, false);
    stats->AddColumnAttrValue("GEOMETRY_FOLLOWING", 3, "Worst", worst, "MAX", "", 1, false);
    stats->AddColumnAttrValue("SURFACE_CRITICAL", 1, "WorstGeomFollow", worst, "MAX", "", 1, false);
  }
  return S_OK;
}

// Both counters are filled by the splitter through the references, and are 0 when there is no
// partition to work on.
HRESULT VyrQelStOpimizeFollowUpBySplit(VyrIQelStPartition* partition, int& attempted, int& executed)
{
  attempted = executed = 0;
  if (!partition)
    return E_INVALIDARG;
  VyrQelStSplitEdge::SplitForGeometry(partition, attempted, executed, nullptr, nullptr);
  return S_OK;
}

HRESULT VyrQelStOpimizeFollowUpBySplit(VyrIQelStudio* studio, int& attempted, int& executed)
{
  attempted = executed = 0;
  if (!studio)
    return E_INVALIDARG;
  VyrQelStSplitEdge::SplitForGeometry(studio, attempted, executed);
  return S_OK;
}

HRESULT VyrQelStOpimizeFollowUpBySwap(VyrIQelStPartition* partition, int& attempted, int& executed,
                                      VyrIQelCriteriaSet*)
{
  attempted = executed = 0;
  if (!partition)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  // The studio's criteria set for geometry always rates these swaps.
  const VyrQelStQualityFilter filter{VyrQelStQualityFilter::BadOrWarning, 1.0};
  VYR_TRY(VyrQelStSwap::SwapForGeometry(partition, attempted, executed, &filter, studio->GetCriteriaSetForGeometry()));
  return S_OK;
}

HRESULT VyrQelStOpimizeFollowUpBySwap(VyrIQelStudio* studio, int& attempted, int& executed,
                                      VyrIQelCriteriaSet* criteriaSet)
{
  attempted = executed = 0;
  if (!studio)
    return E_INVALIDARG;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    // Swaps are made inside face partitions, and the partition version needs the studio, so other
    // partitions are passed over here.
    if (partition->GetDimension() != 2 || !partition->GetStudio())
      continue;
    // The partition version clears its counters on entry, so each partition needs fresh ones that
    // are then added to the totals.
    int tried = 0;
    int swapped = 0;
    // The result is not looked at: a partition that fails does not stop the others, and whatever
    // it counted is still added.
    VyrQelStOpimizeFollowUpBySwap(partition, tried, swapped, criteriaSet);
    attempted += tried;
    executed += swapped;
  }
  return S_OK;
}

// Fills a list of partitions and an array of values with matching indices, then sorts them. A null
// list is created and a given one is emptied; the value array is new in each call and belongs to
// the caller, also when the call fails later. With a null studio neither is touched.
HRESULT VyrQelStPartitionsComputeCriterion(VyrQelStudioPartitionCriterion kind, VyrIQelStudio* studio,
                                           VyrQelStListOfPartitions*& partitions, double*& values)
{
  if (!studio)
    return E_INVALIDARG;
  values = nullptr;
  VyrQelStListOfPartitions all(10);
  VYR_TRY(studio->GetAllPartitions(all));
  if (!partitions)
    partitions = new VyrQelStListOfPartitions(10);
  partitions->Reset();
  // Sized for all partitions, though just those of dimension 2 are rated below, and for at least
  // one entry.
  values = new double[static_cast<std::size_t>(std::max(all.GetNumberOf(), 1))];

  HRESULT result = S_OK;
  switch (kind)
  {
  case VyrQelStudioPartitionShapeFactor:
    for (VyrIQelStPartition* partition : all)
      if (partition->GetDimension() == 2)
      {
        double factor = 0.0;
        result = VyrQelExtIStPartition2D::ComputeShapeFactor(partition, factor);
        // The current length of the list is the index the partition is about to get, so the value
        // must be written before the partition is added.
        values[partitions->GetNumberOf()] = factor;
        partitions->Add(partition);
      }
    break;
  case VyrQelStudioPartitionSmallHeight:
  {
    VyrQelStListOfObjects faces(10);
    result = VyrQelStBadHeightElements(studio, *partitions, faces, values);
    break;
  }
  case VyrQelStudioPartitionSmallestContourAngle:
  {
    const double meshSize = studio->GetMeshSize();
    // Written this way round, the test also catches a size that is not a number. The list then
    // stays empty and the call still succeeds.
    if (!(meshSize > 0.0))
      break;
    for (VyrIQelStPartition* partition : all)
    {
      if (partition->GetDimension() != 2)
        continue;
      int nbLoops = 0;
      int nbAngles = 0;
      VyrQelStListOfPartitions vertices(10);
      double* angles = nullptr;
      VyrQelExtIStPartition2D::ComputeAngles(partition, meshSize, nbLoops, nbAngles, vertices, angles);
      double smallest = kNoAngle;
      for (int i = 0; angles && i < nbAngles; ++i)
        smallest = std::min(smallest, angles[i]);
      // The angle array is handed over by ComputeAngles and must be freed for each partition.
      delete[] angles;
      values[partitions->GetNumberOf()] = smallest;
      partitions->Add(partition);
      if (VyrTrace* print = VyrQelTraceServices::_Print)
        print->TraPrint("Partition2D %d NumberOfVertices:%d MinAngle:%f \n", partition->GetTag(), nbAngles,
                        smallest);
    }
    break;
  }
  case VyrQelStudioPartitionSmallWidth:
  {
    VyrQelStListOfObjects faces(10);
    result = VyrQelStBadWidthElements(studio, *partitions, faces, values);
    break;
  }
  case VyrQelStudioPartitionRegularity:
  case VyrQelStudioPartitionRegularity2:
    for (VyrIQelStPartition* partition : all)
      if (partition->GetDimension() == 2)
      {
        double regularity = 0.0;
        // The two regularity kinds share this loop and differ just in this last argument.
        result = VyrQelStAnalyzeMesh::ComputeMeshRegularity(partition, regularity,
                                                            kind == VyrQelStudioPartitionRegularity2);
        values[partitions->GetNumberOf()] = regularity;
        partitions->Add(partition);
      }
    break;
  default:
    return E_INVALIDARG;
  }
  if (FAILED(result))
    return result;
  // The sort order depends on the place of the kind in the enumeration: kinds up to the small
  // width use 0, the later ones 1. A new kind must be placed with this in mind.
  const int order = kind <= VyrQelStudioPartitionSmallWidth ? 0 : 1;
  return partitions->SortFromValues(partitions->GetNumberOf(), values, 1, order);
}

HRESULT VyrQelStPartitionsCriterionStats(VyrQelStudioPartitionCriterion kind, VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (print)
    print->TraPut("\n");
  VyrQelStListOfPartitions* partitions = nullptr;
  double* values = nullptr;
  const HRESULT result = VyrQelStPartitionsComputeCriterion(kind, studio, partitions, values);
  // Both results are taken over before the outcome is examined, so they are freed on failure too.
  const std::unique_ptr<VyrQelStListOfPartitions> releaseList(partitions);
  const std::unique_ptr<double[]> releaseValues(values);
  // After a failure the list may be partly filled, so it is treated as empty and no average is
  // printed.
  const int count = SUCCEEDED(result) && partitions ? partitions->GetNumberOf() : 0;
  if (print && count > 0)
  {
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
      sum += values[i];
    // The extremes are read from the two ends of the sorted array, which is why the values must
    // come back sorted. The count is above 0 here, so the division is defined.
    print->TraPrint("Average :%f Max:%f Min:%f\n", sum / count, values[count - 1], values[0]);
  }
  // Printed for failures as well, with a count of 0 and the result code.
  if (print)
    print->TraPrint("Partitions %s Stats:%d HR:%d\n", CriterionName(kind), count, static_cast<int>(result));
  return result;
}
