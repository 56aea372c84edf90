/*
 * Finds the loops of free edges around holes in the active faces and puts a face without
 * tessellation into each of them. From record version 1 on, the faces are grouped into connected
 * components, the free edges of each component are walked into contours, and the outer boundary is
 * separated from the holes. Version 0 walks the free edges of the whole topology and removes the
 * outer boundaries afterwards. Both paths end in CreateHoleFaces. The contours travel in one list
 * whose entries are set to null once a face or the manager takes them or they are discarded, so
 * that after a failure only the remaining ones are given back.
 */
#include "VyrQelTopOperCreateHoleContours.h"

#include "VyrFatalError.h"
#include "VyrFillDictionary.h"
#include "VyrIQelTopology.h"
#include "VyrQelError.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeUseOnTess.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFaceUse.h"
#include "VyrQelTopFacesConnexComponent.h"
#include "VyrQelTopHoleContoursLocal.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopInternalCracks.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateHoleContours, VyrQelTopOperator, "VyrQelTopOperator023");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateHoleContours);

using namespace VyrQelTopHoleContoursLocal;

namespace
{
// Record versions and the detection they select.
constexpr int kPerComponentVersion = 1;
// Version 1 discards the outer boundary of a component; from this version on it is kept as an
// external contour, and the external contours are counted.
constexpr int kExternalContourVersion = 2;

constexpr int kCachedFaceAngles = 0x400000;  // an edge has measured the angles between its faces

// GetFastAt counts from 0 while the list's index operator counts from 1, which is why the entry
// read here with i is cleared elsewhere through holes[i + 1].
VyrQelTopFaceContour* ContourAt(const VyrQelListOfTopologicalObject& holes, int i)
{
  return static_cast<VyrQelTopFaceContour*>(holes.GetFastAt(i));
}

// A loop is no real hole when every one of its edges also borders a face that was switched off.
bool IsRealHole(const VyrQelTopFaceContour* contour)
{
  // A contour without components falls through the loop and is not a real hole.
  const int count = contour->GetNumberOfComponents();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdgeUse* own = contour->GetComponentAt(i);
    VyrQelTopEdge* edge = own ? own->GetEdge() : nullptr;
    // A component without an edge proves nothing about a switched-off face, so the loop keeps
    // counting as a hole.
    if (!edge)
      return true;
    bool switchedOff = false;
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      // The contour's own use is skipped, as only the other faces at the edge can show that the
      // loop was caused by switching a face off.
      if (use == own)
        continue;
      VyrQelTopFace* face = use->GetFace();
      // An inactive face with the Unconstraint status does not count as switched off.
      if (face && !face->HasStatus(VyrQelTopStatus::Active) && !face->HasStatus(VyrQelTopStatus::Unconstraint))
        switchedOff = true;
    }
    // One such edge settles the matter: with four edges, three of them on switched-off faces, the
    // loop is still a real hole.
    if (!switchedOff)
      return true;
  }
  return false;
}

// Tells whether at least one edge of the contour has no other use than the contour's own side. The
// version 0 detection accepts only such contours as true holes or outer boundaries.
bool HasSingleUseEdge(const VyrQelTopFaceContour* contour)
{
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    if (VyrQelTopEdge* edge = contour->GetEdgeAt(i); edge && edge->GetNumberOfEdgeUse() == 1)
      return true;
  return false;
}

// Gives back the contours still in the list and passes over the entries already set to null. The
// list itself is not emptied, so its pointers must not be used afterwards.
void DiscardAll(const VyrQelListOfTopologicalObject& holes)
{
  for (int i = 0; i < holes.Size(); ++i)
    if (VyrQelTopFaceContour* contour = ContourAt(holes, i))
      Discard(contour);
}

