// Recognition of revolutes: the faces of the topology grouped across smooth edges when they may lie
// on one surface of revolution, each group classified, and one revolute feature made for each
// valid group.
#include "VyrFace.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopFeatureWork.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// About 0.087 radian; used both for the angle between the faces and for the angle recorded at a
// fillet boundary.
constexpr double kSmoothAngle = 5.0 * M_PI / 180.0;  // edges across which a revolute goes on
constexpr double kRadiiAgreement = 1e9;
constexpr double kRadiiLimit = 1e10;
constexpr std::uint32_t kRevoluteContext = 0x10;
// Numbering starts at 0, so this value cannot be taken for a group.
constexpr std::int64_t kNoGroup = -1;

// The faces of the topology grown into groups that may form one revolute each.
class RevoluteGroups
{
public:
  // Grows the groups by Build and keeps their skins until it is destroyed, so it must outlive the
  // use of Groups(). The group number of a face is held in the face's own work integer, which
  // nothing else may overwrite while Build runs.
  RevoluteGroups(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopManager* manager)
      : _Algorithms(algorithms),
        _Manager(manager),
        _Groups(manager->GetNumberOfFace(), 0)
  {
  }
  ~RevoluteGroups()
  {
    for (int index = 0; index < _Groups.Size(); ++index)
    {
      unsigned int key = 0;
      void* skin = nullptr;
      if (_Groups.GetElement(index, key, skin))
        delete static_cast<VyrQelTopSkin*>(skin);
    }
  }
  RevoluteGroups(const RevoluteGroups&) = delete;
  RevoluteGroups& operator=(const RevoluteGroups&) = delete;

  HRESULT Build(VyrQelTopFilletManager* fillets);
  const VyrQelMapUIntToPtr& Groups() const { return _Groups; }

private:
  void CollectFilletAngles(VyrQelTopFilletManager* fillets);
  bool Qualifies(VyrQelTopEdge* edge) const;
  void Grow(VyrQelTopFace* face);
  // Null tells that the number has no skin yet, which Build uses to see that a face opens a new
  // group. It must not be given kNoGroup, which the cast would turn into a large key.
  VyrQelTopSkin* SkinOf(std::int64_t group) const
  {
    void* skin = nullptr;
    _Groups.Lookup(static_cast<unsigned int>(group), skin);
    return static_cast<VyrQelTopSkin*>(skin);
  }

  VyrQelTopManagerAlgorithms* _Algorithms;
  VyrQelTopManager* _Manager;
  VyrQelMapUIntToPtr _Groups;  // group index -> skin (owned)
  VyrQelMapPtrToDouble _FilletAngles{152, 0};
  // Grows only: the number of a group merged into another is not used again.
  std::int64_t _NextGroup = 0;
};

// Keeps one angle for each fillet boundary edge. An edge may be listed more than once, and then
// the largest angle stays: 3 degrees followed by 8 leaves 8, enough to stop a revolute there.
void RevoluteGroups::CollectFilletAngles(VyrQelTopFilletManager* fillets)
{
  VyrQelTopEdge** edges = nullptr;
  double* angles = nullptr;
  int count = 0;
  const HRESULT found = fillets->GetAllFilletBoundaryEdges(edges, count, angles, 1);
  for (int k = 0; SUCCEEDED(found) && edges && angles && k < count; ++k)
  {
    double kept = 0.0;
    const int index = _FilletAngles.Lookup(edges[k], kept);
    if (index < 0)
      _FilletAngles.Add(edges[k], angles[k]);
    else if (angles[k] > kept)
      _FilletAngles.ModifyValue(edges[k], angles[k]);
  }
  // The arrays are handed over to this method and are freed on failure too; freeing null does
  // nothing.
  std::free(edges);
  std::free(angles);
}

// Tells whether a group may go on across the edge: it needs two uses, a smooth angle, no sharper
// angle recorded by the fillets, and radii that agree on both sides. A failure to get the radii
// counts as no.
bool RevoluteGroups::Qualifies(VyrQelTopEdge* edge) const
{
  if (!edge || edge->GetDegree(1) != 2 || edge->GetAngleBetweenFaces() > kSmoothAngle)
    return false;
  double filletAngle = 0.0;
  // A recorded fillet angle above the limit stops the group even where the measured angle looks
  // smooth.
  if (_FilletAngles.Lookup(edge, filletAngle) >= 0 && filletAngle > kSmoothAngle)
    return false;
  VyrQelTopEdgeUse* first = edge->GetFirstUse();
  VyrQelTopEdgeUse* second = first ? first->GetNextRadial() : nullptr;
  if (!first || !second)
    return false;
  double r[2][3];
  unsigned char consistent = 0;
  if (FAILED(first->GetPerRadii(r[0][0], r[0][1], r[0][2], consistent, 0, kRadiiLimit)) ||
      FAILED(second->GetPerRadii(r[1][0], r[1][1], r[1][2], consistent, 0, kRadiiLimit)))
    return false;
  // Absolute values are compared, so the sign of the curvature plays no part, and only the first
  // two radii count. The allowance is very wide: 5 and -50 agree, while 5 and 1e10 do not.
  return std::fabs(std::fabs(r[0][0]) - std::fabs(r[1][0])) <= kRadiiAgreement &&
         std::fabs(std::fabs(r[0][1]) - std::fabs(r[1][1])) <= kRadiiAgreement;
}

