// The face: its contours, domains, uses by volumes and its tessellated face.
#include "VyrQelTopFace.h"

#include "VyrFace.h"
#include "VyrFillDictionary.h"
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelSort.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFaceUse.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSurface.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <vector>

// Ties a face to its contours, its uses by at most two volumes, the domains that list it and its
// tessellated face, and answers questions about all of them. The contours form a chain that the
// edge queries walk from the first one; a contour made of an internal edge is told from a boundary
// by its status. Uses and domains come in through the add methods, and removal lets go of them
// before it takes the contours down. Geometry is read from the tessellated face or from the CAD
// face behind it.
VYR_DEFINE_CLASS(VyrQelTopFace, VyrQelTopologicalObject);
VYR_DEFINE_POOL(VyrQelTopFace);

namespace
{
// Status alone does not decide: the contour must also have a first component with an edge, so
// callers may use GetEdgeAt(0) without testing it.
bool IsInternalEdgeContour(const VyrQelTopFaceContour* contour)
{
  return contour->HasStatus(VyrQelTopFaceContourStatus::EdgeAR) && contour->GetNumberOfComponents() > 0 &&
         contour->GetEdgeAt(0);
}

VyrQelTopFaceContour* NextContour(const VyrQelTopFaceContour* contour)
{
  return static_cast<VyrQelTopFaceContour*>(contour->GetNext());
}

// The argument 1 limits the walk to active uses; GetEquivalentDomain passes 0 to see the inactive
// ones too.
bool HasActiveUse(VyrQelTopEdge* edge)
{
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  return uses.Next() != nullptr;
}
}  // namespace

// The tessellated face, if given, learns its owner here. An orientation below zero marks the face
// reversed; zero and above leave it direct. The domain list is made at once because later methods
// dereference it without a test.
VyrQelTopFace::VyrQelTopFace(VyrQelTopFace* next, VyrQelTopManager* manager, VyrQelTessFace* tessFace,
                             int initialStatus, short orientation)
  : VyrQelTopologicalObject(manager, next, initialStatus), _Domains(VyrQelTopLists::Make(true)), _TessFace(tessFace)
{
  if (_TessFace)
    _TessFace->SetOwner(this);
  SetFlag(VyrQelTopStatus::Active);
  SetNotFlag(VyrQelTopFaceStatus::Collapsed);
  if (orientation < 0)
    SetFlag(VyrQelTopFaceStatus::Reversed);
  else
    SetNotFlag(VyrQelTopFaceStatus::Reversed);
}

VyrQelTopFace::~VyrQelTopFace()
{
  _UnchainedContours.reset();
  _Domains.reset();
}

VyrQelTopologicalDimension VyrQelTopFace::GetDimension() const { return VyrQelTopologicalDimension::Face; }

VyrQelTopFace* VyrQelTopFace::GetNext() const
{
  return static_cast<VyrQelTopFace*>(VyrQelTopologicalObject::GetNext());
}

// One tessellated face cannot directly follow another: the current one must first be cleared with
// null, otherwise the call logs an error and changes nothing. Passing the one already held is
// refused too.
void VyrQelTopFace::SetTessFace(VyrQelTessFace* tessFace)
{
  if (_TessFace && tessFace)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return;
  }
  _TessFace = tessFace;
  if (_TessFace)
    _TessFace->SetOwner(this);
}

VyrFace* VyrQelTopFace::GetVyrFace() const { return _TessFace ? _TessFace->GetFace() : nullptr; }

// A request that disagrees with the face's own active state is traced, then carried out all the
// same. A value other than 1 deactivates. Without a manager, a tessellated face or a tessellation
// support, nothing is switched.
void VyrQelTopFace::ActivateTessFace(unsigned char activate) const
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return;
  if (activate == 1 && !IsActive())
    VyrQelTraceServices::_Print->TraPrint("inactive Face %u activateTessFace() ? \n", GetTag());
  if (activate != 1 && IsActive())
    VyrQelTraceServices::_Print->TraPrint("active Face %u inactivateTessFace() ? \n", GetTag());
  if (_TessFace && manager->GetTessSupport())
    manager->GetTessSupport()->SetFaceActivity(_TessFace, activate == 1 ? 1 : 0);
}

// -- Uses and domains ----------------------------------------------------------------------------------