// Decides which of a component's new contours is its outer boundary and drops the invalid ones.
HRESULT ClassifyComponentContours(VyrQelTopManager* manager, int recordVersion,
                                  VyrQelTopFacesConnexComponent* component, VyrQelListOfTopologicalObject& holes,
                                  int first, int& trueHoles)
{
  trueHoles = 0;
  if (!manager || !component)
    return E_FAIL;
  // Entries before first come from components classified earlier and stay as they are.
  const int count = holes.Size();
  const int created = count - first;
  if (created <= 0)
    return S_FALSE;
  const bool cracks = VyrQelTopInternalCracks::IsApplicable(manager);

  // The outer boundary is chosen among these: contours marked invalid, real holes that are no
  // internal crack, and a crack that is the component's only contour. The count of true holes is
  // not lowered when one of them becomes the outer boundary, so a sheet with one inner hole counts
  // 2.
  std::vector<VyrQelTopFaceContour*> candidates;
  int invalid = 0;
  for (int i = first; i < count; ++i)
  {
    VyrQelTopFaceContour* contour = ContourAt(holes, i);
    if (!contour)
      continue;
    // An invalid walk may still have followed the outer boundary, so it competes by length, but it
    // is not counted as a true hole.
    if (contour->HasStatus(kInvalidContour))
    {
      candidates.push_back(contour);
      continue;
    }
    if (!IsRealHole(contour))
      continue;
    // A crack lies inside the sheet and would be a wrong outer boundary, unless it is the only
    // contour that the component has.
    if (!cracks || !VyrQelTopInternalCracks::IsContourInternalCrack(contour))
    {
      ++trueHoles;
      candidates.push_back(contour);
    }
    else if (created == 1)
      candidates.push_back(contour);
  }

  // The longest candidate wins. The comparison is strict, so the first of equal lengths stays: of
  // 40, 100 and 100 the second is taken.
  VyrQelTopFaceContour* outer = nullptr;
  for (VyrQelTopFaceContour* candidate : candidates)
    if (!outer || candidate->GetLengthOnTess() > outer->GetLengthOnTess())
      outer = candidate;
  // On a support of dimension 3 with several active faces no contour is taken as outer boundary,
  // and all valid ones remain holes to fill. A single active face has an outer boundary whatever
  // the dimension.
  const bool takeOuter = manager->GetSupportDimension() != 3 ||
                         manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Face) == 1;
  if (outer && takeOuter)
  {
    // An invalid outer boundary is counted here because its entry is cleared next, and the loop
    // over the invalid contours no longer meets it.
    const bool outerInvalid = outer->HasStatus(kInvalidContour);
    if (outerInvalid)
      ++invalid;
    for (int i = first; i < count; ++i)
      if (ContourAt(holes, i) == outer)
        holes[i + 1] = nullptr;
    // From record version 2 on the outer boundary becomes an external contour even when its walk
    // was marked invalid (it still counts as an invalid contour). The sheet is open whatever its
    // outer walk gave: released, it would leave the sheet without an external contour, which the
    // readers of the list (the grouping mode, the sub-geometries and, once counted, the
    // closed-support treatment of a domain cut) take for a closed surface.
    if (recordVersion >= kExternalContourVersion)
      manager->AddExternalContour(outer);
    else
    {
      outer->SetModified();
      Discard(outer);
    }
  }

  // This has to follow the choice of the outer boundary: run earlier, it would discard an invalid
  // contour that is still needed as external contour.
  for (int i = first; i < count; ++i)
  {
    VyrQelTopFaceContour* contour = ContourAt(holes, i);
    if (contour && contour->HasStatus(kInvalidContour))
    {
      ++invalid;
      holes[i + 1] = nullptr;
      Discard(contour);
    }
  }
  holes.RemoveDuplicate();

  Print().TraPrint("Number of potential hole contours created for component: %6d\n", created);
  Print().TraPrint("Number of invalid hole contours created for component  : %6d\n", invalid);
  Print().TraPrint("Number of hole contours to fill for component          : %6d\n", holes.Size() - first);
  Print().TraPrint("Number of true hole contours for component             : %6d\n\n", trueHoles);
  return S_OK;
}

