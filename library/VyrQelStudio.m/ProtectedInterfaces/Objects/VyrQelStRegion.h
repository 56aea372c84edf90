// A studio region: a tetrahedron, pyramid, wedge or hexahedron bounded by its faces, which must be
// in the face numbering of its connectivity. Its nodes are derived from the faces on first need
// and kept (at most eight). The class keeps the eight region connectivities, linear and quadratic.
#pragma once

#include "VyrMemoryPool.h"
#include "VyrQelStObject.h"

class VyrIQelStudio;
class VyrQelGeometricalEngine;
class VyrQelStNode;

class VyrQelStRegion : public VyrQelStObject
{
  VYR_DECLARE_POOL(VyrQelStRegion)

public:
  enum Connectivity : int
  {
    Te4 = 0,
    Te10 = 1,
    Py5 = 2,
    Py13 = 3,
    We6 = 4,
    We15 = 5,
    He8 = 6,
    He20 = 7,
  };

  explicit VyrQelStRegion(VyrQelExtIStPartition* partition);

  int GetDimension() const override { return 3; }
  const char* IsA() const override;
  int GetType() const override { return VyrQelStTypeRegion; }
  VyrIQelConnectivity* GetConnectivity() const override;
  HRESULT GetComposition(VyrQelStListOfObjects& nodes) const override;
  HRESULT GetEdges(VyrQelStListOfObjects& edges) const override;
  std::size_t SizeOf() const override;
  int GetOrientation(const VyrQelStObject* object) const override;
  int ComputePosition(VyrQelPointOnSupport* point, int mode) const override;
  ~VyrQelStRegion() override;

  HRESULT Initialize(int n, VyrQelStObject* const* faces);
  HRESULT GetNodes();
  static VyrQelStRegion* Find(int n, VyrQelStObject* const* faces);
  HRESULT LoadGE(VyrQelGeometricalEngine* engine, VyrQelStListOfObjects& nodes);
  int GetNumberOfNodes() const { return _NbNodes; }
  int GetKind() const { return _Kind; }

  static void Init(VyrIQelStudio* studio);
  static VyrIQelConnectivity* GetConnectivity(Connectivity which);

protected:
  HRESULT ComputeNodes(int n, VyrQelStObject* const* faces);
  int FindOrAddNode(VyrQelStNode* node);
  static int IsSame(int n, const int* a, const int* b);

private:
  HRESULT EnsureNodes() const;

private:
  VyrQelStNode* _Nodes[8] = {};
  std::int16_t _Kind = -1;
  std::int16_t _NbNodes = 0;
};
