/*
 * Runs the check in three stages that share the operator's result list and the work slots of the
 * database cells. A flood across common edges first numbers the faces by component. Run then
 * gathers the faces of each number into one result. Last, the classification rebuilds the list by
 * volume, compares the boxes pair by pair, gives each result its type and drops those that are not
 * small. The rebuilding has to come before the typing, because it replaces the result objects.
 */
#include "VyrQelGeomChkOperInclusions.h"

#include "VyrMathBox.h"
#include "VyrMathSortedArray.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelGeomChkResultInclusion.h"
#include "VyrQelGeomDBManager.h"
#include "VyrQelGeomDatabase.h"
#include "VyrQelGeomEdge.h"
#include "VyrQelGeomFace.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <vector>

namespace
{
// Work marks of the flood: 1 not reached yet, 0 reached.
constexpr int kUnvisited = 1;
constexpr int kVisited = 0;

// Marks every face joined to `start` by edges, through an explicit stack.
void FloodFaces(VyrQelGeomFace* start, VyrQelHashPTab& visited)
{
  std::vector<VyrQelGeomFace*> stack{start};
  VyrQelArrayOfPtr edges;
  VyrQelArrayOfPtr neighbours;
  while (!stack.empty())
  {
    VyrQelGeomFace* face = stack.back();
    stack.pop_back();
    face->SetWorkAsInt(kVisited);
    face->GetBorderEdges(edges);
    // GetBorderEdges clears its array but GetConnectedFaces only appends, so without this the
    // neighbours of the previous face would be scanned again.
    neighbours.RemoveAll();
    for (VyrQelGeomEdge* edge : VyrTyped<VyrQelGeomEdge>(edges))
    {
      // An edge is crossed once, since its first visit already offers all its faces. In a strip
      // A-B-C joined by e1 and e2, A crosses e1 and pushes B; B skips e1, crosses e2 and pushes C.
      if (edge->GetWorkAsInt() != kUnvisited)
        continue;
      edge->GetConnectedFaces(neighbours);
      edge->SetWorkAsInt(kVisited);
    }
    for (VyrQelGeomFace* neighbour : VyrTyped<VyrQelGeomFace>(neighbours))
    {
      // The table is asked first, so a neighbour is entered whatever its mark; the caller reads
      // the component from it. The mark then keeps out the face being expanded, which its own
      // edges return.
      if (visited.FindOrAdd(neighbour) == 1 && neighbour->GetWorkAsInt() == kUnvisited)
        stack.push_back(neighbour);
    }
  }
}

VyrQelGeomChkResultInclusion* Inclusion(VyrQelGeomChkResult* result)
{
  // The cast is unchecked and relies on this operator adding no other class of result.
  return static_cast<VyrQelGeomChkResultInclusion*>(result);
}

int TypeOf(VyrQelGeomChkResultInclusion* result)
{
  int type = 0;
  result->GetIntAttribute("InclusionType", type);
  return type;
}
}  // namespace

HRESULT VyrQelGeomChkOperInclusions::DeclareAttributes()
{
  // Run reads the limit under this name. The results use the same name for their own measured
  // ratio.
  _names.Append("VolumeRatio");
  return S_OK;
}

HRESULT VyrQelGeomChkOperInclusions::ComputeConnectedComponents(std::vector<VyrQelGeomFace*>& faces,
                                                                std::vector<int>& components, int& count)
{
  faces.clear();
  components.clear();
  count = 0;
  const VyrQelGeomDatabase* database = GetManager() ? GetManager()->GetGeomDatabase() : nullptr;
  if (!database)
    return VYR_FAIL("the inclusions check has no geometry to examine");
  // The slots keep their values between checks, so edges and faces are both reset. An edge still
  // at 0 would count as crossed and split a component there.
  const auto edgeCells = database->GetCells(1);
  for (VyrQelGeomEdge* edge : VyrTyped<VyrQelGeomEdge>(edgeCells))
    edge->SetWorkAsInt(kUnvisited);
  const auto faceCells = database->GetCells(2);
  for (VyrQelGeomFace* face : VyrTyped<VyrQelGeomFace>(faceCells))
  {
    face->SetWorkAsInt(kUnvisited);
    faces.push_back(face);
  }
  if (faces.empty())
    return S_FALSE;
  // -1 means not yet numbered, which the loop below uses to find the next start face.
  components.assign(faces.size(), -1);

  VyrQelHashPTab visited(200, 72);
  for (std::size_t f = 0; f < faces.size(); ++f)
  {
    if (components[f] != -1)
      continue;
    ++count;
    // The start face belongs to its component even when no edge leads back to it.
    visited.FindOrAdd(faces[f]);
    FloodFaces(faces[f], visited);
    // Faces before f already have their number. With faces 0 and 2 joined, and 1 and 3 joined, f =
    // 0 numbers 0 and 2 as 1, then f = 1 numbers 1 and 3 as 2, giving {1, 2, 1, 2}.
    for (std::size_t g = f; g < faces.size(); ++g)
      if (visited.Locate(faces[g]))
        components[g] = count;
    // Without emptying the table, faces of earlier components lying after the next start would be
    // renumbered.
    visited.Reset();
  }
  return S_OK;
}

