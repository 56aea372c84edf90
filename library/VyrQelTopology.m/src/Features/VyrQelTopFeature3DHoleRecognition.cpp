// The checks of a group of revolutes as a 3D hole: revolutes that stand out of the hole are dropped,
// the candidate is kept to one connected piece, its revolutes are ordered from its widest rim and
// a shallow wide entry is cut off.
#include "VyrMathLine.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature3DHole.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopFeatureWork.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr std::uint32_t k3DHoleContext = 0x20;
// The width compared is the difference between the two diameters, not the radial width: with a
// maximum size of 2 the ring qualifies once outer - inner reaches 20, which is 10 on each side of
// the hole.
constexpr double kTruncateWidth = 10.0;   // of the maximum size: a ring wide enough to cut at
// With an outer diameter of 100, an entry 20 deep is still cut off and one 21 deep is kept.
constexpr double kTruncateDepth = 0.2;    // of the ring's outer diameter: a shallow entry

using Revolute = VyrQelTopFeatureRevolute;
using RevoluteList = VyrQelList<VyrQelTopFeatureRevolute>;

bool IsAxial(int type)
{
  return type == Revolute::RevoluteCone || type == Revolute::RevoluteCylinder || type == Revolute::RevoluteFillet;
}

// A null entry answers false, so the loops below can ask about list entries without testing them
// first.
bool IsAnnulus(const Revolute* revolute) { return revolute && revolute->GetType() == Revolute::RevoluteAnnulus; }

// Whether one of the revolute's wires shares an edge with the wire.
bool SharesEdgeWith(const Revolute* revolute, const VyrQelTopWire* wire)
{
  // A wire list is read up to its first null entry, here and in the other wire loops of this code;
  // entries after a null are not looked at.
  for (VyrQelTopWire* own : revolute->GetBoundaryWires())
  {
    if (!own)
      break;
    VyrQelListOfTopologicalObject common;
    own->GetCommonEdges(wire, common);
    if (common.Size() > 0)
      return true;
  }
  return false;
}

// Whether one of the revolute's wires is a main boundary of the axis; an error counts as asked.
bool HasMainRim(const Revolute* revolute, const double point[3], const double direction[3], bool errorIsMain)
{
  // The answer for a failed query depends on the caller. Check3DHoleValidity passes true, so a rim
  // that cannot be judged does not get its revolute dropped; OrganizeHole passes false and asks
  // RimQueryFails to tell "no" from "unknown".
  for (VyrQelTopWire* wire : revolute->GetBoundaryWires())
  {
    if (!wire)
      break;
    unsigned char isMain = 0;
    const HRESULT result = VyrQelTopFeature3DHole::IsAMainBoundary(wire, point, direction, isMain);
    if (FAILED(result) ? errorIsMain : isMain != 0)
      return true;
  }
  return false;
}

// Whether the question of the revolute's main rim met an error on one of its wires.
bool RimQueryFails(const Revolute* revolute, const double point[3], const double direction[3])
{
  for (VyrQelTopWire* wire : revolute->GetBoundaryWires())
  {
    if (!wire)
      break;
    unsigned char isMain = 0;
    if (FAILED(VyrQelTopFeature3DHole::IsAMainBoundary(wire, point, direction, isMain)))
      return true;
  }
  return false;
}

// Without an axis no rim is main. In Check3DHoleValidity hasMainAxial then stays false and the
// candidate is rejected.
bool IsMain(const VyrQelTopWire* wire, bool hasAxis, const double point[3], const double direction[3])
{
  unsigned char isMain = 0;
  if (hasAxis && wire)
    VyrQelTopFeature3DHole::IsAMainBoundary(wire, point, direction, isMain);
  return isMain != 0;
}

// The skin's boundary wires (owned by the skin) as a vector.
std::vector<VyrQelTopWire*> BoundaryWires(VyrQelTopSkin& skin)
{
  VyrQelTopWire** wires = nullptr;
  int count = 0;
  skin.GetBoundaryWires(wires, count);
  // Only the array of pointers is freed here; the wires stay with the skin, so the returned vector
  // must not be used for longer than they live.
  const std::unique_ptr<VyrQelTopWire*[]> owned(wires);
  return wires ? std::vector<VyrQelTopWire*>(wires, wires + count) : std::vector<VyrQelTopWire*>();
}

