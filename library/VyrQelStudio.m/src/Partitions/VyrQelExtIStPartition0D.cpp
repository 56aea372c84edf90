// Vertex partitions: they stand on a modeller vertex or on a plain point.
#include "VyrQelExtIStPartition0D.h"

#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQel0DPointOnSupport.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelTraceServices.h"

#include <memory>

// Gives a partition of dimension 0 its position, held either as a modeller vertex or as an owned
// copy of a plain point, never both. CreatePoint turns whichever is set into a point on support,
// and the centre and the box are derived from that point. The static builder makes a partition at
// a studio node's centre, connects it without fathers and imports the node into it.
VyrQelExtIStPartition0D::VyrQelExtIStPartition0D()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelExtIStPartition0D");
}

VyrQelExtIStPartition0D::~VyrQelExtIStPartition0D()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelExtIStPartition0D");
  delete _Point;
  _Point = nullptr;
}

HRESULT VyrQelExtIStPartition0D::SetGeometry(VyrQelTessGeometry* geometry)
{
  return VyrQelExtIStPartition::SetGeometry(geometry);
}

HRESULT VyrQelExtIStPartition0D::LocateOnSupport(int)
{
  return S_FALSE;
}

// Does nothing once a vertex is set; the vertex overload likewise yields to a point. The first
// kind of geometry chosen stays.
void VyrQelExtIStPartition0D::SetGeometry(const double* point, VyrQelPath* path)
{
  if (!point || _Vertex)
    return;
  // Overwritten in place, so the address that CreatePoint has handed out stays the same.
  if (_Point)
    *_Point = VyrMathPoint(point);
  else
    _Point = new VyrMathPoint(point);
  _Path = path;
}

void VyrQelExtIStPartition0D::SetGeometry(VyrVertex* vertex, VyrQelPath* path)
{
  if (!vertex || _Point)
    return;
  _Vertex = vertex;
  _Path = path;
}

// The caller owns the result. With neither point nor vertex it is a free 3D point, tied to no
// support.
VyrQelPointOnSupport* VyrQelExtIStPartition0D::CreatePoint() const
{
  if (_Point)
    return new VyrQel0DPointOnSupport(_Point, _Path);
  if (!_Vertex)
    return new VyrQel3DPointOnSupport();
  return new VyrQel0DPointOnSupport(_Vertex, _Path);
}

HRESULT VyrQelExtIStPartition0D::EstimateCenter(double center[3])
{
  std::unique_ptr<VyrQelPointOnSupport> point(CreatePoint());
  if (!point)
    return E_OUTOFMEMORY;
  point->LocateOnSupport(nullptr, 1);
  point->GetCoordinates(center);
  return S_OK;
}

HRESULT VyrQelExtIStPartition0D::ComputeBox(VyrMathBox& box)
{
  box.SetToEmpty();
  double center[3];
  VYR_TRY(EstimateCenter(center));
  box.AddInside(center);
  return S_OK;
}

HRESULT VyrQelExtIStPartition0D::BuildPartition(VyrIQelStudio* studio, VyrQelStNode* node,
                                                VyrQelExtIStPartition0D*& partition, unsigned int* tag)
{
  partition = nullptr;
  if (!studio || !node)
    return E_INVALIDARG;
  auto* created = new VyrQelExtIStPartition0D();
  double center[3];
  node->GetCenter(center);
  created->SetGeometry(center, nullptr);
  // Set before Initialize, because connecting registers the tag. The counter moves first: 7
  // becomes 8, and the partition gets 8.
  if (tag)
    created->SetTag(++*tag);
  created->Initialize(studio, 0, nullptr, nullptr);
  created->Release();  // the studio keeps it
  VyrQelStObject* copy = nullptr;
  created->Import(node, copy);
  partition = created;
  return S_OK;
}
