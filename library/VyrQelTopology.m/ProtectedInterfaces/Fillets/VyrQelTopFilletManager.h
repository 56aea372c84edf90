// The recognised fillets of one topology, held by its algorithm layer.
//
// Compute looks at every face, keeps those whose smallest curvature radius is below the maximum
// fillet radius, groups each with at most one smoothly joined neighbour into a fillet shape, finds
// the cross sides across which each shape's blend goes on (its propagation sides), chains shapes
// into fillets across them, cleans up the small end shapes of the chains and prints statistics.
// The manager owns the shapes and the fillets and holds one reference on each face of a shape.
// Every Initialize starts from an empty manager. A pass key lets callers mark fillets as visited.
#pragma once

#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrRawColldouble.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrQelArrayOfPtr;
class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopFace;
class VyrQelTopFillet;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopShape;
class VyrQelTopSkin;
class VyrQelTopWire;

class VyrQelTopFilletManager
{
public:
  // Bits of a shape's flag word that the fillets use.
  enum ShapeFlag : int {
    IsolatedShape = 0x1,      // a lone triangle on an open body
    EnlargedShape = 0x2,      // took over the faces of another shape
    ClosedRibbonShape = 0x4,  // grown across a closed ribbon
  };

  explicit VyrQelTopFilletManager(VyrQelTopManagerAlgorithms* algorithms);
  ~VyrQelTopFilletManager();
  VyrQelTopFilletManager(const VyrQelTopFilletManager&) = delete;
  VyrQelTopFilletManager& operator=(const VyrQelTopFilletManager&) = delete;

  // Empties the manager, then computes the maximum radius.
  HRESULT Initialize();
  // The recognition; mode 0 for streams older than format 3 or version-0 records, 1 otherwise.
  HRESULT Compute(int mode);
  // Frees the shapes, the fillets and the manager's face references.
  void Remove();

  // The eligibility threshold of a face's smallest radius; -1 without support or specifications.
  double GetMaxRadius();
  // The sides of a shape: corners above 0.9 pi, then above 0.75 pi when that leaves five or more
  // sides (unless keepFirstPass).
  void ComputeShapeSides(VyrQelTopShape* shape, int keepFirstPass) const;
  HRESULT IsFaceEligible(VyrQelTopFace* face, double& smallestRadius);
  // The faces that form one shape with the face: an array (new[]) the caller deletes.
  HRESULT GroupFaces(const VyrQelTopFace* face, int mode, VyrQelTopFace**& faces, int& count);
  HRESULT ComputePropagationSides(VyrQelTopShape* shape) const;
  HRESULT CreateFillet(VyrQelTopShape* shape, VyrQelTopFillet*& fillet);
  HRESULT ExpandFillet(VyrQelTopFillet*& fillet, VyrQelTopShape* shape, VyrQelTopWire* side, short atFront);
  HRESULT GetNeighbor(VyrQelTopShape* shape, VyrQelTopWire* side, VyrQelTopShape*& neighbour) const;
  HRESULT GetNeighborShape(VyrQelTopShape* shape, VyrQelTopWire* side, VyrQelTopShape*& neighbour) const;
  HRESULT GetNextSide(VyrQelTopShape* shape, VyrQelTopWire* side, VyrQelTopWire*& next) const;
  void Traces() const;

  // Pass key.
  std::uint32_t GetCurrentKey() const { return _CurrentKey; }
  std::uint32_t GetNewTag() { return ++_LastTag; }
  void SetKeyReserved();
  void SetKeyReleased();

