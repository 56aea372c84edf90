// Regions of faces grown across the edges that a recogniser lets them cross (logos: nearly
// tangent edges; flanges: edges that are no limit). Each face's work slot holds its region number
// (-1: none) while the regions are grown; each region keeps a skin of its faces.
//
// Joining two regions moves the smaller one's faces into the larger; on equal counts the faces of
// the region being grown move, and it continues as the other.
#pragma once

#include <map>
#include <memory>

class VyrQelTopFace;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopSkin;

class VyrQelTopFaceRegions
{
public:
  explicit VyrQelTopFaceRegions(VyrQelTopManagerAlgorithms* algorithms);
  ~VyrQelTopFaceRegions();
  VyrQelTopFaceRegions(const VyrQelTopFaceRegions&) = delete;
  VyrQelTopFaceRegions& operator=(const VyrQelTopFaceRegions&) = delete;

  // Every face of the manager's chain without region.
  void ClearAll(VyrQelTopManager* manager);
  static int RegionOf(const VyrQelTopFace* face);
  // Gives the face a region of its own when it has none (and the region a skin).
  void Start(VyrQelTopFace* face);
  // Brings the other face into the region of face (joining the two regions when it has one).
  void Join(VyrQelTopFace* face, VyrQelTopFace* other);

  // By region number; the skins are the regions' own.
  const std::map<int, std::unique_ptr<VyrQelTopSkin>>& Regions() const { return _Regions; }

private:
  VyrQelTopSkin& SkinOf(int region);

  VyrQelTopManagerAlgorithms* _Algorithms;
  std::map<int, std::unique_ptr<VyrQelTopSkin>> _Regions;
  int _Next = 0;
};
