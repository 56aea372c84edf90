// A recognised fillet: an ordered chain of fillet shapes (small sets of blend faces cut into sides)
// that follow each other across shared cross sides, closed at its two ends by a start and an end
// side, or by single vertices where the blend narrows to a point, with its measures.
//
// The skin under the fillet holds the faces of all its shapes; its boundary wires are the fillet's
// boundary. Main sides are the two long lines along which the fillet touches the faces it blends,
// internal sides the cross lines between consecutive shapes. The fillet owns every wire it stores
// (copies made on storing) but not its shapes, which belong to the fillet manager. Angles are
// radians; widths are straight distances between the ends of a cross line, surfacic widths their
// lengths along the surface.
#pragma once

#include "VyrQelTopSkin.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>
#include <vector>

class VyrQelArrayOfPtr;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToDouble;
class VyrQelTopManagerAlgorithms;
class VyrQelTopShape;
class VyrQelTopVertex;
class VyrQelTopWire;

class VyrQelTopFillet : public VyrQelTopSkin
{
public:
  VyrQelTopFillet(VyrQelTopManagerAlgorithms* algorithms, std::uint32_t tag);
  ~VyrQelTopFillet() override;

  // Allocates the shape and internal-side arrays (15 entries at first).
  HRESULT Initialize();
  // Empties the chain and its sides and clears the measures; tag, key and in-rules mark stay.
  void Remove();

  // The chain. AddShape refuses a null shape, one without faces, or one of which a face is already
  // in the fillet. RemoveShape takes out only the first or last shape; the caller then computes the
  // extremities and measures again.
  void AddShape(VyrQelTopShape* shape, short atFront);
  void AddShapes(VyrQelTopShape** shapes, int count, const VyrQelArrayOfPtr& internalSides, int reverse);
  void AddInternalSide(VyrQelTopWire* side, short atFront);
  void RemoveInternalSide(int index);
  void RemoveShape(VyrQelTopShape* shape);
  void SetStartSide(VyrQelTopWire* side);
  void SetEndSide(VyrQelTopWire* side);
  void SetStartVertex(VyrQelTopVertex* vertex) { _StartVertex = vertex; }
  void SetEndVertex(VyrQelTopVertex* vertex) { _EndVertex = vertex; }

  // The shapes in order: an array from malloc that the caller frees, null without shapes.
  void GetShapes(VyrQelTopShape**& shapes, int& count) const;
  // Appends the fillet's own internal sides (not to be deleted) after emptying the array.
  void GetInternalSides(VyrQelArrayOfPtr& sides) const;
  // The two main sides as new wires that the caller deletes, with their orientations (+1, or -1
  // for a one-edge side whose edge runs from the end towards the start).
  HRESULT GetMainSides(VyrQelTopWire* sides[2], int orientations[2]) const;
  // For a ring-shaped shape, the edges that join its two boundary wires.
  HRESULT GetInternalEdgesFromBoundaries(VyrQelTopShape* shape, VyrQelListOfTopologicalObject& edges) const;

  // Finds and stores the start and end sides or vertices.
  HRESULT ComputeExtremities();
  // The eight measures; the maps hold the radii already known per face.
  HRESULT ComputeGeometricalData(VyrQelMapPtrToDouble& smallRadii, VyrQelMapPtrToDouble& largeRadii);
  HRESULT ComputeFilletRadii(VyrQelMapPtrToDouble& smallRadii, VyrQelMapPtrToDouble& largeRadii, double& smallest,
                             double& largest);
  HRESULT ComputeAngle(double& smallest, double& largest);

  // 1: start and end sides are one; with withVertices 1 also 2 (one vertex at both ends), 3 (the
  // start vertex on the end side), 4 (the end vertex on the start side), -1 for a vertex at one end
  // and nothing at the other; 0 otherwise.
  int IsLoop(unsigned char withVertices) const;
  // Whether a sharp edge may stand for the fillet: open and narrow against the minimum mesh size.
  bool CanBeSharpened() const;
  // -1 for a null shape or one in the chain some of whose faces left the fillet, 0 outside, 1 in.
  short ShapeIsIn(const VyrQelTopShape* shape) const;
  // Fills this fillet with first and second joined across a side they share.
  HRESULT BlendFillets(const VyrQelTopFillet* first, const VyrQelTopFillet* second);

  // The pass key, against the fillet manager's current key.
  bool HasCurrentKey() const;
  void SetCurrentKey();
  void SetNotCurrentKey();

  void Dump() const;

  void GetFilletRadii(double& smallest, double& largest) const;
  void GetFilletAngle(double& smallest, double& largest) const;
  void GetFilletSurfacicWidth(double& smallest, double& largest) const;
  void GetFilletWidth(double& smallest, double& largest) const;
  VyrQelTopWire* GetStartSide() const { return _StartSide.get(); }
  VyrQelTopWire* GetEndSide() const { return _EndSide.get(); }
  VyrQelTopVertex* GetStartVertex() const { return _StartVertex; }
  VyrQelTopVertex* GetEndVertex() const { return _EndVertex; }
  int GetNbShapes() const { return static_cast<int>(_Shapes.size()); }
  std::uint32_t GetTag() const { return _Tag; }
  bool IsInRulesRange() const { return _InRulesRange != 0; }
  void SetInRulesRange() { _InRulesRange = 1; }

private:
  struct Extremities;

  void ClearMeasures();
  void ClearExtremities();
  bool IsClosedBody() const;
  HRESULT ExtremitiesOfOneShape(VyrQelTopShape* shape, Extremities& found) const;
  HRESULT ExtremitiesOfShapes(Extremities& found) const;
  void ExtendEndSide(VyrQelTopShape* shape, std::unique_ptr<VyrQelTopWire>& side, const char* trace);
  void MeasureCrossLine(const VyrQelTopWire* wire, bool& measured);

  double _SmallestRadius = 0.0;
  double _LargestRadius = 0.0;
  double _SmallestAngle = 0.0;
  double _LargestAngle = 0.0;
  double _SmallestSurfacicWidth = 0.0;
  double _LargestSurfacicWidth = 0.0;
  double _SmallestWidth = 0.0;
  double _LargestWidth = 0.0;
  std::unique_ptr<VyrQelTopWire> _StartSide;
  VyrQelTopVertex* _StartVertex = nullptr;
  std::unique_ptr<VyrQelTopWire> _EndSide;
  VyrQelTopVertex* _EndVertex = nullptr;
  std::vector<VyrQelTopShape*> _Shapes;                       // borrowed, in chain order
  std::vector<std::unique_ptr<VyrQelTopWire>> _InternalSides;  // owned, in chain order
  bool _Allocated = false;
  std::uint32_t _Tag = 0;
  std::uint32_t _Key = 0;
  unsigned char _InRulesRange = 0;
};