// Carries the group of one face over its qualifying edges. A neighbour without a group is added,
// and one from another group brings about a merge. Build calls this for each face after making
// sure that its group has a skin, which the code below relies on without testing.
void RevoluteGroups::Grow(VyrQelTopFace* face)
{
  std::int64_t current = face->GetWorkAsInt();
  VyrFace* cad = face->GetVyrFace();
  const VyrSurface* surface = cad ? cad->GetSurface() : nullptr;
  // Without a surface there is nothing to compare. As such a face is also refused as a neighbour,
  // it stays alone in its group.
  if (!surface)
    return;
  for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
       contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
    for (int index = 0; index < contour->GetNumberOfComponents(); ++index)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(index);
      VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
      if (!Qualifies(edge))
        continue;
      // The neighbour is sought at half the edge's length, away from the ends.
      const double middle = 0.5 * edge->GetLengthOnTess();
      // The faces on the uses after this one join it; those before have their own turn.
      for (VyrQelTopEdgeUse* other = use->GetNextRadial(); other; other = other->GetNextRadial())
      {
        VyrQelTopEdgeUse* local = nullptr;
        double localAbscissa = 0.0;
        VyrQelTopFace* neighbour = other->GetFace(middle, local, localAbscissa);
        // Already in the group, perhaps by way of another edge; going on would merge the group
        // with itself.
        if (!neighbour || neighbour->GetWorkAsInt() == current)
          continue;
        VyrFace* neighbourCad = neighbour->GetVyrFace();
        const VyrSurface* neighbourSurface = neighbourCad ? neighbourCad->GetSurface() : nullptr;
        unsigned char same = 0;
        if (!neighbourSurface)
          continue;
        VyrQelTopFeatureRevolute::IsSameGeometry(surface, neighbourSurface, same);
        if (!same)
          continue;
        VyrQelTopSkin* currentSkin = SkinOf(current);
        const std::int64_t theirs = neighbour->GetWorkAsInt();
        if (theirs == kNoGroup)
        {
          // The number and the skin change together: when Build reaches this face it finds both
          // and opens no new group.
          neighbour->SetWorkAsInt(current);
          currentSkin->AddFace(neighbour);
          continue;
        }
        // Two groups meet: the smaller one joins the larger (the current one on a tie).
        VyrQelTopSkin* otherSkin = SkinOf(theirs);
        // With 3 faces in the current group and 5 in the other, the 3 are renumbered and moved.
        // Moving the smaller side keeps the work low.
        const bool currentMoves = currentSkin->GetNbFaces() <= otherSkin->GetNbFaces();
        const std::int64_t kept = currentMoves ? theirs : current;
        const std::int64_t moved = currentMoves ? current : theirs;
        VyrQelTopSkin* keptSkin = currentMoves ? otherSkin : currentSkin;
        VyrQelTopSkin* movedSkin = currentMoves ? currentSkin : otherSkin;
        for (int k = 0; k < movedSkin->GetNbFaces(); ++k)
        {
          VyrQelTopFace* member = movedSkin->GetFace(k);
          member->SetWorkAsInt(kept);
          keptSkin->AddFace(member);
        }
        // Removed from the map before the delete, so that the destructor does not free the skin a
        // second time.
        _Groups.Remove(static_cast<unsigned int>(moved));
        delete movedSkin;
        // The loops go on with the surviving number; the old one no longer has a skin, and SkinOf
        // would return null for it.
        current = kept;
      }
    }
}

HRESULT RevoluteGroups::Build(VyrQelTopFilletManager* fillets)
{
  // Comes before the growth because Qualifies looks up these angles.
  CollectFilletAngles(fillets);
  // All faces are cleared before any group grows, since the work integers may hold values from
  // another use, and Grow reads those of faces not yet visited.
  for (VyrQelTopFace* face = _Manager->GetFirstFace(); face; face = face->GetNext())
    face->SetWorkAsInt(kNoGroup);
  for (VyrQelTopFace* face = _Manager->GetFirstFace(); face; face = face->GetNext())
  {
    if (face->GetWorkAsInt() == kNoGroup)
      face->SetWorkAsInt(_NextGroup++);
    if (!SkinOf(face->GetWorkAsInt()))
    {
      auto* skin = new VyrQelTopSkin(_Algorithms, 1);
      skin->AddFace(face);
      _Groups.Add(static_cast<unsigned int>(face->GetWorkAsInt()), skin);
    }
    // Done also for faces that joined an earlier group, since their own edges may carry it
    // further. Once the loop ends, each face belongs to exactly one group.
    Grow(face);
  }
  VyrQelTraceServices::_Print->TraPrint("Nombre de regroupement total: %d\n", _Groups.Count());
  return S_OK;
}
}  // namespace