int VyrQelTopFace::AddFaceUse(VyrQelTopFaceUse* use)
{
  // Fills the first free slot and returns its index, 0 or 1; -1 means a null use or two taken
  // slots. No reference is added here, yet Remove releases what a slot holds, so the slot takes
  // over a reference the caller already has.
  if (!use)
    return -1;
  if (!_FirstUse)
  {
    _FirstUse = use;
    return 0;
  }
  if (!_SecondUse)
  {
    _SecondUse = use;
    return 1;
  }
  return -1;
}

int VyrQelTopFace::AddDomain(const VyrQelTopDomain* domain)
{
  if (!domain)
    return -1;
  const int position = VyrQelTopLists::Find(_Domains.get(), domain);
  // A domain already listed gives back its position, and no second reference is taken for it.
  if (position >= 0)
    return position;
  // The face takes a reference on itself for the new entry; RemoveDomain gives it back.
  AddRef();
  VyrQelTopLists::Append(*_Domains, domain);
  return VyrQelTopLists::Count(_Domains.get()) - 1;
}

void VyrQelTopFace::RemoveDomain(VyrQelTopDomain* domain)
{
  const int position = VyrQelTopLists::Find(_Domains.get(), domain);
  if (position < 0)
    return;
  // The entry goes first, since Release may destroy the face and the list with it.
  VyrQelTopLists::RemoveAt(*_Domains, position);
  Release();
}

// A negative result means the domain is not listed; GetEquivalentDomain relies on that sign.
int VyrQelTopFace::IsIn(const VyrQelTopDomain* domain) const { return VyrQelTopLists::Find(_Domains.get(), domain); }

int VyrQelTopFace::GetNumberOfDomain() const { return VyrQelTopLists::Count(_Domains.get()); }

// An empty list answers null silently, while a bad index into a filled list is also logged.
VyrQelTopDomain* VyrQelTopFace::GetIemeDomain(int i) const
{
  const int count = GetNumberOfDomain();
  if (count == 0)
    return nullptr;
  if (i < 0 || i >= count)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return nullptr;
  }
  return static_cast<VyrQelTopDomain*>(VyrQelTopLists::At(*_Domains, i));
}

// A zero mask counts the entries as they are, nulls included; another mask counts only domains
// whose status matches it.
int VyrQelTopFace::GetNbDomain(int mask) const
{
  if (!mask)
    return GetNumberOfDomain();
  int count = 0;
  for (int i = 0; i < GetNumberOfDomain(); ++i)
  {
    const VyrQelTopologicalObject* domain = VyrQelTopLists::At(*_Domains, i);
    count += domain && domain->HasStatus(mask) ? 1 : 0;
  }
  return count;
}

// The array is packed from the front: if only the second use has a volume, it goes to position 0
// and the count is 1. Two uses in one volume give that volume twice and a count of 2.
int VyrQelTopFace::GetVolumes(VyrQelTopVolume* volumes[2])
{
  volumes[0] = volumes[1] = nullptr;
  int count = 0;
  for (const VyrQelTopFaceUse* use : {_FirstUse, _SecondUse})
    if (use && use->GetVolume())
      volumes[count++] = use->GetVolume();
  return count;
}

// The uses are consulted only when both slots are filled; with a single use, or a volume neither
// use belongs to, the answer is 1. If both uses belong to the volume, the first one decides.
short VyrQelTopFace::GetOrientation(VyrQelTopVolume* volume)
{
  if (!volume || !_FirstUse || !_SecondUse)
    return 1;
  for (const VyrQelTopFaceUse* use : {_FirstUse, _SecondUse})
    if (use->GetVolume() == volume)
      return use->GetFaceOrientation();
  return 1;
}

// Two uses in the same volume do not make a shared face.
unsigned char VyrQelTopFace::IsShared()
{
  return _FirstUse && _SecondUse && _FirstUse->GetVolume() != _SecondUse->GetVolume() ? 1 : 0;
}

// Multiplies the CAD sense by the face's own: a CAD sense of -1 on a reversed face gives 1. On
// failure the output keeps its old value.
HRESULT VyrQelTopFace::GetTopFaceOrientation(short& orientation) const
{
  const VyrFace* cadFace = GetVyrFace();
  if (!cadFace)
    return VYR_FAIL("the face has no CAD face");
  // The CAD face's orientation is its sense on its surface.
  short cadOrientation = 0;
  if (!cadFace->GetSurface(&cadOrientation) || cadOrientation == 0)
    return VYR_FAIL("the CAD face has no surface or no sense on it");
  orientation = static_cast<short>(HasStatus(VyrQelTopFaceStatus::Reversed) ? -cadOrientation : cadOrientation);
  return S_OK;
}

