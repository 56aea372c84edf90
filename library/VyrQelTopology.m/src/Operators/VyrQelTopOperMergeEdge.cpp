/*
 * Merges two edges that together bound one domain into a single merge edge and switches that
 * domain off. InternalCheck must succeed before Run: through IsMergeEdgePossibleWith it settles
 * the mode and finds the domain, and MergeEdgeWith fails without one. MergeEdgeWith then replaces
 * the remaining uses of both edges and passes the faces and isolated vertices of the vanished
 * domain to its neighbours. Stream and UnStream write and read the operands in one fixed order;
 * the merge edge is not among them.
 */
#include "VyrQelTopOperMergeEdge.h"

#include "VyrFillDictionary.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeMerge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseMerge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <string>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperMergeEdge, VyrQelTopOperator, "VyrQelTopOperator050");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperMergeEdge);

namespace
{
// From this step on the user mesh specifications no longer hold a merge back.
constexpr int kUserMeshStep = 40;
// The mode of VyrQelTopEdge::GetDegree that counts the faces of an edge rather than its uses in domains.
constexpr short kFaceDegree = 1;

VyrTrace& Print() { return *VyrQelTraceServices::_Print; }

// The refusal texts keep their own spacing before the second number; they reach the trace as
// strings so that the compiler does not take that spacing for a misused flag.
const std::string kTwoConstraints = "Refus merge: 2 edges Contraints : %u % u!!! \n";
const std::string kUserMeshAndWire = "Refus merge 1 edge user mesh 1 edge wire : %u % u!!! \n";
const std::string kUserMeshAndConstraint = "Refus merge 1 edge user mesh 1 edge contraint : %u % u!!! \n";
const std::string kTwoUserMeshes = "Refus merge: 2 edges UserMesh : %u % u!!! \n";

// 1 when the edge carries a mesh specification other than a capture specification object.
int OwnUserMesh(const VyrQelTopEdge* edge)
{
  VyrIQelStSpec* spec = nullptr;
  const VyrQelSpecOfType kind = edge->HasASpec(spec, 0);
  return kind != VyrQelSpecOfType::None && kind != VyrQelSpecOfType::CaptureObject ? 1 : 0;
}

// The number of the edge's uses whose active domain carries a mesh specification.
int DomainUserMesh(const VyrQelTopEdge* edge)
{
  // Unlike OwnUserMesh, this counts every kind of specification, capture objects included. An edge
  // between two active domains of which one has a specification gives 1; the callers only ask
  // whether the count is zero.
  int count = 0;
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopDomain* domain = use->GetDomain();
    VyrIQelStSpec* spec = nullptr;
    if (domain && domain->IsActive() && domain->HasASpec(spec, 0) != VyrQelSpecOfType::None)
      ++count;
  }
  return count;
}

// The use of edge that lies in one of the domain's contours.
VyrQelTopEdgeUse* UseInDomain(const VyrQelTopEdge* edge, const VyrQelTopDomain* domain)
{
  // Returns the first match in radial order, or null when the edge has no use in the domain.
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
    if (use->GetContour() && use->GetContour()->GetDomain() == domain)
      return use;
  return nullptr;
}

// The direction does not matter: edges running A to B and B to A have the same ends.
bool SameEnds(const VyrQelTopEdge* first, const VyrQelTopEdge* second)
{
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  VyrQelTopVertex* c = nullptr;
  VyrQelTopVertex* d = nullptr;
  first->GetCurrentVertices(a, b);
  second->GetCurrentVertices(c, d);
  return (a == c && b == d) || (a == d && b == c);
}
}  // namespace

VyrQelTopOperMergeEdge::VyrQelTopOperMergeEdge() : VyrQelTopOperator(50)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperMergeEdge::SetOperands(VyrQelTopEdge* mother, VyrQelTopEdge* father, VyrQelTopDomain* domain,
                                         std::int16_t mode, int undoFlag)
{
  _Mother = mother;
  _Father = father;
  _Domain = domain;
  _Mode = mode;
  _UndoFlag = undoFlag;
  // Clearing the previous result keeps Run from reporting success on a merge edge left from
  // earlier operands.
  _MergeEdge = nullptr;
  // Without a domain the number keeps its old value until InternalCheck has found the domain and
  // stores its tag.
  if (domain)
    _DomainNumber = domain->GetTag();
  Reset();
}

