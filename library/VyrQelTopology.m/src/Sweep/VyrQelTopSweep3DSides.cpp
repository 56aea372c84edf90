// The source and target sides of a swept volume: chosen by a sweep region on the volume, or read
// from the faces that the mesh part names "Source" and "Target"; and the user's guide edges.
#include "VyrQelTopSweep3D.h"

#include "VyrBody.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelAssociativityPrivate.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelGeomToolsServices.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopSweepRegion3D.h"
#include "VyrQelTopSweepServicesAccess.h"
#include "VyrQelTopVolume.h"
#include "VyrScopeExit.h"
#include "VyrTyped.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr int kMeshedFacesRoom = 128;  // at most this many faces are reserved for at once
constexpr int kFaceTableSize = 10;
constexpr int kFaceTableGrowth = 32;

// The work values of faces while the source and target are read.
enum FaceMark : int { Other = 0, Source = 1, Target = 2 };

using PathHandle = std::unique_ptr<VyrQelPath, void (*)(VyrQelPath*)>;
// The handle takes over the reference it is given and adds none, so pass only a path whose release
// is the caller's duty. The lambda captures nothing, which lets it convert to the plain function
// pointer that PathHandle declares as its deleter.
PathHandle Hold(VyrQelPath* path)
{
  return PathHandle(path, [](VyrQelPath* p) {
    if (p)
      p->Release();
  });
}

VyrQelTopFaceContour* NextContour(const VyrQelTopFaceContour* contour)
{
  return static_cast<VyrQelTopFaceContour*>(contour->GetNext());
}

// Whether any element of the part lies on the CAD face through the support path.
bool CarriesMesh(VyrIQelAssociativity* associativity, VyrQelPath* path, VyrFace* face, VyrIQelMeshPart* part)
{
  // Associativity is asked for whatever was generated on the face, and the answer is filtered
  // twice: by kind of set, then by owning part.
  VyrQelListOfFEEntities entities;
  // Success codes other than S_OK, such as S_FALSE, count as no mesh here too, which a FAILED test
  // would let through.
  if (associativity->GetAssociatedEntities(path, face, entities) != S_OK)
    return false;
  for (const VyrQelFEEntities* set : entities)
  {
    if (!set || set->GetType() != VyrQelFEEntityType::Elements)
      continue;
    // An element that another mesh part put on the same face does not count. The first element of
    // this part settles the answer, so the remaining sets are not read.
    for (int k = 0; k < set->GetNumberOfEntities(); ++k)
      if (const VyrQelElement* element = set->GetElements()[k]; element && element->GetMeshPart() == part)
        return true;
  }
  return false;
}

// Fills a skin with the topological faces of the CAD faces named `name`.
HRESULT ReadSkin(VyrIQelTopSweepServices* services, VyrIQelMeshPart* part, VyrQelTopManager* manager,
                 const char* name, VyrQelHashPTab& table, VyrQelTopSkin& skin)
{
  // The caller passes the same table for both sides; without the reset, faces read for the first
  // name could still be there when the second is read.
  table.Reset();
  VYR_TRY(services->ReadFaces(part, VyrUnicodeString(name), table));
  // A CAD face without a topological face is passed over silently; only a skin that ends up with
  // no face at all is an error.
  for (const VyrFace* cell : VyrTyped<const VyrFace>(table))
  {
    if (VyrQelTopFace* face = cell ? manager->GetTopFaceFromVyrFace(cell, nullptr) : nullptr)
      skin.AddFace(face);
  }
  if (skin.GetNbFaces() < 1)
    return VYR_FAIL("no face of the sweep's side has a topological face");
  return S_OK;
}

