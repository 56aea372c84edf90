// A point in a volume: only coordinates, no location state.
#pragma once

#include <cstddef>

#include "VyrQelPointOnSupport.h"

class VyrCell;
class VyrQelPath;

// Adds no data member, so its coordinates live in the base class. IsLocatedOnSupport, GetSupport
// and ComputeDistance are not overridden here and keep the base class's behaviour.
class VyrQel3DPointOnSupport : public VyrQelPointOnSupport
{
public:
  // The null default makes this the default constructor too; explicit stops a bare double array
  // from converting silently into a point.
  explicit VyrQel3DPointOnSupport(const double xyz[3] = nullptr);
  VyrQel3DPointOnSupport(const VyrQel3DPointOnSupport& other);
  VyrQel3DPointOnSupport& operator=(const VyrQel3DPointOnSupport& other);
  ~VyrQel3DPointOnSupport() override;

  // A derived class inherits this pair unless it declares its own, so size can exceed this class's
  // size. The virtual destructor makes a delete through a base pointer reach the matching operator
  // delete.
  static void* operator new(std::size_t size);
  static void operator delete(void* storage);

  HRESULT Copy(const VyrQelPointOnSupport* other) override;
  HRESULT CopyLocation(const VyrQelPointOnSupport* other, int withProjection) override;
  VyrQelPointOnSupport* Clone() const override;
  void SetCoordinates(const double xyz[3]) override;
  int GetSupportDimension() const override;
  HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  using VyrQelPointOnSupport::PositionBetween;
  // p1 + ratio (p2 - p1); 0 when either is null.
  int PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2, double ratio,
                      int mode) override;
  HRESULT LocateOnSupport(double* distance, int mode) override;
  // No field here records that a projection has run, unlike the projected flag of the 2D points.
  HRESULT ProjectOnGeometry(double maxDistance, VyrQelCUV* cuv) override;
  // Moves by distance times the vector (not normalised); returns distance.
  double Displace(const double vector[3], double distance, double* sag,
                  VyrQelPointOnSupport::DistanceMode mode) override;
  HRESULT EvalDirection(double direction[3]) const override;
  int SetBoundaryPosition(const VyrQelPointOnSupport* other, int orientation) override;
  unsigned char Is3DPointOnSupport() const override;
  // Leaves both outputs untouched.
  virtual void GetGeometry(VyrQelPath*& path, VyrCell*& cell) const;
};
