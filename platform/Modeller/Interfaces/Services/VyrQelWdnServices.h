// Measures and services of the modeller that the meshing code asks by cell.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrResult.h"

#include <vector>

class VyrBody;
class VyrCell;
class VyrIPvqDistancePointBody;
class VyrTopData;
class VyrEdge;
class VyrFace;
class VyrMathLine;
class VyrSoftwareConfiguration;
class VyrVolume;

class VyrQelWdnServices
{
public:
  // The platform's current software configuration, with a reference for the caller to release.
  static VyrSoftwareConfiguration* GetSoftwareConfiguration();
  // Makes `configuration` the current one (a reference is taken); null resets it to a new one.
  static void SetSoftwareConfiguration(VyrSoftwareConfiguration* configuration);
  // Reads a configuration written by VyrSoftwareConfiguration::Stream from a file and makes it
  // current; E_FAIL, changing nothing, when the file cannot be read.
  static HRESULT LoadSoftwareConfiguration(const char* path);

  // The length of an edge and the area of a face, on their exact geometry; -1 for null.
  static double GetLength(const VyrEdge* edge, VyrSoftwareConfiguration* configuration);
  static double GetWetArea(const VyrFace* face, VyrSoftwareConfiguration* configuration);
  // The volume of the solid that a volume cell bounds, on its exact geometry; -1 for null or when
  // it cannot be integrated.
  static double GetVolume(const VyrVolume* volume);
  // How curved a face is: the mean, over a grid of points inside it, of its larger principal
  // curvature in absolute value (the inverse of a length, 0 where it is flat). E_FAIL, with 0, for
  // a null face, a face without surface or one whose curvature cannot be evaluated.
  static HRESULT ComputeFaceCurvature(const VyrFace* face, double& curvature);
  // The diameter of the circle that an edge's curve lies on: -1 with S_FALSE when the curve is no
  // circle, E_FAIL for a null edge or an edge without curve.
  static HRESULT IsInCircle(const VyrEdge* edge, VyrSoftwareConfiguration* configuration, double& diameter);
  // The line that an edge's curve lies on, from its start towards its end. E_FAIL, with the line
  // unchanged, for a null edge, an edge without curve or one whose curve is no straight line.
  static HRESULT GetLineData(const VyrEdge* edge, VyrMathLine& line);

  // Of a body: the lowest and highest dimension of its domains (3 lump, 2 shell, 1 wire) and its
  // number of domains. E_FAIL, with 0, 0, 0, for null.
  static HRESULT GetDimensions(const VyrBody* body, int& lowest, int& highest, int& domains);

  // The point-to-cells distance operator on `cells` (edges, faces, vertices), searching up to
  // `maximum`; E_FAIL, with null, for an empty list. The caller deletes the operator.
  static HRESULT InitDistancePointBodyOperator(const VyrListPtrVyrCell& cells, VyrTopData* data,
                                               double maximum, VyrIPvqDistancePointBody*& distanceOperator);
  // Runs it for a point: the closest point, its distance, its cell and, on an edge's curve, the
  // curve parameter (`onCurve` false otherwise). E_FAIL when no cell lies within the maximum.
  static HRESULT RunDistancePointBodyOperator(VyrIPvqDistancePointBody* distanceOperator,
                                              const double point[3], double closest[3], double& distance,
                                              VyrCell*& cell, double& parameter, bool& onCurve);

  // The diagonal of the body's box.
  static double ComputeBoxSize(const VyrBody* body);

  // The faces of the list in groups of faces joined by their edges: `grouped` holds them group after
  // group (a group in the order of the list's first face of it), `sizes` the size of each group.
  static HRESULT GetFaceGroups(const VyrListPtrVyrCell& faces, VyrListPtrVyrCell& grouped,
                               std::vector<int>& sizes);
  // The boundary of a set of faces: its edges that bound one face of the set only, then their
  // vertices, each once, in the order of the faces and of their boundaries.
  static HRESULT GetGroupBoundary(const VyrListPtrVyrCell& faces, VyrListPtrVyrCell& boundary);

  // The mesh size that the geometry alone suggests: the diagonal of the box of the given cells, or
  // of the whole body when no cell (or a null list) is given. `mode` is kept for the callers and
  // changes nothing here. E_FAIL, with 0, for a null body or an empty box.
  static HRESULT ComputeMeshSizeFromGeometry(const VyrBody* body, double& size, int mode,
                                             const VyrListPtrVyrCell* cells);
};