  // Queries.
  VyrQelTopFillet* GetFilletFromFace(const VyrQelTopFace* face) const;
  HRESULT GetShapeFromFace(const VyrQelTopFace* face, VyrQelTopShape*& shape) const;
  HRESULT GetAllFaces(VyrQelListOfTopologicalObject* faces) const;
  HRESULT GetAllShapes(VyrQelArrayOfPtr* shapes) const;
  // The fillet table (null when there is none) and count := GetNbFillets(); entries past the
  // table's size stand for removed fillets and are null.
  VyrQelHashPTab* GetAllFillets(int& count) const;
  // Entries of the fillet table, those of removed fillets included.
  int GetNbFillets() const;
  // Fillets present in the table.
  int GetNumberOfFillets() const;
  HRESULT GetConnectedFillets(VyrQelTopEdgeUse* use, VyrQelArrayOfPtr* fillets) const;
  // The boundary edges of the fillets, each with its fillet's largest opening angle (radians): two
  // arrays from malloc that the caller frees, null with count 0 when there is none. angles must be
  // null or an array of this call's making, which is freed. With onlyOpenLoops, only the fillets
  // whose start and end sides meet and that do not lie wholly on cylinders.
  HRESULT GetAllFilletBoundaryEdges(VyrQelTopEdge**& edges, int& count, double*& angles, int onlyOpenLoops) const;
  // Edges shared by two fillets, as wires that the caller deletes: mode 0 along the main sides, 1
  // along main sides that meet an end, 2 along the ends.
  void GetCommonSides(int mode, VyrQelArrayOfPtr& wires) const;
  // The fillet measures of the stretch [from, to] of an edge use: the fraction of the stretch
  // along fillets in the rules' range and along any fillet, and the (smallest, largest, mean) of
  // width, radius and opening angle (degrees) there, and the convexity (-1 to 1).
  HRESULT GetFilletProperties(VyrQelTopEdgeUse* use, double from, double to, double& fraction1,
                              double& fraction2, double first[3], double second[3], double third[3],
                              double& value) const;
  // Deletes the fillets that touch the faces; count receives their number.
  HRESULT RemoveFrom(const VyrQelListOfTopologicalObject& faces, int& count);
  // The extremity points (x, y, z in turn) of the closed ribbon under the first face of the skin
  // that lies in one with points; empty otherwise.
  void GetExtremityPoints(VyrQelTopSkin* skin, VyrRawColldouble& points) const;

private:
  friend struct VyrTestFilletManagerAccess;  // the tests of the ribbon shapes and the end-shape clean-up
  VyrQelTopManager* GetTopManager() const;
  bool IsClosedBody() const;
  HRESULT GroupFacesWithKey(const VyrQelTopFace* face, int mode, VyrQelTopFace**& faces, int& count,
                            bool useFaceKey);
  bool IsLeadingEdge(VyrQelTopEdge* edge, const VyrQelTopFace* face, const VyrQelTopFace* other) const;
  HRESULT BuildShapes(int mode);
  HRESULT BuildFillets();
  void AddFilletToTable(VyrQelTopFillet* fillet);
  void DeleteFillet(VyrQelTopFillet* fillet);
  // The propagations that hold fillets about to be freed go first, so that none points at them.
  void DeletePropagationsOf(const VyrQelHashPTab& fillets) const;
  VyrQelTopFillet* FilletOfShape(const VyrQelTopShape* shape) const;
  void SetFilletOfShape(const VyrQelTopShape* shape, VyrQelTopFillet* fillet);
  void ComputeFilletData(VyrQelTopFillet* fillet);

  // Closed fillet ribbons: rings of blend faces found by the modeller, on sheet bodies whose
  // rules ask for darts. Mode 1 from the grouping, 2 for the trial calls of an inner side.
  HRESULT ComputeClosedFilletRibbon();
  HRESULT ComputeShapeForClosedRibbons(VyrQelTopFace**& faces, int& count, int mode, int& done);
  HRESULT ComputeShapeFromClosedRibbon(VyrQelTopFace**& faces, int& count, int& done);
  HRESULT ComputeClosedRibbonPropagationSides(VyrQelTopShape* shape) const;
  VyrQelTopSkin* RibbonOf(const VyrQelTopFace* face) const;
  // Takes a face out of the shape that holds it: the shape is cut again, or deleted when empty.
  void TakeFaceOutOfItsShape(VyrQelTopFace* face);

  // End-shape optimisation.
  void TrianglesOptimization();
  bool OptimizationPass(double size, double tolerance, bool closed);
  HRESULT ShapeCanBeMoved(VyrQelTopShape* shape, double angleTolerance, unsigned char& can,
                          VyrQelTopShape*& other);
  HRESULT ShapeCanBeIncluded(VyrQelTopShape* shape, double angleTolerance, unsigned char& can,
                             VyrQelTopShape*& other);
  HRESULT FilletCanBeDeleted(VyrQelTopFillet* fillet, double size, unsigned char& can);
  HRESULT IncludeFacesOfShape(VyrQelTopShape* source, VyrQelTopShape* target);
  HRESULT BlendFillets(VyrQelTopFillet*& result, VyrQelTopFillet*& first, VyrQelTopFillet*& second);
  HRESULT ShapeCanBeMovedToFillet(VyrQelTopShape* shape, unsigned char& can, VyrQelTopFillet*& fillet,
                                  short& atFront, VyrQelTopWire*& side);
  HRESULT MoveShapeToFillet(VyrQelTopShape* shape, VyrQelTopFillet* fillet, short atFront, VyrQelTopWire* side);
  bool CornersAddUp(VyrQelTopShape* first, VyrQelTopShape* second, VyrQelTopWire* side, double tolerance) const;

  VyrQelMapPtrToPtr _FaceMap;       // face -> shape
  VyrQelMapPtrToPtr _ShapeMap;      // shape (owned) -> fillet
  VyrQelMapPtrToPtr _RibbonFaceMap;   // face -> ribbon
  VyrQelMapPtrToPtr _RibbonPointMap;  // ribbon -> its extremity points (VyrRawColldouble, owned)
  std::unique_ptr<VyrQelHashPTab> _Ribbons;  // the ribbon skins, owned
  VyrQelMapPtrToDouble _SmallRadii;  // face -> first principal radius
  VyrQelMapPtrToDouble _LargeRadii;  // face -> second principal radius
  double _MaxRadius = 0.0;
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  std::unique_ptr<VyrQelHashPTab> _Fillets;  // the fillets, owned
  int _FilletEntries = 0;                    // fillets ever entered, removed ones included
  std::uint32_t _LastTag = 0;
  std::uint32_t _CurrentKey = 0;
  bool _KeyReserved = false;
  unsigned _FaceKey = 0;  // the face key of the running grouping pass, 0 outside it
};