// -- Contours and edges --------------------------------------------------------------------------------

int VyrQelTopFace::AddInternalEdge(VyrQelTopEdge* edge)
{
  // Returns 0 when the new contour checks out, -1 for an edge it cannot take, -11 when no contour
  // could be made, and otherwise the contour's own Check result. An edge of degree above 2, or
  // without a use, is refused.
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !edge || edge->GetDegree(0) > 2)
    return -1;
  VyrQelTopEdgeUse* uses[2] = {edge->GetFirstUse(), nullptr};
  if (!uses[0])
    return -1;
  VyrQelTopFaceContour* contour =
    VyrQelTopFaceContour::CreateContour(manager, this, static_cast<int>(VyrQelTopFaceContourType::InternalEdge));
  if (!contour)
    return -11;
  // The edge's next radial use joins the same contour as its other side; a single use is accepted
  // but traced.
  uses[1] = uses[0]->GetNextRadial();
  if (!uses[1])
    VyrQelTraceServices::_Print->TraPrint("AddInternalEdge : Edge %u UNE seule EdgeUse .... %i", edge->GetTag(), 1);
  contour->AddComponents(uses, uses[1] ? 2 : 1, 0);
  const short check = contour->Check();
  if (check)
    VyrQelTraceServices::_Print->TraPrint("AddInternalEdge : newContour Check KO %i", check);
  return check;
}

// Takes the contour of one internal edge out of the chain, or puts it back when rechain is 1.
// _UnchainedContours remembers what was taken out, because rechaining and Remove search that list,
// not the chain. Null means no contour of that edge was found where the call looked.
VyrQelTopFaceContour* VyrQelTopFace::UpdateContourChainFromEdge(VyrQelTopEdge* edge, unsigned char rechain)
{
  if (!GetTopManager() || !edge)
    return nullptr;
  if (rechain != 1)
  {
    for (VyrQelTopFaceContour* contour = _FirstContour; contour; contour = NextContour(contour))
      if (IsInternalEdgeContour(contour) && contour->GetEdgeAt(0) == edge)
      {
        if (!_UnchainedContours)
          _UnchainedContours = VyrQelTopLists::Make(true);
        if (VyrQelTopLists::Find(_UnchainedContours.get(), contour) < 0)
          VyrQelTopLists::Append(*_UnchainedContours, contour);
        // The walk has to stop after this: the contour's next link cannot be counted on once it
        // has left the chain.
        contour->Unchain();
        return contour;
      }
    return nullptr;
  }
  for (int i = 0; i < VyrQelTopLists::Count(_UnchainedContours.get()); ++i)
  {
    auto* contour = static_cast<VyrQelTopFaceContour*>(VyrQelTopLists::At(*_UnchainedContours, i));
    if (contour && IsInternalEdgeContour(contour) && contour->GetEdgeAt(0) == edge)
    {
      contour->Chain(1);
      VyrQelTopLists::RemoveAt(*_UnchainedContours, i);
      return contour;
    }
  }
  return nullptr;
}

// Removes nothing, whatever the name suggests: it returns 1 and traces the first internal edge
// still in the chain, or 0 when there is none. Without a manager the answer is 0 as well.
int VyrQelTopFace::EmptyFace()
{
  if (!GetTopManager())
    return 0;
  for (VyrQelTopFaceContour* contour = _FirstContour; contour; contour = NextContour(contour))
    if (IsInternalEdgeContour(contour))
    {
      VyrQelTraceServices::_Print->TraPrint("%i : VyrQelTopFace::EmptyFace KO il reste une edge:  %u KO\n", 1,
                                            contour->GetEdgeAt(0)->GetTag());
      return 1;
    }
  return 0;
}

// Internal edges alone are counted, one for each of their contours; boundary edges do not enter
// the number.
int VyrQelTopFace::GetNumberOfEdgeOnFace(int activeOnly) const
{
  int count = 0;
  for (const VyrQelTopFaceContour* contour = _FirstContour; contour; contour = NextContour(contour))
    if (IsInternalEdgeContour(contour) && (!activeOnly || contour->GetEdgeAt(0)->IsActive()))
      ++count;
  return count;
}

