// The tessellation of a body (VyrTessellateBodyBuilderStatic): per face a polyhedral surface with
// the vertex lines of its edges, per edge a polyline. The tessellation is watertight: along an
// edge, the vertex lines of every face it bounds and the edge's polyline hold the same points, in
// the same order.
//
// It is a component; the builder hands it out with one reference.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrIPolySurface.h"
#include "VyrMapOfEdgeToPolySurfaceVertexLine.h"
#include "VyrPolyCurve.h"

#include <cstdint>
#include <map>
#include <memory>

class VyrBody;
class VyrEdge;
class VyrFace;

class VyrPvqTessBody : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrPvqTessBody)

public:
  explicit VyrPvqTessBody(VyrBody* body, double tolerance);
  ~VyrPvqTessBody() override;

  VyrBody* GetBody() const { return _body; }

  // The surface of a face, the vertex lines of its edges and the orientation the tessellation gave
  // the face (+1: triangles turn as the face's normal, which is the face's sense on its surface);
  // null, with an empty map, for a face that is not tessellated.
  VyrIPolySurface* GetPolySurface(const VyrFace* face, VyrMapOfEdgeToPolySurfaceVertexLine*& edgeLines,
                                  short& orientation) const;
  // The polyline of an edge, null for an edge that is not tessellated.
  VyrPolyCurve* GetPolyCurve(const VyrEdge* edge) const;

  // The modeller's tolerance of the tessellation: lengths below it are zero. False when unknown.
  bool GetTolerance(double& tolerance) const;

  // Filled by the builder.
  void SetFace(const VyrFace* face, std::unique_ptr<VyrIPolySurface> surface,
               std::unique_ptr<VyrMapOfEdgeToPolySurfaceVertexLine> edgeLines, short orientation);
  void SetEdge(const VyrEdge* edge, std::unique_ptr<VyrPolyCurve> curve);

private:
  struct FaceTessellation
  {
    std::unique_ptr<VyrIPolySurface> surface;
    std::unique_ptr<VyrMapOfEdgeToPolySurfaceVertexLine> edgeLines;
    short orientation = 1;
  };

  VyrBody* _body;  // one reference held
  double _tolerance;
  std::map<std::uint32_t, FaceTessellation> _faces;  // by persistent tag
  std::map<std::uint32_t, std::unique_ptr<VyrPolyCurve>> _edges;
};

using VyrPvqTessBody_var = VyrHandle<VyrPvqTessBody>;
