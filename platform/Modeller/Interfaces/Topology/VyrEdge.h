// An edge of a body: a bounded piece of a curve between two vertices.
//
// Every edge of a body that the modeller built has a curve of its own (degenerate edges are
// removed on reading) and, on each face it bounds, one p-curve (closed faces are split on
// reading, so an edge is never a seam). The edge runs along its curve: its sense is +1 and its
// start vertex lies at the low parameter.
#pragma once

#include "VyrCell.h"

class VyrCurve;
class VyrCrvLimits;
class VyrCrvParam;
class VyrFace;
class VyrPCurve;
class VyrVertex;

class VyrEdge : public VyrCell
{
  VYR_DECLARE_CLASS(VyrEdge)

public:
  ~VyrEdge() override;

  // The edge's curve (owned by the edge) and the edge's sense on it.
  VyrCurve* GetCurve(short* sense = nullptr) const;
  // The curve parameters of the edge's ends.
  void GetLimits(VyrCrvLimits& limits) const;
  // The start (0) or end (1) vertex, with its curve parameter.
  VyrVertex* GetVertex(int end, VyrCrvParam* parameter = nullptr) const;
  // The p-curve of the edge on a face that it bounds (owned by the edge), null on any other face.
  VyrPCurve* GetPCurve(const VyrFace* face) const;
  // How the vertex lines of the edge's tessellation run on every face: 1, along the edge.
  short GetOrientationCode() const { return 1; }

private:
  friend class VyrBody;
  friend class VyrQelWdnServices;
  VyrEdge(VyrBody* body, int dimension, std::uint32_t tag, std::unique_ptr<VyrCellShape> shape);
  struct Geometry;
  mutable std::unique_ptr<Geometry> _geometry;  // made on first demand
  Geometry& GetGeometry() const;
  void ForgetGeometry();  // when the body goes
  // The length of the edge's shape, measured on first demand (the shape never changes).
  mutable double _length = 0.0;
  mutable bool _lengthKnown = false;
};