// Internal edges are collected along with the boundary ones. With current set, each contour
// supplies its current edges; otherwise the edges stored in its components are taken as they
// stand.
void VyrQelTopFace::GetBorderEdges(VyrQelListOfTopologicalObject& edges, int current) const
{
  for (const VyrQelTopFaceContour* contour = _FirstContour; contour; contour = NextContour(contour))
  {
    if (current)
    {
      contour->GetCurrentEdges(0, edges);
      continue;
    }
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      const VyrQelTopEdge* edge = contour->GetEdgeAt(i);
      // A unique list gets an edge once even when two components use it, as the two sides of an
      // internal edge do; a list that admits duplicates gets it twice.
      if (edge && (!edges.IsUnique() || VyrQelTopLists::Find(&edges, edge) < 0))
        VyrQelTopLists::Append(edges, edge);
    }
  }
}

HRESULT VyrQelTopFace::GetCurrentEdges(int mode, VyrQelListOfTopologicalObject& edges) const
{
  HRESULT last = S_OK;
  for (const VyrQelTopFaceContour* contour = _FirstContour; contour; contour = NextContour(contour))
  {
    last = contour->GetCurrentEdges(mode, edges);
    // The first failing contour ends the walk, and the edges of the earlier contours stay in the
    // list.
    if (FAILED(last))
      return last;
  }
  return last;
}

void VyrQelTopFace::UpdateBorderEdges() const
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return;
  const auto edges = VyrQelTopLists::Make(true);
  GetCurrentEdges(2, *edges);
  for (int i = 0; i < VyrQelTopLists::Count(edges.get()); ++i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(*edges, i));
    if (!edge || !HasActiveUse(edge))
      continue;
    // Registered first, so the manager hears of the edge before its state changes.
    manager->RegisterObjectModification(edge, -1);
    edge->SetTopologicalState();
    // A hole contour around the edge, or a non-zero degree, keeps its external status.
    if (!edge->GetHoleContourContaining() && edge->GetDegree(0) == 0)
      edge->SetNotExternal();
  }
}

// Packs contour and place into one number: the contour's rank plus one, times 100, plus the
// position plus one. Position 0 on the first contour gives 201, position 2 on the second gives
// 303. Zero means a null vertex or one found on no contour.
int VyrQelTopFace::IsBorder(const VyrQelTopVertex* vertex) const
{
  if (!vertex)
    return 0;
  int k = 1;
  for (const VyrQelTopFaceContour* contour = _FirstContour; contour; contour = NextContour(contour), ++k)
  {
    const int position = contour->IsVertexIn(vertex);
    if (position >= 0)
      return (k + 1) * 100 + position + 1;
    // Unlike a plain -1, a lower value is traced, and the search still goes on to the next
    // contour.
    if (position < -1)
      VyrQelTraceServices::_Print->TraPrint("curFaceContour->IsIn(Vertex %u) renvoie %i\n", vertex->GetTag(),
                                            position + 1);
  }
  return 0;
}

HRESULT VyrQelTopFace::GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects, int,
                                    int) const
{
  // Neighbouring faces are the only kind served; each edge adds its own faces, and this face is
  // not filtered out here.
  if (dimension != VyrQelTopologicalDimension::Face)
    return E_NOTIMPL;
  for (const VyrQelTopFaceContour* contour = _FirstContour; contour; contour = NextContour(contour))
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      if (const VyrQelTopEdge* edge = contour->GetEdgeAt(i))
        edge->GetConnected(VyrQelTopologicalDimension::Face, objects, 0, 0);
  return S_OK;
}

// -- Geometry --------------------------------------------------------------------------------------------

double VyrQelTopFace::GetArea() const { return _TessFace ? _TessFace->GetArea() : -1.0; }

double VyrQelTopFace::GetAreaFromGeom() const
{
  // Without a manager the area is still integrated, only without the software configuration.
  const VyrQelTopManager* manager = GetTopManager();
  return VyrQelWdnServices::GetWetArea(GetVyrFace(), manager ? manager->GetSoftwareConfig() : nullptr);
}

unsigned char VyrQelTopFace::IsPlane(double tolerance) const
{
  // The CAD face is required even for the tessellated test, so a face without one is reported as
  // not plane.
  const VyrFace* cadFace = _TessFace && _TessFace->GetFace() ? GetVyrFace() : nullptr;
  if (!cadFace)
    return 0;
  // A plane surface answers at once; otherwise the tessellation decides.
  if (const VyrSurface* surface = cadFace->GetSurface(); surface && surface->IsPlane())
    return 1;
  return _TessFace->IsPlane(tolerance) ? 1 : 0;
}