// A face that fills a hole joins the source or the target when every face across its edges (found
// at the middle of each edge's other uses) is a face of that side; a face whose edges have no other
// use joins both.
void AddHoleFillingFaces(VyrQelTopManager* manager, VyrQelTopSkin& source, VyrQelTopSkin& target)
{
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    // Active faces created in a hole are the only candidates; the other faces matter here just
    // through the work value they carry as neighbours.
    if (!face->IsActive() || !face->HasStatus(VyrQelTopFaceStatus::CreatedInHole))
      continue;
    // The counters start afresh for each candidate and run over all its contours, so inner
    // boundaries weigh as much as the outer one.
    int counted = 0;
    int sources = 0;
    int targets = 0;
    for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour; contour = NextContour(contour))
      for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdgeUse* own = contour->GetComponentAt(i);
        VyrQelTopEdge* edge = own ? own->GetEdge() : nullptr;
        if (!edge)
          continue;
        // One point stands for the whole edge: on an edge of length 8, the face across is looked
        // up at abscissa 4 of each other use.
        const double middle = 0.5 * edge->GetLengthOnTess();
        VyrQelTopEdgeUseIterator uses(edge, 0, own);
        while (VyrQelTopEdgeUse* use = uses.Next())
        {
          if (use == own)
            continue;
          VyrQelTopEdgeUse* local = nullptr;
          double localAbscissa = 0.0;
          const VyrQelTopFace* across = use->GetFace(middle, local, localAbscissa);
          // A use with no face at that point is left out of the count, so a free border does not
          // keep the candidate from joining a side.
          if (!across)
            continue;
          // Every neighbour raises this count, whatever its mark, so one unmarked neighbour rules
          // out both sides. With four neighbours marked Source, counted and sources are both 4 and
          // the face joins the source; with three Source and one Target, 4 matches neither 3 nor 1
          // and it joins none.
          ++counted;
          if (across->GetWorkAsInt() == FaceMark::Source)
            ++sources;
          else if (across->GetWorkAsInt() == FaceMark::Target)
            ++targets;
        }
      }
    // A negative IsIn means the skin does not hold the face yet, which prevents a second entry.
    // The work value of a face that joins is left as it was, so the result for later candidates
    // does not depend on the order of the walk.
    if (sources == counted && source.IsIn(face) < 0)
      source.AddFace(face);
    if (targets == counted && target.IsIn(face) < 0)
      target.AddFace(face);
  }
}
}  // namespace

HRESULT VyrQelTopSweep3D::BuildSourceTargetSides(VyrQelTopManagerAlgorithms* algorithms, VyrQelListOfPath& source,
                                                 VyrQelListOfPath& target)
{
  VyrQelListOfTopologicalObject sourceFaces;
  VyrQelListOfTopologicalObject targetFaces;
  VYR_TRY(BuildSourceTargetSides(algorithms, sourceFaces, targetFaces));
  // The source is converted first; if that fails, target is left untouched. If the target fails
  // afterwards, the paths already appended to source stay there.
  const HRESULT result = SetSide(algorithms, sourceFaces, source);
  if (FAILED(result))
    return result;
  return SetSide(algorithms, targetFaces, target);
}

HRESULT VyrQelTopSweep3D::BuildSourceTargetSides(VyrQelTopManagerAlgorithms* algorithms,
                                                 VyrQelListOfTopologicalObject& source,
                                                 VyrQelListOfTopologicalObject& target)
{
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("no topology manager to find the sweep's sides in");
  VyrQelListOfTopologicalObject meshed;
  VYR_TRY(GetMeshedFaces(manager, meshed));
  if (manager->GetNumberOfVolume() >= 2)
    return VYR_FAIL("a sweep region needs a topology of one volume");
  VyrQelTopSweepRegion3D region(manager, manager->GetFirstVolume());
  // The region needs the meshed faces before BuildSweepTopology runs, and its sides are read only
  // after that.
  region.SetMeshedFaces(meshed);
  VYR_TRY(region.BuildSweepTopology());
  const VyrQelListOfTopologicalObject* sourceSide = region.GetSourceSide();
  const VyrQelListOfTopologicalObject* targetSide = region.GetTargetSide();
  if (!sourceSide || !targetSide)
    return VYR_FAIL("the sweep region has no source or no target side");
  // The faces are appended to the caller's lists while the region, a local object that hands out
  // its sides by pointer, still exists.
  for (VyrQelTopologicalObject* face : *sourceSide)
    source.Append(face);
  for (VyrQelTopologicalObject* face : *targetSide)
    target.Append(face);
  return S_OK;
}