// Version 0: the longest contour of each set of faces that it touches is that set's outer boundary.
HRESULT FindTheExternalHole(VyrQelTopManager* manager, VyrQelListOfTopologicalObject& holes, bool cracks)
{
  if (!manager)
    return VYR_FAIL("there is no topology manager");
  if (holes.Size() == 0)
    return S_FALSE;
  const int active = manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Face);
  if (active <= 0)
    return VYR_FAIL("the topology has no active face");
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
    if (face->IsActive())
      faces.push_back(face);
  // GetConnexFaces supplies this array and the caller frees it, on the failing path as well as
  // after the set numbers have been copied.
  int* groupOf = nullptr;
  int groupCount = 0;
  const HRESULT grouped = VyrQelTopManagerServices::GetConnexFaces(
      manager, 1, 0, static_cast<int>(faces.size()), faces.data(), groupOf, groupCount);
  if (FAILED(grouped) || !groupOf)
  {
    delete[] groupOf;
    return FAILED(grouped) ? grouped : E_OUTOFMEMORY;
  }
  // The set number is parked on each face, so that the faces reached from a contour lead straight
  // to their set.
  for (std::size_t i = 0; i < faces.size(); ++i)
    faces[i]->SetWorkAsInt(groupOf[i]);
  delete[] groupOf;

  // The longest outer-boundary candidate of every set.
  std::vector<VyrQelTopFaceContour*> longest(static_cast<std::size_t>(groupCount), nullptr);
  for (int i = 0; i < holes.Size(); ++i)
  {
    VyrQelTopFaceContour* contour = ContourAt(holes, i);
    // A contour whose edges all have further uses, or an internal crack, cannot be the outer
    // boundary of a set.
    if (!contour || !HasSingleUseEdge(contour) ||
        (cracks && VyrQelTopInternalCracks::IsContourInternalCrack(contour)))
      continue;
    VyrQelListOfTopologicalObject touched(1);
    contour->GetConnected(VyrQelTopologicalDimension::Face, touched, 1, 0);
    // A contour can touch many faces of one set, and seen lets it compete there once. One that
    // touches two sets competes in both and can win both.
    std::vector<bool> seen(static_cast<std::size_t>(groupCount), false);
    for (VyrQelTopologicalObject* object : touched)
    {
      const std::int64_t group = object ? object->GetWorkAsInt() : -1;
      // Objects that carry no valid set number are passed over, which keeps the index inside
      // longest.
      if (group < 0 || group >= groupCount || seen[static_cast<std::size_t>(group)])
        continue;
      seen[static_cast<std::size_t>(group)] = true;
      VyrQelTopFaceContour*& best = longest[static_cast<std::size_t>(group)];
      if (!best || contour->GetLengthOnTess() > best->GetLengthOnTess())
        best = contour;
    }
  }
  // The work values on the faces are shared scratch space, so they go back to 0 as soon as the
  // sets are no longer needed.
  for (VyrQelTopFace* face : faces)
    face->SetWorkAsInt(0);
  // The entries of all outer boundaries are cleared before the first one is discarded, so that the
  // list holds no pointer to a discarded contour.
  for (VyrQelTopFaceContour* outer : longest)
  {
    if (!outer)
      continue;
    for (int i = 0; i < holes.Size(); ++i)
      if (ContourAt(holes, i) == outer)
        holes[i + 1] = nullptr;
  }
  for (VyrQelTopFaceContour* outer : longest)
  {
    // A contour that won several sets stands in longest several times; one that is already removed
    // is skipped.
    if (!outer || outer->HasStatus(VyrQelTopStatus::Removed))
      continue;
    manager->RegisterObjectModification(outer, -1);
    Discard(outer);
  }
  holes.RemoveDuplicate();
  return S_OK;
}

