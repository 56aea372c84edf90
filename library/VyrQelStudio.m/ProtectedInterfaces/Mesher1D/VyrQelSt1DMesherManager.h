// The 1D mesher manager of a studio: meshes, in one pass before the face meshers, the imposed points
// on edges, the facing sides of narrow strips, every empty edge partition without a spec of its own
// (with the default spec), the holes of the faces, and matches nodes between facing edges. One per
// studio, held by its specs manager.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrQelStListOfPartitions.h"

#include <vector>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelPointOnSupport;
class VyrQelStMesher1D;
class VyrQelStSubGeometry;
class VyrTrace;
struct VyrQelStIsoDistribution;

class VyrQelSt1DMesherManager : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelSt1DMesherManager)

public:
  VyrQelSt1DMesherManager();
  ~VyrQelSt1DMesherManager() override;

  // E_FAIL when a studio is already attached or `studio` is null.
  virtual HRESULT Initialize(VyrIQelStudio* studio);
  virtual void SetSupport(VyrQelStListOfPartitions& partitions);
  virtual HRESULT Mesh1D();
  // Splits boundary edges of empty faces that interfere; the manager is not changed.
  virtual HRESULT SplitForInterference();

  // The edges facing `edge` across each face, within `distance`; `values` are the offset steps.
  HRESULT ComputeProximities(VyrIQelStPartition* edge, VyrQelStListOfPartitions& faces, double distance,
                             int count, double* values, const char* name);

private:
  friend struct VyrTest1DMesherManagerAccess;  // the overlap test of a strip side

  HRESULT MeshPoints(bool freeze);
  HRESULT OptimizeHoles();
  HRESULT MeshStrips();
  int FilterStrip(VyrIQelStPartition* face, VyrQelStSubGeometry* strip);
  HRESULT CheckOverlapping(VyrIQelStPartition* side, VyrQelPointOnSupport* points[2], bool& overlap);
  HRESULT MeshSide(VyrQelStMesher1D& mesher, VyrQelStIsoDistribution distribution, VyrIQelStPartition* face,
                   VyrIQelStPartition* side, VyrQelPointOnSupport* first, VyrQelPointOnSupport* last);
  HRESULT ComputeProximities();
  HRESULT ComputeProximities(VyrIQelStPartition* edge, VyrQelStListOfPartitions& candidates,
                             VyrIQelStPartition* face, double distance, int count, double* values);
  HRESULT FindProximity(VyrIQelStPartition* a, VyrIQelStPartition* b,
                        std::vector<VyrQelStSubGeometry*>& found);
  // Keeps the points of `points` that clear the target's ends and its imposed points, as a proximity
  // of `source` on `target`.
  void RecordProximity(VyrIQelStPartition* target, VyrIQelStPartition* source,
                       const std::vector<VyrQelPointOnSupport*>& points, const std::vector<double>& sizes);
  HRESULT MeshProximities();
  void DeleteProximities();
  HRESULT UpdateProximities();
  // S_FALSE without a channel.
  HRESULT DumpProximities(VyrTrace* trace);

  VyrIQelStudio* _studio = nullptr;
  std::vector<VyrQelStSubGeometry*> _proximities;
  VyrQelStListOfPartitions _remeshed;
  VyrQelStListOfPartitions _support;
  int _pass = 0;
};

using VyrQelSt1DMesherManager_var = VyrHandle<VyrQelSt1DMesherManager>;