HRESULT VyrQelTopSweep3D::GetMeshedFaces(VyrQelTopManager* manager, VyrQelListOfTopologicalObject& faces)
{
  VyrIQelMeshPart* part = manager ? manager->GetMeshPart() : nullptr;
  if (!part)
    return VYR_FAIL("no mesh part to read the meshed faces of");
  VyrIQelMeshManager* meshManager = part->GetMeshManager();
  VyrIQelAssociativity* associativity = meshManager ? meshManager->GetAssociativity() : nullptr;
  VyrIQelAssociativityPrivate* walker = nullptr;
  if (!associativity ||
      FAILED(associativity->QueryInterface(IID_VyrIQelAssociativityPrivate, reinterpret_cast<void**>(&walker))) ||
      !walker)
    return VYR_FAIL("the mesh part has no associativity");
  // QueryInterface returns a counted reference, so the walker has to be released on every way out,
  // including the early failures below.
  const VyrScopeExit releaseWalker([walker] { walker->Release(); });
  VyrQelSupportDefinition* definition = manager->GetSupportDefinition();
  VyrBody* body = definition ? definition->GetBody() : nullptr;
  if (!body)
    return VYR_FAIL("the support has no body");
  const PathHandle path = Hold(part->GetSupport(1));
  if (!path)
    return VYR_FAIL("the mesh part has no support path");
  // The constant bounds the reservation, not the result: with 40 faces the size asked for is 40,
  // with 500 it is 128, and the loop below still visits all 500.
  faces.SetSize(std::min(manager->GetNumberOfFace(), kMeshedFacesRoom), -1);
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    VyrFace* cadFace = face->IsActive() ? face->GetVyrFace() : nullptr;
    VyrBaseUnknown* access = nullptr;
    // The access object serves here only as proof that the CAD face can be reached within the
    // support's body. It is released at once, and a face without one is skipped.
    if (!cadFace || FAILED(VyrQelGeomToolsServices::GetBRepAccess(cadFace, body, access)) || !access)
      continue;
    access->Release();
    if (CarriesMesh(associativity, path.get(), cadFace, part))
      faces.Append(face);
  }
  // Finding no meshed face is not an error: the caller then gets S_OK with nothing appended.
  return S_OK;
}

HRESULT VyrQelTopSweep3D::SetSide(VyrQelTopManagerAlgorithms* algorithms, VyrQelListOfTopologicalObject& faces,
                                  VyrQelListOfPath& paths)
{
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrIQelMeshPart* part = manager ? manager->GetMeshPart() : nullptr;
  VyrQelSupportDefinition* definition = manager ? manager->GetSupportDefinition() : nullptr;
  VyrBody* body = definition ? definition->GetBody() : nullptr;
  if (!part || !body)
    return VYR_FAIL("no mesh part or body to make the side's paths from");
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
  {
    VyrFace* cadFace = face ? face->GetVyrFace() : nullptr;
    VyrBaseUnknown* access = nullptr;
    if (!cadFace || FAILED(VyrQelGeomToolsServices::GetBRepAccess(cadFace, body, access)) || !access)
      continue;
    // The access object must outlive the AddObject call below, so its release waits for the end of
    // this pass of the loop.
    const VyrScopeExit releaseAccess([access] { access->Release(); });
    const PathHandle support = Hold(part->GetSupport(1));
    if (!support)
      continue;
    // The path of a face: the support's path followed by the face, designating that face's cell
    // only (a path without cells stands for the whole body).
    PathHandle path = Hold(support->Clone());
    if (!path || FAILED(path->AddObject(access)))
      continue;
    path->SetCells({cadFace});
    // Several topological faces can lie on one CAD face and would give equal paths, so a path is
    // compared with those already listed. This list is indexed from 1 to Size() inclusive.
    bool known = false;
    for (int i = 1; i <= paths.Size() && !known; ++i)
      known = paths[i] && paths[i]->IsEqual(path.get());
    if (!known)
      paths.Append(path.get());
  }
  // The test looks at the whole list, so paths that the caller had put there beforehand count as
  // well. Faces skipped above do not cause a failure as long as one path is present.
  return paths.Size() > 0 ? S_OK : VYR_FAIL("no path for the side's faces");
}