// Gives every hole contour a face without tessellation that stands in the hole.
HRESULT CreateHoleFaces(VyrQelTopManager* manager, VyrQelListOfTopologicalObject& holes)
{
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  const bool cracks = VyrQelTopInternalCracks::IsApplicable(manager);
  const bool sewAll = specifications->IsSewAllButtonHoles();
  int crackCount = 0;

  for (int h = 0; h < holes.Size(); ++h)
  {
    VyrQelTopFaceContour* contour = ContourAt(holes, h);
    if (!contour)
      continue;
    // This must be decided while the contour still holds the uses of the surrounding faces,
    // because they are replaced further down. A real hole gets CreatedFromHole, a loop along
    // switched-off faces CreatedInHole.
    const int flags = IsRealHole(contour) ? Mask(VyrQelTopFaceStatus::CreatedFromHole)
                                          : Mask(VyrQelTopFaceStatus::CreatedInHole);
    VyrQelTopFace* face = manager->CreateFace(nullptr, flags | Mask(VyrQelTopStatus::Active), 1);
    if (!face)
      return VYR_FAIL("a face could not be created in a hole");

    // The hole face joins the volumes of the faces around it.
    const int count = contour->GetNumberOfComponents();
    // The search goes backwards and stops at the first border face that belongs to a volume; that
    // face alone determines the volumes and the orientation of the hole face.
    for (int i = count - 1; i >= 0; --i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopFace* border = use ? use->GetFace() : nullptr;
      VyrQelTopVolume* volumes[2] = {nullptr, nullptr};
      if (!border || border->GetVolumes(volumes) == 0)
        continue;
      for (VyrQelTopVolume* volume : volumes)
      {
        // A volume in which the border face has orientation 0 gets no face use.
        const short orientation = volume ? border->GetOrientation(volume) : 0;
        if (orientation != 0)
          face->AddFaceUse(VyrQelTopFaceUse::CreateFaceUse(face, volume, orientation));
      }
      break;
    }

    // The face's own uses, reversed, replace those of the faces around.
    std::vector<VyrQelTopEdgeUse*> uses;
    unsigned short connex = 0;
    // The components are visited from last to first, so a contour along edges A, B, C yields uses
    // in the order C, B, A and the new loop runs the opposite way.
    for (int i = count - 1; i >= 0; --i)
    {
      VyrQelTopEdgeUse* old = contour->GetComponentAt(i);
      VyrQelTopEdge* edge = old ? old->GetEdge() : nullptr;
      if (!edge)
        continue;
      const unsigned short reversed = old->IsPositive() ? 0 : 1;
      VyrQelTopEdgeUse* created = nullptr;
      // Only edges of these two kinds receive a use. For another kind created stays null and the
      // edge is left out of the new contour.
      if (edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Topo)))
        created = VyrQelTopEdgeUseTopo::Create(face, edge, reversed, nullptr);
      else if (edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnTess)))
        created = VyrQelTopEdgeUseOnTess::Create(edge, reversed, face);
      if (!created)
        continue;
      // A further face at the edge makes the measured angles obsolete, and likewise the curvature
      // data of the other uses, so both flags are cleared to have the values computed again.
      edge->SetNotFlag(kCachedFaceAngles);
      for (VyrQelTopEdgeUse* other = edge->GetFirstUse(); other; other = other->GetNextRadial())
        if (other != created)
          other->SetNotFlag(VyrQelTopEdgeUseFlag::CurvatureDataComputed);
      uses.push_back(created);
    }
    // The last edge with a component number other than 0 decides. The number is read here because
    // the next step empties the contour.
    for (int i = 0; i < count; ++i)
      if (VyrQelTopEdge* edge = contour->GetEdgeAt(i); edge && edge->GetConnexComponent() != 0)
        connex = edge->GetConnexComponent();
    contour->RemoveAllComponents();
    if (!uses.empty())
      contour->AddComponents(uses.data(), static_cast<int>(uses.size()), 0);
    if (connex != 0)
      face->SetConnexComponent(connex);
    // From here on the contour belongs to the face. Clearing its entry also keeps DiscardAll from
    // discarding it if a later hole fails.
    contour->SetFace(face);
    holes[h + 1] = nullptr;  // the face holds the contour now
    manager->RegisterObjectModification(face, -1);

    if (cracks && VyrQelTopInternalCracks::IsContourInternalCrack(contour))
    {
      face->SetFlag(VyrQelTopFaceStatus::ToSewOnTessSupport);
      ++crackCount;
      Print().TraPrint("Flag sewable put for topological face : %u and hole: %u\n", face->GetTag(),
                       contour->GetTag());
      // With all cracks to be sewn, the face of a crack stays active, since the deactivation below
      // is skipped. Otherwise it keeps the sewing flag but is switched off like the face of any
      // other hole.
      if (sewAll)
        continue;
    }

    // The hole stays open for meshing.
    for (VyrQelTopologicalObject* own = face->GetFirstContour(); own; own = own->GetNext())
      static_cast<VyrQelTopFaceContour*>(own)->SetActivation(0);
    // The face was created active and is switched off only now, with its uses, volumes and contour
    // attached. The border edges are updated last, once that state is final.
    face->SetNotActive();
    face->ActivateTessFace(0);
    face->UpdateBorderEdges();
  }

  if (VyrQelStatsTraces* statistics = VyrQelTraceServices::_Stats; statistics && statistics->IsActive())
    statistics->AddColumnAttrValue("Crack", 1, "IdentifiedCrack", crackCount, "SUM", "", 1, true);
  Print().TraPrint("Number of  internal crack(s) identified: %d\n", crackCount);
  return S_OK;
}