HRESULT VyrQelGeomChkOperInclusions::Run()
{
  // The database is not required here because ComputeConnectedComponents tests for it. S_FALSE
  // ends the run as S_OK with nothing checked; a failure is passed on.
  const HRESULT begun = BeginRun(/*needsDatabase=*/false);
  if (begun != S_OK)
    return begun == S_FALSE ? S_OK : begun;
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint("Check inclusions\n");
  const double start = VyrQelTimer(0);

  double ratio = -1.0;
  VYR_TRY(GetDoubleAttribute("VolumeRatio", ratio));
  // Written so that a ratio which is not a number stops here too.
  if (!(ratio > 0.0))
    return S_OK;
  print->TraPrint("Volume ratio criteria : %f\n", ratio);

  std::vector<VyrQelGeomFace*> faces;
  std::vector<int> components;
  int count = 0;
  const HRESULT found = ComputeConnectedComponents(faces, components, count);
  // S_FALSE, for no face, is not a failure: the loop below then has nothing to gather.
  if (FAILED(found))
  {
    print->TraPrint("\nCheck inclusions failed   CPU : %8.3f (ms)\n\n", VyrQelTimer(0) - start);
    return found;
  }

  // One result per component, its faces in database order.
  VyrQelMapUIntToPtr resultOf(count, 0);
  int lost = 0;
  for (std::size_t f = 0; f < faces.size(); ++f)
  {
    const auto component = static_cast<unsigned int>(components[f]);
    void* held = nullptr;
    VyrQelGeomChkResultInclusion* result = nullptr;
    if (resultOf.Lookup(component, held) >= 0)
      result = static_cast<VyrQelGeomChkResultInclusion*>(held);
    else
    {
      result = AddResult<VyrQelGeomChkResultInclusion>();
      // A null result is recorded too, so the later faces of that component are counted as lost
      // without another attempt.
      resultOf.Add(component, result);
    }
    VyrQelArrayOfPtr face;
    face.Append(faces[f]);
    // The one-face array is appended (replace 0), so the result's array grows by one face per
    // pass.
    if (!result || FAILED(result->SetArrayAttribute("ArrayOfFaces", &face, 0)))
    {
      ++lost;
      print->TraPrint("face %u lost in array of connex component\n", faces[f]->GetTopTag());
    }
  }
  if (lost > 0)
    return VYR_QEL_LOG_ERROR("\"One or several faces not inserted in connex components\"", E_FAIL);

  // A classification that fails is logged and leaves the components unclassified.
  ClassifyComponents(ratio);
  print->TraPrint("\nCheck inclusions completed    CPU : %8.3f (ms)\n\n", VyrQelTimer(0) - start);
  // Done is set on this path alone; the returns above leave the state as BeginRun set it.
  SetState(VyrQelGeomChkState::Done);
  return S_OK;
}

void VyrQelGeomChkOperInclusions::SortResultsByVolume()
{
  // The results are copied out first because the last loop adds to the list and detaches from it.
  std::vector<VyrQelGeomChkResultInclusion*> results;
  for (VyrQelGeomChkResult* result = GetFirstResult(); result; result = result->GetNext())
    results.push_back(Inclusion(result));
  if (results.empty())
    return;
  // Records of (volume, position), sorted by volume, ties kept in list order.
  std::vector<double> records;
  for (std::size_t r = 0; r < results.size(); ++r)
  {
    records.push_back(results[r]->GetFacesBoxVolume());
    records.push_back(static_cast<double>(r));
  }
  // Volumes 5, 2, 9 give the records (5,0) (2,1) (9,2), sorted to (2,1) (5,0) (9,2). The loop
  // below then puts 9, 5 and 2 in front in turn, and the list reads 2, 5, 9.
  VyrMathSortedArray::VyrMathDoubleSort(records.data(), static_cast<int>(results.size()), 2, 1, 0);
  // From the largest to the smallest, each goes to the front as a new result: the list then runs
  // from the smallest to the largest.
  for (std::size_t r = results.size(); r-- > 0;)
  {
    VyrQelGeomChkResultInclusion* old = results[static_cast<std::size_t>(records[2 * r + 1])];
    auto* copy = AddResult<VyrQelGeomChkResultInclusion>();
    VyrQelArrayOfPtr* faces = nullptr;
    // Only the faces move to the new result. They are borrowed from the old one, so they must be
    // copied before its release.
    if (SUCCEEDED(old->GetArrayAttribute("ArrayOfFaces", faces)))
      copy->SetArrayAttribute("ArrayOfFaces", faces, 1);
    old->Detach();
    old->Release();
  }
}

