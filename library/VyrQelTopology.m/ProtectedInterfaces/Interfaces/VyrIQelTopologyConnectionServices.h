// The host's services of a connection (a connector of welds): its validity, its supports on the
// mesh parts it joins, its sides, its geometry and parameters, and the simulation of its seeding.
//
// Declared by the library and implemented by the host on its connection objects; the library
// reaches it by casting the object that a connector path designates. Supports come as one list of
// paths per side (at most two sides).
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrIQelMeshPart;
class VyrQelGeomWire;
class VyrQelListOfFEEntities;
class VyrQelListOfMeshPart;
class VyrQelListOfPath;
class VyrQelPath;

extern const IID IID_VyrIQelTopologyConnectionServices;

class VyrIQelTopologyConnectionServices : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTopologyConnectionServices)

public:
  // Whether the connector welds a part onto itself.
  virtual unsigned char IsSelfWelded() = 0;
  virtual int IsConnectionValid() = 0;
  // The connector's supports on the mesh part whose support object is given, with their count.
  virtual HRESULT GetConnectorSupports(VyrBaseUnknown* support, VyrQelListOfPath& supports,
                                       VyrQelPath* connector, int& count) = 0;
  // The supports recorded on the connector: count sides, one list of paths per side.
  virtual HRESULT GetConnectorSupports(VyrQelPath* connector, int& count, VyrQelListOfPath supports[2]) = 0;
  virtual HRESULT GetConnectorSides(VyrQelPath* connector, int& count, VyrQelListOfPath sides[2]) = 0;
  // The supports of the connector in the context of a mesh part.
  virtual HRESULT ComputeConnectorSupports(VyrBaseUnknown* context, VyrQelListOfPath supports[2],
                                           VyrQelPath* connector, int& count) = 0;
  // For a connector with one support: its guide paths and a width (a length; > 0 when it has one).
  virtual HRESULT GetConnectorGeometry(VyrQelPath* connector, VyrQelListOfPath& paths,
                                       VyrQelListOfPath supports[2], double& width) = 0;
  // For every wire of the connection on the mesh part: the nodes its seeding would create, the wire
  // (one reference for the caller) and a status; the caller frees the three arrays.
  virtual HRESULT SimulateSeeding(VyrBaseUnknown* context, VyrIQelMeshPart* meshPart,
                                  VyrQelListOfFEEntities**& nodes, VyrQelGeomWire**& wires, int*& statuses,
                                  int& count) = 0;
  virtual HRESULT GetConnectorParameters(int& code, int& kind, int& flag, double& first, double& second) = 0;
  // A context object of the mesh part for this connection, released by the caller.
  virtual HRESULT GetMeshPartContext(VyrIQelMeshPart* meshPart, VyrBaseUnknown*& context) = 0;
  // The mesh parts that the connection mesh part connects, appended to parents (no reference added).
  virtual HRESULT GetParentMeshParts(VyrIQelMeshPart* connectionPart, VyrQelListOfMeshPart& parents) = 0;
  // The classification of the connector against the mesh part's support path (kind 1, 2 or other)
  // and its row description: rows, sides, offsets and two distances.
  virtual HRESULT ClassifyConnector(VyrQelPath* support, VyrQelListOfPath& supports, int& kind) = 0;
  virtual HRESULT GetRowDescription(int& rows, int& sides, int& offsets, double& first, double& second) = 0;
};

using VyrIQelTopologyConnectionServices_var = VyrHandle<VyrIQelTopologyConnectionServices>;
