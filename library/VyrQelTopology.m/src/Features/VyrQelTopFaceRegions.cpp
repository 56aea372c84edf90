/*
 * Sorts faces into numbered regions, keeping the number in the face's work value and the faces of
 * a region in a skin stored under that number. ClearAll has to run first, because a negative work
 * value is what marks a face as belonging to no region. Start then opens a region from a face, and
 * Join extends it or merges two regions.
 */
#include "VyrQelTopFaceRegions.h"

#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSkin.h"

#include <vector>

VyrQelTopFaceRegions::VyrQelTopFaceRegions(VyrQelTopManagerAlgorithms* algorithms) : _Algorithms(algorithms) {}

VyrQelTopFaceRegions::~VyrQelTopFaceRegions() = default;

void VyrQelTopFaceRegions::ClearAll(VyrQelTopManager* manager)
{
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
    face->SetWorkAsInt(-1);
}

int VyrQelTopFaceRegions::RegionOf(const VyrQelTopFace* face) { return static_cast<int>(face->GetWorkAsInt()); }

VyrQelTopSkin& VyrQelTopFaceRegions::SkinOf(int region)
{
  std::unique_ptr<VyrQelTopSkin>& skin = _Regions[region];
  if (!skin)
    skin = std::make_unique<VyrQelTopSkin>(_Algorithms, 0);
  return *skin;
}

void VyrQelTopFaceRegions::Start(VyrQelTopFace* face)
{
  if (RegionOf(face) < 0)
    face->SetWorkAsInt(_Next++);
  const int region = RegionOf(face);
  // A region that already has a skin is left alone, so starting twice from one face does not add
  // it again.
  if (_Regions.find(region) == _Regions.end())
    SkinOf(region).AddFace(face);
}

void VyrQelTopFaceRegions::Join(VyrQelTopFace* face, VyrQelTopFace* other)
{
  const int region = RegionOf(face);
  const int otherRegion = RegionOf(other);
  if (otherRegion == region)
    return;
  if (otherRegion < 0)
  {
    other->SetWorkAsInt(region);
    SkinOf(region).AddFace(other);
    return;
  }
  VyrQelTopSkin& own = SkinOf(region);
  VyrQelTopSkin& theirs = SkinOf(otherRegion);
  // The smaller region moves, so fewer faces are renumbered: with 5 own faces and 2 of theirs, the
  // 2 move. On a tie the own faces move into the other region.
  const bool intoOwn = theirs.GetNbFaces() < own.GetNbFaces();
  VyrQelTopSkin& from = intoOwn ? theirs : own;
  VyrQelTopSkin& to = intoOwn ? own : theirs;
  const int target = intoOwn ? region : otherRegion;
  const int emptied = intoOwn ? otherRegion : region;
  std::vector<VyrQelTopFace*> moving;
  for (int index = 0; index < from.GetNbFaces(); ++index)
    moving.push_back(from.GetFace(index));
  for (VyrQelTopFace* moved : moving)
  {
    moved->SetWorkAsInt(target);
    to.AddFace(moved);
  }
  // This destroys the skin behind the reference named from, so it must come after the last use of
  // it.
  _Regions.erase(emptied);
}
