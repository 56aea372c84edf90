// A connected set of faces of a loaded topology, chained to the next set by its builder: its area,
// box and closedness are cached on first request; it lists the current edges of its face contours.
// It does not own its faces nor the next component.
#pragma once

#include "VyrQelListOfTopologicalObject.h"

#include <memory>

class VyrMathBox;
class VyrQelTopFace;
class VyrQelTopManager;

class VyrQelTopFacesConnexComponent : public VyrQelListOfTopologicalObject
{
public:
  VyrQelTopFacesConnexComponent(VyrQelTopFacesConnexComponent* next, VyrQelTopManager* manager,
                                unsigned number);
  VyrQelTopFacesConnexComponent(const VyrQelTopFacesConnexComponent&) = delete;
  VyrQelTopFacesConnexComponent& operator=(const VyrQelTopFacesConnexComponent&) = delete;
  ~VyrQelTopFacesConnexComponent() override;

  // Deletes the chain that starts at first, and leaves first null.
  static void DeleteChain(VyrQelTopFacesConnexComponent*& first);

  void AddFace(VyrQelTopFace* face);
  // -1.0 for a component without faces.
  double GetArea();
  // Owned by the component; null when a face has no usable geometry.
  VyrMathBox* GetBoundingBox();
  void GetContourEdges(unsigned statusMask, unsigned char nonManifold, unsigned char activeOnly,
                       VyrQelListOfTopologicalObject& edges) const;
  bool HasOnlyOuterContours() const;
  bool IsClosed();

  VyrQelTopFacesConnexComponent* GetNext() const { return _Next; }
  void SetNext(VyrQelTopFacesConnexComponent* next) { _Next = next; }
  VyrQelTopManager* GetManager() const { return _Manager; }
  unsigned GetNumber() const { return _Number; }

private:
  double _Area = -10.0;
  VyrQelTopFacesConnexComponent* _Next = nullptr;
  VyrQelTopManager* _Manager = nullptr;
  std::unique_ptr<VyrMathBox> _Box;
  int _Closed = -1;
  unsigned _Number = 0;
};
