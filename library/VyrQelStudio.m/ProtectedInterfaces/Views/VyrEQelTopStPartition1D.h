// The studio partition of a topological edge (extension of late type "VyrQelTopEdge"): the studio's
// 1D partition, which finds its edge again by its tag (the edge's stream number) in the
// topology manager it is given, and answers from it where its geometry lies and how a point on
// it is made.
// With no manager the queries answer E_UNEXPECTED, null or 0; an edge that is not found gives E_FAIL.
#pragma once

#include "VyrQelExtIStPartition1D.h"

class VyrQelTopManager;

class VyrEQelTopStPartition1D : public VyrQelExtIStPartition1D
{
  VYR_DECLARE_CLASS(VyrEQelTopStPartition1D)

public:
  VyrEQelTopStPartition1D();
  ~VyrEQelTopStPartition1D() override;

  // Takes a reference on the manager (null allowed) and drops the one held.
  void SetTopManager(VyrQelTopManager* manager);
  VyrQelTopManager* GetTopManager() const { return _TopManager; }

  // The answers of the cached queries.
  enum CachedAnswer : unsigned short {
    NotComputed = 0xFFFF,
    No = 1,
    Yes = 2,
  };

  VyrQelPointOnSupport* CreatePoint() const override;
  HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  HRESULT EstimateCenter(double center[3]) override;
  int IsSplitable(VyrQelStObject* object) const override;
  // 0 when the nodes lie on the edge in strictly increasing abscissa.
  int CheckMesh(int flag) override;
  bool IsTopologyHole() override;
  VyrBaseUnknown* IsInTopologicalHole() const override;
  bool IsCircularContour() override;
  bool IsOblongContour(int& nbPoints, double (*points)[3]) override;
  int IsOnPlanarSupportAroundHoleContour(int n, double a, double b) override;
  HRESULT GetMeanPlaneAroundHoleContour(int n, double a, double b, VyrMathPlane& plane) override;
  virtual void DumpMesh() const;

private:
  VyrQelTopManager* _TopManager = nullptr;  // referenced
  unsigned short _TopologyHole = NotComputed;
  unsigned short _CircularContour = NotComputed;
  unsigned short _OblongContour = NotComputed;
};