void RemoveFacesOf(VyrQelTopManagerAlgorithms* algorithms, const Revolute* revolute, VyrQelTopSkin& skin)
{
  // The revolute's faces are gathered in a skin of their own first, so the loop's count and
  // indices do not move while faces leave the other skin.
  VyrQelTopSkin faces(algorithms, 1);
  revolute->GetAllFaces(&faces);
  for (int k = 0; k < faces.GetNbFaces(); ++k)
    skin.RemoveFace(faces.GetFace(k));
}

// The edges of the revolute's wires, or of its main ones only.
void AppendWireEdges(const Revolute* revolute, bool mainOnly, const double point[3], const double direction[3],
                     VyrQelListOfTopologicalObject& edges)
{
  // An edge that lies on two of the wires is appended twice. Callers cope with it: ownersAt adds
  // each revolute once and the frontier is stripped of duplicates.
  for (VyrQelTopWire* wire : revolute->GetBoundaryWires())
  {
    if (!wire)
      break;
    if (mainOnly && !IsMain(wire, true, point, direction))
      continue;
    for (VyrQelTopologicalObject* edge : wire->GetEdges())
      if (edge)
        edges.Append(edge);
  }
}
}  // namespace

// A rejected candidate is no error: the result is S_OK with valid at 0. The list of revolutes is
// edited in place and may already have lost entries by then, while boundaryWires is touched only
// at the very end.
HRESULT VyrQelTopFeature3DHole::Check3DHoleValidity(VyrQelTopFeatureWork* work, VyrQelTopManagerAlgorithms* algorithms,
                                                    RevoluteList* revolutes, VyrQelList<VyrQelTopWire>& boundaryWires,
                                                    unsigned char& valid)
{
  valid = 0;
  if (!work || !algorithms || !revolutes)
    return E_INVALIDARG;
  if (!work->IsContext(k3DHoleContext) || revolutes->Size() == 0)
    return S_OK;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("a candidate hole without topology manager");
  RevoluteList& group = *revolutes;
  // A flat ring alone, or a single null entry, makes no hole.
  if (group.Size() == 1 && (!group[0] || IsAnnulus(group[0])))
    return S_OK;
  VyrQelTopSkin hole(algorithms, 1);
  VYR_TRY(work->GetAllFaces(&hole));
  // A lone revolute needs two rims: a plain cylinder has them, while a cone running to its apex
  // has one boundary wire and is refused.
  if (group.Size() == 1 && hole.GetNbBoundaryWires() < 2)
    return S_OK;

  // The axis is that of the first revolute, spheres and annuli set aside, whose direction is not
  // null. The test is on the squared length, so a direction shorter than about 1.5e-8 counts as
  // null.
  double point[3] = {0.0, 0.0, 0.0}, direction[3] = {0.0, 0.0, 0.0};
  bool hasAxis = false;
  for (Revolute* revolute : group)
  {
    if (!revolute)
      break;
    revolute->GetAxis(point, direction);
    const int type = revolute->GetType();
    if (type != Revolute::RevoluteSphere && type != Revolute::RevoluteAnnulus &&
        VyrMathVector(direction).SquareNorm() > DBL_EPSILON)
    {
      hasAxis = true;
      break;
    }
  }

  bool hasMainAxial = false;
  unsigned char changed = 0;
  // Remembers per revolute whether it has a main rim, 1 for yes and -1 for no. The answer depends
  // on the revolute's own wires and the axis, not on the shrinking skin, so it holds across
  // passes.
  VyrQelMapPtrToInt mainRims(208, 100);
  std::vector<VyrQelTopWire*> wires;
  // Drop the revolutes that stand out of the hole, one at a time, until none does.
  for (bool removed = true; removed;)
  {
    removed = false;
    wires = BoundaryWires(hole);
    // The reservation lives for one pass, so the edge marks are set afresh for the boundary read
    // just above.
    const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
    for (VyrQelTopWire* wire : wires)
      for (VyrQelTopologicalObject* edge : wire->GetEdges())
        if (edge)
          edge->SetCurrentKey();
    for (std::size_t b = 0; b < wires.size() && !removed; ++b)
    {
      VyrQelTopWire* rim = wires[b];
      if (!rim)
        continue;
      const bool isMain = IsMain(rim, hasAxis, point, direction);
      for (Revolute* revolute : group)
      {
        if (!revolute)
          break;
        if (!SharesEdgeWith(revolute, rim))
          continue;
        bool remove = false;
        if (!IsAnnulus(revolute))
        {
          // Revolutes other than annuli are judged only where they touch a main rim of the skin,
          // and only cones, cylinders and fillets; a sphere is never dropped here.
          if (!isMain || !IsAxial(revolute->GetType()))
            continue;
          int rimState = 0;
          if (mainRims.Lookup(revolute, rimState) < 0)
          {
            // The revolute touches a main rim of the whole skin, yet its own wires may all fail to
            // be main, since sharing a single edge is enough to get here.
            rimState = HasMainRim(revolute, point, direction, true) ? 1 : -1;
            mainRims.Add(revolute, rimState);
          }
          if (rimState > 0)
          {
            // A revolute with a main rim is skipped in later passes too, so it cannot be dropped
            // by this loop and the flag stays true to the group.
            hasMainAxial = true;
            continue;
          }
          // Without a main rim a cylinder or fillet goes at once, while a cone goes only if it is
          // found external.
          if (revolute->GetType() != Revolute::RevoluteCone)
            remove = true;
          else
          {
            unsigned char external = 0;
            IsExternalRevolute(algorithms, revolute, point, direction, external, 1);
            remove = external != 0;
          }
        }
        else
        {
          unsigned char thin = 0;
          IsThinRevolute(algorithms, revolute, thin);
          // A thin annulus stays whatever its position; the others are dropped when external,
          // whether or not the touched rim is main.
          if (thin)
            continue;
          unsigned char external = 0;
          IsExternalRevolute(algorithms, revolute, point, direction, external, 0);
          remove = external != 0;
        }
        if (remove)
        {
          RemoveFacesOf(algorithms, revolute, hole);
          group.Remove(revolute);
          changed = 1;
          removed = true;
          // The group has just been altered, so its iteration must stop here; the test on removed
          // in the loop over the wires then ends the pass.
          break;
        }
      }
      // In the last pass nothing is removed, so each rim that is not main gets cleared and wires
      // ends up holding main rims and nulls. The search for firstMain relies on this.
      if (!removed && !isMain)
        wires[b] = nullptr;
    }
  }

  // At least one cone, cylinder or fillet with a main rim is required; rings and spheres alone do
  // not make a hole.
  if (!hasMainAxial)
    return S_OK;
  // The test made on entry is repeated because the group may have shrunk to one revolute since.
  if (group.Size() == 1 && (!group[0] || IsAnnulus(group[0]) || hole.GetNbBoundaryWires() < 2))
    return S_OK;

  // Records which revolute each face comes from while the skin is still whole. After
  // ComputeUniqueHole has taken faces away, this is how the surviving revolutes are found again.
  VyrQelMapPtrToPtr faceOwners(280, 100);
  for (Revolute* revolute : group)
  {
    if (!revolute)
      continue;
    VyrQelTopSkin faces(algorithms, 1);
    revolute->GetAllFaces(&faces);
    for (int k = 0; k < faces.GetNbFaces(); ++k)
      faceOwners.Add(faces.GetFace(k), revolute);
  }
  for (Revolute* revolute : group)
    if (IsAnnulus(revolute))
    {
      // Starts at 1, so only an explicit answer of "not empty" rejects the candidate. One annulus
      // with something inside is enough.
      unsigned char empty = 1;
      IsEmptyHole(&hole, revolute, point, direction, empty);
      if (!empty)
        return S_OK;
    }

  const auto firstMain = std::find_if(wires.begin(), wires.end(), [](VyrQelTopWire* wire) { return wire; });
  if (firstMain != wires.end())
  {
    valid = 1;
    ComputeUniqueHole(algorithms, &hole, *firstMain, revolutes, changed);
  }
  // Set by a dropped revolute or by a skin in several pieces. The list is then rebuilt from the
  // remaining faces: a revolute with one face left stays, one with none disappears. The order that
  // results is that of the faces, which OrganizeHole replaces.
  if (changed)
  {
    work->SetBaseSkin(&hole);
    RevoluteList rebuilt;
    for (int k = 0; k < hole.GetNbFaces(); ++k)
    {
      void* owner = nullptr;
      if (faceOwners.Lookup(hole.GetFace(k), owner) >= 0 && owner)
        rebuilt.AddUnique(static_cast<Revolute*>(owner));
    }
    group = rebuilt;
  }

  // The rims are read again from the reduced skin, since the wires found earlier may belong to a
  // piece that is gone.
  VyrQelList<VyrQelTopWire> mains;
  for (VyrQelTopWire* wire : BoundaryWires(hole))
    if (IsMain(wire, hasAxis, point, direction))
      mains.Append(wire);
  // Must come before TruncateHole, which takes index 0 as the entry of the hole and cuts from
  // there up to the ring.
  VYR_TRY(OrganizeHole(work, algorithms, revolutes, &mains, point, direction));

  unsigned char truncated = 0;
  // The result is kept instead of returned at once, so the boundary wires are still renewed when
  // the truncation fails; the code is handed back at the end.
  HRESULT result = TruncateHole(algorithms, &hole, revolutes, point, direction, truncated);
  if (truncated)
  {
    if (hole.GetNbFaces() > 0)
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFeature3DHole::Check3DHoleValidity: Truncate Hole pour la face = %u du hole = %u\n",
          hole.GetFace(0)->GetTag(), work->GetTag());
    work->SetBaseSkin(&hole);
  }

  // The list owns its wires: the old ones are deleted and replaced by copies, because the wires of
  // hole belong to a local skin that ends with this method.
  for (VyrQelTopWire* wire : boundaryWires)
    delete wire;
  boundaryWires.RemoveAll();
  for (VyrQelTopWire* wire : BoundaryWires(hole))
    if (IsMain(wire, hasAxis, point, direction))
    {
      VyrQelTopWire* copy = Revolute::CopyWire(*wire);
      if (!copy)
        result = E_OUTOFMEMORY;
      else
        boundaryWires.Append(copy);
    }
  return result;
}