// Returns 1 when the merge is possible, and 0 or a negative code for a refusal. Both references
// are in and out: mode is replaced only when it is Choose, and domain enters as an optional
// expectation and leaves as the domain found. Callers should read them only after a 1, since a
// refusal may already have cleared or changed domain.
std::int16_t VyrQelTopOperMergeEdge::IsMergeEdgePossibleWith(VyrQelTopEdge* mother, VyrQelTopEdge* father,
                                                             std::int16_t& mode, VyrQelTopDomain*& domain)
{
  VyrQelTopManager* manager = mother ? mother->GetTopManager() : nullptr;
  if (!manager)
    return 0;
  // The caller's domain is set aside before the reference is cleared, as it is compared with the
  // one found further down.
  VyrQelTopDomain* given = domain;
  domain = nullptr;
  if (!father)
    return -2;
  if (mother == father)
    return 0;
  if (mother->IsInWire())
  {
    Print().TraPrint("refus merge motherTag %u in Wire !!!\n", mother->GetTag());
    return -10;
  }
  if (father->IsInWire())
  {
    Print().TraPrint("refus merge FatherTag %u in Wire !!!\n", father->GetTag());
    return -11;
  }
  if (!mother->IsExternal())
  {
    Print().TraPrint("refus merge motherTag %u interne !!!\n", mother->GetTag());
    return -20;
  }
  if (!father->IsExternal())
  {
    Print().TraPrint("refus merge motherTag %u interne !!!\n", father->GetTag());
    return -21;
  }

  const int step = static_cast<int>(manager->GetStep());
  int userMother = 0;
  int userFather = 0;
  // Constraints and user meshes protect an edge only before this step; later the shape of the
  // topology alone decides.
  if (step < kUserMeshStep)
  {
    if (mother->IsConstraint() && father->IsConstraint())
    {
      Print().TraPrint(kTwoConstraints.c_str(), mother->GetTag(), father->GetTag());
      return -50;
    }
    // The tests against a wire of several components look at the edge's own specification. Those
    // of the neighbouring domains are added only after them, so the order of these blocks decides
    // which refusals apply.
    userMother = OwnUserMesh(mother);
    userFather = OwnUserMesh(father);
    if (userMother && father->GetNumberOfComponents() > 1)
    {
      Print().TraPrint(kUserMeshAndWire.c_str(), mother->GetTag(), father->GetTag());
      return -51;
    }
    if (userFather && mother->GetNumberOfComponents() > 1)
    {
      Print().TraPrint(kUserMeshAndWire.c_str(), mother->GetTag(), father->GetTag());
      return -52;
    }
    // An edge without its own mesh specification is still treated as user meshed when an active
    // domain beside it has one.
    if (userMother == 0)
      userMother = DomainUserMesh(mother);
    if (userFather == 0)
      userFather = DomainUserMesh(father);
    if (userMother && father->IsConstraint())
    {
      Print().TraPrint(kUserMeshAndConstraint.c_str(), mother->GetTag(),
                       father->GetTag());
      return -53;
    }
    if (userFather && mother->IsConstraint())
    {
      Print().TraPrint(kUserMeshAndConstraint.c_str(), mother->GetTag(),
                       father->GetTag());
      return -54;
    }
    if (userMother && userFather)
    {
      Print().TraPrint(kTwoUserMeshes.c_str(), mother->GetTag(), father->GetTag());
      return -55;
    }
  }

  // Faces per edge: an edge beside a domain that is off still has its two faces.
  const short motherDegree = mother->GetDegree(kFaceDegree);
  const short fatherDegree = father->GetDegree(kFaceDegree);
  // Either both edges have more than two faces or neither has. Degrees 3 and 2 refuse, 3 and 4 are
  // accepted with a trace, and 1 and 2 pass silently.
  if ((motherDegree > 2 && fatherDegree <= 2) || (fatherDegree > 2 && motherDegree <= 2))
    return -61;
  if (motherDegree >= 3 && fatherDegree >= 3)
    Print().TraPrint("VyrQelTopOperMergeEdge::IsMergeEdgePossibleWith: on tol\xe8re le merge d'edges non manifold \n");

  VyrQelListOfTopologicalObject common;
  mother->GetCommonObjects(father, VyrQelTopologicalDimension::DomainContour, common);
  VyrQelTopDomain* lens = nullptr;
  bool found = false;
  for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(common))
  {
    // A contour shared by both edges with exactly two components is made of these two edges and
    // nothing else.
    if (!contour || contour->GetNumberOfComponents() != 2)
      continue;
    VyrQelTopDomain* owner = contour->GetDomain();
    // A two-edge contour without a domain ends the search with no domain found, which leads to the
    // refusal -100.
    if (!owner)
    {
      found = true;
      break;
    }
    // The domain must have no further contour, active or in total, because a hole would have
    // nowhere to lie once the two sides fall together.
    if (owner->GetNumberOfActiveContour() == 1 || owner->GetNumberOfContour() == 1)
    {
      lens = owner;
      found = true;
      break;
    }
  }
  if (!found || !lens)
    return -100;
  // A domain named by the caller has to be the very one that lies between the edges.
  if (given && given != lens)
    return -101;
  domain = lens;
  if (!SameEnds(mother, father))
    return -110;

  bool keepMother = false;
  bool keepFather = false;
  // An edge is worth keeping when it does not have exactly two faces, as on a free border. Before
  // the user mesh step a constraint or a user mesh also makes it so.
  if (step >= kUserMeshStep)
  {
    keepMother = motherDegree != 2;
    keepFather = fatherDegree != 2;
  }
  else
  {
    keepMother = !(motherDegree == 2 && !mother->IsConstraint() && userMother == 0);
    keepFather = !(fatherDegree == 2 && !father->IsConstraint() && userFather == 0);
  }
  // A constrained mother beside an ordinary father with two faces gives MotherDominates. If both
  // edges or neither deserve keeping, the result is Equal. A mode chosen by the caller is left
  // alone.
  if (mode == Choose)
  {
    if (keepMother && !keepFather)
      mode = MotherDominates;
    else if (keepFather && !keepMother)
      mode = FatherDominates;
    else
      mode = Equal;
  }
  return 1;
}