HRESULT VyrQelTopSweep3D::ReadSourceAndTargetFaces(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin& source,
                                                   VyrQelTopSkin& target)
{
  if (!algorithms)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrIQelMeshPart* part = manager ? manager->GetMeshPart() : nullptr;
  if (!part)
    return VYR_FAIL("no mesh part to read the sweep's faces from");
  const VyrIQelTopSweepServices_var services = VyrQelTopSweepServicesAccess::Get();
  if (!services)
    return VYR_FAIL("the sweep services are not there");
  VyrQelHashPTab table(kFaceTableSize, kFaceTableGrowth);
  VYR_TRY(ReadSkin(services, part, manager, "Source", table, source));
  VYR_TRY(ReadSkin(services, part, manager, "Target", table, target));

  // Both skins must be filled before this point, because the marks are taken from them. Resetting
  // every face to Other first keeps earlier work values from being mistaken for a side.
  VYR_TRY(manager->InitTopObjectWorkAsInt(VyrQelTopologicalDimension::Face, FaceMark::Other));
  const VyrScopeExit unlock([manager] { manager->UnlockTopObjectWork(VyrQelTopologicalDimension::Face); });
  for (int i = 0; i < source.GetNbFaces(); ++i)
    if (VyrQelTopFace* face = source.GetFace(i))
      face->SetWorkAsInt(FaceMark::Source);
  // This loop runs second, so a face held by both skins ends up marked Target.
  for (int i = 0; i < target.GetNbFaces(); ++i)
    if (VyrQelTopFace* face = target.GetFace(i))
      face->SetWorkAsInt(FaceMark::Target);
  // The neighbours are judged by the marks alone, so this call has to come after both marking
  // loops and before the work values are unlocked on return.
  AddHoleFillingFaces(manager, source, target);
  return S_OK;
}

HRESULT VyrQelTopSweep3D::ReadGuideSpecifications(VyrQelTopManagerAlgorithms* algorithms,
                                                  VyrQelListOfTopologicalObject& imposed,
                                                  VyrQelListOfTopologicalObject& other)
{
  if (!algorithms)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrIQelMeshPart* part = manager ? manager->GetMeshPart() : nullptr;
  if (!part)
    return VYR_FAIL("no mesh part to read the guides from");
  const VyrIQelTopSweepServices_var services = VyrQelTopSweepServicesAccess::Get();
  if (!services)
    return VYR_FAIL("the sweep services are not there");
  int guideCount = 0;
  int* offsets = nullptr;
  VyrEdge** guideEdges = nullptr;
  int otherCount = 0;
  VyrEdge** otherEdges = nullptr;
  const HRESULT read = services->ReadGuides(part, guideCount, offsets, guideEdges, otherCount, otherEdges);
  // The guard is set before the result is tested, so arrays filled by a failed read are freed too.
  // It frees the arrays only, not the CAD edges they point to.
  const VyrScopeExit release([&] {
    delete[] offsets;
    delete[] guideEdges;
    delete[] otherEdges;
  });
  if (FAILED(read))
    return read;
  // The first topological edge on each CAD edge stands for it.
  const auto appendFirst = [manager](VyrEdge* cadEdge, VyrQelListOfTopologicalObject& list) {
    if (!cadEdge)
      return;
    // A CAD edge with no topological edge adds nothing, so the lists can come out shorter than the
    // arrays read.
    VyrQelListOfTopologicalObject edges;
    manager->GetTopEdgesFromVyrEdge(cadEdge, 0.0, edges, nullptr);
    if (edges.Size() > 0 && edges.GetAt(0))
      list.Append(edges.GetAt(0));
  };
  // The entry after the last guide holds the total number of guide edges. Two guides of 2 and 3
  // edges give offsets 0, 2, 5, and offsets[2] is 5. The edges go into one flat list, in which the
  // limits between guides are no longer visible.
  const int total = guideCount > 0 && offsets ? offsets[guideCount] : 0;
  for (int i = 0; guideEdges && i < total; ++i)
    appendFirst(guideEdges[i], imposed);
  for (int i = 0; otherEdges && i < otherCount; ++i)
    appendFirst(otherEdges[i], other);
  // The reader's own status is passed on, so a success code other than S_OK reaches the caller
  // unchanged.
  return read;
}
