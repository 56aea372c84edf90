// A geometrical engine that works on points on a support: it reads its node coordinates from the
// points, and also answers the normal of the support geometry under a node.
//
// The mesh model does not know points on supports; the meshing model installs once, at start-up, the
// access through which the engine reads them (`SetPointAccess`). Without it `Init(points)` and
// `SetCoordinates(index, point)` answer E_UNEXPECTED.
#pragma once

#include "VyrQelGeometricalEngine.h"

#include <vector>

class VyrQelPointOnSupport;
class VyrQelTessGeometry;

class VyrQelGeometricalEnginePub : public VyrQelGeometricalEngine
{
public:
  // How the engine reads a point on a support.
  class PointAccess
  {
  public:
    virtual ~PointAccess() = default;
    virtual HRESULT GetCoordinates(const VyrQelPointOnSupport* point, double xyz[3]) const = 0;
    // The unit normal of `geometry` (null: the point's own support) at the point.
    virtual HRESULT GetNormal(const VyrQelPointOnSupport* point, VyrQelTessGeometry* geometry,
                              double normal[3]) const = 0;
  };
  static void SetPointAccess(const PointAccess* access);
  static const PointAccess* GetPointAccess();

  explicit VyrQelGeometricalEnginePub(const VyrIQelConnectivity* connectivity);
  ~VyrQelGeometricalEnginePub() override;

  using VyrQelGeometricalEngine::Init;
  using VyrQelGeometricalEngine::SetCoordinates;

  // Loads the element from one point per node; the points are borrowed and must outlive the load.
  HRESULT Init(VyrQelPointOnSupport* const* points);
  // Moves one node to a point.
  HRESULT SetCoordinates(int localIndex, VyrQelPointOnSupport* point);
  VyrQelPointOnSupport* GetPoint(int localIndex) const;

  // The geometry (of the partition) that the element lies on; borrowed.
  void SetGeometry(VyrQelTessGeometry* geometry) { _geometry = geometry; }
  VyrQelTessGeometry* GetGeometry() const { return _geometry; }
  // The unit normal of the geometry under a node; E_FAIL without points, E_INVALIDARG out of range.
  HRESULT GetGeometryNormal(int localIndex, double normal[3]) const;

private:
  std::vector<VyrQelPointOnSupport*> _points;
  VyrQelTessGeometry* _geometry = nullptr;
};
