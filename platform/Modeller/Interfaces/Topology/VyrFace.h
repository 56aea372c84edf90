// A face of a body: a bounded piece of a surface, with its loops of edges.
//
// The face's parameters are those of its own surface object (GetSurface): the modeller scales the
// underlying surface's parameters so that they are close to arc length over the face.
#pragma once

#include "VyrCell.h"

class VyrSurface;
class VyrSurLimits;

class VyrFace : public VyrCell
{
  VYR_DECLARE_CLASS(VyrFace)

public:
  ~VyrFace() override;

  // The face's surface (owned by the face) and the face's sense on it (+1 when the face's normal
  // is the surface's).
  VyrSurface* GetSurface(short* sense = nullptr) const;
  // The parameter box of the face on its surface.
  void GetLimits(VyrSurLimits& limits) const;

private:
  friend class VyrBody;
  friend class VyrQelWdnServices;
  VyrFace(VyrBody* body, int dimension, std::uint32_t tag, std::unique_ptr<VyrCellShape> shape);
  struct Geometry;
  mutable std::unique_ptr<Geometry> _geometry;  // made on first demand
  Geometry& GetGeometry() const;
  void ForgetGeometry();  // when the body goes
  // The area of the face's shape, measured on first demand (the shape never changes).
  mutable double _wetArea = 0.0;
  mutable bool _wetAreaKnown = false;
};
