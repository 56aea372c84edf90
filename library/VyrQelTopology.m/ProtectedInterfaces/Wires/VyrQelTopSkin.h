// A set of topological faces taken as one sheet: the faces of a feature, a fillet or a shape.
//
// From its faces the skin derives on demand which of their edges are internal (shared by two of
// its faces) and which bound it, chains the boundary edges into wires oriented like the faces' own
// contours, and answers questions about that boundary (external contour, corners, the edge uses on
// either side). The boundary wires are rebuilt by Compute whenever the face list changed; the skin
// does not watch the topology. Faces are not owned; null entries are skipped everywhere. Without
// algorithm layer or topology manager the boundary operations do nothing and answer E_FAIL.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrResult.h"

#include <memory>

class VyrQelListOfTopologicalObject;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopFace;
class VyrQelTopManagerAlgorithms;
class VyrQelTopWire;

class VyrQelTopSkin
{
public:
  // The bit of the flag word that says the boundary wires are up to date.
  static constexpr int kBoundaryUpToDate = 0x1;

  VyrQelTopSkin(VyrQelTopManagerAlgorithms* algorithms, unsigned char unique);
  virtual ~VyrQelTopSkin();
  VyrQelTopSkin(const VyrQelTopSkin&) = delete;
  // Takes the other skin's faces; keeps this skin's algorithm layer and unique flag.
  VyrQelTopSkin& operator=(const VyrQelTopSkin& other);

  // Virtual operations, in slot order after the destructor: same faces in both skins.
  virtual unsigned char IsEqual(const VyrQelTopSkin* other) const;

  // The face list. Every change clears the up-to-date bit.
  void AddFace(const VyrQelTopFace* face);
  void AddFaces(const VyrQelListOfTopologicalObject& faces);
  void RemoveFace(const VyrQelTopFace* face);
  void Reset();
  int GetNbFaces() const;
  VyrQelTopFace* GetFace(int index) const;
  // The list's storage of face pointers, valid until the face list changes.
  VyrQelTopFace* const* GetListOfFaces(int& count) const;
  const VyrQelListOfTopologicalObject* GetListOfTopFaces() const { return _Faces.get(); }
  // For callers that fill the list themselves and then clear kBoundaryUpToDate.
  VyrQelListOfTopologicalObject& GetFaceList() { return *_Faces; }
  int& GetFlags() { return _Flags; }
  int IsIn(const VyrQelTopFace* face) const;
  // How many non-null faces of other this skin holds; -1 for null.
  int AreIn(const VyrQelTopSkin* other) const;

  // Measures.
  double GetArea() const;
  // Appends the volumes of the faces, each once.
  void GetVolumes(VyrQelListOfTopologicalObject& volumes) const;

  // Edges and boundary. GetAllEdges empties both lists; with currentEdges each edge is replaced by
  // its current edges. S_FALSE for a skin without faces.
  HRESULT GetAllEdges(VyrQelListOfTopologicalObject& internalEdges,
                      VyrQelListOfTopologicalObject& boundaryEdges, int currentEdges) const;
  // Rebuilds the boundary wires when they are not up to date.
  void Compute();
  const VyrQelArrayOfPtr* GetBoundaryWires();
  // A new array of the wires (the caller deletes the array, the skin keeps the wires).
  void GetBoundaryWires(VyrQelTopWire**& wires, int& count);
  int GetNbBoundaryWires();
  int GetNbBoundaryEdges();
  // The longest boundary wire, or null.
  VyrQelTopWire* GetExternalContour();
  // Against the wires of the last computation, without computing.
  unsigned char IsBoundary(const VyrQelTopEdge* edge) const;
  // Boundary vertices where the boundary turns by more than angle (radians).
  int ComputeNumberOfCorners(double angle);
  // The edge uses along a wire on the inner (inside 1) or outer side of the skin.
  HRESULT GetEdgeUse(VyrQelTopWire* wire, int inside, VyrQelArrayOfPtr& uses);
  VyrQelTopEdgeUse* GetEdgeUse(VyrQelTopEdge* edge, int inside, unsigned char activeOnly);
  void Dump() const;
  VyrQelTopManagerAlgorithms* GetAlgorithms() const { return _Algorithms; }

private:
  void CorrectOrientation(VyrQelTopWire*& wire);
  void ResetBoundaries();

  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  std::unique_ptr<VyrQelListOfTopologicalObject> _Faces;
  VyrQelArrayOfPtr _BoundaryWires;  // owned wires
  int _Flags = 0;
};
