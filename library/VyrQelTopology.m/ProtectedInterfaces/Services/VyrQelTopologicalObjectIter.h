// Walks the objects of one kind of a topology manager, the face contours of a face or the domain
// contours of a domain, forwards (towards older objects) or backwards (towards newer ones).
//
// A plain value; nothing is referenced. Both walks end with null, and answer null at once for a
// null scanned object.
#pragma once

class VyrQelTopDomain;
class VyrQelTopFace;
class VyrQelTopManager;
class VyrQelTopologicalObject;
enum class VyrQelTopologicalDimension : int;

class VyrQelTopologicalObjectIter
{
public:
  explicit VyrQelTopologicalObjectIter(VyrQelTopDomain* domain);
  explicit VyrQelTopologicalObjectIter(VyrQelTopFace* face);
  VyrQelTopologicalObjectIter(VyrQelTopManager* manager, VyrQelTopologicalDimension dimension);
  ~VyrQelTopologicalObjectIter();

  VyrQelTopologicalObject* NextTopologicaObject();
  VyrQelTopologicalObject* PrevTopologicaObject();

private:
  void* _Scanned = nullptr;  // the manager, the face or the domain
  VyrQelTopologicalObject* _Backward = nullptr;
  VyrQelTopologicalObject* _Forward = nullptr;
  VyrQelTopologicalDimension _Mode;
  int _ContourIndex = 0;
};