// Splits the faces into connected groups and keeps the one holding a revolute that touches the
// wire. With groups 0 0 1 1 2 and the kept face at index 3, group 1 stays and the faces at 4, 1
// and 0 are removed. If no such face or group is found, the skin is left whole and the result is
// S_OK.
HRESULT VyrQelTopFeature3DHole::ComputeUniqueHole(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin* skin,
                                                  const VyrQelTopWire* wire, RevoluteList* revolutes,
                                                  unsigned char& changed)
{
  if (!algorithms || !skin || !wire || !revolutes)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("a candidate hole without topology manager");
  int count = 0;
  VyrQelTopFace* const* faces = skin->GetListOfFaces(count);
  int* groups = nullptr;
  int groupCount = 0;
  const HRESULT connex = VyrQelTopManagerServices::GetConnexFaces(
      manager, 0, 0, count, const_cast<VyrQelTopFace**>(faces), groups, groupCount);
  // The group numbers come in an array that is freed here on every way out.
  const std::unique_ptr<int[]> ownedGroups(groups);
  if (FAILED(connex) || groupCount == 1 || !groups)
    return connex;
  changed = 1;
  VyrQelTopFace* kept = nullptr;
  for (Revolute* revolute : *revolutes)
  {
    if (!revolute)
      break;
    if (!SharesEdgeWith(revolute, wire))
      continue;
    VyrQelTopSkin own(algorithms, 1);
    VYR_TRY(revolute->GetAllFaces(&own));
    // One face is enough to name the group; the revolute's other faces are not consulted.
    kept = own.GetNbFaces() > 0 ? own.GetFace(0) : nullptr;
    break;
  }
  if (!kept)
  {
    VyrQelTraceServices::_Print->TraPrint(" Face ayant des edges en commun avec le wire non trouvee \n");
    return S_OK;
  }
  // The position in the skin serves as index into groups, which runs parallel to the list of
  // faces; the range test also covers a face that is not found.
  const int index = skin->IsIn(kept);
  const int keptGroup = index >= 0 && index < count ? groups[index] : -1;
  if (keptGroup == -1)
  {
    VyrQelTraceServices::_Print->TraPrint(" Groupe contenant la face a garder non trouve \n");
    return S_OK;
  }
  // Collected first and removed afterwards, so faces[k] and groups[k] stay paired while they are
  // read.
  std::vector<VyrQelTopFace*> others;
  for (int k = count - 1; k >= 0; --k)
    if (groups[k] != keptGroup)
      others.push_back(faces[k]);
  for (VyrQelTopFace* face : others)
    skin->RemoveFace(face);
  return S_OK;
}