HRESULT VyrQelGeomChkOperInclusions::ClassifyComponents(double ratio)
{
  if (!(ratio > 0.0))
    return E_INVALIDARG;
  // Sorting replaces the results, so pointers are collected and attributes set only after it.
  SortResultsByVolume();
  std::vector<VyrQelGeomChkResultInclusion*> all;
  for (VyrQelGeomChkResult* result = GetFirstResult(); result; result = result->GetNext())
    all.push_back(Inclusion(result));

  // Everything starts at 0, the value kept by results that the typing loop does not reach or
  // skips.
  for (VyrQelGeomChkResultInclusion* result : all)
    result->SetIntAttribute("InclusionType", static_cast<int>(VyrQelInclusionType::NotClassified));
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    const VyrMathBox* inner = all[i]->GetFacesBox();
    if (!inner)
      continue;
    for (std::size_t j = i + 1; j < all.size(); ++j)
    {
      const VyrMathBox* other = all[j]->GetFacesBox();
      if (!other)
        continue;
      // Both directions are tested for each pair. A later container may overwrite an earlier one,
      // which is harmless as only its presence is used.
      if (inner->IsContaining(*other))
        all[j]->SetContainer(all[i]);
      if (other->IsContaining(*inner))
        all[i]->SetContainer(all[j]);
    }
  }

  if (all.empty())
    return VYR_QEL_LOG_ERROR("\"Fail to find largest component\"", E_FAIL);
  // The ascending order puts the largest last; the typing loop stops one short of it, so it stays
  // at 0.
  VyrQelGeomChkResultInclusion* largest = all.back();
  if (largest->HasContainer())
    return VYR_QEL_LOG_ERROR("\"Largest component can't be included in another component\"", E_FAIL);

  VyrTrace* print = VyrQelTraceServices::_Print;
  const double largestVolume = largest->GetFacesBoxVolume();
  print->TraPrint("\nLargest volume: %.6e\n\n", largestVolume);
  // The shares below are divided by this volume.
  if (largestVolume <= 0.0)
    return VYR_FAIL("the largest component has a flat box");

  print->TraPrint("Component list:\n");
  for (std::size_t k = 0; k + 1 < all.size(); ++k)
  {
    VyrQelGeomChkResultInclusion* result = all[k];
    const double volume = result->GetFacesBoxVolume();
    // A negative volume leaves the type at 0, so the result is removed at the end.
    if (volume < 0.0)
      continue;
    // With a largest volume of 1000 and a ratio of 0.05, a volume of 20 has a share of 0.02 and is
    // small: type 2 with a container, 1 without. A share equal to the ratio counts as large.
    const double share = volume / largestVolume;
    result->SetDoubleAttribute("VolumeRatio", share);
    VyrQelInclusionType type;
    if (share < ratio)
    {
      print->TraPrint("Component %4i: volume=%.4e, ratio=%.4e < %.4e (to keep ) \n", static_cast<int>(k),
                      volume, share, ratio);
      type = result->HasContainer() ? VyrQelInclusionType::SmallInclusion : VyrQelInclusionType::SmallSliver;
    }
    else
    {
      type =
          result->HasContainer() ? VyrQelInclusionType::LargeInclusion : VyrQelInclusionType::LargeExclusion;
      print->TraPrint("Component %4i: volume=%.4e, ratio=%.4e > %.4e (to delete ) \n", static_cast<int>(k),
                      volume, share, ratio);
    }
    result->SetIntAttribute("InclusionType", static_cast<int>(type));
  }

  // Types 2 and -2 lie in a container, 1 and -1 do not, and the negative ones are large. Types {2,
  // 1, -1, 0} give 1 inclusion and 2 slivers, with 1 small of each; the 0 is in no total.
  int inclusions = 0, slivers = 0, smallInclusions = 0, smallSlivers = 0;
  for (VyrQelGeomChkResultInclusion* result : all)
  {
    const int type = TypeOf(result);
    inclusions += type == 2 || type == -2;
    slivers += type == 1 || type == -1;
    smallInclusions += type == 2;
    smallSlivers += type == 1;
  }
  // Only the small components stay, smallest first.
  for (VyrQelGeomChkResultInclusion* result : all)
  {
    const int type = TypeOf(result);
    if (type != static_cast<int>(VyrQelInclusionType::SmallSliver) &&
        type != static_cast<int>(VyrQelInclusionType::SmallInclusion))
    {
      // Removal comes last, so an early return above leaves all components in the list. Walking
      // the copied pointers keeps the loop independent of the links being cut.
      result->Detach();
      result->Release();
    }
  }

  print->TraPrint("\n");
  print->TraPrint("Number of connex components : %3d\n", static_cast<int>(all.size()));
  print->TraPrint("Total number of inclusions  : %3d\n", inclusions);
  print->TraPrint("Total number of slivers     : %3d\n", slivers);
  print->TraPrint("\n");
  print->TraPrint("Number of small inclusions  : %3d\n", smallInclusions);
  print->TraPrint("Number of small slivers     : %3d\n\n", smallSlivers);
  return S_OK;
}