HRESULT VyrQelTopOperMergeEdge::InternalCheck()
{
  if (FAILED(CheckStep(10, 100)))
    return VYR_FAIL("the operator's step is out of range");
  if (!_Mother || !_Father)
    return E_INVALIDARG;
  // A tag of 0 marks an edge that has been deleted since the operands were set.
  if (_Mother->GetTag() == 0 || _Father->GetTag() == 0)
    return VYR_FAIL("the mother or the father has been deleted");
  // The members are passed by reference, so this call also fills in the mode and the domain that
  // MergeEdgeWith works with.
  const std::int16_t possible = IsMergeEdgePossibleWith(_Mother, _Father, _Mode, _Domain);
  if (possible < 1)
  {
    Print().TraPrint("merge edge %u %u not possible %i\n", _Mother->GetTag(), _Father->GetTag(),
                     static_cast<int>(possible));
    return VYR_FAIL("the two edges cannot be merged");
  }
  _DomainNumber = _Domain ? _Domain->GetTag() : 0u;
  return S_OK;
}

HRESULT VyrQelTopOperMergeEdge::Run()
{
  if (!_Mother || !_Father)
    return E_UNEXPECTED;
  const HRESULT hr = MergeEdgeWith();
  // Anything other than S_OK counts as a failure, including success codes such as S_FALSE.
  if (hr != S_OK)
  {
    Print().TraPrint("MergeEdge KO mother Tag %u %u : renvoie %i\n", _Mother->GetTag(), _Father->GetTag(),
                     static_cast<int>(hr));
    return VYR_FAIL("merging the edge with its father failed");
  }
  return _MergeEdge ? S_OK : E_FAIL;
}