// The box is not reset, so the caller decides what it starts from. A contour that cannot give its
// box is passed over and the result is still S_OK.
HRESULT VyrQelTopFace::Get3DBoundingBox(VyrMathBox& box, double) const
{
  for (const VyrQelTopFaceContour* contour = _FirstContour; contour; contour = NextContour(contour))
  {
    VyrMathBox contourBox;
    if (SUCCEEDED(contour->Get3DBoundingBox(contourBox, 0.0)))
      box.AddInside(contourBox);
  }
  return S_OK;
}

// -- Check and lifecycle ----------------------------------------------------------------------------------

short VyrQelTopFace::Check() const
{
  // Gives 1 when a chained contour names another face as its owner, and -1000 - i when the domain
  // at position i is listed again further on: a repeat of entry 2 gives -1002.
  for (const VyrQelTopFaceContour* contour = _FirstContour; contour; contour = NextContour(contour))
    if (contour->GetFace() != this)
      return 1;
  const int count = GetNumberOfDomain();
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (VyrQelTopLists::At(*_Domains, i) == VyrQelTopLists::At(*_Domains, j))
        return static_cast<short>(-1000 - i);
  return 0;
}

// Lets go of the uses, then the domains, then the contours, and calls the base class last, when
// the fields it leaves behind are already cleared.
void VyrQelTopFace::Remove(unsigned char fromMap)
{
  for (VyrQelTopFaceUse** slot : {&_FirstUse, &_SecondUse})
    if (*slot)
    {
      (*slot)->Remove();
      (*slot)->Release();
      *slot = nullptr;
    }

  // While a removal is in progress the list is just emptied and the domains are not called.
  // Otherwise each domain drops the face; going backwards keeps the remaining positions valid if
  // that call shortens the list.
  VyrQelTopManager* manager = GetTopManager();
  if (manager && manager->IsFlagged(VyrQelTopManagerFlag::RemovalInProgress) > 0)
    VyrQelTopLists::Clear(*_Domains);
  else
    for (int i = GetNumberOfDomain() - 1; i >= 0; --i)
      if (auto* domain = static_cast<VyrQelTopDomain*>(VyrQelTopLists::At(*_Domains, i)))
        domain->RemoveFace(this);

  // Chained again first, so that the loop over the chain takes these contours down as well.
  if (_UnchainedContours)
  {
    for (int i = 0; i < VyrQelTopLists::Count(_UnchainedContours.get()); ++i)
      if (auto* contour = static_cast<VyrQelTopFaceContour*>(VyrQelTopLists::At(*_UnchainedContours, i)))
        contour->Chain(1);
    VyrQelTopLists::Clear(*_UnchainedContours);
  }

  while (VyrQelTopFaceContour* contour = _FirstContour)
  {
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* edge = contour->GetEdgeAt(i);
      if (!edge)
        continue;
      edge->SetTopologicalState();
      if (!HasActiveUse(edge))
        edge->SetNotExternal();
    }
    // Read before Release, which may destroy the contour and its link.
    VyrQelTopFaceContour* next = NextContour(contour);
    contour->Remove(1);
    contour->Release();
    _FirstContour = next;
  }
  _FirstContour = nullptr;
  _LastContour = nullptr;
  _TessFace = nullptr;
  VyrQelTopologicalObject::Remove(fromMap);
}

void VyrQelTopFace::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopologicalObject::SizeOf(allocated, used);
  unsigned listAllocated = 0;
  unsigned listUsed = 0;
  _Domains->SizeOf(listAllocated, listUsed);
  // The subtraction leaves out the base part, which the base class reports itself. Contours set
  // aside are not added.
  constexpr unsigned kOwnFields = sizeof(VyrQelTopFace) - sizeof(VyrQelTopologicalObject);
  allocated += kOwnFields + listAllocated;
  used += kOwnFields + listUsed;
}

unsigned char VyrQelTopFace::IsToVisualize() const { return 0; }