// Tells whether some edge has all the bits of kFreeAndExternal. The comparison with the full mask
// matters, as a test for a nonzero result would accept an edge that has only part of them.
bool AnyHole(const VyrQelTopManager* manager)
{
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    if ((edge->GetStatus() & kFreeAndExternal) == kFreeAndExternal)
      return true;
  return false;
}
}  // namespace

VyrQelTopOperCreateHoleContours::VyrQelTopOperCreateHoleContours() : VyrQelTopOperator(23)
{
  SetRecordVersions(kExternalContourVersion, 0);
  Reset();
}

VyrQelTopOperCreateHoleContours::~VyrQelTopOperCreateHoleContours() { ReleaseComponents(); }

void VyrQelTopOperCreateHoleContours::ResetOperator()
{
  Reset();
  _NumberOfComponents = 0;
  _NumberOfHoles = 0;
  ReleaseComponents();
}

// Frees the components, which are kept after a run until the next grouping, a reset or the
// destructor.
void VyrQelTopOperCreateHoleContours::ReleaseComponents()
{
  VyrQelTopFacesConnexComponent::DeleteChain(_Components);
}

// Only the version is recorded, because the detection takes all its input from the topology and is
// repeated on replay. The number of holes goes to the trace alone, and UnStream accordingly reads
// nothing more.
void VyrQelTopOperCreateHoleContours::Stream()
{
  StreamOperatorVersion();
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s NbHoles%9d\n", IsA(), _NumberOfHoles);
}

HRESULT VyrQelTopOperCreateHoleContours::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s\n", IsA());
  return S_OK;
}

HRESULT VyrQelTopOperCreateHoleContours::InternalCheck() { return S_OK; }

// The version of the record chooses the detection, so an old record replays by its own rules:
// version 0 takes the first detection, versions 1 and 2 the one by components.
HRESULT VyrQelTopOperCreateHoleContours::Run()
{
  return GetRecordVersion() >= kPerComponentVersion ? RunPerComponent() : RunFirstDetection();
}

// Groups the active faces into components and chains them from _Components. Each new component is
// given the current head and becomes the head itself, and the numbers start at 1. A chain from an
// earlier run is released first.
HRESULT VyrQelTopOperCreateHoleContours::BuildConnexComponents()
{
  ReleaseComponents();
  _NumberOfComponents = 0;
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  const int count = manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Face);
  if (count <= 0)
    return VYR_FAIL("the topology has no active face");
  std::vector<VyrQelTopFace*> faces;
  faces.reserve(static_cast<std::size_t>(count));
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
    if (face->IsActive())
      faces.push_back(face);
  const int collected = static_cast<int>(faces.size());

  int* groupOf = nullptr;
  int groupCount = 0;
  // Edges with three faces or more do not connect their faces.
  const HRESULT grouped =
      VyrQelTopManagerServices::GetConnexFaces(manager, 1, 1, collected, faces.data(), groupOf, groupCount);
  if (FAILED(grouped) || !groupOf)
  {
    delete[] groupOf;
    return FAILED(grouped) ? grouped : E_OUTOFMEMORY;
  }
  // Maps a set number to its component, which is created when the first face of the set turns up.
  // Faces in sets 0, 1, 0 give two components, the first of them with the first and third face.
  std::vector<VyrQelTopFacesConnexComponent*> bySet(static_cast<std::size_t>(groupCount > 0 ? groupCount : 0),
                                                    nullptr);
  bool lost = false;
  for (int i = 0; i < collected; ++i)
  {
    const int set = groupOf[i];
    VyrQelTopFacesConnexComponent* component =
        set >= 0 && set < groupCount ? bySet[static_cast<std::size_t>(set)] : nullptr;
    if (!component && set >= 0 && set < groupCount)
    {
      component = new VyrQelTopFacesConnexComponent(_Components, manager,
                                                    static_cast<unsigned>(_NumberOfComponents + 1));
      ++_NumberOfComponents;
      _Components = component;
      bySet[static_cast<std::size_t>(set)] = component;
    }
    // A face whose set number is out of range is traced and the loop goes on, so that all such
    // faces are reported before the method fails.
    if (!component)
    {
      Print().TraPrint("face %u lost in array of connex component\n", faces[static_cast<std::size_t>(i)]->GetTag());
      lost = true;
      continue;
    }
    component->AddFace(faces[static_cast<std::size_t>(i)]);
  }
  delete[] groupOf;
  if (lost)
  {
    VYR_QEL_LOG_ERROR("\"One or several faces not inserted in connex components\"", E_FAIL);
    return VYR_FAIL("some faces were put in no connected component");
  }
  return S_OK;
}