// Works in a fixed order: save for undo, create the merge edge, replace the uses, switch the
// domain off, then share out its faces and isolated vertices. The later stages need the two
// neighbouring domains that the replacement of uses discovers.
HRESULT VyrQelTopOperMergeEdge::MergeEdgeWith()
{
  if (!_Father || !_Mother || !_Domain)
    return VYR_FAIL("the merge has no father, mother or domain");
  VyrQelTopManager* manager = _Father->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  const bool undo = _UndoFlag == 1;

  if (undo)
  {
    // The edges are registered before anything about them changes, so that their earlier state can
    // be recorded.
    manager->RegisterObjectModification(_Mother, -1);
    manager->RegisterObjectModification(_Father, -1);
    VyrQelListOfTopologicalObject domains;
    _Mother->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
    _Father->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
    // The domain between the edges is connected to both of them and would otherwise be copied
    // twice.
    domains.RemoveDuplicate();
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
    {
      unsigned char removed = 0;
      VyrQelTopDomain* copy = domain->CreateDomainFrom(removed);
      // From here on the work is done on the copy, so the member has to follow it.
      if (domain == _Domain && copy)
        _Domain = copy;
    }
  }

  // These lookups come after the copying, because they search by _Domain, which may just have been
  // exchanged.
  VyrQelTopEdgeUse* motherUse = UseInDomain(_Mother, _Domain);
  VyrQelTopEdgeUse* fatherUse = UseInDomain(_Father, _Domain);

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Mother->GetCurrentVertices(start, end);
  VyrQelTopEdgeMerge* merge = manager->CreateEdgeMerge(_Mother, _Father, _Mode, 0, start, end);
  if (!merge)
    return VYR_FAIL("the edge merge could not be created");
  _MergeEdge = merge;
  // The merge edge is created with the mother's start and end, so the mother's sign is always 1.
  // The father gets -1 when it runs the other way.
  const short sign = (merge->GetMergeStatus() & static_cast<std::uint32_t>(VyrQelTopEdgeMergeStatus::SecondInSameSense))
                         ? 1
                         : -1;

  // The other uses of the mother and of the father give way to uses of the merge edge.
  VyrQelTopDomain* motherSide = nullptr;
  VyrQelTopDomain* fatherSide = nullptr;
  auto replaceUses = [&](VyrQelTopEdge* edge, VyrQelTopEdgeUse* kept, short edgeSign, const char* trace,
                         VyrQelTopDomain*& side) {
    // The uses are gathered first, since replacing them while following the radial chain could
    // change the chain underfoot. The use inside the vanishing domain is left out.
    std::vector<VyrQelTopEdgeUse*> uses;
    for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
      if (use != kept && use->GetEdge() == edge)
        uses.push_back(use);
    for (VyrQelTopEdgeUse* use : uses)
    {
      // Combines the direction of the use with that of its edge: a negative use of a father
      // running the other way becomes positive, 1. A result of -1 reaches Create as 65535 through
      // the cast to unsigned short.
      const short orientation = use->IsPositive() ? edgeSign : static_cast<short>(-edgeSign);
      VyrQelTopEdgeUse* replacement =
          VyrQelTopEdgeUseMerge::Create(use, merge, static_cast<unsigned short>(orientation));
      VyrQelTopDomainContour* contour = use->GetContour();
      if (!replacement || !contour)
        continue;
      contour->ReplaceComponent(use, replacement);
      // The result of the check is only traced, with 0 and 20 passed over in silence; the
      // replacement stands either way.
      const short check = contour->Check();
      if (check != 0 && check != 20)
        Print().TraPrint(trace, static_cast<int>(check));
      // When an edge has several other uses, the domain of the last one replaced is the one
      // remembered.
      side = contour->GetDomain();
    }
  };
  replaceUses(_Mother, motherUse, 1, " check ap contour->Replace1 ds merge Edge ier =%i\n", motherSide);
  replaceUses(_Father, fatherUse, sign, " check ap contour->Replace2 ds merge Edge ier =%i\n", fatherSide);

  _Domain->SetNotActive();
  merge->SetActive();
  merge->SetTopologicalState();
  merge->StoreTessellation(1);
  if (merge->GetDegree(kFaceDegree) > 2)
    Print().TraPrint(" VyrQelTopOperMergeEdge::MergeEdgeWith: Edge merge %u non manifold\n", merge->GetTag());

  // The domain lists its contours among its parents, ahead of its isolated vertices.
  const int parents = _Domain->GetNumberOfParents();
  for (int i = 0; i < parents; ++i)
  {
    VyrQelTopologicalObject* parent = _Domain->GetParentAt(i);
    if (!parent || parent->GetDimension() != VyrQelTopologicalDimension::DomainContour)
      continue;
    auto* contour = static_cast<VyrQelTopDomainContour*>(parent);
    // A contour that is already inactive has its edges withdrawn from the external ones, while one
    // that is still active is itself switched off.
    if (!contour->IsActive())
    {
      for (int k = 0; k < contour->GetNumberOfComponents(); ++k)
        if (VyrQelTopEdge* edge = contour->GetEdgeAt(k))
        {
          if (undo)
            manager->RegisterObjectModification(edge, -1);
          edge->SetNotFlag(VyrQelTopStatus::External);
          edge->SetModified(1);
        }
    }
    else
    {
      if (undo)
        manager->RegisterObjectModification(contour, -1);
      contour->SetNotActive();
    }
    VyrQelListOfTopologicalObject faces;
    contour->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
    {
      if (undo)
        manager->RegisterObjectModification(face, -1);
      face->SetFlag(VyrQelTopFaceStatus::Collapsed);
      // The faces go to the side of the edge that gives way: if the father dominates, the boundary
      // moves to the father and the area between falls to the mother's side. Equal gives the faces
      // to both sides, and the comparison of the two sides avoids adding a face twice to one
      // domain.
      if (motherSide && (_Mode == FatherDominates || _Mode == Equal))
        motherSide->AddFace(face);
      if (fatherSide && fatherSide != motherSide && (_Mode == MotherDominates || _Mode == Equal))
        fatherSide->AddFace(face);
    }
  }

  // The domain lists its isolated vertices among its parents.
  for (int i = _Domain->GetNumberOfParents() - 1; i >= 0; --i)
  {
    // The walk runs backwards because removing an isolated vertex below shortens the list being
    // walked.
    VyrQelTopologicalObject* child = _Domain->GetParentAt(i);
    if (!child || child->GetDimension() != VyrQelTopologicalDimension::Vertex)
      continue;
    auto* vertex = static_cast<VyrQelTopVertex*>(child);
    VyrQelListOfTopologicalObject domains;
    vertex->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
    domains.RemoveDuplicate();
    // A vertex moves only if exactly one domain is connected to it and that domain is one of the
    // two neighbours. In other cases it stays where it is.
    if (domains.Size() != 1)
      continue;
    auto* target = static_cast<VyrQelTopDomain*>(domains.GetAt(0));
    if (target && (target == motherSide || target == fatherSide))
    {
      _Domain->RemoveIsolatedVertex(vertex);
      target->AddIsolatedVertex(vertex);
    }
  }

  if (undo)
  {
    // Creations are registered last, once the objects have their final contents. A domain lying on
    // both sides is registered once.
    manager->RegisterObjectCreation(merge, -1);
    manager->RegisterObjectCreation(_Domain, -1);
    if (motherSide)
      manager->RegisterObjectCreation(motherSide, -1);
    if (fatherSide && fatherSide != motherSide)
      manager->RegisterObjectCreation(fatherSide, -1);
  }
  return S_OK;
}

