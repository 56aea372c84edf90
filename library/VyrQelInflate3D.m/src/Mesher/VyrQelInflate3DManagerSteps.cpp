// The steps that the managers of a shell's solid share.
#include "VyrQelInflate3DManagerSteps.h"

#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelFEEntities.h"
#include "VyrQelHashITab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStObject.h"
#include "VyrQelTraceServices.h"

#include <algorithm>

namespace
{
constexpr const char* kMeshersCatalog = "VyrQelMeshersError";
constexpr int kUserError = 2;  // the error type of a refused shell
constexpr int kSolidDimension = 3;
}  // namespace

namespace VyrQelInflate3DManagerSteps
{
// Attaches a user error naming the part to that part and always returns E_FAIL, so that a check
// can return the refusal in one statement.
HRESULT RefuseShell(const char* key, VyrIQelMeshPart* part)
{
  auto* error = new VyrQelError(key, kMeshersCatalog);
  error->SetInformationOnErrorType(kUserError);
  error->SetNLSDiagnosticParams(1, VyrQelTraceServices::BuildNLSName(part));
  error->Register(part);
  // Gives up the reference held since the error was created.
  error->Release();
  return E_FAIL;
}

// Tells whether a support part has a solid element among the elements of interest. A null filter
// accepts every element, and a null entry in the list is passed over.
bool HoldsSolids(const VyrQelListOfMeshPart& supports, VyrQelHashITab* filter)
{
  for (int i = 1; i <= supports.Size(); ++i)
  {
    // The filter holds positions in the iteration, not tags. Counting restarts at 0 for each
    // support part and includes the elements the filter rejects, so the increment must stay ahead
    // of the test.
    int position = 0;
    if (VyrIQelMeshPart* shell = supports[i])
      for (VyrQelElement* element : VyrQelMeshPartElementIter(shell))
      {
        const int at = position++;
        if ((!filter || filter->IsIn(at)) &&
            VyrQelElementServices::GetElementDimension(element) == kSolidDimension)
          return true;
      }
  }
  return false;
}

// Refuses a shell in which some edges have a mid-side node and others have none. A shell that is
// all linear, all quadratic or empty passes.
HRESULT CheckMeshOrder(VyrQelStudioBase* studio, VyrIQelMeshPart* part, const char* key)
{
  if (!studio)
    return E_UNEXPECTED;
  bool withMidNodes = false;
  bool withoutMidNodes = false;
  for (VyrQelExtIStPartition* partition : ShellPartitions(studio))
    for (VyrQelStObject* edge = partition->GetFirst(kEdges); edge; edge = edge->GetNext())
      (edge->GetInter() ? withMidNodes : withoutMidNodes) = true;
  return withMidNodes && withoutMidNodes ? RefuseShell(key, part) : S_OK;
}

HRESULT CheckElemShape(VyrQelStudioBase* studio, VyrIQelMeshPart* part, const char* key, bool solidsInSupport)
{
  if (!studio)
    return E_UNEXPECTED;
  // Every partition is looked at here, not just those of the shell, because regions may sit in a
  // partition of another dimension.
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    if (static_cast<VyrQelExtIStPartition*>(partition)->GetFirst(kRegions))
      return RefuseShell(key, part);
  return solidsInSupport ? RefuseShell(key, part) : S_OK;
}

// Two faces with consistent normals run along their common edge in opposite directions. The same
// orientation on both sides means that one of them is flipped, and the shell is refused.
HRESULT CheckElemOrientation(VyrQelStudioBase* studio, VyrIQelMeshPart* part, const char* key)
{
  if (!studio)
    return E_UNEXPECTED;
  for (VyrQelExtIStPartition* partition : ShellPartitions(studio))
    for (VyrQelStObject* edge = partition->GetFirst(kEdges); edge; edge = edge->GetNext())
    {
      short count = 0;
      VyrQelStObject** faces = edge->GetSons(count);
      // Only an edge with exactly two faces can be judged: a border has no partner, and where
      // three or more faces meet no pairing is given.
      if (!faces || count != 2)
        continue;
      if (static_cast<VyrQelStFace*>(faces[0])->GetOrientation(edge) ==
          static_cast<VyrQelStFace*>(faces[1])->GetOrientation(edge))
        return RefuseShell(key, part);
    }
  return S_OK;
}

// Adds the volume partition that is to hold the solids and bounds it by all partitions of
// dimension 2. It refuses a studio that already has a partition of dimension 3 or more.
HRESULT Create3DPartition(VyrQelStudioBase* studio, bool oriented)
{
  if (!studio)
    return E_UNEXPECTED;
  std::vector<VyrIQelStPartition*> shells;
  unsigned int largestTag = 0;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
  {
    if (partition->GetDimension() >= kSolidDimension)
      return VYR_FAIL("the shell studio holds a volume partition already");
    if (partition->GetDimension() == 2)
      shells.push_back(partition);
    // Partitions of every dimension count for the tag, so the new one is unique: tags 1, 4 and 2
    // give 5.
    largestTag = std::max(largestTag, partition->GetTag());
  }
  auto* volume = new VyrQelExtIStPartition3D();
  volume->SetTag(largestTag + 1);
  std::vector<int> orientations(shells.size(), 1);
  const HRESULT made = volume->Initialize(studio, static_cast<unsigned int>(shells.size()), shells.data(),
                                          oriented ? orientations.data() : nullptr);
  // The creation reference is dropped whether or not Initialize succeeded; the result was saved
  // before.
  volume->Release();
  return made;
}

// Gives a mid-side node to each shell edge that lacks one, so a second call leaves the existing
// ones alone. With required false, an edge whose node cannot be made is skipped; with required
// true, the first such edge ends the step.
HRESULT AddMidSideNodes2D(VyrQelStudioBase* studio, bool required)
{
  if (!studio)
    return E_UNEXPECTED;
  for (VyrQelExtIStPartition* partition : ShellPartitions(studio))
  {
    VyrQelPointOnSupport* work = partition->GetWorkPoint();
    if (!work)
      return VYR_FAIL("a shell partition has no work point");
    for (VyrQelStObject* edge = partition->GetFirst(kEdges); edge; edge = edge->GetNext())
    {
      if (edge->GetInter())
        continue;
      edge->ComputePosition(work, 0);
      VyrQelStIntNode* middle = nullptr;
      const HRESULT made = partition->CreateIntNode(edge, work, middle);
      if (SUCCEEDED(made) && middle)
        middle->Exportable(0);
      else if (required)
        return FAILED(made) ? made : VYR_FAIL("a mid-side node of the shell cannot be made");
    }
  }
  return S_OK;
}

// Besides setting the export flag, this clears each object's link to its host element. A caller
// that still needs those links must copy them first.
HRESULT SetExported2D(VyrQelStudioBase* studio, int kind, std::uint8_t exportable)
{
  if (!studio)
    return E_UNEXPECTED;
  for (VyrQelExtIStPartition* partition : ShellPartitions(studio))
    for (VyrQelStObject* object = partition->GetFirst(kind); object; object = object->GetNext())
    {
      object->SetExported(nullptr);
      object->Exportable(exportable);
    }
  return S_OK;
}

// Appends to the list one set with the host elements of the given solids. The solids must have
// been exported already, since that is where their host pointers come from. An empty input
// succeeds and appends nothing.
HRESULT GetQelElemFromStElem(VyrIQelMeshPart* part, const VyrQelStListOfObjects& solids,
                             VyrQelListOfFEEntities& list)
{
  if (solids.GetNumberOf() == 0)
    return S_OK;
  VyrQelPath* path = nullptr;
  if (!part || FAILED(VyrQelPathFactory::BuildFromObject(part, path)) || !path)
    return E_UNEXPECTED;
  std::vector<VyrQelElement*> hosts;
  hosts.reserve(static_cast<std::size_t>(solids.GetNumberOf()));
  for (int i = 0; i < solids.GetNumberOf(); ++i)
  {
    const VyrQelStObject* solid = solids[i];
    auto* host = solid ? static_cast<VyrQelElement*>(solid->GetExported()) : nullptr;
    if (!host)
    {
      // The path is owned here, so this early return has to release it as well.
      path->Release();
      return VYR_FAIL("a solid was not exported");
    }
    hosts.push_back(host);
  }
  auto* set = new VyrQelFEEntities(path, VyrQelFEEntityType::Elements);
  path->Release();
  const HRESULT added = set->AddElements(static_cast<int>(hosts.size()), hosts.data(), 1);
  // The set joins the list only when all elements were added; a failure leaves the list as it was.
  if (SUCCEEDED(added))
    list.Append(set);
  set->Release();
  return added;
}
}  // namespace VyrQelInflate3DManagerSteps
