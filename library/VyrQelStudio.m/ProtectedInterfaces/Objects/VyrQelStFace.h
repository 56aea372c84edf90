// A studio face of three or four edges in order around it. Its node order, which is its
// orientation, starts at the node of edge 0 that edge 1 does not use. It carries a quality status
// (0 = not evaluated) that node moves reset. The class keeps the connectivities of faces ("TR3",
// "TR6", "QD4", "QD8").
#pragma once

#include "VyrMemoryPool.h"
#include "VyrQelStObject.h"

#include <cstdint>

class VyrIQelStudio;
class VyrQelGeometricalEngine;
class VyrQelStEdge;
class VyrQelStNode;

using VyrQelStQualityStatus = std::uint32_t;

class VyrQelStFace : public VyrQelStObject
{
  VYR_DECLARE_POOL(VyrQelStFace)

public:
  enum Connectivity : int
  {
    Tr3 = 0,
    Tr6 = 1,
    Qd4 = 2,
    Qd8 = 3,
  };

  explicit VyrQelStFace(VyrQelExtIStPartition* partition);

  int GetDimension() const override { return 2; }
  const char* IsA() const override;
  int GetType() const override { return VyrQelStTypeFace; }
  VyrIQelConnectivity* GetConnectivity() const override;
  // E_UNEXPECTED when edge 0 or edge 1 is null.
  HRESULT GetComposition(VyrQelStListOfObjects& nodes) const override;
  HRESULT GetEdges(VyrQelStListOfObjects& edges) const override;
  std::size_t SizeOf() const override;
  // 1 when the node order runs along the edge, -1 against it, 0 when not a father.
  int GetOrientation(const VyrQelStObject* edge) const override;
  int ComputePosition(VyrQelPointOnSupport* point, int mode) const override;
  void SetQuality(std::uint32_t status) override { _Quality = status; }
  void GetQuality(std::uint32_t& status) const override { status = _Quality; }
  ~VyrQelStFace() override;
  virtual int ComputePositionApprox(VyrQelPointOnSupport* point) const;
  using VyrQelStObject::ComputePositionApprox;

  HRESULT Initialize(int n, VyrQelStObject* const* edges);
  VyrQelStEdge* GetCommonEdge(const VyrQelStFace* other, int* places) const;
  VyrQelStNode* GetCommonNode(int n, VyrQelStFace* const* faces) const;
  static VyrQelStFace* Find(int n, VyrQelStObject* const* edges, const VyrIQelStPartition* partition);
  // The position of the mean of n points, located on the support; `approx` skips the location.
  int ComputePosition(int n, const VyrQelPointOnSupport* const* points, VyrQelPointOnSupport* out, int approx) const;
  HRESULT LoadGE(VyrQelGeometricalEngine* engine, VyrQelStListOfObjects& nodes) const;

  static void Init(VyrIQelStudio* studio);
  static VyrIQelConnectivity* GetConnectivity(Connectivity which);

private:
  VyrQelStQualityStatus _Quality = 0;
};
