// The closed ribbons of blend faces of a body (VyrPvqCreateClosedFilletRibbonFinder).
//
// A blend face is a curved face that is tangent to other faces along two separate rails: chains of
// edges that run along the face's direction of least curvature, across which the face goes on
// smoothly into another face whose curvature differs (the face's own continuation is no rail).
// A ring is a set of blend faces joined to one another across smooth edges that closes on itself:
// a band with exactly two boundary wires, such as the rounded rim at the foot of a collar, a dart
// or a bead. Each ring's faces come in the body's face order; the rings come in the order of their
// first face. On request the finder also gives each ring's extremity points: the corners of its
// boundary wires, where two consecutive edges meet at more than 30 degrees.
#pragma once

#include "VyrListPtrVyrFace.h"
#include "VyrListValVyrMathPoint.h"
#include "VyrMathPoint.h"

#include <vector>

class VyrBody;
class VyrFace;
class VyrGeoFactory;
class VyrSoftwareConfiguration;

class VyrIPvqClosedFilletRibbonFinder
{
public:
  // Kinds of surface a blend face may lie on, for SetBlendSurfaces.
  enum BlendSurface : int {
    BlendCylinder = 0x2,
    BlendTorus = 0x4,
    BlendOtherCurved = 0x8,  // cones, spheres, surfaces of revolution, splines and the rest
  };

  VyrIPvqClosedFilletRibbonFinder(VyrBody& body, VyrSoftwareConfiguration* configuration);
  ~VyrIPvqClosedFilletRibbonFinder();
  VyrIPvqClosedFilletRibbonFinder(const VyrIPvqClosedFilletRibbonFinder&) = delete;
  VyrIPvqClosedFilletRibbonFinder& operator=(const VyrIPvqClosedFilletRibbonFinder&) = delete;

  // A mask of BlendSurface; 14, every curved kind, by default.
  void SetBlendSurfaces(int mask) { _surfaces = mask; }
  // 1 (the default): faces join across tangent edges only; 0: across any edge they share.
  void SetTangentJoinsOnly(int tangentOnly) { _tangentOnly = tangentOnly != 0; }
  // 1: the run also computes the extremity points of each ring; 0 (the default): none.
  void SetComputeExtremityPoints(int compute) { _points = compute != 0; }
  // 1: the extremity points of both boundary wires; 0 (the default): of the shorter one only.
  void SetPointsOnBothWires(int both) { _bothWires = both != 0; }

  // Finds the rings; what an earlier run found is forgotten. Throws VyrModellerError when the
  // kernel cannot answer a question about the body's geometry.
  void Run();

  int GetNumberOfRibbons() const { return static_cast<int>(_rings.size()); }
  // The faces of ring index (1 to GetNumberOfRibbons()), appended; 0 on success, 1 for an index
  // out of range.
  int GetRibbonFaces(int index, VyrListPtrVyrFace& faces) const;
  // The extremity points of ring index, appended, in model coordinates; 0 on success, 1 for an
  // index out of range. Empty unless they were asked for before the run.
  int GetRibbonPoints(int index, VyrListValVyrMathPoint& points) const;

  // Deletes the finder.
  void Release() { delete this; }

private:
  struct Ring
  {
    std::vector<VyrFace*> faces;
    std::vector<VyrMathPoint> points;
  };

  VyrBody& _body;
  VyrSoftwareConfiguration* _configuration = nullptr;  // one reference, may be null
  int _surfaces = BlendCylinder | BlendTorus | BlendOtherCurved;
  bool _tangentOnly = true;
  bool _points = false;
  bool _bothWires = false;
  std::vector<Ring> _rings;
};

// Null without factory. The caller releases the finder.
VyrIPvqClosedFilletRibbonFinder* VyrPvqCreateClosedFilletRibbonFinder(VyrGeoFactory& factory,
                                                                      VyrSoftwareConfiguration& configuration,
                                                                      VyrBody& body);
