// Small helpers shared by the sources of the topology seam weld: tolerances, the wire-order vertices
// of a CAD edge, the corner test between two edges of a wire, and the length and spikes of a
// tessellated curve.
#pragma once

class VyrCell;
class VyrQelTessCurve;
class VyrQelTopManager;
class VyrTrace;
class VyrVertex;

namespace VyrQelTopSeamWeldLocal
{
constexpr double kCoincidenceRatio = 0.005;    // of the topology size: vertices that are one
constexpr double kDistributionRatio = 0.007;   // of the topology size: main vertices of a seeded wire
constexpr double kMaxSpikeCosine = -0.707;     // a middle point turning sharper than this is a spike

// The print channel when it is active, else null.
VyrTrace* Print();
// The topology size of the manager's global specifications; -1 without them.
double TopologySize(const VyrQelTopManager* manager);
bool SameVertex(const VyrVertex* a, const VyrVertex* b);
// The same vertex, or points strictly closer than tolerance.
bool CloseVertices(const VyrVertex* a, const VyrVertex* b, double tolerance);
// The vertex where a wire running along (orientation > 0) or against the edge enters or leaves it.
VyrVertex* WireStartVertex(VyrCell* cell, int orientation);
VyrVertex* WireEndVertex(VyrCell* cell, int orientation);
bool HasBothVertices(VyrCell* cell);
// The unit tangent of the edge, in its own direction, at its start (end 0) or end (end 1).
bool UnitTangent(VyrCell* cell, int end, double tangent[3]);
// Whether the wire turns sharper than the cosine at the junction of previous and cell; evaluated is
// false when a tangent cannot be had.
bool IsSharpJunction(VyrCell* previous, int previousOrientation, VyrCell* cell, int orientation, double cosMax,
                     bool& evaluated);
// The length of the tessellated curve: the abscissa of its last point; 0 without points.
double CurveLength(const VyrQelTessCurve* curve);
// Whether the polyline spikes at `at`: the directions from it to the points before and after are both
// defined and closer than kMaxSpikeCosine to each other.
bool IsSpike(const double before[3], const double at[3], const double after[3]);
}  // namespace VyrQelTopSeamWeldLocal