// Reorders the list by walking outward from the reference rim, layer by layer. The list is emptied
// and filled again with what the walk reaches, so a revolute it never meets is left out. With
// fewer than two revolutes or no main rim the list is left as it is.
HRESULT VyrQelTopFeature3DHole::OrganizeHole(VyrQelTopFeature* work, VyrQelTopManagerAlgorithms* algorithms,
                                             RevoluteList* revolutes, VyrQelList<VyrQelTopWire>* mainWires,
                                             const double point[3], const double direction[3])
{
  if (!work || !algorithms)
    return E_INVALIDARG;
  if (!algorithms->GetTopManager())
    return VYR_FAIL("a hole without topology manager");
  if (!revolutes || !mainWires || revolutes->Size() < 2 || mainWires->Size() == 0 || !(*mainWires)[0])
    return S_OK;
  VyrQelTopFeatureManager* features = work->GetFeatureManager();
  if (!work->GetBaseSkin() || !features)
    return VYR_FAIL("a hole's work feature without skin or manager");

  // Which revolutes each rim edge belongs to; a revolute with a main rim is seen through its main
  // rims only.
  VyrQelMapPtrToPtr edgeOwners(32, 100);
  // Owns the lists that edgeOwners points to. Each is held by its own pointer, so growing the
  // vector does not move them and the map stays good.
  std::vector<std::unique_ptr<RevoluteList>> lists;
  VyrQelMapPtrToInt mainRim(32, 100);
  for (Revolute* revolute : *revolutes)
  {
    if (!revolute)
      continue;
    // 1 with a main rim, 0 without, -1 without one where a wire could not be judged.
    const bool hasMain = HasMainRim(revolute, point, direction, false);
    mainRim.Add(revolute, hasMain ? 1 : RimQueryFails(revolute, point, direction) ? -1 : 0);
    VyrQelListOfTopologicalObject edges;
    AppendWireEdges(revolute, hasMain, point, direction, edges);
    for (VyrQelTopologicalObject* edge : edges)
    {
      void* found = nullptr;
      if (edgeOwners.Lookup(edge, found) < 0 || !found)
      {
        lists.push_back(std::make_unique<RevoluteList>());
        found = lists.back().get();
        edgeOwners.Add(edge, found);
      }
      static_cast<RevoluteList*>(found)->Append(revolute);
    }
  }
  const auto rimAnswer = [&mainRim](Revolute* revolute) {
    int value = 0;
    return mainRim.Lookup(revolute, value) >= 0 ? value : 0;
  };
  const auto hasMainRim = [&rimAnswer](Revolute* revolute) { return rimAnswer(revolute) > 0; };
  const auto ownersAt = [&edgeOwners](const VyrQelListOfTopologicalObject& edges) {
    RevoluteList owners;
    for (VyrQelTopologicalObject* edge : edges)
    {
      void* found = nullptr;
      if (edge && edgeOwners.Lookup(edge, found) >= 0 && found)
        for (Revolute* revolute : *static_cast<RevoluteList*>(found))
          owners.AddUnique(revolute);
    }
    return owners;
  };
  // The largest diameter of the revolute at this rim, preferring an owner with a main rim over the
  // first one found. A rim without owner gives -DBL_MAX and so loses against a measured one.
  const auto rimDiameter = [&](const VyrQelTopWire* rim) {
    const RevoluteList owners = ownersAt(rim->GetEdges());
    Revolute* chosen = owners.Size() > 0 ? owners[0] : nullptr;
    for (Revolute* revolute : owners)
      if (hasMainRim(revolute))
      {
        chosen = revolute;
        break;
      }
    double minimum = 0.0, maximum = -DBL_MAX;
    if (chosen)
      chosen->GetDiameters(minimum, maximum);
    return maximum;
  };

  // The reference end is the rim on the side of the widest revolute.
  const double d0 = rimDiameter((*mainWires)[0]);
  const double d1 = mainWires->Size() > 1 && (*mainWires)[1] ? rimDiameter((*mainWires)[1]) : -DBL_MAX;
  // Only the first two main rims are compared. With diameters of 20 and 35 they change places and
  // the walk starts at 35; on a tie the order stays. The swap is made in the caller's list.
  if (d0 < d1)
    mainWires->Swap(0, 1);
  VyrQelTopWire* reference = (*mainWires)[0];
  if (!reference)
    return VYR_FAIL("a hole without reference rim");

  // From here on the revolutes are reached through edgeOwners alone, which is why it had to be
  // filled before the list is emptied.
  const int formerCount = revolutes->Size();
  revolutes->RemoveAll();
  VyrQelListOfTopologicalObject frontier(1);
  for (VyrQelTopologicalObject* edge : reference->GetEdges())
    frontier.Append(edge);
  // The key marks revolutes already placed, so each enters the list once. The scope exit gives it
  // back however the method is left.
  features->SetFeatureKeyReserved();
  const VyrScopeExit release([features] { features->SetFeatureKeyReleased(); });

  // Layer after layer from the reference rim, each layer the revolutes that touch the last one.
  const auto layerAt = [&](const VyrQelListOfTopologicalObject& edges, bool& allMain) {
    RevoluteList layer;
    for (Revolute* revolute : ownersAt(edges))
    {
      if (revolute->HasCurrentKey())
        continue;
      // A revolute whose rims could not be judged leaves the layer's answer as it stands.
      if (allMain && rimAnswer(revolute) >= 0)
        allMain = rimAnswer(revolute) > 0;
      layer.AddUnique(revolute);
    }
    return layer;
  };
  // Each turn places at least one revolute: a layer with allMain false holds one without a main
  // rim, which is not put off, and any other layer is placed whole. That is what ends the loop.
  while (frontier.Size() > 0)
  {
    bool allMain = true;
    RevoluteList layer = layerAt(frontier, allMain);
    frontier.RemoveAll();
    if (layer.Size() == 0)
    {
      // The frontier has run dry. If revolutes are still missing, the boundary of everything
      // reached so far is tried, since one put off earlier may touch only a layer the frontier has
      // already left behind.
      if (revolutes->Size() == formerCount)
        break;
      VyrQelTopSkin reached(algorithms, 1);
      for (Revolute* revolute : *revolutes)
        revolute->GetAllFaces(&reached);
      VyrQelListOfTopologicalObject edges(1);
      for (VyrQelTopWire* wire : BoundaryWires(reached))
        for (VyrQelTopologicalObject* edge : wire->GetEdges())
          edges.Append(edge);
      if (edges.Size() == 0)
        break;
      allMain = true;
      layer = layerAt(edges, allMain);
      if (layer.Size() == 0)
        break;
    }
    for (int k = layer.Size() - 1; k >= 0; --k)
    {
      Revolute* revolute = layer[k];
      // In a mixed layer the revolutes with a main rim are put off, so those without one come
      // first in the list. They get no key and can therefore be met again.
      if (!allMain && hasMainRim(revolute))
        continue;
      revolute->SetCurrentKey();
      revolutes->Append(revolute);
      VyrQelListOfTopologicalObject edges;
      // All rims are followed here, unlike in edgeOwners, so the walk can leave a revolute through
      // a rim that is not main.
      AppendWireEdges(revolute, false, point, direction, edges);
      for (VyrQelTopologicalObject* edge : edges)
        frontier.Append(edge);
    }
    frontier.RemoveDuplicate();
  }
  if (revolutes->Size() != formerCount && work->GetBaseSkin()->GetNbFaces() > 0)
    VyrQelTraceServices::_Print->TraPrint(
        " VyrQelTopFeature3DHole::OrganizeHoleNew: nombre de r\351volutes diff\351rents pour la face = %u du hole = %u\n",
        work->GetBaseSkin()->GetFace(0)->GetTag(), work->GetTag());
  return S_OK;
}

