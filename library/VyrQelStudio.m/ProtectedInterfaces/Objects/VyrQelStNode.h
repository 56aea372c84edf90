// A studio node: a mesh node located on the meshing support of its partition. It owns a clone of
// the point it is given, knows the faces and nodes around it, the sum of the interior angles of
// its faces and the regularity derived from it. `SetPosition` is the only way to move a node: it
// records the old position in the open transaction and invalidates the quality of its faces.
//
// `Initialize` needs the partition's studio (else E_UNEXPECTED); a null point gives S_FALSE.
#pragma once

#include "VyrMemoryPool.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStObject.h"
#include "VyrSwitch.h"

class VyrQelStFace;
class VyrQelStListOfPartitions;

class VyrQelStNode : public VyrQelStObject
{
  VYR_DECLARE_POOL(VyrQelStNode)

public:
  explicit VyrQelStNode(VyrQelExtIStPartition* partition);

  int GetDimension() const override { return 0; }
  const char* IsA() const override;
  int GetType() const override { return VyrQelStTypeNode; }
  VyrIQelConnectivity* GetConnectivity() const override { return nullptr; }
  HRESULT GetComposition(VyrQelStListOfObjects& nodes) const override;
  std::size_t SizeOf() const override;
  void GetCenter(double* center) const override;
  void GetCenter(float* center) const override;
  int ComputePosition(VyrQelPointOnSupport* point, int mode) const override;
  void SetPosition(const VyrQelPointOnSupport* point) override;
  ~VyrQelStNode() override;

  HRESULT Initialize(const VyrQelPointOnSupport* point);
  VyrQelPointOnSupport* GetPosition() const
  {
    // Asked for at every load of an element: the tracker's test stays out of the way when it is off.
    if (Tracking())
      TrackerCheck();
    return _Position;
  }
  const double* GetCoordinates() const { return _Position ? _Position->GetCoordinates() : nullptr; }
  void GetCoordinates(double* xyz) const;
  void GetBox(double* min, double* max) const override;
  // Re-locates the node after the studio changed its geometric support.
  void UpdatePosition();
  // The cached sum of the interior angles of the faces at the node, computed on first request.
  double GetAngle();
  double ComputeNodeAngle(const VyrIQelStPartition* partition, const VyrQelStListOfObjects* excluded) const;
  // (F - D)^2 with F the faces around the node and D the ideal number for its angle.
  double GetRegularity();
  int GetLinkedFaces(VyrQelStListOfObjects& faces, const VyrIQelStPartition* partition) const;
  int GetLinkedNodes(VyrQelStListOfObjects& nodes) const;
  HRESULT GetLinkedNodesByFaces(VyrQelStListOfObjects& nodes, const VyrQelStListOfPartitions& partitions) const;
  HRESULT GetLinkedNodesByFaces(VyrQelStListOfObjects& nodes, const VyrIQelStPartition* partition) const;
  HRESULT GetCommonFaces(const VyrQelStNode* other, VyrQelStListOfObjects& faces,
                         const VyrQelStListOfPartitions& partitions) const;
  HRESULT GetCommonFaces(const VyrQelStNode* other, VyrQelStListOfObjects& faces,
                         const VyrIQelStPartition* partition) const;
  void* GetGeomSupport() const { return _GeomSupport; }
  int GetWorkIndex() const { return _WorkIndex; }
  void SetWorkIndex(int index) { _WorkIndex = index; }

  // For the transaction record: the node takes `position` and hands back the one it had.
  VyrQelPointOnSupport* ExchangePosition(VyrQelPointOnSupport* position)
  {
    VyrQelPointOnSupport* old = _Position;
    _Position = position;
    return old;
  }

  // "VyrQelStObjectTracker": prints "Node found!!!" when this node is the tracked one.
  void TrackerCheck() const;
  // Whether the environment names a node to track.
  static bool Tracking()
  {
    static const bool tracking = VyrSwitch("VyrQelStObjectTracker").IsOn();
    return tracking;
  }

protected:
  // The node takes `point` itself as its position; the former one stays the caller's.
  void SetPoint(VyrQelPointOnSupport* point) { _Position = point; }

private:
  // Debug mode: logs a face around the node that its last move turned over.
  void ReportInvertedFace(VyrQelStFace* face) const;

  VyrQelPointOnSupport* _Position = nullptr;  // owned
  void* _GeomSupport = nullptr;
  double _Angle = -1.0;
  std::int32_t _WorkIndex = -1;
};
