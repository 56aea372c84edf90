// A chain of CAD edges with their paths and orientations, closed or not, with its tessellated curve
// built on first request. Reference counted by hand (1 at construction).
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelListOfPath.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

class VyrQelTessCurve;
class VyrSoftwareConfiguration;

class VyrQelGeomWire
{
public:
  VyrQelGeomWire();
  virtual ~VyrQelGeomWire();

  VyrQelGeomWire(const VyrQelGeomWire&) = delete;
  VyrQelGeomWire& operator=(const VyrQelGeomWire&) = delete;

  int AddRef();
  int Release();

  // Keeps the edges that exist, are of dimension 1, have a path and an orientation of +1 or -1;
  // E_INVALIDARG unless the three lists have one size. Without configuration a default one is made.
  HRESULT Initialize(VyrListPtrVyrCell& edges, VyrQelListOfPath& paths, VyrRawCollint& orientations,
                     int loop, VyrSoftwareConfiguration* configuration);
  HRESULT Copy(VyrQelGeomWire* other);

  VyrListPtrVyrCell& GetCells() { return _cells; }
  VyrQelListOfPath& GetSupports() { return _supports; }
  VyrRawCollint& GetOrientations() { return _orientations; }
  int GetNumberOfEdges() const;
  int IsLoop() const { return _loop; }
  double GetLength() const;
  // The tessellated curve of the whole wire at that sag, built once and kept (no reference added).
  VyrQelTessCurve* GetCurve(double sag);
  // The abscissas along the wire where the tangent turns by more than angle.
  HRESULT GetTangencyDiscontinuities(double angle, double minLength, VyrRawColldouble& abscissas);
  // The same edges on the same paths, in any order.
  bool IsEqual(VyrQelGeomWire* other) const;

private:
  void Remove();

  VyrListPtrVyrCell _cells;
  VyrQelListOfPath _supports;
  VyrRawCollint _orientations;
  VyrQelTessCurve* _curve = nullptr;
  int _loop = 0;
  int _references = 1;
  VyrSoftwareConfiguration* _configuration = nullptr;
};