// Looks for the first annulus in the ordered list and, if it is wide and the part before it
// shallow, removes everything from the entry up to and including that ring. For cylinder, annulus,
// cylinder only the last cylinder remains. A condition that is not met returns S_OK and leaves
// truncated as the caller set it.
HRESULT VyrQelTopFeature3DHole::TruncateHole(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin* skin,
                                             RevoluteList* revolutes, const double point[3], const double direction[3],
                                             unsigned char& truncated)
{
  if (!algorithms || !skin)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("a hole without topology manager");
  if (!revolutes || revolutes->Size() <= 1)
    return S_OK;
  VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs();
  if (!specs)
    return VYR_FAIL("a hole without global specifications");
  if (VyrMathVector(direction).SquareNorm() < DBL_EPSILON)
    return S_OK;
  const int count = revolutes->Size();
  int ring = -1;
  for (int k = 0; k < count && ring < 0; ++k)
    if (IsAnnulus((*revolutes)[k]))
      ring = k;
  if (ring < 0)
    return S_OK;
  Revolute* annulus = (*revolutes)[ring];
  bool anyMain = false;
  for (VyrQelTopWire* wire : annulus->GetBoundaryWires())
  {
    if (!wire)
      break;
    unsigned char isMain = 0;
    if (FAILED(IsAMainBoundary(wire, point, direction, isMain)))
      return S_OK;
    anyMain = anyMain || isMain;
  }
  // A ring in first place has no entry before it to cut off, and a ring in last place would leave
  // nothing of the hole.
  if (!anyMain || ring == 0 || ring == count - 1)
    return S_OK;

  VyrQelTopSkin faces(algorithms, 1);
  annulus->GetAllFaces(&faces);
  const std::vector<VyrQelTopWire*> rims = BoundaryWires(faces);
  const auto mains = std::count_if(rims.begin(), rims.end(),
                                   [&](VyrQelTopWire* wire) { return IsMain(wire, true, point, direction); });
  // The ring must have exactly two main rims, an outer and an inner one; further wires that are
  // not main do not matter.
  if (rims.size() <= 1 || mains != 2)
    return S_OK;
  double inner = DBL_MAX, outer = -DBL_MAX;
  Revolute::ComputeAnnulusDiameters(&faces, specs->GetScaleFactor(), inner, outer);
  if (outer - inner < kTruncateWidth * specs->GetMaxSize())
    return S_OK;

  const VyrQelTopWire* first = annulus->GetBoundaryWires().Size() > 0 ? annulus->GetBoundaryWires()[0] : nullptr;
  VyrQelTopVertex *start = nullptr, *end = nullptr;
  if (first)
    first->GetCurrentVertices(start, end);
  if (!start || !end)
    return S_OK;
  // The foot of a rim vertex on the axis gives the level of the ring, from which the depth of the
  // entry is measured.
  double xyz[3], q[3];
  start->GetCurrentCoor(xyz);
  VyrQelMath::ProjectPointOnLine(xyz, point, direction, q);
  // The depth of the entry: the farthest rim point of the reference revolute along the axis.
  double depth2 = -1.0;
  const Revolute* entry = (*revolutes)[0];
  for (VyrQelTopWire* wire : entry->GetBoundaryWires())
  {
    if (!wire)
      break;
    VyrQelTessCurve* curve = wire->BuildCurve(1);
    if (!curve)
      continue;
    double* points = nullptr;
    const int n = curve->GetCompactedCoordinates(points, nullptr);
    // The curve is released before its points are read; the coordinates are in an array of their
    // own, freed by owned.
    curve->Release();
    const std::unique_ptr<double[]> owned(points);
    for (int k = 0; k < n; ++k)
    {
      double foot[3];
      VyrQelMath::ProjectPointOnLine(points + 3 * k, point, direction, foot);
      // Both points lie on the axis, so their distance is purely axial and the radius plays no
      // part. Squares are compared and the root is taken once, after the loop.
      depth2 = std::max(depth2, VyrMathPoint(foot).SquareDistanceTo(VyrMathPoint(q)));
    }
  }
  // A depth still at -1 means that no rim point could be measured, and the hole is then left
  // whole.
  if (entry->GetBoundaryWires().Size() == 0 || depth2 < 0.0)
    return S_OK;
  if (std::sqrt(depth2) / outer > kTruncateDepth)
    return S_OK;
  // Runs downward so that removing entry j leaves the positions of the entries still to be cut
  // unchanged.
  for (int j = ring; j >= 0; --j)
  {
    Revolute* cut = (*revolutes)[j];
    RemoveFacesOf(algorithms, cut, *skin);
    revolutes->Remove(cut);
  }
  truncated = 1;
  return S_OK;
}
