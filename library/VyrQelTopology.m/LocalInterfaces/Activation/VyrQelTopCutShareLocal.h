// Small helpers shared by the sources of the share-out of a domain cut by an activated edge: the
// domain contours of a domain, the faces connected to an object, and a renewable marking key.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologicalObject.h"

#include <vector>

namespace VyrQelTopCutShareLocal
{
// The domain contours of a domain, in parent order.
inline std::vector<VyrQelTopDomainContour*> ContoursOf(const VyrQelTopDomain* domain)
{
  std::vector<VyrQelTopDomainContour*> contours;
  for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    if (VyrQelTopDomainContour* contour = domain->GetDomainContour(i))
      contours.push_back(contour);
  return contours;
}

inline VyrQelListOfTopologicalObject FacesOf(const VyrQelTopologicalObject* object)
{
  VyrQelListOfTopologicalObject faces(1);
  object->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 1);
  return faces;
}

// A reserved marking key, released on every way out.
class ReservedKey
{
public:
  ReservedKey(VyrQelTopManager* manager, VyrQelTopologicalDimension dimension)
      : _Manager(manager), _Dimension(dimension), _Key(manager->SetKeyReserved(dimension))
  {
  }
  ~ReservedKey() { Release(); }
  ReservedKey(const ReservedKey&) = delete;
  ReservedKey& operator=(const ReservedKey&) = delete;
  void Release()
  {
    if (_Key)
      _Manager->SetKeyReleased(_Dimension);
    _Key = 0;
  }
  void Renew()
  {
    Release();
    _Key = _Manager->SetKeyReserved(_Dimension);
  }
  unsigned Key() const { return _Key; }

private:
  VyrQelTopManager* _Manager;
  VyrQelTopologicalDimension _Dimension;
  unsigned _Key;
};
}  // namespace VyrQelTopCutShareLocal
