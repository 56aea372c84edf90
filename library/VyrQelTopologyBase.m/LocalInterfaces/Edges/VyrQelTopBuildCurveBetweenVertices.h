// The curve on support of an edge laid on a curve of its own (a CAD edge's, or an internal curve):
// the curve's points between the edge's two vertices, with points inserted where a vertex lies off the
// curve and the ends smoothed onto the support. Null without curve, global specifications or vertices.
#pragma once

class VyrQelTessCurve;
class VyrQelTopEdge;

VyrQelTessCurve* VyrQelTopBuildCurveBetweenVertices(VyrQelTopEdge& edge, const VyrQelTessCurve* curve);