// The order of these calls is the format of the record and must match the reads in UnStream. The
// domain is written as a number, not as an object.
void VyrQelTopOperMergeEdge::Stream()
{
  StreamOperatorVersion();
  StreamTopObject(_Mother);
  StreamTopObject(_Father);
  StreamUnsignedInt(&_DomainNumber);
  StreamShort(&_Mode);
  StreamInt(&_UndoFlag);
  if (_Mother && _Father && _Domain && _MergeEdge)
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s EdMother%9u EdFather%9u Domain%9u EdMerge%9u MaxOp%9u\n",
                                           IsA(), _Mother->GetTag(), _Father->GetTag(), _DomainNumber,
                                           _MergeEdge->GetTag(), GetMaxStreamNumber());
}

HRESULT VyrQelTopOperMergeEdge::UnStream()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopOperatorManager* store = manager ? manager->GetOperatorManager() : nullptr;
  if (!store)
    return VYR_FAIL("the topology has no operator manager");
  UnStreamOperatorVersion(4);
  // All operands are read before any is examined, so a refusal below still leaves the stream
  // behind the whole record.
  VyrQelTopologicalObject* mother = UnStreamTopObject();
  VyrQelTopologicalObject* father = UnStreamTopObject();
  const unsigned domainNumber = UnStreamUnsignedInt();
  const short mode = UnStreamShort();
  const int undoFlag = UnStreamInt();
  // The dimension tests here and below are what make the static casts in the call to SetOperands
  // valid.
  if (!mother || mother->GetTopManager() != manager || mother->GetDimension() != VyrQelTopologicalDimension::Edge)
    return VYR_FAIL("the stream's mother is not an edge of this topology");
  if (!father || father->GetDimension() != VyrQelTopologicalDimension::Edge)
    return VYR_FAIL("the stream's father is not an edge");
  VyrQelTopologicalObject* domain = store->GetObjectFromStreamNumber(domainNumber);
  if (!domain || domain->GetDimension() != VyrQelTopologicalDimension::Domain)
    return VYR_FAIL("the stream's domain number names no domain");
  SetOperands(static_cast<VyrQelTopEdge*>(mother), static_cast<VyrQelTopEdge*>(father),
              static_cast<VyrQelTopDomain*>(domain), mode, undoFlag);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s EdMother%9u EdFather%9u Domain%9u MaxOp%9u\n", IsA(),
                                         mother->GetTag(), father->GetTag(), _DomainNumber, GetMaxStreamNumber());
  return S_OK;
}
