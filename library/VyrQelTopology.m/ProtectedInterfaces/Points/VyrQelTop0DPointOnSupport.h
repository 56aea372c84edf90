// A point on support bound to a topological vertex. It does not move; its geometry and global
// coordinates are the vertex's. Plain object, owned by its creator; allocated from the pool
// "VyrQelTop0DPointOnSupport", where deletion returns it.
#pragma once

#include "VyrQelTop1DPointOnSupport.h"

#include <cstddef>

class VyrCell;
class VyrQelPath;
class VyrQelTopVertex;

class VyrQelTop0DPointOnSupport : public VyrQelTop1DPointOnSupport
{
public:
  VyrQelTop0DPointOnSupport(VyrQelTopVertex* vertex, VyrQelTessSupport* support);
  VyrQelTop0DPointOnSupport(VyrQelTopVertex* vertex, const VyrQel2DPointOnSupport* location);
  VyrQelTop0DPointOnSupport(const VyrQelTop0DPointOnSupport& other) = default;
  VyrQelTop0DPointOnSupport& operator=(const VyrQelTop0DPointOnSupport& other) = default;
  ~VyrQelTop0DPointOnSupport() override;

  static void* operator new(std::size_t size);
  static void operator delete(void* storage);

  HRESULT Copy(const VyrQelPointOnSupport* other) override;
  VyrQelPointOnSupport* Clone() const override;
  int GetSupportDimension() const override { return 0; }
  HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  HRESULT LocateOnSupport(double* distance, int mode) override;
  HRESULT ProjectOnGeometry(double maxDistance, VyrQelCUV* cuv) override;
  // A vertex point does not move: 0.0, nothing changed.
  double Displace(const double vector[3], double distance, double* sag,
                  VyrQelPointOnSupport::DistanceMode mode) override;
  int IsLocatedOnSupport() const override { return _Vertex ? 1 : 0; }
  int SetBoundaryPosition(const VyrQelPointOnSupport* other, int side) override;
  unsigned char Is0DPointOnSupport() const override { return 1; }
  void GetGlobalCoordinates(double xyz[3]) const override;
  // A vertex has no direction: clears it, S_OK.
  virtual HRESULT GetDirection(double direction[3]) const;

  // The CAD cell and path of the vertex (null outputs without vertex).
  void GetGeometry(VyrQelPath*& path, VyrCell*& cell) const;
  VyrQelTopVertex* GetVertex() const { return _Vertex; }

private:
  VyrQelTopVertex* _Vertex = nullptr;
};