// Runs the detection for record versions 1 and later, one component at a time, and then fills the
// holes of all components together.
HRESULT VyrQelTopOperCreateHoleContours::RunPerComponent()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_FAIL;
  const double start = VyrQelTimer(0);
  if (!AnyHole(manager))
  {
    _NumberOfHoles = 0;
    manager->SetNumberOfHoles(0);
    // No free edge: a closed surface, which its readers must be able to tell from one not counted.
    if (GetRecordVersion() >= kExternalContourVersion)
      manager->SetNumberOfExternalContours(0);
    return S_OK;
  }
  // The grouping can fail and return, so it is done before the edge keys are reserved.
  VYR_TRY(BuildConnexComponents());

  Print().TraPrint("\nBegin hole detection:\n--------------------\n\n");
  // The keys and work pointers of the edges stay reserved until the loop over the components is
  // done. No return lies between, and an early exit added there would have to release both.
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  manager->InitTopObjectWorkAsPtr(VyrQelTopologicalDimension::Edge, nullptr);
  Print().TraPrint("Number of Connex components for hole detection: %d\n", _NumberOfComponents);

  VyrQelListOfTopologicalObject holes;
  int trueHoles = 0;
  HRESULT result = S_OK;
  for (VyrQelTopFacesConnexComponent* component = _Components; component; component = component->GetNext())
  {
    VyrQelListOfTopologicalObject edges;
    component->GetContourEdges(Mask(VyrQelTopEdgeStatus::Free), 1, 1, edges);
    Print().TraPrint("\nStart treatment for component %d\n", component->GetNumber());
    const ComponentFaces faces(component);
    // Holds the free contour edges of this component; a start edge outside this set is a fatal
    // error.
    VyrQelHashPTab candidateEdges;
    for (VyrQelTopologicalObject* edge : edges)
      candidateEdges.Insert(edge);
    VyrQelHashPTab usedEdges(100);
    // Must be read anew for each component, because the classification of the previous one can
    // change the size of the list.
    const int first = holes.Size();

    std::vector<VyrQelTopEdge*> work;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      work.push_back(edge);
    std::size_t next = 0;
    while (next < work.size())
    {
      VyrQelTopEdge* edge = work[next];
      // A key marks an edge as already walked, and the work pointer tells for which component. An
      // edge that borders two components can still carry the mark of the other one, which is
      // removed so that this component can walk it too.
      if (edge->HasCurrentKey() && edge->GetWorkAsPtr() != component)
      {
        Print().TraPrint("Reset key for startEdge=%u\n", edge->GetTag());
        edge->SetNotCurrentKey();
      }
      if (!candidateEdges.Locate(edge))
        VyrFatalErrorSimple("Invalid argument", __FILE__, __LINE__);
      // The edge already lies on a contour of this component, and starting from it again would
      // give the same loop twice.
      if (edge->HasCurrentKey())
      {
        ++next;
        continue;
      }
      VyrQelTopFaceContour* contour = BuildHoleContour(manager, edge, component, faces, candidateEdges, usedEdges);
      // A failed walk ends the work on this component only. The contours found so far are still
      // classified, the next components are treated, and the method does not fail for it.
      if (!contour)
      {
        Print().TraPrint("CreateHoleContours : Echec de creation d'un hole pour edge %u: \n", edge->GetTag());
        VYR_QEL_LOG_ERROR("\"trou invalide\"", E_FAIL);
        break;
      }
      holes.Append(contour);
      // A start edge left unmarked (it lay on the tail of a loop) would give the same walk again.
      if (!edge->HasCurrentKey())
        ++next;
    }

    int componentHoles = 0;
    // The status is not needed here: componentHoles is set to zero at the start of the call, so
    // the sum stays right when there was nothing to classify.
    ClassifyComponentContours(manager, GetRecordVersion(), component, holes, first, componentHoles);
    trueHoles += componentHoles;
  }

  manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  manager->UnlockTopObjectWork(VyrQelTopologicalDimension::Edge);
  // The two numbers differ in meaning: the manager gets the true holes, which can include outer
  // boundaries, while _NumberOfHoles counts the entries left in the list for filling.
  manager->SetNumberOfHoles(trueHoles);
  _NumberOfHoles = holes.Size();
  // The outer boundaries just listed are what tells an open sheet from a closed surface (the step
  // list of the simplification, the closed-support treatments); left uncounted, every sheet would
  // read as closed to some of them and as open to others.
  if (GetRecordVersion() >= kExternalContourVersion)
  {
    const VyrQelListOfTopologicalObject* external = manager->GetExternalContours();
    manager->SetNumberOfExternalContours(external ? external->Size() : 0);
  }

  result = CreateHoleFaces(manager, holes);
  if (FAILED(result))
  {
    Print().TraPrint("Fail to Inactivate faces\n");
    // The contours that no face took are the operator's to give back.
    DiscardAll(holes);
    return result;
  }
  Print().TraPrint("\nEnd Hole Detection : nbHole=%d  CPU: %f (ms)\n\n", _NumberOfHoles, VyrQelTimer(0) - start);
  return S_OK;
}

