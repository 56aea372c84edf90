// Checks that mesh parts joined by seam welds get compatible seeding along the welds.
//
// A weld is a connection mesh part (of type "Connection", whose support designates a host
// connection object implementing VyrIQelTopologyConnectionServices) and, on each welded mesh part,
// the "VyrQelExternalCurveWeldLocalSpec" specifications of its "Topology" component, whose
// "ConnectorList" names the connectors. `Execute` asks every connection to simulate its seeding on
// every welded part, gathers the simulated nodes per weld wire into records, and compares the
// records pairwise: welds whose nodes share mesh edges get a merged target seeding with their
// overlap data, and are not compatible unless both connection mesh parts allow compatible seeding.
//
// Calling order: construct, `Initialize` or `InitializeWithMeshParts`, `Execute`, then the queries;
// `Reset` or a new initialisation starts over. Record indices are 0-based positions of creation. The
// out-lists of the queries are emptied first, except that of `Execute`, which is appended to.
#pragma once

#include "VyrIQelLocalSpecification.h"
#include "VyrListPtrVyrCell.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

class VyrIQelMeshManager;
class VyrIQelMeshPart;
class VyrQelFEEntities;
class VyrQelGeomWire;
class VyrQelListOfFEEntities;
class VyrQelPath;
class VyrQelPathOfNodes;
struct VyrQelCompatibleWeld;

class VyrQelCompatibleWeldChecker
{
public:
  VyrQelCompatibleWeldChecker();
  virtual ~VyrQelCompatibleWeldChecker();
  VyrQelCompatibleWeldChecker(const VyrQelCompatibleWeldChecker&) = delete;
  VyrQelCompatibleWeldChecker& operator=(const VyrQelCompatibleWeldChecker&) = delete;

  // The connections and welded parts of every mesh part of the manager. E_INVALIDARG for a null
  // manager, E_FAIL for a manager without mesh, E_OUTOFMEMORY when a list cannot be made.
  HRESULT Initialize(VyrIQelMeshManager* manager);
  // The connections of the first listed part's manager, and the parents of the listed connection
  // mesh parts. E_FAIL for an empty list (nothing reset), a null first part, or no manager or mesh.
  HRESULT InitializeWithMeshParts(VyrQelListOfMeshPart& connectionParts);
  HRESULT Execute();
  // Also appends the connection mesh part of each impacted connector.
  HRESULT Execute(VyrQelListOfMeshPart& impactedConnections);

  // The geometric wires of a connector on a mesh part; the two-wire flag is set for a two-sided
  // connector whose reference wire goes first. The caller releases the wires.
  HRESULT ComputeWires(VyrIQelMeshPart* part, VyrQelPath* connector, int& count, VyrQelArrayOfPtr& wires,
                       unsigned char& twoWires);
  // The edges (dimension 1) of the paths' cells, with the path of each.
  static HRESULT GetCellsAndSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells, VyrQelListOfPath& cellPaths);

  // Mesh parts and connector paths of the not-compatible welds, each once.
  HRESULT GetImpacted(VyrQelListOfMeshPart& parts, VyrQelListOfPath& paths);
  int GetNumberOfNotCompatibleWeld();
  // The i-th (0-based) not-compatible record's contents (shared, not copied) and its index among
  // all records (-1 on failure). E_INVALIDARG for i out of range.
  HRESULT GetNotCompatibleWeldAt(int i, VyrQelArrayOfPtr& wires, VyrQelListOfMeshPart& parts,
                                 VyrListValVyrBaseUnknown_var& specifications, VyrQelListOfPath& paths,
                                 VyrQelArrayOfPtr& feEntities, VyrQelArrayOfPtr& coordinates,
                                 VyrQelArrayOfPtr& sharedAbscissas, int& position);
  HRESULT GetOverlappingInfos(int record, VyrQelArrayOfPtr& coordinates, VyrRawCollint& welds);
  // The record's first wire (no reference added), or null.
  VyrQelGeomWire* GetReferenceWire(int record);
  // The checker's own list of connection mesh parts that name the part as parent, or null.
  HRESULT GetConnectionMeshparts(VyrIQelMeshPart* part, VyrQelListOfMeshPart*& connections);
  HRESULT Reset();

private:
  friend struct VyrTestCompatibleWeldAccess;  // the tests of the target seeding on hand-made node sets

  bool IsValid(VyrIQelMeshPart* part) const;
  HRESULT CheckSpecification(VyrIQelMeshPart* part, VyrIQelLocalSpecification_var specification);
  // The parents of one connection mesh part into the lists (steps shared by both initialisations).
  HRESULT CollectParents(VyrIQelMeshPart* connection, bool& stop);
  void MapConnection(VyrIQelMeshPart* connection);
  HRESULT RunChecks();

  HRESULT CheckConnection(VyrIQelMeshPart* part, VyrIQelLocalSpecification_var specification, VyrQelPath* path);
  HRESULT SimulateMesh(int n, VyrQelGeomWire** wires, VyrIQelMeshPart* part,
                       VyrIQelLocalSpecification_var specification, VyrQelPath* path);
  HRESULT RegisterCompatibleWeld(VyrQelGeomWire* wire, VyrIQelMeshPart* part,
                                 VyrIQelLocalSpecification_var specification, VyrQelPath* path,
                                 VyrQelListOfFEEntities* entities, VyrQelCompatibleWeld* record, int notCompatible);
  HRESULT LocateCompatibleWeld(int n, VyrQelGeomWire** wires, VyrQelCompatibleWeld*& record);
  HRESULT CheckSharedCompatibleWelds();
  HRESULT UpdateSharedCompatibleWelds(VyrQelCompatibleWeld* records[2], int indices[2],
                                      VyrQelFEEntities* shared[2], VyrRawCollint commonEdges[2]);
  HRESULT ComputeTargetSharedCoordinates(VyrQelGeomWire* wireA, VyrQelGeomWire* wireB, VyrQelFEEntities* shared,
                                         double seed, VyrRawCollint& commonEdges, VyrQelFEEntities* target,
                                         VyrRawColldouble& points, VyrRawColldouble& sharedAbscissas,
                                         VyrRawColldouble& overlapCoordinates);
  HRESULT SimulateMeshCreation(int n, VyrQelGeomWire** wires, VyrIQelMeshPart* part,
                               VyrQelListOfFEEntities*& entities, int& differing);
  HRESULT ComputePathOfNodes(VyrQelGeomWire* wire, VyrIQelMeshPart* part, int& count, VyrQelPathOfNodes*& paths);

  bool HasCompatibleSeeding(VyrQelPath* connector) const;

  VyrQelListOfMeshPart _partsToCheck;
  VyrQelMapPtrToPtr _connectionsOfPart;   // welded part to an owned VyrQelListOfMeshPart
  VyrQelMapPtrToPtr _connectionPartOf;    // connection object to its connection mesh part
  VyrIQelMeshManager* _manager = nullptr;  // one reference held
  VyrQelArrayOfPtr _welds;                 // owned VyrQelCompatibleWeld records
};