// Turns each group into a temporary work feature, has it checked twice, first for type and axis,
// then for its boundary wires, and makes a revolute feature of it if both agree. The revolutes
// stay in the manager, where Compute3DHoles picks them up.
HRESULT VyrQelTopFeatureAlgorithms::ComputeRevolutes() const
{
  const double start = VyrQelTimer(0);
  if (!_Manager)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("revolutes asked of a topology without manager");
  VyrQelTopFilletManager* fillets = algorithms->GetFilletManager();
  if (!fillets)
    return E_UNEXPECTED;

  VyrQelHashPTab internalFaces(100, 280);
  IdentifyInternalFaces(internalFaces);
  RevoluteGroups groups(algorithms, manager);
  HRESULT result = groups.Build(fillets);

  const VyrQelMapUIntToPtr& map = groups.Groups();
  // The first failure ends the loop; revolutes made before it remain in the manager.
  for (int index = 0; index < map.Size() && SUCCEEDED(result); ++index)
  {
    unsigned int key = 0;
    void* value = nullptr;
    if (!map.GetElement(index, key, value) || !value)
      continue;
    auto* skin = static_cast<VyrQelTopSkin*>(value);
    VyrQelTopFeature* work = _Manager->CreateFeature(VyrQelTopFeatureTypeWork);
    if (!work)
      return E_OUTOFMEMORY;
    work->SetBaseSkin(skin);
    work->AddContext(kRevoluteContext);
    bool internal = false;
    // Stays 1 when no face of the group has an entry in _Orientations.
    int orientation = 1;
    bool oriented = false;
    for (int k = 0; k < skin->GetNbFaces(); ++k)
    {
      VyrQelTopFace* face = skin->GetFace(k);
      // One face between two solids is enough to rule out the whole group.
      internal = internal || internalFaces.Locate(face);
      int value = 0;
      // The first face with a known orientation decides for the group; the others are not
      // consulted.
      if (!oriented && _Orientations.Lookup(face, value) >= 0)
      {
        orientation = value;
        oriented = true;
      }
    }
    // A group with a face between two solids is no revolute; its work feature goes too, so that
    // no later recogniser takes it for one of its own.
    if (internal)
    {
      _Manager->DeleteFeature(work);
      continue;
    }

    VyrQelTopFeatureRevolute::RevoluteType type = VyrQelTopFeatureRevolute::RevoluteNone;
    unsigned char valid = 0;
    double point[3] = {0.0, 0.0, 0.0}, direction[3] = {0.0, 0.0, 0.0}, minimum = 0.0, maximum = 0.0;
    result = VyrQelTopFeatureRevolute::CheckRevoluteValidity(algorithms, work->GetContext(), orientation, skin, type,
                                                             valid, point, direction, minimum, maximum, 1);
    VyrQelTopWire** wires = nullptr;
    int wireCount = 0;
    if (SUCCEEDED(result) && valid)
    {
      // Asked for only once the type and axis are accepted; otherwise the array stays null and the
      // count 0.
      skin->GetBoundaryWires(wires, wireCount);
      // Can withdraw the validity given by the first check, in which case the tag is traced and no
      // revolute is made.
      VyrQelTopFeatureRevolute::CheckRevoluteGeometryValidity(type, point, direction, minimum, maximum, wires,
                                                              wireCount, valid);
      if (!valid)
        VyrQelTraceServices::_Print->TraPrint("VyrQelTopFeatureRevolute::CheckRevoluteGeometryValidity = %u \n",
                                              work->GetTag());
    }
    // Frees the array at the end of this turn, after SetBoundaryWires has read it.
    const std::unique_ptr<VyrQelTopWire*[]> ownedWires(wires);
    if (SUCCEEDED(result) && valid)
    {
      VyrQelTopFeature* created = _Manager->CreateFeature(VyrQelTopFeatureTypeRevolute);
      if (!created)
        result = E_OUTOFMEMORY;
      else
      {
        auto* revolute = static_cast<VyrQelTopFeatureRevolute*>(created);
        // The copied data comes first, then the values found by the check are set on top.
        revolute->CopyData(work);
        revolute->SetAxis(point, direction);
        revolute->SetType(type);
        revolute->SetDiameters(minimum, maximum);
        revolute->SetBoundaryWires(wires, wireCount);
      }
    }
    // Reached whether or not a revolute was made, so no work feature is left behind. A failed
    // deletion is reported only if nothing failed before it, so the first error is the one
    // returned.
    const HRESULT deleted = _Manager->DeleteFeature(work);
    if (FAILED(deleted) && SUCCEEDED(result))
      result = deleted;
  }
  VyrQelTraceServices::_Print->TraPrint("== Temps de reconnaissance des revolutes       : %.1f\n",
                                        VyrQelTimer(0) - start);
  return result;
}