// Runs the detection of record version 0, which walks the free edges of the whole topology and
// groups the faces only when outer boundaries have to be found. It registers no external contours.
HRESULT VyrQelTopOperCreateHoleContours::RunFirstDetection()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_FAIL;
  const double start = VyrQelTimer(0);
  Print().TraPrint("\nBegin hole detection:\n--------------------\n\n");
  const bool cracks = VyrQelTopInternalCracks::IsApplicable(manager);
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);

  VyrQelListOfTopologicalObject holes;
  int trueHoles = 0;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    // An edge that carries the key already belongs to a contour built earlier in this loop.
    if ((edge->GetStatus() & kFreeAndExternal) != kFreeAndExternal || edge->HasCurrentKey())
      continue;
    VyrQelTopFaceContour* contour = BuildHoleContourV0(*this, manager, edge);
    // The first failed walk ends the search, and the contours built until then are still treated
    // as holes.
    if (!contour)
    {
      Print().TraPrint("CreateHoleContours : Echec de creation d'un hole pour edge %u: \n", edge->GetTag());
      break;
    }
    holes.Append(contour);
    if (HasSingleUseEdge(contour) && (!cracks || !VyrQelTopInternalCracks::IsContourInternalCrack(contour)))
      ++trueHoles;
  }
  manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  // This count is taken before the outer boundaries are removed and can include them, unlike
  // _NumberOfHoles, which is set after their removal.
  manager->SetNumberOfHoles(trueHoles);
  if (holes.Size() == 0)
    return S_OK;

  // The same rule as in the classification by components: with dimension 3 and several active
  // faces every contour is a hole, and no outer boundary is looked for.
  const bool closedSolid = manager->GetSupportDimension() == 3 &&
                           manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Face) > 1;
  if (!closedSolid)
  {
    const HRESULT found = FindTheExternalHole(manager, holes, cracks);
    if (FAILED(found))
    {
      Print().TraPrint("FindTheExternalHole KO\n");
      // FindTheExternalHole fails only before it clears or discards an entry, so the list is still
      // complete and all its contours are given back here.
      DiscardAll(holes);
      return found;
    }
  }
  _NumberOfHoles = holes.Size();
  const HRESULT result = CreateHoleFaces(manager, holes);
  if (FAILED(result))
  {
    Print().TraPrint("Fail to Inactivate faces\n");
    // The contours that already have a face were cleared from the list, so only those still
    // waiting for one are discarded.
    DiscardAll(holes);
    return result;
  }
  Print().TraPrint("\nEnd Hole Detection : nbHole=%d  CPU: %f (ms)\n\n", _NumberOfHoles, VyrQelTimer(0) - start);
  return S_OK;
}
