// What the local topology specifications share: the edit interface of their topology, points along
// an edge's curve, the vertex of a cut found again, the objects and cells that a geometry link
// designates, the remesh flags of the part's mesher and the undo/redo context forced around an edit
// made before the simplification.
#pragma once

#include "VyrResult.h"

class VyrBaseUnknown;
class VyrCell;
class VyrIQelGeometryLink;
class VyrIQelLocalSpecification;
class VyrIQelMeshPart;
class VyrIQelTopology;
class VyrIQelTopologyEdit;
class VyrQelListOfTopologicalObject;
class VyrQelPath;
class VyrQelTopEdge;
class VyrQelTopManager;
class VyrQelTopVertex;

class VyrQelTopSpecificationTools
{
public:
  // Whether the host object that the extension lives on is of the late type name or derives from it.
  static bool IsHostOfKind(const VyrBaseUnknown* extension, const char* name);

  // The tag by which the records of the topology name the geometry of a path: the persistent tag of
  // its body (the bodies that a replayed stream names are found by it). False without a body.
  static bool GetGeometryTag(VyrQelPath* path, int& tag);

  // The path of an object of the mesh part's geometry, or of one of its cells, as the part holds it:
  // the chain of the part's support followed by the object's own (each object once), the object's
  // body and cells, and the placement of the part. The caller holds one reference; null when the
  // object gives no path.
  static VyrQelPath* PathWithinSupport(const VyrQelPath& support, VyrBaseUnknown* object);

  // The edit interface of a topology, with a reference for the caller; null without one.
  static VyrIQelTopologyEdit* GetEdit(VyrIQelTopology* topology);

  // The point at abscissa (a length) along the edge's curve on support; false (and the origin)
  // without a curve.
  static bool PointAt(const VyrQelTopEdge* edge, double abscissa, double point[3]);
  // The point halfway along the edge's curve, or the origin without a curve.
  static void MiddleOf(const VyrQelTopEdge* edge, double point[3]);

  // Among the internal vertices of a current edge and its current end vertices, the one whose
  // current coordinates are nearest to point (the first of equals); null without candidates.
  static VyrQelTopVertex* NearestVertex(const VyrQelTopEdge* edge, const double point[3]);

  // The topological objects the link designates for the specification, appended to objects; the
  // link's array is freed.
  static HRESULT GetLinkedObjects(VyrIQelGeometryLink* link, VyrIQelLocalSpecification* specification,
                                  VyrQelListOfTopologicalObject& objects);

  // The edge built on the link's one CAD edge, when the objects listed for it are that edge's current
  // pieces (a link names the pieces of an edge that an earlier edit cut); null otherwise.
  static VyrQelTopEdge* EdgeOfPieces(VyrIQelGeometryLink* link, VyrIQelTopology* topology,
                                     const VyrQelListOfTopologicalObject& pieces);

  // The cells and paths of a link, owned by the holder: every reference and both arrays are given
  // back when it goes.
  struct LinkedCells
  {
    LinkedCells() = default;
    LinkedCells(const LinkedCells&) = delete;
    LinkedCells& operator=(const LinkedCells&) = delete;
    ~LinkedCells();
    HRESULT Read(VyrIQelGeometryLink* link);
    // The highest dimension among the cells (0 without any), and the lowest (3 without any).
    int HighestDimension() const;
    int LowestDimension() const;

    int count = 0;
    VyrCell** cells = nullptr;
    VyrQelPath** paths = nullptr;
  };

  // The remesh flag of the mesher of the specification's part: whether its "Mesh" component, as an
  // advanced mesher, asks for forced and automatic remeshing. E_FAIL when the part has a mesher
  // component that is not an advanced mesher, or none; S_OK and false without a mesh part.
  static HRESULT GetRemeshFlag(VyrIQelLocalSpecification* specification, unsigned char& remesh);

  // Forces the manager's undo/redo context for the specifications that apply before the
  // simplification, and resets it on every way out.
  class ForcedContext
  {
  public:
    ForcedContext(VyrQelTopManager* manager, bool force);
    ForcedContext(const ForcedContext&) = delete;
    ForcedContext& operator=(const ForcedContext&) = delete;
    ~ForcedContext() { Reset(); }
    void Reset();

  private:
    VyrQelTopManager* _Manager = nullptr;  // set while forced
  };
};