// Looks for the one listed domain with a contour made of the same edges as a contour of the face.
// The face's edges are marked with the manager's edge key, and the domain contours reached through
// their uses are held against the marks. Null means no match, or two domains that match.
VyrQelTopDomain* VyrQelTopFace::GetEquivalentDomain() const
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return nullptr;
  // Internal edge contours are left out, so a domain must have as many contours as the face has
  // boundaries.
  int contours = 0;
  for (const VyrQelTopFaceContour* contour = _FirstContour; contour; contour = NextContour(contour))
    contours += IsInternalEdgeContour(contour) ? 0 : 1;

  VyrQelTopDomain* candidate = nullptr;
  for (const VyrQelTopFaceContour* contour = _FirstContour; contour; contour = NextContour(contour))
  {
    // Both sides are compared as sets of edges: a wire edge stands for several components of the
    // face's contour but is one use of the domain's.
    VyrQelListOfTopologicalObject edges(1);
    contour->GetCurrentEdges(2, edges);
    // Reserved anew for each contour and released both after the loop and before the early return;
    // a further exit would have to release it too.
    manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
    VyrQelListOfTopologicalObject kept;
    for (VyrQelTopologicalObject* edge : edges)
    {
      if (!edge || edge->HasStatus(VyrQelTopEdgeStatus::Collapsed))
        continue;
      if (edge->GetTopManager())
        edge->SetCurrentKey();
      kept.Append(edge);
    }
    const int count = kept.Size();
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(kept))
    {
      // Every use is looked at, not only the active ones: an inactive face (a filled hole) has an
      // inactive domain, which the comparison of the active bits below lets through.
      VyrQelTopEdgeUseIterator uses(object, 0, nullptr);
      while (VyrQelTopEdgeUse* use = uses.Next())
      {
        VyrQelTopDomainContour* useContour = use->GetContour();
        VyrQelTopologicalObject* owner = useContour ? useContour->GetChildrenAt(0) : nullptr;
        auto* domain = owner && owner->GetDimension() == VyrQelTopologicalDimension::Domain
                           ? static_cast<VyrQelTopDomain*>(owner)
                           : nullptr;
        if (!domain || (domain->IsActive() != 0) != (IsActive() != 0) || domain->GetNumberOfContour() != contours ||
            IsIn(domain) < 0)
          continue;
        VyrQelListOfTopologicalObject around(1);
        useContour->GetCurrentEdges(2, around);
        // Equal size and marks on the edges together mean equal sets: against 4 kept edges, a
        // contour of 3 fails here, and one of 4 with a foreign edge fails on the key.
        if (around.Size() != count)
          continue;
        bool same = true;
        for (VyrQelTopologicalObject* edge : around)
          if (edge && (!edge->GetTopManager() || !edge->HasCurrentKey()))
          {
            same = false;
            break;
          }
        if (!same)
          continue;
        // One domain is met again through each edge they share, so only a different domain makes
        // the answer ambiguous.
        if (!candidate)
          candidate = domain;
        else if (candidate != domain)
        {
          manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
          VyrQelTraceServices::_Print->TraPrint(" face %u voit trop de domaines candidats (%u,%u) \n", GetTag(),
                                                candidate->GetTag(), domain->GetTag());
          return nullptr;
        }
      }
    }
    manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  }
  return candidate;
}

VyrQelTopDomain* VyrQelTopFace::GetDomainNew(const VyrQel2DPointOnSupport* point) const
{
  if (!point)
    return nullptr;
  std::vector<VyrQelTopDomain*> active;
  for (int i = 0; i < GetNumberOfDomain(); ++i)
    if (VyrQelTopDomain* domain = GetIemeDomain(i); domain && domain->IsActive())
      active.push_back(domain);
  // A single active domain answers without the point being tested; distances are measured only
  // from two domains on.
  if (active.size() < 2)
    return active.empty() ? nullptr : active.back();

  // The nearest domain first; the first that holds the point answers.
  std::vector<double> distances;
  for (const VyrQelTopDomain* domain : active)
  {
    VyrQelTopEdge* nearest = nullptr;
    double abscissa = 0.0;
    distances.push_back(domain->GetDistanceTo(point, nearest, abscissa));
  }
  std::vector<int> order(active.size());
  VyrQelSort::SortTab(static_cast<int>(active.size()), distances.data(), order.data(), VyrQelSort::Ascending);
  for (const int k : order)
  {
    double distance = 0.0;
    // Here -1 stands for a point inside; another result moves on to the next nearest domain.
    if (active[static_cast<std::size_t>(k)]->IsOutside(point, distance, 1) == -1)
      return active[static_cast<std::size_t>(k)];
  }
  double xyz[3];
  point->GetGlobalCoordinates(xyz);
  VyrQelTraceServices::_Print->TraPrint("le point %f %f %f  est vu ds %i domaine(s) \n", xyz[0], xyz[1], xyz[2], 0);
  return nullptr;
}
