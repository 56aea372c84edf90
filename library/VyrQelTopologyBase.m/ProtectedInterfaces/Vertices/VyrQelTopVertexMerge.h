// The vertex that replaces two merged vertices, the mother and the father (its hierarchical
// parents, in that order). Its merge status says where it lies: at the mother, at the father or in
// the middle (of the support edge when there is one); the bits are tested in that order.
#pragma once

#include "VyrQelTopVertex.h"
#include "VyrMemoryPool.h"

enum class VyrQelTopVertexMergeStatus : std::uint32_t
{
  AtMother = 0x1,
  AtFather = 0x2,
  InMiddle = 0x4,
};
VYR_QEL_TOP_STATUS_BITS(VyrQelTopVertexMergeStatus);

class VyrQelTopVertexMerge : public VyrQelTopVertex
{
  VYR_DECLARE_CLASS(VyrQelTopVertexMerge)
  VYR_DECLARE_POOL(VyrQelTopVertexMerge)

public:
  VyrQelTopVertexMerge(VyrQelTopVertex* next, VyrQelTopManager* manager, int initialStatus);
  ~VyrQelTopVertexMerge() override;

  HRESULT Init(VyrQelTopVertex* mother, VyrQelTopVertex* father, short mergeStatus,
               const VyrQelTopEdge* supportEdge);
  VyrQelTopVertex* GetMother() const;
  VyrQelTopVertex* GetFather() const;
  VyrQelTopEdge* GetSupportEdge() const { return _SupportEdge; }
  std::uint32_t GetMergeStatus() const { return _MergeStatus; }

  HRESULT Restore() override;
  HRESULT Suppress() override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;
  void Dump() const override;
  VyrQelTopVertex* GetLinkedObject(unsigned char flag, VyrQelTopEdge*& edge, double& abscissa,
                                   VyrQelTopVertex*& vertex, VyrQelTopEdge*& externalEdge) const override;
  VyrQelTopVertex* GetExplicitationVertex() const override;
  HRESULT GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status, short& flag,
                      int option) const override;
  HRESULT GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  bool IsVertexType(int kind) const override;
  VyrCell* GetGeometry() const override;
  using VyrQelTopVertex::GetGeometry;
  // Takes the mother's location.
  void ComputeTessCoor(double tolerance, int mode) override;
  // From the parents' positions, by the merge status.
  void ComputeCoor(double tolerance) override;

private:
  VyrQelTopEdge* _SupportEdge = nullptr;
  std::uint32_t _MergeStatus = 0;
};
